/*
 * Turns two keyed dates into a checked range of days and produces a pair of text files for each
 * day in it. writeFiles drives GetDailyData and GetSummaryData, which answer false on failure, and
 * collects only the names of files that succeeded. The other functions supply the file content and
 * names, and writeLines puts finished lines on disk. No state is kept between calls.
 */
#include "kiosk/reports/MIReportFiles.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ReportText.h"

#include <QSaveFile>

#include <cmath>

namespace {

constexpr int StatisticLabelWidth = 56;

// Blank parser output gives a null date and text in another form an invalid one; acceptedRange
// turns down both through isValid().
QDate keyedDay(const QString &text)
{
    const QString parsed = ParseDateEntry(text);
    return parsed.trimmed().isEmpty() ? QDate() : QDate::fromString(parsed, QStringLiteral("dd MMM yyyy"));
}

QString groupedThousands(const QString &digits)
{
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: "1234567" gets
        // one at i = 1 and i = 4, giving 1,234,567. The i > 0 test keeps "123" from starting with
        // a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return grouped;
}

} // namespace

namespace MIReportFiles {

std::optional<DayRange> acceptedRange(const QString &startText, const QString &endText, const QDate &today,
    int keepPeriod)
{
    const QDate first = keyedDay(startText);
    const QDate last = keyedDay(endText);
    const QDate limit = today.addDays(-qint64(keepPeriod));
    if (!first.isValid() || !last.isValid() || first < limit || last > today || last < first)
        return std::nullopt;
    return DayRange { first, last };
}

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("dd")) + ShortMonthName(day.month())
        + QString::number(day.year()).rightJustified(4, QLatin1Char('0'));
}

QString transactionFileName(const QString &reportPath, const QDate &day)
{
    return reportPath + QStringLiteral("Transaction ") + dayText(day) + QStringLiteral(".txt");
}

QString summaryFileName(const QString &reportPath, const QDate &day)
{
    return reportPath + QStringLiteral("Summary ") + dayText(day) + QStringLiteral(".txt");
}

QStringList writeFiles(const QString &machId, const QString &reportPath, const DayRange &range)
{
    QStringList written;
    // Both ends are included, so a range of a single day makes one pass.
    for (QDate day = range.first; day <= range.last; day = day.addDays(1)) {
        const QString transactions = transactionFileName(reportPath, day);
        if (GetDailyData(machId, day, transactions))
            written << transactions;
        const QString summary = summaryFileName(reportPath, day);
        if (GetSummaryData(machId, day, summary))
            written << summary;
    }
    return written;
}

QString statisticLine(const QString &description, const QString &value)
{
    return FixWidth(QStringLiteral("@ ") + description, StatisticLabelWidth, 1) + QStringLiteral(": ") + value;
}

QString fourDecimals(double value)
{
    // Rounding the whole magnitude before splitting it lets a carry reach the integer part:
    // 1.99996 becomes 20000 and prints as 2.0000.
    const double scaled = std::round(std::fabs(value) * 10000.0);
    // Converting NaN or infinity to an integer is undefined, so both become 0.
    const qint64 tenThousandths = std::isfinite(scaled) ? qint64(scaled) : 0;
    const QString fraction = QString::number(tenThousandths % 10000).rightJustified(4, QLatin1Char('0'));
    const QString text = groupedThousands(QString::number(tenThousandths / 10000)) + QLatin1Char('.') + fraction;
    // The sign depends on the rounded value too, so -0.00001 prints as 0.0000 without a minus.
    return value < 0 && tenThousandths != 0 ? QLatin1Char('-') + text : text;
}

QStringList heading(const QString &machId, const QString &title, const QDateTime &generated)
{
    return { QStringLiteral("MIV Terminal: ") + machId, title,
        QStringLiteral("Generate Date/Time : ") + generated.toString(QStringLiteral("dd/MM/yyyy HH:mm")) };
}

void writeLines(const QString &fileName, const QStringList &lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ZarnError(75, QStringLiteral("MIReportFiles"),
            QStringLiteral("Path/File access error: ") + fileName + QStringLiteral(": ") + file.errorString());
    // The write results need no check here: QSaveFile remembers a write error and commit() then
    // fails, leaving the old file.
    for (const QString &line : lines)
        file.write((line + ReportCrLf).toUtf8());
    if (!file.commit())
        throw ZarnError(75, QStringLiteral("MIReportFiles"),
            QStringLiteral("Path/File access error: ") + fileName + QStringLiteral(": ") + file.errorString());
}

} // namespace MIReportFiles
