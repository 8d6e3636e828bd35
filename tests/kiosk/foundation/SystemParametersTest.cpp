/*
 * Checks how rows of SYSTEM_PARAM and SYSTEM_TIMER become the global SP and a SystemTimerSeconds
 * object. Starting the temporary site loads SP from the rows it comes with. Tests that then change
 * a table call GetSysParam or GetSysTimer again, since the values in memory do not follow the
 * table by themselves. Both return false when their table is empty or a value cannot be used, and
 * what was loaded earlier then matters.
 */
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "tests/support/TempSite.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class SystemParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
    }
    // A failing statement marks the test as failed but leaves only this helper, so the calling
    // test goes on.
    void run(const QString &sql) { ASSERT_TRUE(gSettings.DBConn->execute(sql)); }

    TempSite site;
};

TEST_F(SystemParametersTest, StartupLoadsTheMachinesRow)
{
    EXPECT_EQ(SP.strMachID, QStringLiteral("0001"));
    EXPECT_EQ(SP.strBankCode, QStringLiteral("024"));
    EXPECT_EQ(SP.intProgramVer, 100);
    EXPECT_EQ(SP.intBinThreshold, 500);
    EXPECT_FALSE(SP.blnHKICLEndorse);
    EXPECT_TRUE(SP.blnBankEndorse);
}

TEST_F(SystemParametersTest, AllNullRowGivesTheDefaults)
{
    // The row from startup has to go first, so that the row of NULLs is the only one to load.
    run(QStringLiteral("DELETE FROM SYSTEM_PARAM"));
    run(QStringLiteral("INSERT INTO SYSTEM_PARAM (MACH_ID) VALUES (NULL)"));
    // A value other than 0 shows that NULL resets the field and does not just leave it alone.
    SP.intBinCap = 7;
    ASSERT_TRUE(GetSysParam());
    EXPECT_EQ(SP.strMachID, QString());
    EXPECT_EQ(SP.strBankCode, QString());
    EXPECT_EQ(SP.strProgramDate, QString());
    for (int value : { SP.intProgramVer, SP.intBinCap, SP.intBinThreshold, SP.intRetractBin, SP.intRetractThreshold,
                       SP.intCRThreshold })
        EXPECT_EQ(value, 0);
    // NULL does not mean zero or false for these fields; they have defaults of their own.
    EXPECT_EQ(SP.intJournalRetention, 90);
    EXPECT_EQ(SP.intKeepPeriod, 30);
    EXPECT_EQ(SP.intMIKeepPeriod, 90);
    EXPECT_TRUE(SP.blnReenterAmt);
    EXPECT_TRUE(SP.blnChqImage);
    EXPECT_TRUE(SP.blnFrontCrossing);
    EXPECT_TRUE(SP.blnBankEndorse);
    EXPECT_FALSE(SP.blnHKICLEndorse);
    EXPECT_FALSE(SP.blnSplitDep);
}

TEST_F(SystemParametersTest, TextsAreTrimmedAndSwitchWordsConvert)
{
    // Outer blanks are removed before a number is converted, so ' 205 ' gives 205. The switch
    // columns take the words True and False.
    run(QStringLiteral("UPDATE SYSTEM_PARAM SET MACH_ID = '  07 ', PROGRAM_VER = ' 205 ', SPLIT_DEP = 'True', "
                       "CHQ_IMAGE = 'False'"));
    ASSERT_TRUE(GetSysParam());
    EXPECT_EQ(SP.strMachID, QStringLiteral("07"));
    EXPECT_EQ(SP.intProgramVer, 205);
    EXPECT_TRUE(SP.blnSplitDep);
    EXPECT_FALSE(SP.blnChqImage);
}

TEST_F(SystemParametersTest, ValueThatDoesNotConvertFailsWithAnEntryKeepingEarlierFields)
{
    // Fields are filled one after another and the load stops at the first bad one. MACH_ID comes
    // before BIN_CAP and is already 09, while BIN_THRESHOLD comes after it and keeps the 500 from
    // startup, not the row's 1.
    run(QStringLiteral("UPDATE SYSTEM_PARAM SET MACH_ID = '09', BIN_CAP = 'lots', BIN_THRESHOLD = 1"));
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    EXPECT_FALSE(GetSysParam());
    EXPECT_EQ(SP.strMachID, QStringLiteral("09"));
    EXPECT_EQ(SP.intBinThreshold, 500);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().at(0).toString().endsWith(QStringLiteral("Procedure: GetSysParam")));

    // 40000 is a valid number but lies above 32767, the largest signed 16-bit value.
    run(QStringLiteral("UPDATE SYSTEM_PARAM SET BIN_CAP = 40000"));
    EXPECT_FALSE(GetSysParam()) << "a 16-bit field";
}

TEST_F(SystemParametersTest, EmptyTableKeepsThePreviousValues)
{
    // No row at all differs from a row of NULLs: the call fails and the defaults are not applied.
    run(QStringLiteral("DELETE FROM SYSTEM_PARAM"));
    EXPECT_FALSE(GetSysParam());
    EXPECT_EQ(SP.strMachID, QStringLiteral("0001"));
}

TEST_F(SystemParametersTest, TimerCodesAreCaseSensitiveAndTheLastRowWins)
{
    SystemTimerSeconds timers;
    ASSERT_TRUE(GetSysTimer(timers));
    EXPECT_EQ(timers[QStringLiteral("100B")], 30);
    EXPECT_EQ(timers[QStringLiteral("200C")], 5);

    // The table no longer has a row for 100A, so its 10 is left from the first load: loading
    // overwrites the codes it finds and does not clear the others. The rows '100a' and '999Z' do
    // not make the load fail.
    run(QStringLiteral("DELETE FROM SYSTEM_TIMER"));
    run(QStringLiteral("INSERT INTO SYSTEM_TIMER (TIMER_CODE, TIMER_SEC) VALUES ('100a', 99), ('100K', 12), "
                       "('999Z', 5)"));
    ASSERT_TRUE(GetSysTimer(timers));
    EXPECT_EQ(timers[QStringLiteral("100A")], 10) << "a lower-case code is skipped";
    EXPECT_EQ(timers[QStringLiteral("100K")], 12);
    // Reading a code that is not known gives 0, not the 99 of the skipped row.
    EXPECT_EQ(timers[QStringLiteral("100a")], 0);

    // Unlike an unknown code, a known code with NULL seconds fails the load.
    run(QStringLiteral("INSERT INTO SYSTEM_TIMER (TIMER_CODE, TIMER_SEC) VALUES ('100B', NULL)"));
    EXPECT_FALSE(GetSysTimer(timers));
}

TEST_F(SystemParametersTest, EmptyTimerTableKeepsEveryEntry)
{
    // A new object starts with 0 for each code, and the failed load must leave it so.
    SystemTimerSeconds timers;
        run(QStringLiteral("DELETE FROM SYSTEM_TIMER"));
    EXPECT_FALSE(GetSysTimer(timers));
    for (const QString &code : SystemTimerSeconds::codes())
        EXPECT_EQ(timers[code], 0);
}

} // namespace
