/*
 * Checks who may use the AccessControl panel, what it writes to the journal and when it holds and
 * gives back the card reader. The setting ACCESS_DUAL is written first, then the panel is opened:
 * with N it is unlocked at once, otherwise a supervisor's card other than the first one has to be
 * read. Cards are either reported by emitting the reader's signals directly or, for the whole
 * path, inserted in the simulated reader behind COM4. The later tests follow the windows opened
 * from the panel, which must close with it and with the menu it came from.
 */
#include "MaintenanceSite.h"

#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/maintenance/frmPrgLoad.h"
#include "platform/ComPorts.h"
#include "platform/WaitUntil.h"
#include "sim/cardreader/CardReaderSim.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Second tracks as the reader hands them over.
const QString Supervisor1 = QStringLiteral("5804612912");
// The first six digits name the supervisor and the last four are the expiry, year before month.
// This card is still 580461, with 2812 in place of 2912, so a comparison of whole tracks would
// take it for another person's.
const QString Supervisor1OtherExpiry = QStringLiteral("5804612812");
const QString Supervisor2 = QStringLiteral("5804622912");
const QString ExpiredSupervisor2 = QStringLiteral("5804622501");
const QString CustomerCard = QStringLiteral(";4000001234567899=29121010000000000?");

constexpr int Limit = 5000;

// The panel on a site whose card reader is a simulated one on COM4.
class AccessControlTest : public MaintenanceSite
{
protected:
    // The port mapping and the short times must be in place before a panel opens the reader. The
    // reader itself is not opened here: the test with dual control off checks that its port stays
    // shut.
    void SetUp() override
    {
        MaintenanceSite::SetUp();
        ASSERT_TRUE(sim.open()) << sim.errorString().toStdString();
        ComPorts::setDevice(4, sim.devicePath());
        reader = std::make_unique<frmCardReader>();
        frmCardReader::Timing timing;
        timing.link.ackMs = 100;
        timing.link.replyMs = 300;
        timing.link.windowMs = 100;
        timing.pollMs = 20;
        reader->setTiming(timing);
    }
    // The panel was given a reference to the reader and has to go first. A panel that has already
    // been destroyed leaves the QPointer null, and deleting null does nothing.
    void TearDown() override
    {
        delete panel.data();
        reader.reset();
        MaintenanceSite::TearDown();
    }

    // A null string removes the row altogether, which is a different case from a stored value: the
    // panel then has to fall back on its own default.
    void setAccessDual(const QString &value)
    {
        if (value.isNull())
            exec(QStringLiteral("DELETE FROM TEMP_TABLE WHERE VAR_NM = 'ACCESS_DUAL'"));
        else
            ASSERT_TRUE(SetNVR(QStringLiteral("ACCESS_DUAL"), value));
    }
    QString accessDual() { return GetNVR(QStringLiteral("ACCESS_DUAL")); }

    // Only the QPointer keeps track of the panel for the fixture, and TearDown deletes the last
    // one opened. A test that opens a second panel deletes the first before it calls this again.
    AccessControl *open()
    {
        panel = new AccessControl(host, *reader);
        panel->show();
        return panel;
    }

    // A card read and taken back, as the reader reports them.
    void cardRead(const QString &track2)
    {
        // Raising the reader's signal by hand gives the panel a card without any traffic on the
        // port, so the result is there when the call returns.
        emit reader->CardInPosition(QString(), track2, QString(), 0);
    }
    void cardTaken() { emit reader->CardTaken(); }
    void readAndTake(const QString &track2)
    {
        cardRead(track2);
        if (!panel->isUnlocked())
            cardTaken();
    }

    // Journal lines written since `start`, without their line ends.
    QStringList journalLines(qsizetype start) const
    {
        // Journal lines end in CR LF, so splitting leaves an empty piece after the last one; it is
        // dropped so that the result compares with a plain list. `start` is the journal's size
        // taken before the action.
        QStringList lines = QString::fromUtf8(journalSince(start)).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }

    CardReaderSim sim;
    std::unique_ptr<frmCardReader> reader;
    QPointer<AccessControl> panel;
};

struct UnlockCase
{
    const char *name;
    QString firstSupervisor; // empty: the report menu was opened from the console
    QStringList cards; // second tracks, each read and taken back unless it unlocks
    bool unlocked;
    QStringList journal;
};

void PrintTo(const UnlockCase &c, std::ostream *os)
{
    *os << c.name;
}

