#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The management-information files: for every day of a keyed range, the
// daily statistics file ("Transaction " + DDMMMYYYY + ".txt") and the
// summary file ("Summary " + DDMMMYYYY + ".txt") in the report folder. Their
// numbers never follow the machine's regional settings.
namespace MIReportFiles {

struct DayRange
{
    QDate first;
    QDate last;
};

// The range of two keyed dates (DDMM, DDMMYY or DDMMYYYY), accepted when
// today - keepPeriod days <= first <= last <= today; nothing otherwise.
std::optional<DayRange> acceptedRange(const QString &startText, const QString &endText, const QDate &today,
    int keepPeriod);

// The day as DDMMMYYYY with the English month ("05Jan2018").
QString dayText(const QDate &day);
QString transactionFileName(const QString &reportPath, const QDate &day);
QString summaryFileName(const QString &reportPath, const QDate &day);

// Writes both files of every day of the range, the daily statistics file
// first; gives the names of the files written, in that order. A file that
// fails is left out and the others are still written.
QStringList writeFiles(const QString &machId, const QString &reportPath, const DayRange &range);

// "@ " + the description, blank-filled to 56 characters, ": " and the value.
QString statisticLine(const QString &description, const QString &value);
// "#,##0.0000": four decimals, thousands grouped with ",".
QString fourDecimals(double value);
// The file heading: "MIV Terminal: " + machine id, the title and the
// "Generate Date/Time : " line (dd/MM/yyyy HH:MM).
QStringList heading(const QString &machId, const QString &title, const QDateTime &generated);

// Writes the lines, each ended CR LF, so that the file is there whole or, on
// a failure, as it was before. Throws ZarnError when it cannot be written.
void writeLines(const QString &fileName, const QStringList &lines);

} // namespace MIReportFiles

// The daily statistics file of a day of the machine. False, with the error
// entry written, when a query failed or the file could not be written.
bool GetDailyData(const QString &machId, const QDate &day, const QString &fileName);
// The summary file of a day of the machine; false as GetDailyData.
bool GetSummaryData(const QString &machId, const QDate &day, const QString &fileName);
