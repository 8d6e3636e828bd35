/*
 * Checks the terminal statistics record, a line of 110 characters whose figures stand at fixed
 * positions, in two halves. The layout tests fill a TerminalStatistics by hand and look at what
 * compose makes of it, so they need no database. The database tests insert deposits, cheques and
 * events, let collect count them for the current report period and read the composed text. When a
 * count cannot be made, collect gives no value, which the fixture turns into a marker text.
 */
#include "ReportsSite.h"

#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/TerminalStatisticRecord.h"

#include <functional>

namespace {

// The record's fields at their positions (counted from 1).
struct FieldCase
{
    const char *name;
    int position;
    int width;
    // Sets one figure of an otherwise empty record, so that a change elsewhere in the text can be
    // traced to it.
    std::function<void(TerminalStatistics &)> set;
    // The digits as printed, padded with zeros to the field's full width.
    const char *expected;
};

// The cases follow the record from position 10 to its end: the last field starts at 107 and is 4
// wide, so it closes at 110. Positions 8, 9 and 16 to 18 have no case and are held to zero by the
// comparison with the empty record. A new field needs its own line here.
const QList<FieldCase> &fieldCases()
{
    // Built once, at the first call, and then handed out by reference.
    static const QList<FieldCase> cases {
        { "cancellations", 10, 3, [](TerminalStatistics &s) { s.cancellations = 7; }, "007" },
        { "host rejections", 13, 3, [](TerminalStatistics &s) { s.hostRejections = 12; }, "012" },
        { "cheque jams", 19, 3, [](TerminalStatistics &s) { s.chequeJams = 2; }, "002" },
        { "cheque jams again", 55, 5, [](TerminalStatistics &s) { s.chequeJams = 2; }, "00002" },
        { "scanner failures", 22, 3, [](TerminalStatistics &s) { s.scannerFailures = 4; }, "004" },
        { "invalid stripes", 25, 3, [](TerminalStatistics &s) { s.invalidStripes = 5; }, "005" },
        { "invalid cards", 28, 3, [](TerminalStatistics &s) { s.invalidCards = 6; }, "006" },
        { "card reader failures", 31, 3, [](TerminalStatistics &s) { s.cardReaderFailures = 8; }, "008" },
        { "cheques retained", 34, 3, [](TerminalStatistics &s) { s.chequesRetained = 3; }, "003" },
        { "cards retained", 37, 3, [](TerminalStatistics &s) { s.cardsRetained = 9; }, "009" },
        { "output slot failures", 40, 3, [](TerminalStatistics &s) { s.outputSlotFailures = 10; }, "010" },
        { "sorter failures", 43, 3, [](TerminalStatistics &s) { s.sorterFailures = 11; }, "011" },
        { "deposit time-outs", 46, 3, [](TerminalStatistics &s) { s.depositTimeouts = 13; }, "013" },
        { "deposits with cheques", 49, 3, [](TerminalStatistics &s) { s.depositsWithCheques = 14; }, "014" },
        { "deposits with a reference", 52, 3, [](TerminalStatistics &s) { s.depositsWithReference = 15; }, "015" },
        { "rejected cheques", 60, 5, [](TerminalStatistics &s) { s.rejectedCheques = 1; }, "00001" },
        { "bad code lines", 65, 5, [](TerminalStatistics &s) { s.badMicrCheques = 16; }, "00016" },
        { "single deposits", 70, 3, [](TerminalStatistics &s) { s.singleDeposits = 1; }, "001" },
        { "single amount", 73, 11, [](TerminalStatistics &s) { s.singleAmount = 123456; }, "00000123456" },
        { "single duration", 84, 4, [](TerminalStatistics &s) { s.singleAverageTenths = 950; }, "0950" },
        { "bulk deposits", 88, 3, [](TerminalStatistics &s) { s.bulkDeposits = 17; }, "017" },
        { "bulk cheques", 91, 5, [](TerminalStatistics &s) { s.bulkCheques = 18; }, "00018" },
        { "bulk amount", 96, 11, [](TerminalStatistics &s) { s.bulkAmount = 99999999999; }, "99999999999" },
        { "bulk duration", 107, 4, [](TerminalStatistics &s) { s.bulkAverageTenths = 105; }, "0105" },
        // Too large for its field: the field's largest value, nothing moves.
        { "cancellations over 999", 10, 3, [](TerminalStatistics &s) { s.cancellations = 1000; }, "999" },
        { "bulk amount over 11 digits", 96, 11, [](TerminalStatistics &s) { s.bulkAmount = 100000000000; },
          "99999999999" },
        { "more rejected than fed", 60, 5, [](TerminalStatistics &s) { s.rejectedCheques = -3; }, "00000" },
    };
    return cases;
}

TEST(TerminalStatisticRecordLayout, EveryFieldAtItsPosition)
{
    // Relies on the figures starting at zero; the date is the one member set.
    TerminalStatistics empty;
    empty.businessDate = QDate(2024, 1, 5);
    const QString zeros = TerminalStatisticRecord::compose(empty);
    // Seven characters of date and 103 zeros make the 110. The later cases use this text as their
    // baseline, so the test stops if it is wrong.
    ASSERT_EQ(zeros, QStringLiteral("05Jan24") + QString(103, QLatin1Char('0')));

    for (const FieldCase &field : fieldCases()) {
        // A fresh copy for each case, so that no figure is carried over from the one before.
        TerminalStatistics s = empty;
        field.set(s);
        const QString record = TerminalStatisticRecord::compose(s);
        // A value wider than its field would push the later fields to the right and show up here
        // first.
        EXPECT_EQ(record.size(), TerminalStatisticRecord::Length) << field.name;
        // Positions count from 1 and mid counts from 0, hence the subtraction.
        EXPECT_EQ(record.mid(field.position - 1, field.width), QString::fromLatin1(field.expected)) << field.name;
        // Every other character is as in the empty record.
        QString others = record;
        // Puts the baseline's characters back over the field under test. What remains must equal
        // the empty record, which shows that the figure was written nowhere else.
        others.replace(field.position - 1, field.width, zeros.mid(field.position - 1, field.width));
        // The jam count is printed twice, in 3 digits at position 19 and in 5 at position 55.
        // Setting it changes both places, so for these two cases both are reset, at the zero-based
        // offsets 18 and 54.
        if (QLatin1String(field.name) == QLatin1String("cheque jams")
            || QLatin1String(field.name) == QLatin1String("cheque jams again")) {
            others.replace(18, 3, QStringLiteral("000")).replace(54, 5, QStringLiteral("00000"));
        }
        EXPECT_EQ(others, zeros) << field.name;
    }
}

TEST(TerminalStatisticRecordLayout, AverageDurations)
{
    // No deposits give zero, without dividing by their number.
    EXPECT_EQ(TerminalStatisticRecord::averageTenths(0, 0), 0);
    // The arguments are the seconds in total and the number of deposits; the result is in tenths
    // of a second, so 95 seconds over one deposit give 950.
    EXPECT_EQ(TerminalStatisticRecord::averageTenths(95, 1), 950);
    EXPECT_EQ(TerminalStatisticRecord::averageTenths(21, 2), 105) << "10.5 seconds";
    EXPECT_EQ(TerminalStatisticRecord::averageTenths(10, 3), 33) << "3.33 seconds";
    // Rounded to the nearest tenth and not cut off: 200 tenths over 3 are 66.67, which becomes 67,
    // while 100 over 3 are 33.33 and become 33.
    EXPECT_EQ(TerminalStatisticRecord::averageTenths(20, 3), 67) << "6.67 seconds";
    // The field has four digits, so 10000 tenths are held at 9999.
    EXPECT_EQ(TerminalStatisticRecord::averageTenths(1000, 1), 9999) << "above 999.9 seconds";
    // A negative total gives the largest value too, unlike the negative number of rejected cheques
    // above, which is printed as zero.
    EXPECT_EQ(TerminalStatisticRecord::averageTenths(-5, 1), 9999) << "ended before it began";
}

// The figures read from the database.
class TerminalStatisticsTest : public ReportsSite
{
protected:
    // Collects and composes the record for the period that is current by the fixture's clock. The
    // marker for a failed collection has no digits, so it cannot be taken for a record.
    QString record()
    {
        const ReportPeriod period = CurrentReportPeriod(db(), clock.now());
        const std::optional<TerminalStatistics> s =
            TerminalStatisticRecord::collect(db(), SP.strMachID, QDate(2026, 3, 5), period);
        return s ? TerminalStatisticRecord::compose(*s) : QStringLiteral("<aborted>");
    }
    // Takes positions counted from 1, while the tests that call mid on a kept text count from 0:
    // at(84, 4) and mid(83, 4) are the same field. Each call runs the whole collection again, so a
    // test that reads many fields keeps the text.
    QString at(int position, int width) { return record().mid(position - 1, width); }
};

TEST_F(TerminalStatisticsTest, AnEmptyPeriod)
{
    EXPECT_EQ(record(), QStringLiteral("05Mar26") + QString(103, QLatin1Char('0')));
}

TEST_F(TerminalStatisticsTest, SingleDeposit)
{
    // From 10:00:00 to 10:01:35 are 95 seconds, printed as 0950. With a single cheque the deposit
    // belongs in the single fields, not in the bulk ones.
    deposit(1, "2026-03-05 10:00:00", 1, "123456789012", 1, 123456, QString(), "0001", "2026-03-05 10:01:35");
    const QString text = record();
    EXPECT_EQ(text.mid(69, 3), QStringLiteral("001"));
    EXPECT_EQ(text.mid(72, 11), QStringLiteral("00000123456"));
    EXPECT_EQ(text.mid(83, 4), QStringLiteral("0950"));
    EXPECT_EQ(text.mid(48, 3), QStringLiteral("001")) << "a deposit with cheques";
    EXPECT_EQ(text.mid(51, 3), QStringLiteral("000")) << "without a reference";
}

TEST_F(TerminalStatisticsTest, AverageOfTwoSingleDeposits)
{
    deposit(1, "2026-03-05 10:00:00", 1, "123456789012", 1, 100, QString(), "0001", "2026-03-05 10:00:10");
    deposit(2, "2026-03-05 11:00:00", 2, "123456789012", 1, 100, "R", "0001", "2026-03-05 11:00:11");
    // Without an end time a deposit is still under way: in no figure yet.
    deposit(3, "2026-03-05 12:00:00", 3, "123456789012", 1, 100, "R");
    // Ten and eleven seconds give 21 over 2 deposits, 10.5 seconds or 105 tenths.
    EXPECT_EQ(at(84, 4), QStringLiteral("0105"));
    // Deposit 2 is the one counted: deposit 1 has no reference, and deposit 3 has one but no end
    // time.
    EXPECT_EQ(at(52, 3), QStringLiteral("001")) << "one with a reference";
}

TEST_F(TerminalStatisticsTest, BulkDeposits)
{
    deposit(1, "2026-03-05 10:00:00", 1, "123456789012", 3, 30000, QString(), "0001", "2026-03-05 10:20:00");
    deposit(2, "2026-03-05 11:00:00", 2, "123456789012", 2, 20000, QString(), "0001", "2026-03-05 11:00:30");
    // Transaction number 0: although it has cheques, an amount and an end time, this deposit must
    // stay out of the figures below.
    deposit(3, "2026-03-05 12:00:00", 0, "123456789012", 4, 40000, QString(), "0001", "2026-03-05 12:00:30");
    EXPECT_EQ(at(88, 3), QStringLiteral("002"));
    // 3 and 2 cheques; the third deposit's 4 would make it 9.
    EXPECT_EQ(at(91, 5), QStringLiteral("00005"));
    EXPECT_EQ(at(96, 11), QStringLiteral("00000050000"));
    // 1200 and 30 seconds give 1230 over 2 deposits, which is 615 seconds or 6150 tenths.
    EXPECT_EQ(at(107, 4), QStringLiteral("6150")) << "an average of 615 seconds";
}

TEST_F(TerminalStatisticsTest, RejectedCheques)
{
    deposit(1, "2026-03-05 10:00:00", 1, "123456789012", 2, 100, QString(), "0001",
        "2026-03-05 10:05:00");
    // Three cheques fed in the two attempts and two accepted leave one rejected.
    exec(QStringLiteral("UPDATE TRANS_HEAD SET FST_ATTEMPT = 2, FST_ACCEPT = 1, SND_ATTEMPT = 1, SND_ACCEPT = 1"));
    EXPECT_EQ(at(60, 5), QStringLiteral("00001"));
}

TEST_F(TerminalStatisticsTest, RetainedChequesAndCards)
{
    deposit(1, "2026-03-05 10:00:00", 1, "123456789012", 2, 100, QString(), "0001",
        "2026-03-05 10:05:00");
    event("2026-03-05 10:01:00", "13", 1, "2026-03-05", "CHEQUE RETAINED = 2");
    event("2026-03-05 10:02:00", "2247");
    event("2026-03-05 10:03:00", "2054");
    event("2026-03-05 10:04:00", "2041");
    // Machine 0002's event, which must not raise the card count of machine 0001.
    event("2026-03-05 10:05:00", "2041", 0, QString(), QString(), "0002");
    const QString text = record();
    // Two from the text of the code-13 event and one for the scanner's 2247.
    EXPECT_EQ(text.mid(33, 3), QStringLiteral("003"));
    // The 2041 event alone. The card retained report does count 2054, so the two figures can
    // differ for the same period.
    EXPECT_EQ(text.mid(36, 3), QStringLiteral("001")) << "2054 is counted nowhere";
}

TEST_F(TerminalStatisticsTest, DepositEvents)
{
    deposit(1, "2026-03-05 10:00:00", 1, "123456789012", 2, 100, QString(), "0001",
        "2026-03-05 10:08:00");
    // Number 0 again, this time to show which events still count when their deposit has no
    // transaction number.
    deposit(2, "2026-03-05 11:00:00", 0, "123456789012", 0, 0, QString(), "0001",
        "2026-03-05 11:05:00");
    event("2026-03-05 10:01:00", "2156", 1, "2026-03-05");
    event("2026-03-05 10:02:00", "2160", 1, "2026-03-05");
    event("2026-03-05 10:03:00", "3074", 2, "2026-03-05");
    // Five characters here and three on the next line, around the valid 3074: a test for the
    // leading 3 alone would count three rejections.
    event("2026-03-05 10:03:00", "30745", 2, "2026-03-05");
    event("2026-03-05 10:03:00", "307", 2, "2026-03-05");
    event("2026-03-05 10:04:00", "2010", 2, "2026-03-05");
    event("2026-03-05 10:05:00", "2294", 1, "2026-03-05");
    event("2026-03-05 10:05:00", "2136", 2, "2026-03-05");
    event("2026-03-05 10:06:00", "2132", 2, "2026-03-05");
    // From here on the events name no deposit, so they can be found by machine and time but not
    // through a deposit.
    event("2026-03-05 10:07:00", "2002");
    event("2026-03-05 10:07:00", "2127");
    event("2026-03-05 10:07:00", "2057");
    event("2026-03-05 10:07:00", "2267");
    event("2026-03-05 10:07:00", "2263");
    // A question mark stands for a character that was not read, so the first of the two cheques is
    // the bad one.
    exec(QStringLiteral("INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, MICR) VALUES "
                        "('0001', 1, 1, '2026-03-05', '12?45'), ('0001', 1, 1, '2026-03-05', '12345')"));
    const QString text = record();
    EXPECT_EQ(text.mid(9, 3), QStringLiteral("001")) << "cancellations";
    EXPECT_EQ(text.mid(12, 3), QStringLiteral("001")) << "only four-character codes starting 3";
    EXPECT_EQ(text.mid(18, 3), QStringLiteral("002")) << "jams";
    EXPECT_EQ(text.mid(54, 5), QStringLiteral("00002")) << "jams again";
    EXPECT_EQ(text.mid(21, 3), QStringLiteral("001")) << "scanner failures of numbered deposits only";
    // Invalid stripes, invalid cards, card reader, output slot and sorter failures follow in the
    // order of the record.
    EXPECT_EQ(text.mid(24, 3), QStringLiteral("001"));
    EXPECT_EQ(text.mid(27, 3), QStringLiteral("001"));
    EXPECT_EQ(text.mid(30, 3), QStringLiteral("001"));
    EXPECT_EQ(text.mid(39, 3), QStringLiteral("001"));
    EXPECT_EQ(text.mid(42, 3), QStringLiteral("001"));
    EXPECT_EQ(text.mid(45, 3), QStringLiteral("001")) << "time-outs";
    EXPECT_EQ(text.mid(64, 5), QStringLiteral("00001")) << "bad code lines";
    // The length holds with many fields filled at once, not just one as in the layout test.
    EXPECT_EQ(text.size(), 110);
}

// The deposit before the cut-off and the one after it share DT and number;
// the unread code line is the second one's alone.
TEST_F(TerminalStatisticsTest, AnUnreadChequeCountsOnceWhenTwoDepositsShareDateAndNumber)
{
    deposit(1, "2026-03-05 09:15:00", 2, "123456789012", 1, 100, QString(), "0001",
        "2026-03-05 09:16:00");
    deposit(2, "2026-03-05 13:45:00", 2, "987654321098", 2, 200, QString(), "0001",
        "2026-03-05 13:46:00");
    // HEAD_ID is what tells the two deposits' cheques apart. A join on date and transaction number
    // alone would find the unread cheque under both deposits and count it twice.
    exec(QStringLiteral("INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, MICR) VALUES "
                        "('0001', 1, 2, '2026-03-05', '12345'), ('0001', 2, 2, '2026-03-05', '12?45'), "
                        "('0001', 2, 2, '2026-03-05', '12345')"));
    EXPECT_EQ(at(65, 5), QStringLiteral("00001")) << "bad code lines";
}

TEST_F(TerminalStatisticsTest, AFailedCountAbortsTheRecord)
{
    // Some of the figures do not need this table, yet one failed count has to give up the whole
    // record, so that no line with a false zero is passed on.
    exec(QStringLiteral("DROP TABLE TRANS_DET"));
    EXPECT_EQ(record(), QStringLiteral("<aborted>"));
    EXPECT_TRUE(log.contains(QStringLiteral("Terminal statistics not built")));
}

} // namespace
