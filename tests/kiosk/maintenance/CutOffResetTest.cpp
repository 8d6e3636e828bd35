/*
 * Checks the two ways of resetting the cut-off: the menu form, which records a reconciliation
 * point at the current time, and the access-panel form, which records a cut-off point at the end
 * of the previous day. Each test seeds RECONCILE_DT, runs a reset against the fixture's settable
 * clock, and then compares the table, the two named values, the message boxes and the journal.
 * Cancelling and a failing insert must leave all of these data as they were.
 */
#include "MaintenanceSite.h"

#include "kiosk/foundation/NamedValues.h"
#include "kiosk/maintenance/CutOffReset.h"

#include <QPushButton>

namespace {

class CutOffResetTest : public MaintenanceSite
{
protected:
    void SetUp() override
    {
        MaintenanceSite::SetUp();
        ForgetCutOffTime();
        // Starting values that differ from what either reset writes, so a test can tell a changed
        // value from one left alone.
        SetNVR(QStringLiteral("CurrCutOffDt"), QStringLiteral("04/03/2026 17:00"));
        SetNVR(QStringLiteral("CutOffElapseTime"), QStringLiteral("2"));
    }
    // Adds one row for machine 0001. Kind "N" marks a reconciliation point and "Y" a cut-off
    // point; each reset replaces points of its own kind.
    void point(const QString &cutOff, const QString &recorded, const QString &kind)
    {
        exec(QStringLiteral("INSERT INTO RECONCILE_DT VALUES ('0001', ?, ?, ?)"),
            { cutOff, recorded, kind });
    }
    QStringList points()
    {
        QStringList rows;
        // Ordering by rowid puts a newly inserted point last, so the expected lists can name the
        // surviving rows first.
        const Recordset rs = db().query(QStringLiteral(
            "SELECT CUTOFF_DT, CONCILE_TM, CUTOFF FROM RECONCILE_DT ORDER BY rowid"));
        for (const QVariantList &row : rs.rows())
            rows << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString()
                    + QLatin1Char('|') + row.at(2).toString();
        return rows;
    }
    QString named(const char *name) { return GetNVR(QString::fromLatin1(name)); }
};

TEST_F(CutOffResetTest, TheMenuFormStartsTheReportingPeriodNow)
{
    // Of these four points one may go, the "N" at 09:00. The others each miss one condition: an
    // earlier day, exactly midnight, or the other kind. The journal's "in place of 1 of today"
    // counts the same row.
    point("2026-03-04 18:00:00", "2026-03-04 18:00:00", "N");
    point("2026-03-05 09:00:00", "2026-03-05 09:00:00", "N"); // today's end-of-day reconciliation
    point("2026-03-05 00:00:00", "2026-03-05 00:00:00", "N"); // midnight belongs to the day before
    point("2026-03-05 10:00:00", "2026-03-05 10:00:00", "Y");
    const qsizetype before = journal().size();
    ResetCutOffFromMenu();

    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Cutoff Handling"));
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral("Are you sure to Reset Reconciliation and Cutoff Time?"));
    EXPECT_EQ(prompter.boxes.at(0).buttons, Prompter::Buttons::OkCancel);
    EXPECT_EQ(prompter.boxes.at(1).title, QStringLiteral("Done"));
    EXPECT_EQ(prompter.boxes.at(1).text, QStringLiteral("Cutoff Handling successful. "));
    EXPECT_EQ(points(),
        (QStringList { "2026-03-04 18:00:00|2026-03-04 18:00:00|N",
            "2026-03-05 00:00:00|2026-03-05 00:00:00|N",
            "2026-03-05 10:00:00|2026-03-05 10:00:00|Y",
            "2026-03-05 14:03:09|2026-03-05 14:03:09|N" }));
    // The named value holds minutes, so 14:03:09 in the table becomes 14:03 here, and
    // fntCutOffTime must agree with it.
    EXPECT_EQ(named("CurrCutOffDt"), QStringLiteral("05/03/2026 14:03"));
    EXPECT_EQ(fntCutOffTime(), QDateTime(QDate(2026, 3, 5), QTime(14, 3)));
    EXPECT_EQ(named("CutOffElapseTime"), QStringLiteral("0"));
    EXPECT_EQ(journalSince(before),
        QByteArray("05Mar2026 14:03 MIV 0001 Cutoff Time Handling: reconciliation point set to "
                   "05Mar2026 14:03:09 "
                   "in place of 1 of today; cut-off time 05/03/2026 14:03.\r\n"));

    // Again, later the same day: one reconciliation point of today.
    clock.advanceSecs(600);
    // Ten minutes on, 14:03:09 becomes 14:13:09. Skipping the three surviving rows leaves a single
    // entry, which proves the first reset's point was replaced, not joined.
    ResetCutOffFromMenu();
    EXPECT_EQ(points().mid(3), (QStringList { "2026-03-05 14:13:09|2026-03-05 14:13:09|N" }));
}

