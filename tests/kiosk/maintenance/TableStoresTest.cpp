/*
 * Calls the stores that read and write the maintenance tables directly, each on the site's
 * database, and checks rows, returned values and logged statements. The tests share one pattern:
 * set rows with exec(), call the store, and read the table back with scalar() or through the
 * store. Failures are brought about with dropped tables and with triggers that abort an update,
 * which shows whether an error is thrown and whether a change over several rows or tables is
 * undone as a whole.
 */
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/maintenance/HolidayStore.h"
#include "kiosk/maintenance/PromoSequenceStore.h"
#include "kiosk/maintenance/SystemParamStore.h"
#include "kiosk/maintenance/SystemTimerStore.h"
#include "kiosk/maintenance/TerminalIdentityStore.h"
#include "tests/kiosk/reports/ReportsSite.h"

#include <functional>

namespace {

// The stores on the reports' site's database (machine "0001", branch "001"),
// without a window.
class TableStoresTest : public ReportsSite
{
protected:
    // The error a store throws; empty when it throws none.
    static QString thrown(const std::function<void()> &call)
    {
        // Catches ZarnError alone; another kind of exception goes on and fails the test. Tests
        // look for a part of the text, so a wrong error is not taken for the expected one.
        try {
            call();
        } catch (const ZarnError &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
};

TEST_F(TableStoresTest, TheSwitchesAreReadAsStored)
{
    // The switches are given as words, as a number and as text with spaces, to cover the forms a
    // stored value may have. ' 2 ' counts as true, being a number other than 0, and 'True' and
    // 'false' are read whatever their case.
    exec(QStringLiteral("UPDATE SYSTEM_PARAM SET HKICL_ENDORSE = 'True', REENTER_AMT = 0, BANK_ENDORSE = NULL, "
                        "CHQ_IMAGE = ' 2 ', FRONT_CROSSING = 'false', SPLIT_DEP = NULL"));
    SystemParamStore store(db());
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.machineId(), QStringLiteral("0001"));
    using Switch = SystemParamStore::Switch;
    EXPECT_EQ(store.switchValue(Switch::HkiclEndorse), std::optional<bool>(true));
    EXPECT_EQ(store.switchValue(Switch::ReenterAmount), std::optional<bool>(false));
    EXPECT_EQ(store.switchValue(Switch::BankEndorse), std::nullopt) << "Null is no value, not a default";
    EXPECT_EQ(store.switchValue(Switch::ChequeImage), std::optional<bool>(true));
    EXPECT_EQ(store.switchValue(Switch::FrontCrossing), std::optional<bool>(false));
    EXPECT_EQ(store.switchValue(Switch::SplitDeposit), std::nullopt);

    exec(QStringLiteral("UPDATE SYSTEM_PARAM SET CHQ_IMAGE = 'maybe'"));
    // load() accepts the row with 'maybe' in it. The value is turned into a switch when
    // switchValue() asks for it, and the error comes there, with the column's name.
    ASSERT_TRUE(store.load());
    EXPECT_TRUE(thrown([&] { store.switchValue(Switch::ChequeImage); }).contains(QStringLiteral("Type mismatch: CHQ_IMAGE")));
}

TEST_F(TableStoresTest, NoRowIsNotAFailedRead)
{
    exec(QStringLiteral("DELETE FROM SYSTEM_PARAM"));
    SystemParamStore store(db());
    // False means that the table was read and has no row. A table that cannot be read throws
    // instead, as checked below, so a caller can tell the two apart.
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(TerminalIdentityStore(db()).read());

    exec(QStringLiteral("DROP TABLE SYSTEM_PARAM"));
    EXPECT_TRUE(thrown([&] { store.load(); }).contains(QStringLiteral("no such table")));
    EXPECT_TRUE(thrown([&] { TerminalIdentityStore(db()).read(); }).contains(QStringLiteral("no such table")));
}

TEST_F(TableStoresTest, TheSwitchesAndTimeoutsAreWrittenForTheMachine)
{
    // Starts from 1, 1, 0 and writes false, true, true, in the order of the columns joined below.
    // The first and last values change, so "011" cannot be left over from before.
    exec(QStringLiteral("UPDATE SYSTEM_PARAM SET REENTER_AMT = 1, CHQ_IMAGE = 1, HKICL_ENDORSE = 0"));
    SystemParamStore(db()).writeSwitches(QStringLiteral("0001"), false, true, true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT REENTER_AMT || CHQ_IMAGE || HKICL_ENDORSE FROM SYSTEM_PARAM")).toString(),
              QStringLiteral("011"));
    // No row belongs to 0002. Had the machine been left out of the condition, the result would be
    // "100".
    SystemParamStore(db()).writeSwitches(QStringLiteral("0002"), true, false, false);
    EXPECT_EQ(scalar(QStringLiteral("SELECT REENTER_AMT || CHQ_IMAGE || HKICL_ENDORSE FROM SYSTEM_PARAM")).toString(),
              QStringLiteral("011"))
        << "another machine's row";

    SystemTimerStore timers(db());
    timers.setSeconds(QStringLiteral("100D"), 45);
    // Code and seconds come back as text, and in the order 100C, 100D; the 45 just written is in
    // the second pair.
    EXPECT_EQ(timers.scannerTimeouts(QStringLiteral("0001")),
              (QList<QPair<QString, QString>> { { QStringLiteral("100C"), QStringLiteral("15") },
                                                { QStringLiteral("100D"), QStringLiteral("45") } }));
    EXPECT_TRUE(timers.scannerTimeouts(QStringLiteral("0002")).isEmpty());
}

TEST_F(TableStoresTest, HolidaysAreListedByYearAddedAndRemovedWithTheirStatementsLogged)
{
    exec(QStringLiteral("DELETE FROM HOLIDAY"));
    // Entered out of order and with a day of 2025 among them, so that both the sorting and the
    // limit to one year are put to the test.
    exec(QStringLiteral("INSERT INTO HOLIDAY VALUES ('2026-12-25'), ('2025-12-25'), ('2026-01-01')"));
    HolidayStore holidays(db());
    EXPECT_EQ(holidays.holidaysOf(2026), (QStringList { "2026-01-01", "2026-12-25" }));
    // The bound values follow the statement in brackets. BETWEEN includes both ends, so the year
    // 2026 runs from 1 January to 31 December, and the holiday on 1 January is listed.
    EXPECT_TRUE(log.contains(QStringLiteral("SELECT pHolidayDate FROM HOLIDAY WHERE pHolidayDate BETWEEN ? AND ? "
                                            "ORDER BY pHolidayDate [2026-01-01, 2026-12-31]")));

    EXPECT_FALSE(holidays.contains(QDate(2026, 4, 3)));
    holidays.add(QDate(2026, 4, 3));
    EXPECT_TRUE(holidays.contains(QDate(2026, 4, 3)));
    EXPECT_TRUE(log.contains(QStringLiteral("INSERT INTO HOLIDAY (pHolidayDate) VALUES (?) [2026-04-03]")));
    // remove() takes the day as text, in the form holidaysOf() returns it, while add() and
    // contains() take a QDate.
    holidays.remove(QStringLiteral("2026-12-25"));
    EXPECT_EQ(holidays.holidaysOf(2026), (QStringList { "2026-01-01", "2026-04-03" }));
    EXPECT_TRUE(log.contains(QStringLiteral("DELETE FROM HOLIDAY WHERE pHolidayDate = ? [2026-12-25]")));

    exec(QStringLiteral("DROP TABLE HOLIDAY"));
    EXPECT_FALSE(thrown([&] { holidays.holidaysOf(2026); }).isEmpty());
    // A false here would say that the day is no holiday, so a failed lookup has to throw.
    EXPECT_TRUE(thrown([&] { holidays.contains(QDate(2026, 4, 3)); })
                    .contains(QStringLiteral("The holiday could not be looked up")));
}

TEST_F(TableStoresTest, TheIdentityIsReadAsStoredAndChangedInEveryTableOrNone)
{
    TerminalIdentityStore identity(db());
    const std::optional<TerminalIdentityStore::Identity> read = identity.read();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->machineId, QStringLiteral("0001"));
    EXPECT_EQ(read->branchCode, QStringLiteral("001"));
    // Compared with the table and not with fixed text, so the test holds whatever version the site
    // was given.
    EXPECT_EQ(read->programVersion, scalar(QStringLiteral("SELECT PROGRAM_VER FROM SYSTEM_PARAM")).toString());
    EXPECT_EQ(read->programDate, scalar(QStringLiteral("SELECT PROGRAM_DATE FROM SYSTEM_PARAM")).toString());

