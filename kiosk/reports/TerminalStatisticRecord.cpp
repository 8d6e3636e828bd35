/*
 * Gathers one machine's figures for a period and lays them out as a record of fixed width. collect
 * runs its queries in turn and fills one TerminalStatistics, taking some figures from sums in SQL
 * and others from loops over a cursor. An exception caught on the way drops the partly filled
 * figures. compose works on finished figures without touching the database, so that struct is all
 * that passes between the two. Averages are worked out while collecting, whereas the limits of the
 * field widths are applied only while composing.
 */
#include "kiosk/reports/TerminalStatisticRecord.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"
#include "kiosk/reports/RetainedCheques.h"

#include <stdexcept>

namespace {

// Forces a figure into exactly width digits. The name serves only the warning, so a changed label
// does not alter the record.
QString statisticField(qint64 value, int width, const char *name)
{
    // Ten to the power of width, less one, is the largest number the field can show: width 3 gives
    // 1000 - 1 = 999, so 1200 is sent as 999. The power must fit a qint64, which holds for widths
    // up to 18.
    qint64 largest = 1;
    for (int i = 0; i < width; ++i)
        largest *= 10;
    --largest;
    if (value < 0)
        value = 0;
    if (value > largest) {
        frmLogger::instance().Warn(QStringLiteral("Terminal statistic ") + QLatin1String(name) + QStringLiteral(" ")
                                   + QString::number(value) + QStringLiteral(" does not fit ")
                                   + QString::number(width) + QStringLiteral(" digits; sent as ")
                                   + QString::number(largest));
        value = largest;
    }
    return ZeroFilled(value, width);
}

// One query of the record; a failure aborts the whole record.
Recordset statisticQuery(Database &conn, const QString &sql, const QVariantList &params)
{
    Recordset rs = GetRst(conn, sql, params);
    // The queries passed here are aggregates without GROUP BY, which return one row even when
    // nothing matches. A result with no row is therefore treated as a failure and not as zero.
    if (rs.isFailed() || rs.isEmpty())
        throw std::runtime_error(rs.error().toStdString());
    return rs;
}

} // namespace

qint64 TerminalStatisticRecord::averageTenths(qint64 totalSeconds, qint64 count)
{
    // With no timed deposit the average is 0, not the 9999 used for a value out of range, and the
    // division below never sees a zero count.
    if (count <= 0)
        return 0;
    // total / count seconds to one decimal place, times ten, in whole numbers.
    const qint64 numerator = totalSeconds * 10;
    // Integer division drops the fraction, so half the divisor is added first, with both sides
    // doubled to keep that half whole. For 1 second over 4 deposits, 10 / 4 is 2.5 and (20 + 4) /
    // 8 gives 3. The sign is taken off before and put back after, so that halves round away from
    // zero on both sides.
    const qint64 magnitude = ((numerator < 0 ? -numerator : numerator) * 2 + count) / (2 * count);
    const qint64 tenths = numerator < 0 ? -magnitude : magnitude;
    // A negative total, as when end times lie before start times, must not reach compose as it is,
    // since a negative figure would be written there as 0.
    return (tenths < 0 || tenths > 9999) ? 9999 : tenths;
}

QString TerminalStatisticRecord::compose(const TerminalStatistics &s)
{
    // Padding and truncating keep the date at 7 characters whatever its text. The whole adds up to
    // 110: 7 for the date, 2 for the constant, 45 for the fifteen fields of 3, 15 for the three of
    // 5, 18 for the single deposits and 23 for the bulk ones. The order and widths are the format
    // itself, so a change to one line shifts everything after it.
    QString text = FormatShortDate(s.businessDate).leftJustified(7, QLatin1Char(' '), true);
    text += QStringLiteral("00");
    text += statisticField(s.cancellations, 3, "cancellations");
    text += statisticField(s.hostRejections, 3, "host rejections");
    text += QStringLiteral("000");
    text += statisticField(s.chequeJams, 3, "cheque jams");
    text += statisticField(s.scannerFailures, 3, "scanner failures");
    text += statisticField(s.invalidStripes, 3, "invalid stripes");
    text += statisticField(s.invalidCards, 3, "invalid cards");
    text += statisticField(s.cardReaderFailures, 3, "card reader failures");
    text += statisticField(s.chequesRetained, 3, "cheques retained");
    text += statisticField(s.cardsRetained, 3, "cards retained");
    text += statisticField(s.outputSlotFailures, 3, "output slot failures");
    text += statisticField(s.sorterFailures, 3, "sorter failures");
    text += statisticField(s.depositTimeouts, 3, "deposit time-outs");
    text += statisticField(s.depositsWithCheques, 3, "deposits with cheques");
    text += statisticField(s.depositsWithReference, 3, "deposits with a reference");
    // The jams appear a second time, now in 5 digits: 1200 jams read 999 in the narrow field above
    // and 01200 here.
    text += statisticField(s.chequeJams, 5, "cheque jams");
    text += statisticField(s.rejectedCheques, 5, "rejected cheques");
    text += statisticField(s.badMicrCheques, 5, "bad code lines");
    text += statisticField(s.singleDeposits, 3, "single deposits");
    text += statisticField(s.singleAmount, 11, "single deposit amount");
    text += statisticField(s.singleAverageTenths, 4, "single deposit duration");
    text += statisticField(s.bulkDeposits, 3, "bulk deposits");
    text += statisticField(s.bulkCheques, 5, "bulk deposit cheques");
    text += statisticField(s.bulkAmount, 11, "bulk deposit amount");
    text += statisticField(s.bulkAverageTenths, 4, "bulk deposit duration");
    return text;
}