class AccessControlUnlockTest : public AccessControlTest, public ::testing::WithParamInterface<UnlockCase>
{
};

TEST_P(AccessControlUnlockTest, OnlyAnotherSupervisorsCardUnlocks)
{
    const UnlockCase c = GetParam();
    setAccessDual(QStringLiteral("Y"));
    host.firstSupervisor = c.firstSupervisor;
    const qsizetype before = journal().size();
    open();
    EXPECT_FALSE(panel->isUnlocked());
    for (const QString &card : c.cards)
        readAndTake(card);
    EXPECT_EQ(panel->isUnlocked(), c.unlocked);
    // The cover keeps the actions from the touch and the keyboard alike.
    EXPECT_EQ(panel->cmdTerminal->isVisible(), c.unlocked);
    EXPECT_EQ(panel->fraAction->isEnabled(), c.unlocked);
    EXPECT_EQ(journalLines(before), QStringList { QStringLiteral("ACCESS DUAL CONTROL OPERATION") } + c.journal);
    // Neither the expiry nor any track reaches the journal.
    EXPECT_FALSE(journalSince(before).contains("2912"));
    EXPECT_FALSE(journalSince(before).contains("4000001234567899"));
}

// With 580461 as first supervisor one card is enough, provided its first six digits differ:
// 5804622912 unlocks, 5804612812 does not. From the console there is no first supervisor, so the
// first valid supervisor card only fills that place and is journaled as FIRST CARD; the next one
// is measured against it. A refused card changes neither the lock nor that place, as
// RefusedThenAnotherSupervisor and ConsoleACustomerCardFirst show.
INSTANTIATE_TEST_SUITE_P(
    Cards, AccessControlUnlockTest,
    ::testing::Values(
        UnlockCase { "AnotherSupervisor", QStringLiteral("580461"), { Supervisor2 }, true,
                     { QStringLiteral("ACCESS DUAL CONTROL AUTHORISED - 580462") } },
        UnlockCase { "TheSameSupervisor", QStringLiteral("580461"), { Supervisor1 }, false,
                     { QStringLiteral("ACCESS DUAL CONTROL DENIED") } },
        UnlockCase { "TheSameSupervisorWithAnotherExpiry", QStringLiteral("580461"), { Supervisor1OtherExpiry }, false,
                     { QStringLiteral("ACCESS DUAL CONTROL DENIED") } },
        UnlockCase { "ACustomerCard", QStringLiteral("580461"), { CustomerCard }, false,
                     { QStringLiteral("ACCESS DUAL CONTROL DENIED") } },
        UnlockCase { "AnExpiredSupervisorCard", QStringLiteral("580461"), { ExpiredSupervisor2 }, false,
                     { QStringLiteral("ACCESS DUAL CONTROL DENIED") } },
        UnlockCase { "RefusedThenAnotherSupervisor", QStringLiteral("580461"), { CustomerCard, Supervisor1, Supervisor2 },
                     true,
                     { QStringLiteral("ACCESS DUAL CONTROL DENIED"), QStringLiteral("ACCESS DUAL CONTROL DENIED"),
                       QStringLiteral("ACCESS DUAL CONTROL AUTHORISED - 580462") } },
        UnlockCase { "ConsoleOneCardIsNotEnough", QString(), { Supervisor1 }, false,
                     { QStringLiteral("ACCESS DUAL CONTROL FIRST CARD - 580461") } },
        UnlockCase { "ConsoleTheSameCardTwice", QString(), { Supervisor1, Supervisor1OtherExpiry }, false,
                     { QStringLiteral("ACCESS DUAL CONTROL FIRST CARD - 580461"),
                       QStringLiteral("ACCESS DUAL CONTROL DENIED") } },
        UnlockCase { "ConsoleACustomerCardFirst", QString(), { CustomerCard, Supervisor1 }, false,
                     { QStringLiteral("ACCESS DUAL CONTROL DENIED"),
                       QStringLiteral("ACCESS DUAL CONTROL FIRST CARD - 580461") } },
        UnlockCase { "ConsoleTwoSupervisors", QString(), { Supervisor1, Supervisor2 }, true,
                     { QStringLiteral("ACCESS DUAL CONTROL FIRST CARD - 580461"),
                       QStringLiteral("ACCESS DUAL CONTROL AUTHORISED - 580462") } }),
    [](const ::testing::TestParamInfo<UnlockCase> &info) { return std::string(info.param.name); });