    identity.changeBranch(QStringLiteral("0001"), QStringLiteral("123"));
    EXPECT_EQ(identity.read()->branchCode, QStringLiteral("123"));

    // Refuses each update of SYSTEM_TIMER, one of several tables that carry the machine's number,
    // so the change of identity fails part of the way.
    exec(QStringLiteral("CREATE TRIGGER refuse_timer BEFORE UPDATE ON SYSTEM_TIMER BEGIN SELECT RAISE(ABORT, 'timer locked'); END"));
    EXPECT_TRUE(thrown([&] { identity.changeIdentity(QStringLiteral("0042"), QStringLiteral("042")); })
                    .contains(QStringLiteral("timer locked")));
    EXPECT_EQ(identity.read()->machineId, QStringLiteral("0001"));
    // 123 comes from changeBranch() above. The failed change must bring back this branch, not the
    // 001 the test began with.
    EXPECT_EQ(identity.read()->branchCode, QStringLiteral("123"));
    // No row of TIME_CUTOFF may be left under the new number while the others keep the old one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TIME_CUTOFF WHERE MACH_ID <> '0001'")).toInt(), 0);

    exec(QStringLiteral("DROP TRIGGER refuse_timer"));
    identity.changeIdentity(QStringLiteral("0042"), QStringLiteral("042"));
    EXPECT_EQ(identity.read()->machineId, QStringLiteral("0042"));
    EXPECT_EQ(identity.read()->branchCode, QStringLiteral("042"));
    // With the trigger gone the same call succeeds, and none of these tables may keep a row under
    // another number.
    for (const char *table : { "TIME_CUTOFF", "SYSTEM_TIMER", "PROMO_SEQ", "CHQBIN" })
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MACH_ID <> '0042'").arg(QLatin1String(table))).toInt(),
                  0)
            << table;
}

