/*
 * Counts one day's deposits and cheques of a machine and writes the counts as labelled text lines.
 * GetSummaryData has build make all the lines, then passes them to writeLines; build takes its
 * numbers from readCounts, which sorts deposit rows into counters itself and leaves the counting
 * of cheque rows to the database. A band index selects both a counter and its label, so bounds,
 * labels and counters must stay in the same order. A failed query travels up as an exception and
 * ends in GetSummaryData.
 */
#include "kiosk/reports/MISummaryStatistics.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/reports/MIReportFiles.h"
#include "platform/Clock.h"

#include <array>

namespace {

using MIReportFiles::statisticLine;

const QString SummaryProcedure = QStringLiteral("GetSummaryData");

// These sizes must change together with the tables below and the branches of chequeBand. A label
// left out of its table would be a null pointer and a bound left out a zero, with no error from
// the compiler.
constexpr int ChequeBands = 6;
constexpr int AmountBands = 15;

// Upper bounds of the amount bands but the last, in whole currency units.
constexpr std::array<qint64, AmountBands - 1> amountBounds { 1000, 5000, 10000, 20000, 30000, 40000, 50000, 100000,
    200000, 300000, 400000, 500000, 1000000, 2000000 };

const char *const chequeBandLabels[ChequeBands] = { "Number of transactions with 1 cheque",
    "Number of transactions with 2 to 5 cheques", "Number of transactions with 6 to 10 cheques",
    "Number of transactions with 11 to 15 cheques", "Number of transactions with 16 to 20 cheques",
    "Number of transactions with 21 to 30 cheques" };

// The bands exclude one another although the labels read as running totals: a deposit of 4,000 is
// counted under "<= HKD 5,000" and in no later band.
const char *const amountBandLabels[AmountBands] = { "Number of transactions with amount <= HKD 1,000",
    "Number of transactions with amount <= HKD 5,000", "Number of transactions with amount <= HKD 10,000",
    "Number of transactions with amount <= HKD 20,000", "Number of transactions with amount <= HKD 30,000",
    "Number of transactions with amount <= HKD 40,000", "Number of transactions with amount <= HKD 50,000",
    "Number of transactions with amount <= HKD 100,000", "Number of transactions with amount <= HKD 200,000",
    "Number of transactions with amount <= HKD 300,000", "Number of transactions with amount <= HKD 400,000",
    "Number of transactions with amount <= HKD 500,000", "Number of transactions with amount <= HKD 1,000,000",
    "Number of transactions with amount <= HKD 2,000,000", "Number of transactions with amount > HKD 2,000,000" };

// The kiosk writes "P" for a payment to a credit-card number ("D" for a
// deposit to an account).
const QString CardPaymentType = QStringLiteral("P");

// GetRst reports a failure inside the recordset; turning it into an exception here keeps a failed
// query from being counted as a day without deposits.
Recordset summaryQuery(Database &conn, const QString &sql, const QVariantList &params)
{
    Recordset rs = GetRst(conn, sql, params);
    if (rs.isFailed())
        throw ZarnError(3001, SummaryProcedure, rs.error());
    return rs;
}

QString summaryLine(const char *description, qint64 value)
{
    return statisticLine(QString::fromLatin1(description), QString::number(value));
}

// Each deposit adds one to a cheque band, one to an amount band, one to either cardAccess or
// thirdParty, and one to either beforeCutOff or afterCutOff, so each of these groups sums to the
// number of deposits. The three bank counters count cheque rows instead and need not agree with
// them.
struct SummaryCounts
{
    std::array<qint64, ChequeBands> chequeBands {};
    std::array<qint64, AmountBands> amountBands {};
    qint64 ownBankCheques = 0;
    qint64 sisterBankCheques = 0;
    qint64 otherBankCheques = 0;
    qint64 cardAccess = 0;
    qint64 thirdParty = 0;
    qint64 cardPayments = 0;
    qint64 beforeCutOff = 0;
    qint64 afterCutOff = 0;
    qint64 withReference = 0;
};

// The day arrives as yyyy-MM-dd text because it serves both as the query parameter and in the
// comparison with BUSS_DATE.
SummaryCounts readCounts(Database &conn, const QString &machId, const QString &day)
{
    SummaryCounts c;
    Recordset deposits = summaryQuery(conn,
        QStringLiteral("SELECT TTL_CHQ, TTL_AMT, REF_NO, CARD_ACCESS, TRANS_TYPE, BUSS_DATE FROM TRANS_HEAD "
                       "WHERE MACH_ID = ? AND DT = ? AND TRANS_NO > 0"),
        { machId, day });
    for (; !deposits.atEnd(); deposits.MoveNext()) {
        // The band functions return only indexes inside their arrays, whatever the value, so the
        // counters need no bounds check. Fields are read by their position in the SELECT, so a
        // change to the column list must be carried through this loop.
        ++c.chequeBands[size_t(MISummaryStatistics::chequeBand(deposits.field(0).toLongLong()))];
        ++c.amountBands[size_t(MISummaryStatistics::amountBand(deposits.field(1).toLongLong()))];
        if (deposits.field(3).toLongLong() != 0)
            ++c.cardAccess;
        else
            ++c.thirdParty;
        if (deposits.field(4).toString() == CardPaymentType)
            ++c.cardPayments;
        // A deposit booked on its own day counts as before the cut-off, and one with another
        // business date as after it: for 2018-01-05, a BUSS_DATE of 2018-01-08 adds to
        // afterCutOff.
        if (deposits.field(5).toString() == day)
            ++c.beforeCutOff;
        else
            ++c.afterCutOff;
        if (!deposits.field(2).toString().isEmpty())
            ++c.withReference;
    }

    // Cheques, not deposits: every cheque row of the day, numbered or not.
    const Recordset banks = summaryQuery(conn,
        QStringLiteral("SELECT COALESCE(SUM(CHQ_BANK = ?), 0), COALESCE(SUM(CHQ_BANK = ?), 0), "
                       "COALESCE(SUM(CHQ_BANK <> ? AND CHQ_BANK <> ?), 0) FROM TRANS_DET "
                       "WHERE MACH_ID = ? AND DT = ?"),
        { OwnBankClearingCode, SecondClearingBankCode, OwnBankClearingCode, SecondClearingBankCode, machId, day });
    // Summing a comparison counts the rows where it holds. The query yields one row even for a day
    // without cheques, where COALESCE turns the null sums into 0, so the fields are read without
    // testing for the end.
    c.ownBankCheques = banks.field(0).toLongLong();
    c.sisterBankCheques = banks.field(1).toLongLong();
    c.otherBankCheques = banks.field(2).toLongLong();
    return c;
}

} // namespace

