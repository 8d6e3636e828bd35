/*
 * Counts a machine's errors in a period and writes them as nine labelled lines. The figures come
 * from event totals by code, from a count of deposits with a jam, and from the retained cheques of
 * deposits and scanner added together. All of them are read before the first line is written. The
 * parameter lists start from the same machine id and period bounds, so each query needs its
 * machine placeholder first and its period condition next.
 */
#include "kiosk/reports/ErrorStatisticsReport.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"
#include "kiosk/reports/RetainedCheques.h"

namespace {

// The label fills 35 characters and the count at least four digits, so 7 is shown as 0007.
QString statisticsLine(const QString &label, qint64 count)
{
    return PadText(label, QStringLiteral(" "), 1, 35) + QStringLiteral(": ") + ZeroFilled(count, 4) + ReportCrLf;
}

} // namespace

ReportText ErrorStatisticsReport::build(Database &conn, const QString &machId, const ReportPeriod &period)
{
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);
    const QVariantList machineAndPeriod = QVariantList { machId } + period.bounds();

    // The machine's events of the period, one pass; the code list lets the
    // code index find them.
    const Recordset events = ReportQuery(
        conn,
        QStringLiteral("SELECT COALESCE(SUM(EXCEP_CODE IN ('2002', '2005', '2007')), 0), "
                       "COALESCE(SUM(EXCEP_CODE = '2127'), 0), "
                       "COALESCE(SUM(EXCEP_CODE IN ('2024', '2042', '2057')), 0), "
                       "COALESCE(SUM(EXCEP_CODE IN ('2041', '2113', '2128', '2054')), 0), "
                       "COALESCE(SUM(EXCEP_CODE = '2267'), 0), "
                       "COALESCE(SUM(EXCEP_CODE = '2263'), 0), "
                       "COALESCE(SUM(EXCEP_CODE = '2251'), 0) "
                       "FROM EVENT_LOG WHERE EXCEP_CODE IN ('2002', '2005', '2007', '2127', '2024', '2042', '2057', "
                       "'2041', '2113', '2128', '2054', '2267', '2263', '2251') AND MACH_ID = ? AND ")
            + ReportPeriod::condition(QStringLiteral("LOG_TM")),
        machineAndPeriod, Name);

    // Deposits of the period with a jam, each once however many it logged.
    QVariantList jamParams = machineAndPeriod;
    // The first and last code bound the range that the query searches, so ChequeJamCodes() has to
    // be in ascending order or jams outside the range would be missed. The unary plus in the query
    // keeps SQLite from using an index for the IN list, which leaves the index to the range; the
    // list then drops other codes that lie between the two ends.
    jamParams << ChequeJamCodes().first() << ChequeJamCodes().last();
    // BindList adds the codes behind the two range ends, matching the IN list at the end of the
    // query, so these two statements cannot change places.
    const QString jamCodes = BindList(ChequeJamCodes(), jamParams);
    const Recordset jams = ReportQuery(
        conn,
        QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD h WHERE h.MACH_ID = ? AND ")
            + ReportPeriod::condition(QStringLiteral("h.TM"))
            + QStringLiteral(" AND EXISTS (SELECT 1 FROM EVENT_LOG e WHERE e.MACH_ID = h.MACH_ID "
                             "AND e.HEAD_ID = h.HEAD_ID AND e.DT = h.DT AND e.EXCEP_CODE >= ? "
                             "AND e.EXCEP_CODE <= ? AND +e.EXCEP_CODE IN (")
            + jamCodes + QStringLiteral("))"),
        jamParams, Name);

    // Every code-13 event of the period's deposits, then the scanner's.
    QVariantList retainedParams = machineAndPeriod;
    // The code is bound last because this query tests the period before the event code.
    retainedParams << DepositRetainedCode;
    ReportRows retainedTexts(
        conn,
        QStringLiteral("SELECT e.EVENT FROM ") + period.depositEventsJoin() + QStringLiteral(" WHERE h.MACH_ID = ? AND ")
            + ReportPeriod::condition(QStringLiteral("h.TM")) + QStringLiteral(" AND e.EXCEP_CODE = ?"),
        retainedParams, Name);
    // AddRetainedCheques takes the sum so far and gives back the new one. Without any event the
    // sum stays 0 and the scanner's cheques alone make up the figure.
    qint64 retainedCheques = 0;
    while (retainedTexts.next())
        retainedCheques = AddRetainedCheques(retainedCheques, retainedTexts.text(0));
    retainedCheques += ScannerRetainedCheques(conn, machId, period, Name);

    QString &content = report.content;
    // The fields of events follow the order of the sums in its query. Each sum adds 1 for a
    // matching row and 0 for another, and COALESCE turns the null that SUM gives for no rows into
    // 0, so a quiet period still yields numbers.
    content += statisticsLine(QStringLiteral("No. of Invalid Stripe Format"), ReportNumber(events.field(0), Name));
    content += statisticsLine(QStringLiteral("No. of Invalid Bank Card"), ReportNumber(events.field(1), Name));
    content += statisticsLine(QStringLiteral("No. of Card Reader Failure"), ReportNumber(events.field(2), Name));
    // The jam figure is the only field of its own query, so field 0 here is not the one used for
    // the first line.
    content += statisticsLine(QStringLiteral("No. of Jammed Cheque Incidents"), ReportNumber(jams.field(0), Name));
    content += statisticsLine(QStringLiteral("No. of Cheque Retained"), retainedCheques);
    // The numbering of events goes on with field 3 here, after the two lines that come from
    // elsewhere. A sum added to the query or moved in it has to be matched in these calls.
    content += statisticsLine(QStringLiteral("No. of Card Retained"), ReportNumber(events.field(3), Name));
    content += statisticsLine(QStringLiteral("No. of Output Slot Failure"), ReportNumber(events.field(4), Name));
    content += statisticsLine(QStringLiteral("No. of Sorter Failure"), ReportNumber(events.field(5), Name));
    content += statisticsLine(QStringLiteral("No. of Scanner Failure"), ReportNumber(events.field(6), Name));
    return report;
}