TEST_F(AccessControlTest, AMissingSettingMeansDualControlAndIsNotWritten)
{
    // An absent setting counts as Y, the stricter choice, and reading it must not store that
    // default: the row is still missing afterwards.
    setAccessDual(QString());
    open();
    EXPECT_FALSE(panel->isUnlocked());
    EXPECT_EQ(panel->strAccessDual, QStringLiteral("Y"));
    EXPECT_EQ(panel->lblLabels5->text(), QStringLiteral("*** INSERT SECOND SUPERVISOR CARD ***"));
    EXPECT_EQ(accessDual(), QString());
    EXPECT_TRUE(host.readerHeld);
}

TEST_F(AccessControlTest, DualControlOffOpensAtOnceAndLeavesTheReaderAlone)
{
    setAccessDual(QStringLiteral("N"));
    const qsizetype before = journal().size();
    open();
    EXPECT_TRUE(panel->isUnlocked());
    EXPECT_FALSE(panel->blnReaderOpened);
    EXPECT_EQ(journalLines(before),
              QStringList { QStringLiteral("ACCESS DUAL CONTROL OPERATION - Without secondary card operation") });
    // The reader was never asked for, so closing the panel has nothing to give back, and the
    // simulated reader has not seen a single command.
    panel->cmdClose->click();
    EXPECT_TRUE(host.holdCalls.isEmpty());
    EXPECT_FALSE(reader->portOpen());
    EXPECT_EQ(sim.receivedCommands().size(), 0);
}

TEST_F(AccessControlTest, TheRefusedCardsPromptComesBackWhenTheCardIsTaken)
{
    setAccessDual(QStringLiteral("Y"));
    open();
    cardRead(CustomerCard);
    EXPECT_EQ(panel->lblLabels5->text(), QStringLiteral("Invalid Supervisor Card, Operation Cancelled"));
    cardTaken();
    EXPECT_EQ(panel->lblLabels5->text(), QStringLiteral("** INSERT SECOND SUPERVISOR CARD **"));
    // A card taken before it was read changes nothing but the prompt.
    cardTaken();
    EXPECT_EQ(panel->lblLabels5->text(), QStringLiteral("** INSERT SECOND SUPERVISOR CARD **"));
    EXPECT_FALSE(panel->isUnlocked());

    // Without a first supervisor the panel asks for two cards, and one accepted card moves the
    // prompt on from first to second. The old panel is deleted because the prompt is chosen on
    // opening.
    host.firstSupervisor.clear();
    delete panel.data();
    open();
    EXPECT_EQ(panel->lblLabels5->text(), QStringLiteral("*** INSERT FIRST SUPERVISOR CARD ***"));
    readAndTake(Supervisor1);
    EXPECT_EQ(panel->lblLabels5->text(), QStringLiteral("** INSERT SECOND SUPERVISOR CARD **"));
}

TEST_F(AccessControlTest, ALockedPanelActsOnNothing)
{
    setAccessDual(QStringLiteral("Y"));
    open();
    // The slots are called directly because click() does nothing on a disabled button. This shows
    // that the actions check the lock themselves and do not rely on the cover.
    panel->cmdToggleDualAccess_Click();
    panel->cmdTerminal_Click();
    panel->cmdParamQuery_Click();
    EXPECT_EQ(accessDual(), QStringLiteral("Y"));
    EXPECT_EQ(SupervisorWindow<frmTerminal>::current(), nullptr);
    EXPECT_EQ(SupervisorWindow<frmParamEnq>::current(), nullptr);
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_F(AccessControlTest, TogglingTwiceAfterASecondCardIsJournaledAndKeepsTheLock)
{
    setAccessDual(QStringLiteral("Y"));
    open();
    readAndTake(Supervisor2);
    ASSERT_TRUE(panel->isUnlocked());
    const qsizetype before = journal().size();
    panel->cmdToggleDualAccess->click();
    EXPECT_EQ(accessDual(), QStringLiteral("N"));
    panel->cmdToggleDualAccess->click();
    EXPECT_EQ(accessDual(), QStringLiteral("Y"));
    EXPECT_TRUE(panel->isUnlocked());
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Done"));
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("Dual Access is now disable."));
    EXPECT_EQ(prompter.boxes[1].text, QStringLiteral("Dual Access is now enable."));
    EXPECT_EQ(journalLines(before), QStringList({ QStringLiteral("ACCESS DUAL CONTROL MODE DISABLED"),
                                                  QStringLiteral("ACCESS DUAL CONTROL MODE ENABLED") }));
}

