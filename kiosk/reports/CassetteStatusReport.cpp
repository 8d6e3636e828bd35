/*
 * Reports how full the cheque pockets are. The capacity comes from SYSTEM_PARAM and is checked
 * before CHQBIN is read, because every percentage divides by it; one capacity serves all pockets.
 * FillPercentage then turns each pocket's count into text.
 */
#include "kiosk/reports/CassetteStatusReport.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportValues.h"

QString CassetteStatusReport::FillPercentage(qint64 cheques, qint64 capacity)
{
    // Works in whole tenths of a percent: 37 cheques of 300 give 123.33, rounded to 123, and so
    // "12.3".
    const qint64 tenths = RoundHalfAway(double(cheques) * 1000.0 / double(capacity));
    // The sign is taken off first and put back as text. For -4 tenths the whole part is 0, which
    // could not carry the minus of "-00.4".
    const qint64 magnitude = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? QStringLiteral("-") : QString()) + ZeroFilled(magnitude / 10, 2) + QLatin1Char('.')
        + QString::number(magnitude % 10);
}

ReportText CassetteStatusReport::build(Database &conn, const QString &machId, const ReportPeriod &period)
{
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);

    const Recordset parameters = ReportQuery(conn, QStringLiteral("SELECT BIN_CAP FROM SYSTEM_PARAM LIMIT 1"), {}, Name);
    if (parameters.isEmpty())
        throw ZarnError(3021, Name, QStringLiteral("No SYSTEM_PARAM row: the pocket capacity is not known"));
    // The percentages divide by the capacity: one that is not set ends the
    // report with this entry instead.
    const QVariant binCap = parameters.field(0);
    // An empty or null value becomes 0 without going through ReportNumber, so it ends in the
    // capacity error below.
    const qint64 capacity =
        binCap.isNull() || binCap.toString().trimmed().isEmpty() ? 0 : ReportNumber(binCap, Name);
    if (capacity <= 0) {
        throw ZarnError(11, Name,
                        QStringLiteral("Division by zero: the pocket capacity SYSTEM_PARAM.BIN_CAP is \"")
                            + binCap.toString() + QStringLiteral("\""));
    }

    // The row with BIN_NO 0 is left out; the others are listed by number.
    const Recordset bins =
        ReportQuery(conn, QStringLiteral("SELECT BIN_NO, CHQ_NO FROM CHQBIN WHERE BIN_NO <> 0 ORDER BY BIN_NO"), {}, Name);
    if (bins.isEmpty())
        throw ZarnError(3021, Name, QStringLiteral("CHQBIN holds no pocket"));
    for (const QVariantList &row : bins.rows())
        report.content += QStringLiteral("Cheque Cassette ") + QString::number(ReportNumber(row.at(0), Name))
            + QStringLiteral(" % full : ") + FillPercentage(ReportNumber(row.at(1), Name), capacity) + ReportCrLf;
    return report;
}
