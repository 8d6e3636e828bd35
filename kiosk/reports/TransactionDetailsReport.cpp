/*
 * Writes the deposits of a period as labelled lines of text, reading them one row at a time and
 * appending a block for each. The rows are streamed, but the finished text is held whole in the
 * report. A bad value throws out of build, so no partial report is returned.
 */
#include "kiosk/reports/TransactionDetailsReport.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/DepositKind.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"

ReportText TransactionDetailsReport::build(Database &conn, const QString &machId, int accountNumberLength,
                                           const ReportPeriod &period)
{
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);

    // IS NOT 0 is also true for a Null, where <> 0 would drop the row. HEAD_ID settles the order
    // of deposits with the same time.
    ReportRows rows(conn,
        QStringLiteral("SELECT MACH_ID, DT, TRANS_NO, TM, ACC_NO, TTL_CHQ, TTL_AMT, REF_NO, "
                       "HEAD_ID, BUSS_DATE "
                       "FROM TRANS_HEAD WHERE MACH_ID = ? AND ")
            + ReportPeriod::condition(QStringLiteral("TM"))
            // A count that is no number of cheques is read, and
            // ends the report, rather than leave the deposit out.
            + QStringLiteral(" AND TRANS_NO > 0 AND TTL_CHQ IS NOT 0 ORDER BY TM, HEAD_ID"),
        QVariantList { machId } + period.bounds(), Name);

    const QChar tab(QLatin1Char('\t'));
    QString &content = report.content;
    // The labels in the string's own encoding: over a whole history they are
    // appended millions of times.
    const auto line = [&content, tab](QStringView label, const QString &value) {
        content += label;
        content += tab;
        content += value;
        content += ReportCrLf;
    };
    int pageCounter = 0;
    while (rows.next()) {
        const QString accNo = rows.text(4);
        // Checked before the block's first line is written; the deposit's keys are passed only to
        // name it in the error.
        const qint64 cheques = ReportChequeCount(rows.value(5), rows.value(8), rows.value(1), Name);
        line(u"Transaction",
            MakeTransRef(rows.text(0), ReportBusinessDate(rows.value(9), rows.stamp(1), Name),
                int(rows.number(2))));
        line(u"Time       ", FormatReportDateTime(rows.stamp(3)));
        line(u"Deposit Acc", accNo);
        line(u"Acc Type   ", DepositKind(accNo, accountNumberLength));
        line(u"Number of CHQ", ZeroFilled(cheques, 2));
        line(u"Deposit AMT", FormatAmount(QStringLiteral("THB"), rows.number(6)));
        line(u"Customer Ref", PadText(rows.text(7), QStringLiteral(" "), 1, 6));
        content += ReportCrLf;
        // The mark follows a full page at once, so 60 deposits give two marks, the second with no
        // block after it.
        if (++pageCounter == BlocksPerPage) {
            content += PageMark + ReportCrLf + ReportCrLf;
            pageCounter = 0;
        }
    }
    // Each row adds text, so empty content means that no deposit matched.
    if (content.isEmpty())
        content = QStringLiteral("No Record Found.");
    return report;
}