TEST_F(AccessControlTest, DualControlIsTurnedOffOnlyBehindASecondCard)
{
    // With N the panel is unlocked without a card. Dual control can then be switched on but not
    // off again: the second click is refused, journaled and leaves the setting at Y. Being
    // unlocked is not enough; a second supervisor's card must have been read.
    setAccessDual(QStringLiteral("N"));
    open();
    const qsizetype before = journal().size();
    panel->cmdToggleDualAccess->click();
    EXPECT_EQ(accessDual(), QStringLiteral("Y"));
    panel->cmdToggleDualAccess->click();
    EXPECT_EQ(accessDual(), QStringLiteral("Y"));
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes[1].text, QStringLiteral("Dual Access can be disabled only after a second supervisor card."));
    EXPECT_EQ(journalLines(before),
              QStringList({ QStringLiteral("ACCESS DUAL CONTROL MODE ENABLED"),
                            QStringLiteral("ACCESS DUAL CONTROL MODE NOT DISABLED - No second supervisor card") }));
}

TEST_F(AccessControlTest, AReaderThatDoesNotOpenLeavesThePanelLockedWithItsException)
{
    ComPorts::setDevice(4, site.path() + QStringLiteral("no-such-port"));
    setAccessDual(QStringLiteral("Y"));
    open();
    EXPECT_FALSE(panel->isUnlocked());
    EXPECT_FALSE(panel->blnReaderOpened);
    EXPECT_TRUE(log.contains(QStringLiteral("Card Reader is not working.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = '2024' AND SEVE_LEVEL = 'H'"))
                  .toInt(),
              1);
    panel->CancelForm->click();
    // The reader is claimed from the host even though its port could not be opened, so the claim
    // has to be given back on closing in this case too.
    EXPECT_EQ(host.holdCalls, QList<bool>({ true, false }));
}

// The whole road on the simulated reader: the second supervisor's card read,
// the panel unlocked, Return closes the reader and gives it back.
TEST_F(AccessControlTest, ASecondCardOnTheReaderUnlocksAndReturnClosesTheReader)
{
    setAccessDual(QStringLiteral("Y"));
    open();
    EXPECT_TRUE(panel->blnReaderOpened);
    EXPECT_TRUE(host.readerHeld);
    ASSERT_TRUE(waitUntil([&] { return sim.entryEnabled(); }, Limit));
    ASSERT_TRUE(sim.insertCard({ "", Supervisor2.toLatin1(), "" }));
    ASSERT_TRUE(waitUntil([&] { return panel->isUnlocked(); }, Limit));
    panel->cmdClose->click();
    EXPECT_FALSE(host.readerHeld);
    EXPECT_EQ(host.holdCalls, QList<bool>({ true, false }));
    // The claim on the host ends at once with the click, while the port closes later and has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return !reader->portOpen(); }, Limit));
}

TEST_F(AccessControlTest, TheUnlockedPanelOpensItsWindows)
{
    setAccessDual(QStringLiteral("N"));
    open();
    panel->cmdParamQuery->click();
    EXPECT_NE(SupervisorWindow<frmParamEnq>::current(), nullptr);
    panel->cmdTerminal->click();
    ASSERT_NE(SupervisorWindow<frmTerminal>::current(), nullptr);
    EXPECT_TRUE(SupervisorWindow<frmTerminal>::current()->txtTerminal[0]->isEnabled());
    panel->cmdLoadCert->click();
    EXPECT_NE(SupervisorWindow<frmCertLoad>::current(), nullptr);
    panel->cmdProgLoad->click();
    ASSERT_NE(frmPrgLoad::current(), nullptr);
    EXPECT_EQ(frmPrgLoad::current()->WhichScreen, frmPrgLoad::ProgramLoading);
    // Loading and switching use the same window class, told apart by WhichScreen. Deleting the
    // first window makes sure that the one found after the next click was opened by that click.
    delete frmPrgLoad::current();
    panel->cmdSwitchVersion->click();
    ASSERT_NE(frmPrgLoad::current(), nullptr);
    EXPECT_EQ(frmPrgLoad::current()->WhichScreen, frmPrgLoad::VersionSwitching);
    delete frmPrgLoad::current();
    // Every function has its window; jammed cheque removal is tried with its
    // scanner port.
    EXPECT_TRUE(panel->cmdJammedChq->isEnabled());
    EXPECT_TRUE(panel->isVisible()) << "the panel stays open behind";
}