TEST_F(CutOffResetTest, TheAccessPanelFormSetsLastNightsCutOffPoint)
{
    // The day after a leap day, so the previous day's end must come out as 29 February. The
    // cut-off time moves one day ahead at the same minute, to 02/03/2024 08:30.
    clock.set(QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    point("2024-03-01 07:00:00", "2024-03-01 07:00:00", "N");
    point("2024-03-01 06:00:00", "2024-03-01 06:00:00", "Y");
    const qsizetype before = journal().size();
    ResetCutOffFromAccessPanel();
    // The first run's point is dated yesterday, so the second finds 0 points of today to replace
    // and adds an equal row.
    ResetCutOffFromAccessPanel();
    // The end of the last day of February, twice; today's cut-off point went.
    EXPECT_EQ(points(),
        (QStringList { "2024-03-01 07:00:00|2024-03-01 07:00:00|N",
            "2024-02-29 23:59:59|2024-02-29 23:59:59|Y",
            "2024-02-29 23:59:59|2024-02-29 23:59:59|Y" }));
    EXPECT_EQ(named("CurrCutOffDt"), QStringLiteral("02/03/2024 08:30"));
    EXPECT_EQ(named("CutOffElapseTime"), QStringLiteral("0"));
    EXPECT_EQ(journalSince(before),
        QByteArray("01Mar2024 08:30 MIV 0001 Cutoff Time Handling: cut-off point set to 29Feb2024 "
                   "23:59:59 "
                   "in place of 1 of today; cut-off time 02/03/2024 08:30.\r\n"
                   "01Mar2024 08:30 MIV 0001 Cutoff Time Handling: cut-off point set to 29Feb2024 "
                   "23:59:59 "
                   "in place of 0 of today; cut-off time 02/03/2024 08:30.\r\n"));
}

TEST_F(CutOffResetTest, CancelChangesNothing)
{
    point("2026-03-05 09:00:00", "2026-03-05 09:00:00", "N");
    // One answer for each form's question; tests that queue none go on past the question.
    prompter.answers << Prompter::Cancel << Prompter::Cancel;
    const qsizetype before = journal().size();
    ResetCutOffFromMenu();
    ResetCutOffFromAccessPanel();
    EXPECT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(points(), (QStringList { "2026-03-05 09:00:00|2026-03-05 09:00:00|N" }));
    EXPECT_EQ(named("CurrCutOffDt"), QStringLiteral("04/03/2026 17:00"));
    EXPECT_EQ(named("CutOffElapseTime"), QStringLiteral("2"));
    EXPECT_EQ(journalSince(before), QByteArray());
}

TEST_F(CutOffResetTest, AFailingInsertLeavesEverythingAsItWas)
{
    point("2026-03-05 09:00:00", "2026-03-05 09:00:00", "N");
    // Lets the insert alone fail. The menu form would replace the 09:00 point, so finding it
    // afterwards shows that its removal does not outlast a failed insert.
    exec(QStringLiteral("CREATE TRIGGER refuse_point BEFORE INSERT ON RECONCILE_DT "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    for (auto reset : { &ResetCutOffFromMenu, &ResetCutOffFromAccessPanel }) {
        prompter.boxes.clear();
        const qsizetype before = journal().size();
        reset();
        ASSERT_EQ(prompter.boxes.size(), 2);
        EXPECT_EQ(prompter.boxes.at(1).title, QStringLiteral("Cutoff Time Handling"));
        EXPECT_EQ(prompter.boxes.at(1).text,
            QStringLiteral("Error Setting Cutoff Time and Reconcilation Date!\r\ndisk full"));
        EXPECT_EQ(prompter.boxes.at(1).icon, Prompter::Icon::Exclamation);
        EXPECT_TRUE(
            log.contains(QStringLiteral("Error Setting Cutoff Time and Reconcilation Date!")));
        EXPECT_EQ(points(), (QStringList { "2026-03-05 09:00:00|2026-03-05 09:00:00|N" }));
        EXPECT_EQ(named("CurrCutOffDt"), QStringLiteral("04/03/2026 17:00"));
        // The cut-off time in use must stay at the old value too, not just the stored text.
        EXPECT_EQ(fntCutOffTime(), QDateTime(QDate(2026, 3, 4), QTime(17, 0)));
        EXPECT_EQ(named("CutOffElapseTime"), QStringLiteral("2"));
        EXPECT_EQ(journalSince(before), QByteArray());
    }
}

TEST_F(CutOffResetTest, TheMenusCutOffButtonRunsTheMenuForm)
{
    frmSystemConfig *config = openOtherFunctions();
    ASSERT_TRUE(config);
    config->cmdCutOffBtn->click();
    // The table starts empty, and the "N" row at the current time tells the menu form from the
    // access-panel form, which would write a "Y" dated yesterday.
    EXPECT_EQ(points(), (QStringList { "2026-03-05 14:03:09|2026-03-05 14:03:09|N" }));
}

} // namespace
