/*
 * Builds the report on retained cards from one query on EVENT_LOG. Each row raises the count, and
 * a row with a listed code also adds an entry to a separate text. The entries are held back there
 * because the count stands above them and is known only after the last row.
 */
#include "kiosk/reports/CardRetainedTxReport.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"

#include <QHash>

namespace {

// The codes that get an entry; a time-out capture (2054) is only counted.
const QStringList listedCardCodes { "2041", "2113", "2128" };
// The code whose entry shows the event's text (the masked card number).
const QString cardNumberCode = QStringLiteral("2128");

} // namespace

ReportText CardRetainedTxReport::build(Database &conn, const QString &machId, const ReportPeriod &period)
{
    // The descriptions are fetched and wrapped once per code, not once per row.
    QHash<QString, QString> descriptions;
    for (const QString &code : listedCardCodes)
        descriptions.insert(code, WrapText(GetExceptionDesc(code), 42, WrapMode::AtBlanks));

    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);

    // The values must follow the order of the placeholders in the statement: the machine id, the
    // bounds of the period, then the codes.
    QVariantList params { machId };
    params += period.bounds();
    const QString codes = BindList(CardRetainedCodes(), params);
    ReportRows rows(conn,
                    QStringLiteral("SELECT LOG_DT, LOG_TM, EXCEP_CODE, EVENT FROM EVENT_LOG WHERE MACH_ID = ? AND ")
                        + ReportPeriod::condition(QStringLiteral("LOG_TM")) + QStringLiteral(" AND EXCEP_CODE IN (")
                        + codes + QStringLiteral(") ORDER BY LOG_DT, LOG_TM, rowid"),
                    params, Name);
    qint64 count = 0;
    QString items;
    while (rows.next()) {
        // Counted before the code is looked at: two rows of 2041 and one of 2054 give "003" above
        // two entries.
        ++count;
        const QString code = rows.text(2).trimmed();
        if (!listedCardCodes.contains(code))
            continue;
        items += FixWidth(FormatReportDateTime(rows.stamp(1)), 25, 1);
        if (code == cardNumberCode)
            items += rows.text(3).trimmed();
        items += ReportCrLf + descriptions.value(code) + ReportCrLf + ReportCrLf;
    }

    QString &content = report.content;
    content += PadText(QStringLiteral("No of card retained"), QStringLiteral(" "), 1, 35) + QStringLiteral(": ")
        + ZeroFilled(count, 3) + ReportCrLf + ReportCrLf;
    // Tests the count and not the entries, so a period with only unlisted codes shows its number
    // without "No Record Found."
    if (count == 0) {
        content += QStringLiteral("No Record Found.") + ReportCrLf;
        return report;
    }
    content += items;
    return report;
}
