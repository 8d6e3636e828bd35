#include "kiosk/reports/HardwareFailureReport.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/DepositChequeBlock.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"

namespace {

// The jams of the period's deposits without a transaction number. The
// unary plus keeps the planner on the time index: the index that leads with
// TRANS_NO would walk every unnumbered deposit of the history.
const QString UnnumberedJams = QStringLiteral(
    "FROM TRANS_HEAD h JOIN EVENT_LOG e ON e.MACH_ID = h.MACH_ID AND e.HEAD_ID = h.HEAD_ID AND e.DT = h.DT "
    "WHERE h.MACH_ID = ? AND +h.TRANS_NO = 0 AND ");

// The items of one jam code: time and account of each, then the code's
// description; "No item listed" before the description when there is none.
QString jamItems(Database &conn, const QString &machId, const ReportPeriod &period, const QString &code)
{
    QVariantList params { machId };
    params += period.bounds();
    params << code;
    ReportRows rows(conn,
                    QStringLiteral("SELECT DISTINCT h.MACH_ID, h.HEAD_ID, h.DT, e.ACC_NO, e.LOG_TM ") + UnnumberedJams
                        + ReportPeriod::condition(QStringLiteral("h.TM"))
                        + QStringLiteral(" AND e.EXCEP_CODE = ? ORDER BY e.LOG_TM, h.HEAD_ID, h.DT"),
                    params, HardwareFailureReport::Name);
    const QString description = WrapText(GetExceptionDesc(code), 42, WrapMode::AtBlanks);
    QString items;
    while (rows.next()) {
        const ReportStamp logTm = ParseDatabaseStamp(rows.value(4));
        items += FixWidth(logTm.isValid() ? FormatReportDateTime(logTm) : QString(), 20, 1) + rows.text(3)
            + ReportCrLf + description + ReportCrLf + ReportCrLf;
    }
    if (items.isEmpty())
        return QStringLiteral("No item listed") + ReportCrLf + description + ReportCrLf + ReportCrLf;
    return items;
}

} // namespace

ReportText HardwareFailureReport::build(Database &conn, const QString &machId, const ReportPeriod &period)
{
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);
    QString &content = report.content;
    bool found = false;

    // Over a long period the fault events are far fewer than the deposits:
    // they are read first, from the code index, and name their deposits.
    // Over a short one each deposit's fault events are one range of the
    // covering index (the codes in order, lowest to highest) rather than a
    // look-up per code.
    QVariantList params { machId };
    params += period.bounds();
    QString faultCondition;
    if (period.readsEventsFirst()) {
        params << machId;
        faultCondition = QStringLiteral("(h.DT, h.HEAD_ID) IN (SELECT e.DT, e.HEAD_ID FROM EVENT_LOG e "
                                        "WHERE e.MACH_ID = ? AND e.DT IS NOT NULL AND e.EXCEP_CODE IN (")
            + BindList(ReconcileFaultCodes(), params) + QStringLiteral("))");
    } else {
        params << ReconcileFaultCodes().first() << ReconcileFaultCodes().last();
        faultCondition = QStringLiteral("EXISTS (SELECT 1 FROM EVENT_LOG e WHERE e.MACH_ID = h.MACH_ID "
                                        "AND e.HEAD_ID = h.HEAD_ID AND e.DT = h.DT AND e.EXCEP_CODE >= ? "
                                        "AND e.EXCEP_CODE <= ? AND +e.EXCEP_CODE IN (")
            + BindList(ReconcileFaultCodes(), params) + QStringLiteral("))");
    }
    qint64 listed = 0;
    qint64 cheques = 0;
    qint64 amount = 0;
    ReadListedDeposits(
        conn,
        QStringLiteral("h.MACH_ID = ? AND ") + ReportPeriod::condition(QStringLiteral("h.TM"))
            + QStringLiteral(" AND h.TRANS_NO > 0 AND ") + faultCondition,
        params, Name, [&](const ListedDeposit &deposit) {
            ++listed;
            cheques += deposit.cheques;
            amount += deposit.amount;
            content += DepositChequeBlock(deposit);
        });
    if (listed > 0) {
        found = true;
        content += ReportCrLf + ReportCrLf;
        content += QStringLiteral("Tot H/W Failure Trx count   : ") + ZeroFilled(listed, 4) + ReportCrLf;
        content += QStringLiteral("Tot no. of H/W Failure chq  : ") + ZeroFilled(cheques, 4) + ReportCrLf;
        content += QStringLiteral("Tot H/W Failure deposit amt : ") + FormatAmount(QStringLiteral("THB"), amount)
            + ReportCrLf;
    }

    QVariantList jamParams { machId };
    jamParams += period.bounds();
    const QString jamCodes = BindList(ChequeJamCodes(), jamParams);
    const Recordset jamCount = ReportQuery(conn,
                                           QStringLiteral("SELECT COUNT(*) ") + UnnumberedJams
                                               + ReportPeriod::condition(QStringLiteral("h.TM"))
                                               + QStringLiteral(" AND e.EXCEP_CODE IN (") + jamCodes
                                               + QLatin1Char(')'),
                                           jamParams, Name);
    const qint64 jams = ReportNumber(jamCount.field(0), Name);
    if (jams > 0) {
        found = true;
        content += ReportCrLf + ReportCrLf;
        content += ReportCrLf + ReportCrLf + PadText(QStringLiteral("No of cheques jammed"), QStringLiteral(" "), 1, 35)
            + QStringLiteral(": ") + ZeroFilled(jams, 3) + ReportCrLf + ReportCrLf;
        for (const QString &code : ChequeJamCodes())
            content += jamItems(conn, machId, period, code);
    }

    if (!found)
        content = QStringLiteral("No Record Found.");
    return report;
}
