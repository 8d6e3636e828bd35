#include "kiosk/reports/UnsentChequeReport.h"

#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/DepositChequeBlock.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"

QDateTime UnsentChequeReport::periodEnd(const QDateTime &cutOff, const QDateTime &now)
{
    // A stored cut-off can be days old (a card host outage keeps it): the
    // period never ends before now, so no queued deposit is left out.
    const QDateTime end = cutOff.addSecs(10 * 60);
    return end.isValid() && end > now ? end : now;
}

QDateTime UnsentChequeReport::periodStart(Database &conn, const QString &machId, const QDateTime &reconciled)
{
    Recordset oldest = ReportQuery(conn,
        QStringLiteral("SELECT MIN(TM) FROM TRANS_HEAD WHERE JOX_SENT = -1 AND MACH_ID = ? "
                       "AND TRANS_NO > 0 AND TTL_CHQ IS NOT 0"),
        { machId }, Name);
    if (!oldest.hasRows() || oldest.field(0).isNull())
        return reconciled;
    // The period starts after its start: one second before the oldest.
    const ReportStamp tm = ReportDateTime(oldest.field(0), Name);
    const QDateTime before = QDateTime(tm.date(), tm.time()).addSecs(-1);
    return before < reconciled ? before : reconciled;
}

ReportText UnsentChequeReport::build(Database &conn, const QString &machId, const ReportPeriod &period,
                                     const QDateTime &cutOff)
{
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);

    QVariantList params { machId };
    params += period.bounds();
    QString &content = report.content;
    qint64 listed = 0;
    qint64 cheques = 0;
    qint64 amount = 0;
    bool afterCutOffHeading = false;
    ReadListedDeposits(conn,
        // A count that is no number of cheques is read, and
        // ends the report, rather than leave the deposit out.
        QStringLiteral("h.MACH_ID = ? AND ") + ReportPeriod::condition(QStringLiteral("h.TM"))
            + QStringLiteral(" AND h.TRANS_NO > 0 AND h.TTL_CHQ IS NOT 0 AND h.JOX_SENT = -1"),
        params, Name, [&](const ListedDeposit &deposit) {
            ++listed;
            cheques += deposit.cheques;
            amount += deposit.amount;
            if (!afterCutOffHeading && deposit.dt > cutOff.date()) {
                content += PageMark + ReportCrLf + ReportCrLf + Title + machId + ReportCrLf
                    + QStringLiteral("After Cutoff Time") + ReportCrLf + ReportCrLf
                    + QString(17, QLatin1Char('-')) + ReportCrLf + ReportCrLf;
                afterCutOffHeading = true;
            }
            content += DepositChequeBlock(deposit);
        });
    if (listed == 0) {
        content = QStringLiteral("No Record Found.");
        return report;
    }
    content += ReportCrLf + ReportCrLf;
    content += QStringLiteral("Tot unsent trx count   : ") + ZeroFilled(listed, 4) + ReportCrLf;
    content += QStringLiteral("Tot no. of unsent chq  : ") + ZeroFilled(cheques, 4) + ReportCrLf;
    content += QStringLiteral("Tot unsent deposit amt : ") + FormatAmount(QStringLiteral("THB"), amount) + ReportCrLf;
    return report;
}
