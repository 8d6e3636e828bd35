/*
 * Drives the terminal parameters window through its own fields and buttons and checks what an
 * update leaves behind: the machine id and branch code in the database, the boxes shown, the
 * journal lines, the id held in SP and the uploader restarts. The fixture loads the system
 * parameters and stores one deposit under the old id before each test. A test then opens the
 * window with the machine id closed or opened for change, fills in the fields, clicks update and
 * compares. The refused cases run one body over several ids.
 */
#include "MaintenanceSite.h"

#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/maintenance/OnScreenKeypad.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// The tables an identity change has to rewrite together. TRANS_HEAD is not among them, as stored
// transactions keep the id they were made under.
const char *const MachineTables[] = { "SYSTEM_PARAM", "TIME_CUTOFF", "SYSTEM_TIMER", "PROMO_SEQ", "CHQBIN" };

class TerminalTest : public MaintenanceSite
{
protected:
    void SetUp() override
    {
        MaintenanceSite::SetUp();
        // A failure here ends SetUp at once, and the test body is then not run.
        ASSERT_TRUE(GetSysParam());
        // A deposit of the old identity, which keeps it.
        deposit(1, QStringLiteral("2026-03-05 10:00:00"), 1, QStringLiteral("123456789012"), 1, 1000);
    }

    // As the dual-control panel opens it: the machine id may change.
    frmTerminal &openForIdentity()
    {
        frmTerminal &window = SupervisorWindow<frmTerminal>::show(host);
        window.txtTerminal[0]->setEnabled(true);
        return window;
    }

    // The rows of each machine table that do not carry the id.
    QStringList tablesNotCarrying(const QString &machineId)
    {
        QStringList tables;
        for (const char *table : MachineTables) {
            // The table name is pasted in because SQL cannot bind an identifier; the id is bound.
            // A table without rows counts 0 and so is not listed.
            const int others
                = scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MACH_ID <> ?").arg(QLatin1String(table)),
                         { machineId })
                      .toInt();
            if (others != 0)
                tables << QString::fromLatin1(table);
        }
        return tables;
    }
    QString branch() { return scalar(QStringLiteral("SELECT BRANCH_CODE FROM SYSTEM_PARAM")).toString(); }
};

TEST_F(TerminalTest, LoadsTheIdentityWithTheMachineIdClosed)
{
    frmTerminal &window = SupervisorWindow<frmTerminal>::show(host);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Terminal Parameters"));
    EXPECT_EQ(window.txtTerminal[0]->text(), QStringLiteral("0001"));
    EXPECT_EQ(window.txtTerminal[1]->text(), QStringLiteral("001"));
    EXPECT_FALSE(window.txtTerminal[0]->isEnabled());
    // The keypad's letters type here.
    window.txtTerminal[1]->clear();
    focus(window.txtTerminal[1]);
    // Key index 0 types 1 and index 10 types A, so the cleared field ends as 1A.
    window.cmdNumPad_Click(0);
    window.cmdNumPad_Click(10);
    EXPECT_EQ(window.txtTerminal[1]->text(), QStringLiteral("1A"));
}

TEST_F(TerminalTest, AnIdentityChangeRewritesTheFiveTablesAsOne)
{
    frmTerminal &window = openForIdentity();
    window.txtTerminal[0]->setText(QStringLiteral("0002"));
    window.txtTerminal[1]->setText(QStringLiteral("017"));
    // Taken once the window is open, so that only what the click writes is compared.
    const qsizetype before = journal().size();
    window.cmdUpdate->click();

    // No answer was queued, and the prompter's default lets the change go on. The count is
    // asserted because the boxes are indexed below.
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Change Machine ID"));
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("Confirm to change Machine ID? "));
    EXPECT_EQ(prompter.boxes[0].buttons, Prompter::Buttons::OkCancel);
    EXPECT_EQ(prompter.boxes[1].title, QStringLiteral("Update Terminal Parameters"));
    EXPECT_EQ(prompter.boxes[1].text, QStringLiteral("Terminal Parameters are successfully updated."));
    EXPECT_EQ(tablesNotCarrying(QStringLiteral("0002")), QStringList());
    EXPECT_EQ(branch(), QStringLiteral("017"));
    // The deposit from SetUp still carries the id it was made under.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MACH_ID FROM TRANS_HEAD")).toString(), QStringLiteral("0001"));
    // The line names the machine by the id it had.
    EXPECT_EQ(journalSince(before), QByteArray("05Mar2026 14:03 MIV 0001 Terminal Parameters are successfully updated.\r\n"));
    EXPECT_EQ(SP.strMachID, QStringLiteral("0002"));
    EXPECT_EQ(host.uploaderRestarts, 1);
}

