#pragma once

#include <QDateTime>
#include <QString>

class Database;

// Small values stored as text by name in TEMP_TABLE, shared by the kiosk and
// the uploader. Booleans are "True"/"False", numbers their decimal text.
// The forms without a connection use the program's one connection.

// Stores the value under the name (one row per name, inserted or updated in
// one statement). A failure writes the error entry and gives false.
bool SetNVR(const QString &name, const QString &value);
bool SetNVR(Database &conn, const QString &name, const QString &value);

// The stored value, or an empty text when there is none. A failed read (or a
// stored Null) writes the error entry and sets *failed when given.
QString GetNVR(const QString &name, bool *failed = nullptr);
QString GetNVR(Database &conn, const QString &name, bool *failed = nullptr);

// With a valid dt: makes it the current cut-off ("CurrCutOffDt" as
// "DD/MM/YYYY HH:MM") when it differs, and returns an invalid date-time.
// With an invalid dt: returns the current cut-off, or 1 January 2004 00:00
// when none is stored.
QDateTime fntCutOffTime(const QDateTime &dt = QDateTime());
// Forgets the cut-off read so far: the next fntCutOffTime reads the named value again.
void ForgetCutOffTime();

// Tells the uploader whether it may work ("CanWork").
void SaveCanWork(bool flag);
