/*
 * Runs the import routines on files written by the tests and checks that a table is replaced whole
 * or left as it was. SetUp plants one old row in each of the two tables and empties EVENT_LOG, so
 * kept rows and new exceptions show clearly. The sorter group file fills no table here: its effect
 * is read from the sequence counters in KioskStatus. A refused file leaves one exception, 2287,
 * 2288 or 2289 depending on its kind, while a missing file leaves none.
 */
#include "HostSite.h"
#include "JoxTestFiles.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/host/JoxParameterFiles.h"

using namespace JoxTestFiles;

namespace {

class JoxParameterFilesTest : public HostSite
{
protected:
    void SetUp() override
    {
        HostSite::SetUp();
        // The rows in force before the import.
        exec(QStringLiteral("DELETE FROM BANK_BRANCH"));
        // Reads back through bankBranchRows as 999999OLD, the value of OldRows.
        exec(QStringLiteral("INSERT INTO BANK_BRANCH VALUES ('999', '999', 'OLD')"));
        exec(QStringLiteral("DELETE FROM CHQ_TRANS_CODE"));
        exec(QStringLiteral("INSERT INTO CHQ_TRANS_CODE VALUES ('99', 'OLD')"));
        exec(QStringLiteral("DELETE FROM EVENT_LOG"));
    }
    QString path(const char *name) const { return gSettings.JoxParamsPath + QString::fromLatin1(name); }
    // Joins the three columns of each row, in rowid order, so the order of the inserted lines is
    // compared too.
    QStringList bankBranchRows()
    {
        QStringList rows;
        Recordset rst = db().query(QStringLiteral("SELECT BANK_NO, BRANCH_NO, CURRENCY_CD FROM BANK_BRANCH ORDER BY rowid"));
        for (; !rst.atEnd(); rst.MoveNext())
            rows << rst.field(0).toString() + rst.field(1).toString() + rst.field(2).toString();
        return rows;
    }
};

struct BankBranchCase
{
    const char *name;
    QByteArray content;
    // Also settles what else is expected: a false value calls for exception 2287 and the self
    // check line in the log.
    bool ok;
    QStringList rows; // the table afterwards
    bool refusesInsert = false; // a trigger makes the insert of branch 002 fail
};

const QStringList OldRows { QStringLiteral("999999OLD") };

std::vector<BankBranchCase> bankBranchCases()
{
    // The trailer fits with count 2 and sum 3, as the branch numbers give 001 + 002 = 3. WrongSum
    // and WrongCount each change one figure, so each check is proved alone. ShortLine carries sum
    // 1, which the good line reaches by itself, so the broken line is what gets the file refused.
    // A matching trailer is not enough either: nothing may follow it.
    const QByteArray good = tableFile({ "001001THB", "001002THB" }, 2, 3);
    return {
        { "Good", good, true, { QStringLiteral("001001THB"), QStringLiteral("001002THB") } },
        { "GoodWithoutLastLineEnd", good.chopped(2), true, { QStringLiteral("001001THB"), QStringLiteral("001002THB") } },
        { "WrongSum", tableFile({ "001001THB", "001002THB" }, 2, 4), false, OldRows },
        { "WrongCount", tableFile({ "001001THB", "001002THB" }, 3, 3), false, OldRows },
        { "TrailerOnly", trailer(0, 0) + "\r\n", false, OldRows },
        { "NoTrailer", "HEADER\r\n001001THB\r\n", false, OldRows },
        { "LinesAfterTheTrailer", good + "001003THB\r\n", false, OldRows },
        { "SecondTrailerAfterAMatch", good + trailer(2, 3) + "\r\n", false, OldRows },
        { "FailingInsert", good, false, OldRows, true },
        { "ShortLine", tableFile({ "001001THB", "0010" }, 2, 1), false, OldRows },
        { "JunkLine", tableFile({ "001001THB", "\x01\xff garbage" }, 2, 1), false, OldRows },
        { "TrailerWithLettersInItsSum", tableFile({ "001001THB" }, 1, 1).replace("000000000000001", "00000000000000A"),
          false, OldRows },
        { "Empty", "", false, OldRows },
    };
}

class BankBranchImport : public JoxParameterFilesTest, public ::testing::WithParamInterface<BankBranchCase>
{ };

TEST_P(BankBranchImport, ReplacesTheTableWholeOrNotAtAll)
{
    // The trigger refuses branch 002, the second detail line, so the failure comes after 001 could
    // already be inserted and shows that the whole import is undone.
    const BankBranchCase &c = GetParam();
    if (c.refusesInsert)
        exec(QStringLiteral("CREATE TRIGGER refuse_branch BEFORE INSERT ON BANK_BRANCH WHEN NEW.BRANCH_NO = '002' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(writeFile(path("KV_CQ_BK_BR.DAT"), c.content));
    // Starts as the opposite of the expected result, so an import that never sets it fails the
    // test.
    bool ok = !c.ok;
    ImportBankBranchFile(path("KV_CQ_BK_BR.DAT"), ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(bankBranchRows(), c.rows);
    EXPECT_EQ(exceptionCodes(), c.ok ? QStringList() : QStringList { QStringLiteral("2287") })
        << "the exception survives the roll-back";
    EXPECT_EQ(logText().contains(QStringLiteral("Br File not self check!!")), !c.ok);
}

// The case names become test names, which may hold only letters, digits and underscores and must
// be unique.
INSTANTIATE_TEST_SUITE_P(Files, BankBranchImport, ::testing::ValuesIn(bankBranchCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(JoxParameterFilesTest, AMissingFileIsNotOkAndReportsNothing)
{
    bool ok = true;
    ImportBankBranchFile(path("KV_CQ_BK_BR.DAT"), ok);
    EXPECT_FALSE(ok);
    ImportTransCodeFile(path("KV_CQ_TC.DAT"), ok);
    EXPECT_FALSE(ok);
    ImportSorterGroupFile(path("_SRT_GP.DAT.BAK"), true, ok);
    EXPECT_FALSE(ok);
    // A missing file is the quiet failure: unlike the Empty case above, it records no exception.
    EXPECT_TRUE(exceptionCodes().isEmpty());
    EXPECT_EQ(bankBranchRows(), OldRows);
}

TEST_F(JoxParameterFilesTest, TransactionCodesAreSummedOverTheCode)
{
    // The sum runs over the two-digit codes: 07 + 12 = 19.
    ASSERT_TRUE(writeFile(path("KV_CQ_TC.DAT"), tableFile({ "07THB", "12USD" }, 2, 19)));
    bool ok = false;
    ImportTransCodeFile(path("KV_CQ_TC.DAT"), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(rowCount(QStringLiteral("CHQ_TRANS_CODE")), 2);

    // A detail line too short for its fields is refused, with the table kept.
    ASSERT_TRUE(writeFile(path("KV_CQ_TC.DAT"), tableFile({ "7" }, 1, 7)));
    // The trailer agrees with the line (count 1, sum 7), so only the line's length can cause the
    // refusal. The two rows still there come from the import above.
    ImportTransCodeFile(path("KV_CQ_TC.DAT"), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(rowCount(QStringLiteral("CHQ_TRANS_CODE")), 2);
    EXPECT_EQ(exceptionCodes(), QStringList { QStringLiteral("2288") });
    EXPECT_TRUE(logText().contains(QStringLiteral("TC File not self check!!")));
}

TEST_F(JoxParameterFilesTest, SorterGroupSetsTheSequenceRange)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        bool goodCopy;
        bool ok;
        qint32 nextSeq; // when ok
    };
    // The first case resumes 900 above the file's number: 12340 + 900 = 13240. As a good copy, the
    // second ignores its 50000 and takes the stored number, here 0, which lies outside 10000 to
    // 990000 and is refused. A cut line fails in both modes.
    const Case cases[] = {
        { "own current number", sorterGroupLine("12", 10000, 990000, 12340), false, true, 13240 },
        { "good copy with no stored number", sorterGroupLine("12", 10000, 990000, 50000), true, false, 0 },
        { "26 characters", sorterGroupLine("12", 10000, 990000, 0).left(26), false, false, 0 },
        { "26 characters as good copy", sorterGroupLine("12", 10000, 990000, 0).left(26), true, false, 0 },
        { "letters in a number", "SRTGRP000112001000A099000000123400\r\n", false, false, 0 },
        { "current outside the range", sorterGroupLine("12", 10000, 20000, 30000), false, false, 0 },
    };
    for (const Case &c : cases) {
        // Clearing the log and the stored number keeps one case's exception or numbering from
        // reaching the next.
        exec(QStringLiteral("DELETE FROM EVENT_LOG"));
        exec(QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = 0 WHERE SEQ_KEY = 'SEQ_NO'"));
        ASSERT_TRUE(writeFile(path("_SRT_GP.DAT.BAK"), c.content));
        bool ok = !c.ok;
        ImportSorterGroupFile(path("_SRT_GP.DAT.BAK"), c.goodCopy, ok);
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(KioskStatus::instance().counters.seqPrefix, QStringLiteral("12")) << c.name;
            EXPECT_EQ(KioskStatus::instance().counters.nextSeq, c.nextSeq) << c.name;
            EXPECT_TRUE(exceptionCodes().isEmpty()) << c.name;
        } else {
            EXPECT_EQ(exceptionCodes(), QStringList { QStringLiteral("2289") }) << c.name;
        }
    }
}

TEST_F(JoxParameterFilesTest, AGoodCopyUsesCurrentNumberZero)
{
    // The range does not hold 0, so InitSeqNo refuses unless the stored number decides.
    exec(QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = 20000 WHERE SEQ_KEY = 'SEQ_NO'"));
    // Has the same range and current number as the good copy refused above; only the stored 20000
    // differs. It lies inside the range, and 20000 + 900 gives 20900.
    ASSERT_TRUE(writeFile(path("_SRT_GP.DAT.BAK"), sorterGroupLine("34", 10000, 990000, 50000)));
    bool ok = false;
    ImportSorterGroupFile(path("_SRT_GP.DAT.BAK"), true, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(KioskStatus::instance().counters.nextSeq, 20900) << "numbering resumes from the stored number, not the file's 50000";
}

} // namespace
