#pragma once

#include <QDate>
#include <QString>

// The day-by-day journal: "Jn" + DDMMYY + part + ".log" in LogPath, lines
// ending CR LF, flushed line by line. A part is closed and the next one opened
// once a line takes it past JournalPartLimit bytes.

constexpr qint64 JournalPartLimit = 1409960;

// Opens today's last part (or part 01) for appending; false when it cannot.
bool OpenJournal();
void CloseJournal();
bool IsJournalOpen();

// Appends one line (the caller's text may hold CR LF pairs of its own) and
// rolls to the next part past the limit. When no journal is open it first
// tries to open today's; a line that cannot be written gets an error entry.
// Card numbers must reach it masked (MaskCardNumber).
void WriteJournal(const QString &text);

// File name of the part after today's last part.
QString GetNextJournalName();
// Highest part number, two digits at least, of the unbroken run "01", "02",
// ... of the date's parts in the folder; empty when part 01 is missing.
QString FindLastJournalSeq(const QDate &date, const QString &folder);
// File name of a part: "Jn" + DDMMYY + the part as at least two digits + ".log".
QString JournalFileName(const QDate &date, int part);

// Closes the open part, if any, and opens the path for appending.
bool OpenJournalFile(const QString &path);
// The path of the open part; empty when none is open.
QString CurrentJournalPath();