std::optional<TerminalStatistics> TerminalStatisticRecord::collect(Database &conn, const QString &machId,
                                                                   const QDate &businessDate,
                                                                   const ReportPeriod &period)
{
    TerminalStatistics s;
    s.businessDate = businessDate;
    try {
        // The queries below that bind this list put the machine's placeholder first and the period
        // condition after it.
        const QVariantList machineAndPeriod = QVariantList { machId } + period.bounds();
        // This has to come before the sums, and over the same END_TM period. A Null TTL_CHQ makes
        // each comparison on it Null, so the deposit would silently belong to neither the single
        // nor the bulk group.
        CheckDepositNumbers(conn, machId, period,
            { QStringLiteral("TTL_CHQ"), QStringLiteral("TTL_AMT") },
            QStringLiteral("TerminalStatisticRecord"), QStringLiteral("END_TM"));

        // The events of the period's deposits, one pass. Every code counted
        // here sorts between '2010' and '4' as text. Over a long period the
        // events of the counted codes are far fewer than the deposits: they
        // are read first, and each finds its deposit in an index.
        const QString cancellation = QStringLiteral("'2010'");
        const QString chequeJams = QStringLiteral("'2156', '2160'");
        const QString scannerFailures = QStringLiteral("'2136', '2294'");
        const QString depositTimeouts
            = QStringLiteral("'2130', '2131', '2132', '2141', '2268', '2269', '2270', '2272', '2273'");
        QVariantList depositEventParams;
        QString depositsAndEvents;
        // Read deposit by deposit, each deposit's events are one range of its
        // codes in the index. Read first, the events are of the counted codes
        // already: the range would reach into their look-ups and widen each
        // into a scan of every code between '2010' and '4'.
        QString countedCodes = QStringLiteral(" AND e.EXCEP_CODE >= '2010' AND e.EXCEP_CODE < '4'");
        if (period.readsEventsFirst()) {
            countedCodes.clear();
            // Host rejections are every code of four digits that starts with 3.
            const QString eventsOfCodes = QStringLiteral(
                "SELECT MACH_ID, DT, HEAD_ID, EXCEP_CODE FROM EVENT_LOG WHERE MACH_ID = ? AND DT IS NOT NULL AND ");
            // The two halves of the UNION ALL cannot return the same event, since the listed codes
            // all begin with 2 and the other half starts at '3'. Events without a DT can match no
            // deposit and are dropped early. SQLite keeps the table order of a CROSS JOIN, which
            // holds the events as the outer loop.
            depositsAndEvents = QStringLiteral("(") + eventsOfCodes + QStringLiteral("EXCEP_CODE IN (")
                + QStringList { cancellation, chequeJams, scannerFailures, depositTimeouts }.join(QStringLiteral(", "))
                + QStringLiteral(") UNION ALL ") + eventsOfCodes
                + QStringLiteral("EXCEP_CODE >= '3' AND EXCEP_CODE < '4') e CROSS JOIN TRANS_HEAD h");
            // Each half of the union has its own machine placeholder, and both stand before the
            // one in the outer WHERE. The machine is thus bound three times in all, followed by
            // the bounds.
            depositEventParams << machId << machId;
        } else {
            depositsAndEvents = QStringLiteral("TRANS_HEAD h JOIN EVENT_LOG e");
        }
        depositEventParams += machineAndPeriod;
        // SQLite comparisons yield 1 or 0, so SUM counts the rows that meet them; over no rows SUM
        // is Null, which COALESCE turns into 0. The length test is still needed when events are
        // read first, because the range from '3' to '4' also admits codes such as '35'. Scanner
        // failures count only for deposits with a transaction number, the other four for any
        // deposit. The order of the columns is the order of the fields read below.
        const Recordset depositEvents = statisticQuery(conn,
            QStringLiteral("SELECT COALESCE(SUM(e.EXCEP_CODE IN (") + cancellation
                + QStringLiteral(")), 0), "
                                 "COALESCE(SUM(LENGTH(e.EXCEP_CODE) = 4 AND SUBSTR(e.EXCEP_CODE, "
                                 "1, 1) = '3'), 0), "
                                 "COALESCE(SUM(e.EXCEP_CODE IN (")
                + chequeJams
                + QStringLiteral(")), 0), COALESCE(SUM(h.TRANS_NO > 0 AND e.EXCEP_CODE IN (")
                + scannerFailures + QStringLiteral(")), 0), COALESCE(SUM(e.EXCEP_CODE IN (")
                + depositTimeouts + QStringLiteral(")), 0) FROM ") + depositsAndEvents
                + QStringLiteral(
                    " ON e.MACH_ID = h.MACH_ID AND e.HEAD_ID = h.HEAD_ID AND e.DT = h.DT "
                    "WHERE h.MACH_ID = ? AND ")
                + ReportPeriod::condition(QStringLiteral("h.END_TM")) + countedCodes,
            depositEventParams);
        s.cancellations = depositEvents.field(0).toLongLong();
        s.hostRejections = depositEvents.field(1).toLongLong();
        s.chequeJams = depositEvents.field(2).toLongLong();
        s.scannerFailures = depositEvents.field(3).toLongLong();
        s.depositTimeouts = depositEvents.field(4).toLongLong();

        // The machine's events of the period, whatever deposit; the code list
        // lets the code index find them.
        const Recordset events = statisticQuery(
            conn,
            QStringLiteral("SELECT COALESCE(SUM(EXCEP_CODE IN ('2002', '2005', '2007')), 0), "
                           "COALESCE(SUM(EXCEP_CODE = '2127'), 0), "
                           "COALESCE(SUM(EXCEP_CODE IN ('2024', '2042', '2057')), 0), "
                           "COALESCE(SUM(EXCEP_CODE IN ('2041', '2113', '2128')), 0), "
                           "COALESCE(SUM(EXCEP_CODE = '2267'), 0), "
                           "COALESCE(SUM(EXCEP_CODE = '2263'), 0) "
                           "FROM EVENT_LOG WHERE EXCEP_CODE IN ('2002', '2005', '2007', '2127', '2024', '2042', "
                           "'2057', '2041', '2113', '2128', '2267', '2263') "
                           "AND MACH_ID = ? AND ")
                + ReportPeriod::condition(QStringLiteral("LOG_TM")),
            machineAndPeriod);
        s.invalidStripes = events.field(0).toLongLong();
        s.invalidCards = events.field(1).toLongLong();
        s.cardReaderFailures = events.field(2).toLongLong();
        s.cardsRetained = events.field(3).toLongLong();
        s.outputSlotFailures = events.field(4).toLongLong();
        s.sorterFailures = events.field(5).toLongLong();

        // Retained cheques the numbered deposits reported on closing.
        RowCursor retained = conn.cursor(QStringLiteral("SELECT e.EVENT FROM ")
                + period.depositEventsJoin() + QStringLiteral(" WHERE h.MACH_ID = ? AND ")
                + ReportPeriod::condition(QStringLiteral("h.END_TM"))
                + QStringLiteral(" AND h.TRANS_NO > 0 AND e.EXCEP_CODE = '13' ORDER BY h.TM"),
            machineAndPeriod);
        qint64 retainedSum = 0;
        while (retained.next())
            retainedSum = AddRetainedCheques(retainedSum, retained.text(0));
        // next() also ends the loop when the read fails part way, so without this check a partial
        // sum would pass for the full one.
        if (retained.isFailed())
            throw std::runtime_error(retained.error().toStdString());
        s.chequesRetained = retainedSum
            + ScannerRetainedCheques(conn, machId, period, QStringLiteral("TerminalStatisticRecord"));

        // The deposits of the period, one pass, summed here: a whole
        // history's deposits through a dozen sums in SQL cost more than
        // reading each one's few values. Every condition stays in SQL, as
        // 1, 0 or NULL (which counts as not met). Durations leave out
        // deposits that have no end time.
        enum DepositColumn {
            // The enumerators are column positions counted from 0, so they must stay in the order
            // of the SELECT below, from TRANS_NO > 0 at 0 to the duration at 9.
            Numbered,
            WithCheques,
            OneCheque,
            MoreCheques,
            WithReference,
            Cheques,
            Amount,
            Accepted,
            Attempted,
            Seconds
        };
        // The duration is Null for a deposit without cheques, for an unnumbered one with several,
        // and where a time is missing, as the CASE has no ELSE and a Null passes through the
        // subtraction.
        RowCursor deposits = conn.cursor(
            QStringLiteral(
                "SELECT TRANS_NO > 0, TTL_CHQ > 0, TTL_CHQ = 1, TTL_CHQ > 1, REF_NO <> '', "
                "TTL_CHQ, TTL_AMT, "
                "COALESCE(FST_ACCEPT, 0) + COALESCE(SND_ACCEPT, 0) + COALESCE(TRD_ACCEPT, 0), "
                "COALESCE(FST_ATTEMPT, 0) + COALESCE(SND_ATTEMPT, 0) + COALESCE(TRD_ATTEMPT, 0), "
                "CASE WHEN TTL_CHQ = 1 OR (TRANS_NO > 0 AND TTL_CHQ > 1) "
                "THEN unixepoch(END_TM) - unixepoch(TM) END "
                "FROM TRANS_HEAD WHERE MACH_ID = ? AND ")
                + ReportPeriod::condition(QStringLiteral("END_TM")),
            machineAndPeriod);
        const auto met = [&deposits](DepositColumn column) { return deposits.integer(column) == 1; };
        qint64 accepted = 0;
        qint64 attempted = 0;
        qint64 singleSeconds = 0;
        qint64 singleTimed = 0;
        qint64 bulkSeconds = 0;
        qint64 bulkTimed = 0;
        while (deposits.next()) {
            const bool timed = !deposits.isNull(Seconds);
            // Single durations are taken before the check for a transaction number, so an
            // unnumbered deposit of one cheque adds to the average but not to singleDeposits. That
            // is why singleTimed is kept as a count of its own.
            if (met(OneCheque) && timed) {
                singleSeconds += deposits.integer(Seconds);
                ++singleTimed;
            }
            if (!met(Numbered))
                continue;
            // Attempts count for every numbered deposit, also one that ended with no cheques.
            accepted += deposits.integer(Accepted);
            attempted += deposits.integer(Attempted);
            if (met(WithCheques)) {
                ++s.depositsWithCheques;
                if (met(WithReference))
                    ++s.depositsWithReference;
            }
            if (met(OneCheque)) {
                ++s.singleDeposits;
                s.singleAmount += deposits.integer(Amount);
            } else if (met(MoreCheques)) {
                // A bulk deposit has two cheques or more. Its count and amount are added even when
                // it has no duration; only the average leaves it out.
                ++s.bulkDeposits;
                s.bulkCheques += deposits.integer(Cheques);
                s.bulkAmount += deposits.integer(Amount);
                if (timed) {
                    bulkSeconds += deposits.integer(Seconds);
                    ++bulkTimed;
                }
            }
        }
        if (deposits.isFailed())
            throw std::runtime_error(deposits.error().toStdString());
        // With 5 attempts and 3 accepted, 2 cheques were rejected.
        s.rejectedCheques = attempted - accepted;
        s.singleAverageTenths = averageTenths(singleSeconds, singleTimed);
        s.bulkAverageTenths = averageTenths(bulkSeconds, bulkTimed);

        const Recordset micr = statisticQuery(conn,
            QStringLiteral("SELECT COUNT(*) FROM ") + period.depositUnreadChequesJoin()
                + QStringLiteral(" WHERE h.MACH_ID = ? AND ")
                + ReportPeriod::condition(QStringLiteral("h.END_TM")),
            machineAndPeriod);
        s.badMicrCheques = micr.field(0).toLongLong();
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QStringLiteral("Terminal statistics not built: ") + QString::fromUtf8(e.what()));
        // No figures at all are returned after a failure, so that zeros left from the start cannot
        // be taken for counted ones.
        return std::nullopt;
    }
    return s;
}
