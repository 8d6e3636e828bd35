#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The journal of one day as one file in the report folder: every line of the
// day's journal parts in part-number order, a CONTINUES line before each part
// after the first, and an END line last; every line ends CR LF.
namespace JournalOfDate {
inline const QByteArray ContinuesLine = QByteArray(15, '*') + "CONTINUES..." + QByteArray(15, '*');
inline const QByteArray EndLine = QByteArray(18, '*') + "END" + QByteArray(18, '*');

// ReportPath + "Journal " + the day as DDMMMYYYY + ".txt" ("Journal 05Jan2005.txt").
QString fileName(const QString &reportPath, const QDate &day);

// Removes the journal-of-date files of the report folder: each is made for
// one visit of the viewer (shown, printed, backed up) and rebuilt from the
// journal parts when the day is shown again.
void removeFiles(const QString &reportPath);

// The paths of the day's parts ("Jn" + DDMMYY + part number + ".log") in the
// folder, by part number: part 10 after part 9, part 100 after part 99.
QStringList partFiles(const QString &logPath, const QDate &day);

struct Outcome
{
    // The file was written whole; otherwise nothing was left at its path.
    bool written = false;
    QString error;
    // Parts that could not be read; the file holds the others.
    QStringList unreadableParts;
};

// Writes the file afresh from the day's parts.
Outcome write(const QString &logPath, const QDate &day, const QString &fileName);
}
