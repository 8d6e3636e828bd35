/*
 * Fixes how a transaction gets its business date and what its start leaves behind. The tests set
 * the clock and the HOLIDAY table, call checkPassCutOff, initTrans or NextTransaction, and read
 * the results from the deposit, the shared status flags, the journal, the folders and the
 * database. The cut-off is 17:00, and that minute already counts as passed. The date and the
 * passed flag are separate results: on a weekday holiday the date moves on in the morning while
 * the flag stays false.
 */
#include "tests/kiosk/controller/engine/EngineFixture.h"

#include "kiosk/foundation/TransactionRecords.h"

#include <QDir>

namespace {

class BusinessDateTest : public EngineFixture
{
protected:
    // Replaces the whole table, so that a case sees its own holidays and none from the case
    // before. The dates are stored as ISO text.
    void holidays(const QList<QDate> &dates)
    {
        execute(QStringLiteral("DELETE FROM HOLIDAY"));
        for (const QDate &d : dates)
            execute(QStringLiteral("INSERT INTO HOLIDAY (pHolidayDate) VALUES (?)"), { d.toString(Qt::ISODate) });
    }
};

TEST_F(BusinessDateTest, BusinessDateByCutOffWeekendsAndHolidays)
{
    struct Case
    {
        const char *name;
        QDateTime now;
        QList<QDate> holidays;
        QDate business;
        bool passed;
    };
    // 6 January 2025 is a Monday, so 4 days on is Friday, 5 and 6 are the weekend, 7 is the next
    // Monday and -1 the Sunday before.
    const QDate monday(2025, 1, 6);
    // The date moves on until it meets a day that is neither weekend nor holiday. Thursday the 9th
    // at 18:00 with a holiday on Friday skips the 10th, 11th and 12th and lands on Monday the
    // 13th. Saturday and Sunday count as passed even at 9:00.
    const Case cases[] = {
        { "working day at the cut-off minute", QDateTime(monday, QTime(17, 0)), {}, monday.addDays(1), true },
        { "one minute before the cut-off", QDateTime(monday, QTime(16, 59)), {}, monday, false },
        { "Friday after the cut-off", QDateTime(monday.addDays(4), QTime(17, 30)), {}, monday.addDays(7), true },
        { "Saturday", QDateTime(monday.addDays(5), QTime(9, 0)), {}, monday.addDays(7), true },
        { "Sunday", QDateTime(monday.addDays(6), QTime(9, 0)), {}, monday.addDays(7), true },
        { "next day a holiday Friday", QDateTime(monday.addDays(3), QTime(18, 0)), { monday.addDays(4) },
          monday.addDays(7), true },
        { "holidays Monday to Wednesday", QDateTime(monday.addDays(-1), QTime(9, 0)),
          { monday, monday.addDays(1), monday.addDays(2) }, monday.addDays(3), true },
        { "holiday today before the cut-off", QDateTime(monday, QTime(10, 0)), { monday }, monday.addDays(1), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.now);
        holidays(c.holidays);
        // The flag sits in a singleton that outlives the row; without the reset a true from one
        // case could reach the next.
        KioskStatus::instance().flags.blnPassCutOff = false;
        EXPECT_EQ(main->checkPassCutOff(), c.passed);
        EXPECT_EQ(main->deposit().tr.strbussdate, c.business.toString(Qt::ISODate));
        EXPECT_EQ(main->blnTrxPassCutOff, c.passed);
        // gtmcurrcutoff holds midnight of the clock's own day, not the cut-off time and not the
        // business date.
        EXPECT_EQ(KioskStatus::instance().flags.gtmcurrcutoff, QDateTime(c.now.date(), QTime(0, 0)));
        EXPECT_EQ(main->deposit().tr.strtm, c.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
}

TEST_F(BusinessDateTest, TransactionStartWritesItsRecordFoldersAndJournal)
{
    clock.set(QDateTime(QDate(2025, 1, 2), QTime(9, 31, 5)));
    // The watching has to begin before initTrans, whose log lines are checked below.
    watchLog();
    ASSERT_TRUE(main->initTrans());
    // One journal line of the start, with no blank line after it.
    EXPECT_TRUE(journalText().endsWith(QStringLiteral("02Jan2025 09:31:05") + QString(18, QLatin1Char(' ')) + SP.strMachID
                                       + QStringLiteral("\r\n")))
        << journalText().toStdString();
    EXPECT_FALSE(journalText().contains(QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(logged(QStringLiteral("before setting tr.strbussdate && tr.strtm && gtmcurrcutoff")));
    EXPECT_TRUE(logged(QStringLiteral("after setting tr.strbussdate && tr.strtm && gtmcurrcutoff")));
    EXPECT_FALSE(logged(QStringLiteral("::tr.")));
    // The day is written 02Jan25 in folder names but 2025-01-02 in the record and the database.
    // 9:31 on a Thursday is before the cut-off, so both name the clock's own day.
    const QString folder = gSettings.AppPath + QStringLiteral("TempRecon/02Jan25/");
    EXPECT_EQ(main->deposit().BussDateFolder, folder);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(QDir(gSettings.ChqImgPath + QStringLiteral("02Jan25")).exists());
    // The scanner stores the cheques' images in the day's folder.
    EXPECT_EQ(devices.scanner.ImagesPath(), QStringLiteral("02Jan25"));
    EXPECT_EQ(devices.scanner.calls, QStringList { QStringLiteral("useImageFolder 02Jan25") });
    EXPECT_EQ(main->deposit().tr.strbussdate, QStringLiteral("2025-01-02"));
    EXPECT_EQ(main->deposit().tr.strmachid, SP.strMachID);
    Recordset head = GetRst(*gSettings.DBConn, QStringLiteral("SELECT HEAD_ID, BUSS_DATE FROM TRANS_HEAD WHERE DT = ?"),
                            { QStringLiteral("2025-01-02") });
    ASSERT_TRUE(head.hasRows());
    // Ties the deposit in memory to its stored row: both must carry the same id.
    EXPECT_EQ(head[0].toInt(), main->deposit().tr.intheadid);
    EXPECT_EQ(exceptions(), QStringList({ QStringLiteral("T 1") }));
}

// A transaction starts with the receipt in the customer's language, on the
// USB printer as on the serial one.
TEST_F(BusinessDateTest, TransactionStartTakesTheScreensLanguageForTheReceipt)
{
    for (const int usb : { 0, 1 }) {
        SCOPED_TRACE(usb);
        if (usb)
            devices.printer.useUsb();
        else
            devices.printer.useSerial();
        screen.ScnLangSwitch(2);
        ASSERT_TRUE(main->initTrans());
        EXPECT_EQ(main->deposit().receiptLanguage, 2);
        // Switching back and starting again shows that the language is taken afresh at each start
        // and not kept from the last one.
        screen.ScnLangSwitch(1);
        ASSERT_TRUE(main->initTrans());
        EXPECT_EQ(main->deposit().receiptLanguage, 1);
    }
}

TEST_F(BusinessDateTest, UnreadableHolidayTableStopsTheTransactionStart)
{
    // An empty table is a normal case, but a missing one makes the query fail. The start then
    // stops before it sets a date or writes a TRANS_HEAD row.
    execute(QStringLiteral("DROP TABLE HOLIDAY"));
    EXPECT_FALSE(main->initTrans());
    EXPECT_TRUE(main->deposit().tr.strbussdate.isEmpty());
    EXPECT_FALSE(GetRst(*gSettings.DBConn, QStringLiteral("SELECT 1 FROM TRANS_HEAD")).hasRows());
}

TEST_F(BusinessDateTest, NextTransactionChoosesItsScreen)
{
    struct Case
    {
        const char *name;
        QDateTime now;
        bool holidayToday;
        bool printerOpen;
        qint32 state;
        bool overCutOff;
        bool fromNext;
    };
    const QDate monday(2025, 1, 6);
    // Only the first case goes straight to the amount screen, 9; the detours over 24 and 23 are
    // marked by isFromNextTrans. The holiday at 10:00 counts as over the cut-off here, although
    // checkPassCutOff returns false for such a morning.
    const Case cases[] = {
        { "printer open", QDateTime(monday, QTime(10, 0)), false, true, 9, false, false },
        { "printer not open", QDateTime(monday, QTime(10, 0)), false, false, 24, false, true },
        { "after the cut-off", QDateTime(monday, QTime(17, 5)), false, true, 23, true, true },
        { "holiday today", QDateTime(monday, QTime(10, 0)), true, true, 23, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.now);
        execute(QStringLiteral("DELETE FROM HOLIDAY"));
        if (c.holidayToday)
            execute(QStringLiteral("INSERT INTO HOLIDAY (pHolidayDate) VALUES (?)"), { monday.toString(Qt::ISODate) });
        devices.printer.isWorking = c.printerOpen;
        // Filled beforehand to show what the next transaction keeps and what it drops: the account
        // number stays, the total goes back to 0.
        main->deposit().tr.straccno = QStringLiteral("1234567890");
        main->deposit().tr.curttlamt = 5000;
        main->NextTransaction(false);
        EXPECT_EQ(stateNumber(main->machine().state), c.state);
        EXPECT_EQ(main->isNextTransOverCutOff, c.overCutOff);
        EXPECT_EQ(main->isFromNextTrans, c.fromNext);
        EXPECT_EQ(main->deposit().tr.straccno, QStringLiteral("1234567890"));
        EXPECT_EQ(main->deposit().tr.curttlamt, 0);
    }
}

} // namespace