TEST_F(TableStoresTest, TheAdvertisementSequenceIsWrittenWholeOrNotAtAll)
{
    exec(QStringLiteral("DELETE FROM PROMO_SEQ"));
    // The rows are inserted as 2, 1, 3, so their order in the table differs from their INDEX. A
    // write that went by row order would put the first entry at position 2.
    for (int index : { 2, 1, 3 })
        exec(QStringLiteral("INSERT INTO PROMO_SEQ (MACH_ID, \"INDEX\", SCREEN_NO, PROMO_PATH) VALUES ('0001', ?, '00', '')"),
             { index });
    PromoSequenceStore sequence(db());
    // One entry for each position, the first for INDEX 1. "00" with an empty file is also what
    // clear() leaves in a position.
    sequence.write({ { QStringLiteral("05"), QStringLiteral("05K.jpg") }, { QStringLiteral("07"), QStringLiteral("07K.avi") },
                     { QStringLiteral("00"), QString() } });
    QStringList shown;
    for (const PromoSequenceStore::Position &position : sequence.positions())
        shown << position.index.toString() + QLatin1Char('=') + position.screenNo;
    EXPECT_EQ(shown, (QStringList { "1=05", "2=07", "3=00" }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT PROMO_PATH FROM PROMO_SEQ WHERE \"INDEX\" = 2")).toString(),
              QStringLiteral("07K.avi"));

    // Refuses the third position, when the first two could be written. Position 1 must then still
    // hold 05, not the 09 of the failed call.
    exec(QStringLiteral("CREATE TRIGGER refuse_third BEFORE UPDATE ON PROMO_SEQ WHEN OLD.\"INDEX\" = 3 "
                        "BEGIN SELECT RAISE(ABORT, 'position locked'); END"));
    EXPECT_TRUE(thrown([&] {
        sequence.write({ { QStringLiteral("09"), QStringLiteral("09K.jpg") }, { QStringLiteral("00"), QString() },
                         { QStringLiteral("00"), QString() } });
    }).contains(QStringLiteral("position locked")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SCREEN_NO FROM PROMO_SEQ WHERE \"INDEX\" = 1")).toString(), QStringLiteral("05"));

    exec(QStringLiteral("DROP TRIGGER refuse_third"));
    sequence.clear();
    // Clearing keeps the three rows and resets their values, so the positions are still there for
    // a later write().
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROMO_SEQ WHERE SCREEN_NO = '00' AND PROMO_PATH = ''")).toInt(), 3);
}

TEST_F(TableStoresTest, TheAdvertisementsArePlayedByIndexAndAnUnreadableSequenceIsNone)
{
    exec(QStringLiteral("DELETE FROM PROMO_SEQ"));
    // Out of order again, with one file and one screen number Null, to see that playOrder() sorts
    // by INDEX and drops neither row.
    exec(QStringLiteral(
        "INSERT INTO PROMO_SEQ (MACH_ID, \"INDEX\", SCREEN_NO, PROMO_PATH) VALUES "
        "('0001', 2, '07', '07K.avi'), ('0001', 1, '05', NULL), ('0001', 3, NULL, '09K.jpg')"));
    PromoSequenceStore sequence(db());
    QStringList played;
    for (const PromoSequenceStore::Row &row : sequence.playOrder())
        played << row.index.toString() + QLatin1Char('=')
                + (row.screenNo.isNull() ? "null" : row.screenNo.toString()) + QLatin1Char(':')
                + (row.file.isNull() ? "null" : row.file.toString());
    // A missing value stays missing: the window tells it from an empty one.
    EXPECT_EQ(played, (QStringList { "1=05:null", "2=07:07K.avi", "3=null:09K.jpg" }));

    exec(QStringLiteral("DROP TABLE PROMO_SEQ"));
    // Emptied so that the line looked for below can come from this call alone.
    log.lines.clear();
    // Unlike the other stores' reads above, this one does not throw when its table is gone: it
    // returns no rows and leaves the failed statement in the log.
    EXPECT_TRUE(sequence.playOrder().isEmpty());
    EXPECT_TRUE(log.contains(
        QStringLiteral("Error SQL SELECT \"INDEX\", SCREEN_NO, PROMO_PATH FROM PROMO_SEQ")));
}

} // namespace
