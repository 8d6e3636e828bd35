#pragma once

#include <QDateTime>
#include <QString>

// Journal lines of the supervisor's maintenance windows.

// A menu announcing a function: "MIV " + the machine id + the action text,
// which begins with a blank.
void WriteMenuJournal(const QString &action);

// An editor telling what it did: the time as "ddmmmyyyy hh:nn", " MIV ",
// the machine id, a blank and the sentence.
void WriteEditorJournal(const QString &sentence);

// A loading window telling a step: the time as "ddmmmyyyy hh:nn:ss", then the
// text, which begins with ": ".
void WriteLoadingJournal(const QString &text);

// "ddmmmyyyy hh:nn", e.g. "05Mar2026 14:03".
QString EditorJournalStamp(const QDateTime &when);
