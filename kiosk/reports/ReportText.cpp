/*
 * Puts a finished report's header and content where they are needed: into a file, into the
 * journal, or, when the report failed, an entry in the error log. It also builds the header and
 * the journal line prefix, both with dates from FormatReportDateTime().
 */
#include "kiosk/reports/ReportText.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/ReportPeriod.h"

#include <QSaveFile>

QString ReportHeaderText(const QString &title, const QString &machId, const ReportPeriod &period)
{
    return title + machId + ReportCrLf + ReportCrLf + QStringLiteral("From ") + FormatReportDateTime(period.start)
        + QStringLiteral(" To ") + FormatReportDateTime(period.end) + ReportCrLf + ReportCrLf;
}

void WriteReportFile(const QString &path, const ReportText &report)
{
    // A report is either complete on disk or not there at all.
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        throw ZarnError(75, QStringLiteral("ReportFile"), QStringLiteral("Path/File access error: ") + path);
    // The result of write() needs no test here: QSaveFile remembers a write error and commit()
    // then returns false, leaving an existing file as it was.
    file.write((report.header + ReportCrLf + report.content + ReportCrLf).toUtf8());
    if (!file.commit())
        throw ZarnError(75, QStringLiteral("ReportFile"), QStringLiteral("Path/File access error: ") + path);
}

void WriteReportToJournal(const QString &machId, const ReportText &report)
{
    // Header and content go in as two separate journal writes, header first.
    WriteJournal(QStringLiteral("MIV ") + machId + QLatin1Char(' ') + report.header);
    WriteJournal(report.content);
}

QString TimedJournalPrefix(const QString &machId, const QDateTime &when)
{
    return FormatReportDateTime(when) + QStringLiteral(" MIV ") + machId;
}

void LogReportError(const QString &reportName, const QString &description)
{
    frmLogger::instance().Error(reportName + ReportCrLf + QStringLiteral("Error Description: ") + description);
}