namespace MISummaryStatistics {

int chequeBand(qint64 cheques)
{
    // Zero cheques also fall into the first band.
    if (cheques <= 1)
        return 0;
    if (cheques <= 5)
        return 1;
    if (cheques <= 10)
        return 2;
    if (cheques <= 15)
        return 3;
    if (cheques <= 20)
        return 4;
    // Everything above 20 lands here, with no upper limit, so the index stays within the six
    // counters.
    return 5;
}

int amountBand(qint64 cents)
{
    // The bounds ascend, so the first one that fits is the narrowest band. They are whole units
    // and the amount is in cents, hence the factor 100: 100000 cents gives band 0 and 100001 gives
    // band 1.
    for (size_t band = 0; band < amountBounds.size(); ++band) {
        if (cents <= amountBounds[band] * 100)
            return int(band);
    }
    return AmountBands - 1;
}

QStringList build(Database &conn, const QString &machId, const QDate &day, const QDateTime &generated)
{
    const SummaryCounts c = readCounts(conn, machId, day.toString(QStringLiteral("yyyy-MM-dd")));
    QStringList lines = MIReportFiles::heading(machId, Title, generated);
    // The empty strings become blank lines that separate the groups in the file.
    lines << QString() << QStringLiteral("Overall");
    for (int band = 0; band < ChequeBands; ++band)
        lines << summaryLine(chequeBandLabels[band], c.chequeBands[size_t(band)]);
    lines << QString();
    for (int band = 0; band < AmountBands; ++band)
        lines << summaryLine(amountBandLabels[band], c.amountBands[size_t(band)]);
    lines << QString() << summaryLine("Number of KELV cheques", c.ownBankCheques)
          << summaryLine("Number of VOSK cheques", c.sisterBankCheques)
          << summaryLine("Number of other bank cheques", c.otherBankCheques)
          << summaryLine("Number of card access", c.cardAccess)
          << summaryLine("Number of third party deposit", c.thirdParty)
          << summaryLine("Number of card payment", c.cardPayments)
          << summaryLine("Number of deposits before cut-off time", c.beforeCutOff)
          << summaryLine("Number of deposits after cut-off time", c.afterCutOff)
          << summaryLine("Number of transactions with user reference number", c.withReference);
    return lines;
}

} // namespace MISummaryStatistics

bool GetSummaryData(const QString &machId, const QDate &day, const QString &fileName)
{
    try {
        // Every count is read before the file is touched, so a failed query
        // leaves an earlier file of the day as it was.
        const QStringList lines
            = MISummaryStatistics::build(gSettings.database(), machId, day, Clock::instance().now());
        MIReportFiles::writeLines(fileName, lines);
        return true;
    } catch (const std::exception &e) {
        // The exception stops here and becomes false, which lets writeFiles leave this file out
        // and go on with the next.
        logException(e, SummaryProcedure);
        return false;
    }
}