// Nothing the panel opened outlives it: the machine id cannot be changed,
// nor a version loaded, once the panel is closed.
TEST_F(AccessControlTest, TheWindowsOfThePanelCloseWithIt)
{
    setAccessDual(QStringLiteral("N"));
    open();
    panel->cmdParamQuery->click();
    panel->cmdTerminal->click();
    panel->cmdLoadCert->click();
    panel->cmdProgLoad->click();
    // A QPointer turns null when its widget is destroyed, which is what the end of the test looks
    // for. The pointers are first checked to be set, since a window that never opened would pass
    // that check too.
    const QList<QPointer<QWidget>> opened { SupervisorWindow<frmParamEnq>::current(),
        SupervisorWindow<frmTerminal>::current(), SupervisorWindow<frmCertLoad>::current(), frmPrgLoad::current() };
    for (const QPointer<QWidget> &window : opened)
        ASSERT_TRUE(window);
    panel->cmdClose->click();
    // Windows closed with a deferred delete live until the event loop gets to them; no loop runs
    // here, so the pending deletes are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < opened.size(); ++i)
        EXPECT_FALSE(opened.at(i)) << "window " << i << " is still open";
}

// The panel and what it opened go with the other-functions menu: after the
// menu's Exit nothing is left through which the machine id could change.
TEST_F(AccessControlTest, ThePanelAndItsWindowsCloseWithTheMenu)
{
    setAccessDual(QStringLiteral("N"));
    frmSystemConfig *config = openOtherFunctions();
    ASSERT_TRUE(config);
    config->cmdAccessDualCtrlOp_Click();
    const QPointer<AccessControl> menusPanel = SupervisorWindow<AccessControl>::current();
    ASSERT_TRUE(menusPanel && menusPanel->isUnlocked());
    menusPanel->cmdParamQuery->click();
    menusPanel->cmdLoadCert->click();
    menusPanel->cmdProgLoad->click();
    menusPanel->cmdTerminal->click();
    const QPointer<frmTerminal> terminal = SupervisorWindow<frmTerminal>::current();
    ASSERT_TRUE(terminal && terminal->txtTerminal[0]->isEnabled());
    // An edit is left unsaved in the machine id field. After Exit the table and SP.strMachID must
    // still hold 0001, which shows that closing the windows did not store it.
    terminal->txtTerminal[0]->setText(QStringLiteral("0002"));
    const QList<QPointer<QWidget>> opened { menusPanel.data(),
        SupervisorWindow<frmParamEnq>::current(), SupervisorWindow<frmCertLoad>::current(),
        frmPrgLoad::current(), terminal.data() };
    for (const QPointer<QWidget> &window : opened)
        ASSERT_TRUE(window && window->isVisible());

    config->cmdExit->click();
    // Checked before the deferred deletes are carried out: the windows must be out of sight as
    // soon as Exit returns, and destroyed after that.
    for (int i = 0; i < opened.size(); ++i)
        EXPECT_FALSE(opened.at(i) && opened.at(i)->isVisible())
            << "window " << i << " is still shown";
    EXPECT_TRUE(reportMenu->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < opened.size(); ++i)
        EXPECT_FALSE(opened.at(i)) << "window " << i << " is still open";
    EXPECT_FALSE(SupervisorWindow<AccessControl>::current());
    EXPECT_FALSE(SupervisorWindow<frmTerminal>::current());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MACH_ID FROM SYSTEM_PARAM")).toString(),
        QStringLiteral("0001"));
    EXPECT_EQ(SP.strMachID, QStringLiteral("0001"));
}

TEST_F(AccessControlTest, TheMenusHiddenButtonOpensThePanel)
{
    setAccessDual(QStringLiteral("N"));
    frmSystemConfig *config = openOtherFunctions();
    ASSERT_TRUE(config);
    // The button is not shown on the menu, so its slot is called directly.
    EXPECT_FALSE(config->cmdAccessDualCtrlOp->isVisible());
    config->cmdAccessDualCtrlOp_Click();
    ASSERT_NE(SupervisorWindow<AccessControl>::current(), nullptr);
    EXPECT_TRUE(SupervisorWindow<AccessControl>::current()->isUnlocked());
}

} // namespace
