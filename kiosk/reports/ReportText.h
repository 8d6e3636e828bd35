#pragma once

#include <QDateTime>
#include <QString>

struct ReportPeriod;

inline const QString ReportCrLf = QStringLiteral("\r\n");
// A report line that the receipt printer turns into a paper cut.
inline const QString PageMark = QStringLiteral("!-");

// The two halves of a report: the title and period lines, and the body.
struct ReportText
{
    QString header;
    QString content;
};

// title (ending in its separator), the machine id, two line ends, the period
// line "From ... To ..." and two line ends.
QString ReportHeaderText(const QString &title, const QString &machId, const ReportPeriod &period);

// The report file: the header, a line end, the content and a line end,
// replacing what the file held. Throws ZarnError when it cannot be written.
void WriteReportFile(const QString &path, const ReportText &report);

// The journal copy: "MIV " + machine id + " " + header, then the content.
void WriteReportToJournal(const QString &machId, const ReportText &report);

// "ddmmmyyyy hh:nn MIV <machine id>", the start of the journal lines of the
// reconciliation and of Reconciliation Express.
QString TimedJournalPrefix(const QString &machId, const QDateTime &when);

// The error entry of a report that failed: its name, a line end and the error.
void LogReportError(const QString &reportName, const QString &description);