TEST_F(TerminalTest, CancelAtTheQuestionChangesNothing)
{
    frmTerminal &window = openForIdentity();
    window.txtTerminal[0]->setText(QStringLiteral("0002"));
    // Queued before the click, because the question is asked and answered while the click runs.
    prompter.answers << Prompter::Cancel;
    const qsizetype before = journal().size();
    window.cmdUpdate->click();
    EXPECT_EQ(tablesNotCarrying(QStringLiteral("0001")), QStringList());
    EXPECT_EQ(journalSince(before), QByteArray());
    EXPECT_EQ(SP.strMachID, QStringLiteral("0001"));
    EXPECT_EQ(host.uploaderRestarts, 0);
}

// Refused ids and a failure part way: every table keeps the old id, the
// supervisor is told and the journal says so.
class TerminalRefusedTest : public TerminalTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(TerminalRefusedTest, LeavesEveryTableAsItWas)
{
    const QString id = QString::fromLatin1(GetParam());
    // 0002 is an id the window accepts, so only the trigger makes this case fail.
    if (id == QLatin1String("0002")) {
        // The last table refuses its rows.
        exec(QStringLiteral("CREATE TRIGGER refuse_chqbin BEFORE UPDATE ON CHQBIN "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    frmTerminal &window = openForIdentity();
    window.txtTerminal[0]->setText(id);
    window.txtTerminal[1]->setText(QStringLiteral("017"));
    const qsizetype before = journal().size();
    window.cmdUpdate->click();

    // With the trigger, the tables rewritten before CHQBIN must be rolled back too; the branch
    // code, changed in the same update, must also return to 001.
    EXPECT_EQ(tablesNotCarrying(QStringLiteral("0001")), QStringList());
    EXPECT_EQ(branch(), QStringLiteral("001"));
    // The question comes first even for a malformed id; the refusal is the second box.
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes[1].title, QStringLiteral("Update Terminal Parameters Error"));
    EXPECT_EQ(prompter.boxes[1].text, QStringLiteral("Terminal Parameters are not successfully updated."));
    EXPECT_EQ(journalSince(before),
              QByteArray("05Mar2026 14:03 MIV 0001 Terminal Parameters are not successfully updated.\r\n"));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: cmdUpdate_Click")));
    EXPECT_EQ(SP.strMachID, QStringLiteral("0001"));
    EXPECT_EQ(host.uploaderRestarts, 0);
}

// A letter, five digits, three digits, nothing, and four characters with a leading space are
// refused for their form; 0002 fails in the database.
INSTANTIATE_TEST_SUITE_P(Ids, TerminalRefusedTest,
                         ::testing::Values("00A2", "12345", "002", "", " 002", "0002"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // Test names must be unique and may not be empty or hold a space, so
                             // the ids cannot serve as names. The index does instead: 12345
                             // becomes Id1.
                             const QString id = QString::fromLatin1(info.param);
                             if (id == QLatin1String("0002"))
                                 return std::string("FailurePartWay");
                             return "Id" + QString::number(info.index).toStdString();
                         });

TEST_F(TerminalTest, TheBranchAloneChangesForTheMachineShown)
{
    // Opened without openForIdentity, so the machine id field stays disabled; setText still
    // changes it from code further down.
    frmTerminal &window = SupervisorWindow<frmTerminal>::show(host);
    window.txtTerminal[1]->setText(QStringLiteral("017"));
    const qsizetype before = journal().size();
    window.cmdUpdate->click();
    EXPECT_EQ(branch(), QStringLiteral("017"));
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_EQ(journalSince(before), QByteArray());
    EXPECT_EQ(host.uploaderRestarts, 0);

    // Another machine's id shown: nothing matches.
    window.txtTerminal[0]->setText(QStringLiteral("0009"));
    // 018 differs from the stored 017, so a write that ignored the machine id would show.
    window.txtTerminal[1]->setText(QStringLiteral("018"));
    window.cmdUpdate->click();
    EXPECT_EQ(branch(), QStringLiteral("017"));
    EXPECT_EQ(tablesNotCarrying(QStringLiteral("0001")), QStringList());
}

} // namespace
