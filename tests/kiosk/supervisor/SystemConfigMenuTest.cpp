/*
 * Opens the administrative functions from the report menu and checks what their buttons offer,
 * open and journal. The path runs from mainMenu::showForSupervisor() through cmdOtherFunctions to
 * frmSystemConfig, which takes the report menu's place until it is closed. Windows are reached
 * through a static current(), so pressing a button again has to give the same pointer. Journal
 * checks note the size first and compare only what was added since. Hidden buttons are driven as
 * well, because click() and the handlers do not need the button to be visible.
 */
#include "SupervisorMaintenanceSite.h"

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/maintenance/frmLoadMiv.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <functional>

namespace {

class SystemConfigMenuTest : public SupervisorMaintenanceSite
{
protected:
    // The menu as the supervisor reaches it: from the report menu's "08".
    frmSystemConfig *openFromReportMenu()
    {
        // The pointer is kept for the tests but not owned by them: TearDown deletes the menu
        // through mainMenu::current(), after the configuration window. The function returns null
        // if the click opened nothing, so callers check the result first.
        menu = mainMenu::showForSupervisor(host);
        menu->cmdOtherFunctions->click();
        return frmSystemConfig::current();
    }

    mainMenu *menu = nullptr;
};

TEST_F(SystemConfigMenuTest, TheReportMenusOtherFunctionsOpenTheMenuInItsPlace)
{
    const qsizetype before = journal().size();
    frmSystemConfig *config = openFromReportMenu();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->mm_Choice, QStringLiteral("15"));
    EXPECT_EQ(config->windowTitle(), QStringLiteral("Other Administrative Functions"));
    EXPECT_EQ(journalSince(before), QByteArray("MIV 0001 Other Administrative Functions\r\n"));
    // Both menus name the same output file.
    EXPECT_EQ(config->outputFile(), menu->OutputFile);

    // Pressed again later, the one menu comes forward.
    config->hide();
    // The configuration window was only hidden, not closed, so the second press has to find it
    // again; a new window in its place would change the pointer compared below.
    menu->show();
    menu->cmdOtherFunctions->click();
    EXPECT_EQ(frmSystemConfig::current(), config);
    EXPECT_TRUE(config->isVisible());
}

TEST_F(SystemConfigMenuTest, SixButtonsAreOfferedAndTheOtherSixNeverShow)
{
    frmSystemConfig *config = openFromReportMenu();
    ASSERT_TRUE(config);
    // The padding spaces are part of the button texts and are compared with them.
    const QList<QPair<QPushButton *, QString>> shown {
        { config->cmdAlignCAS, "  01 - Align CAS     " },
        { config->cmdDiagCheck, "       02 - Diagnostic Check               " },
        { config->cmdUpdSysParams, "03 - Update System Parameters" },
        { config->cmdCutOffBtn, "04 - Cutoff Time Handling" },
        { config->HolidayHandlingBtn, "05 - Holiday Handling" },
        { config->cmdExit, "           00 - Main Menu            " },
    };
    // Some numbers here, 02, 04 and 05, are also on shown buttons, so a hidden button that
    // appeared would offer the same number twice.
    const QList<QPair<QPushButton *, QString>> hidden {
        { config->cmdAccessDualCtrlOp, "02 - Access Dual Control Operation" },
        { config->cmdLoadAD, "04 - Load MIV Advertising Graphics" },
        { config->cmdDefineScreenNo, "05 - Define MIV AD Screen Number" },
        { config->cmdTestDMPrinter, "07 - Test Dot Matrix Printer" },
        { config->cmdCloseDownMiv, "08 - Close Down MIV" },
        { config->cmdBackupLogs, "09 - Backup Logs" },
    };
    for (const auto &[button, caption] : shown) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_TRUE(button->isVisible()) << caption.toStdString();
    }
    for (const auto &[button, caption] : hidden) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_FALSE(button->isVisible()) << caption.toStdString();
    }
    // Nor can the keyboard reach them: the focus chain passes them by.
    QList<QWidget *> reachable;
    // The focus chain is a ring, so the walk ends when it is back at config. Hidden widgets stay
    // in the chain, which is why each one is tested for tab focus, visibility and being enabled.
    for (QWidget *w = config->nextInFocusChain(); w != config; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            reachable << w;
    }
    // Keeps the check below from passing merely because the list is empty.
    EXPECT_TRUE(reachable.contains(config->cmdExit));
    for (const auto &[button, caption] : hidden)
        EXPECT_FALSE(reachable.contains(button)) << caption.toStdString();
    // Opening the windows changes none of that.
    config->cmdUpdSysParams->click();
    config->HolidayHandlingBtn->click();
    for (const auto &[button, caption] : hidden)
        EXPECT_FALSE(button->isVisible()) << caption.toStdString();
}

// Every button with a window of its own, in the menu's order: the menu's line
// (or the window's own at its load), the window, and pressed again, the one
// window brought forward.
TEST_F(SystemConfigMenuTest, EachFunctionJournalsAndOpensItsOneWindow)
{
    frmSystemConfig *config = openFromReportMenu();
    ASSERT_TRUE(config);
    host.engineRunning = false;
    // With N the dual-control function runs without a secondary card, which is what its journal
    // line in the table says.
    ASSERT_TRUE(SetNVR(QStringLiteral("ACCESS_DUAL"), QStringLiteral("N")));
    // No scanner and no card reader answer the diagnostics here.
    RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                  QStringLiteral("127.0.0.1:1"));
    // The device path does not exist, so opening it fails. This and the scanner address have to be
    // set before the diagnostics button is clicked in the loop.
    ComPorts::setDevice(4, QStringLiteral("/dev/zarn-no-such-reader"));
    // Runs on every way out, also when an ASSERT leaves the test early, so the device set for port
    // 4 does not carry over to later tests.
    const auto forgetReader = qScopeGuard([] { ComPorts::forget(4); });
    // The first text is what the first press adds to the journal, the second what another press
    // adds. Where only the second is empty, the line is written once, when the window loads. The
    // window is given as a function because it can be looked up only after the click has opened
    // it.
    struct Case
    {
        QPushButton *button;
        const char *journal;
        const char *again;
        std::function<QWidget *()> window;
    };
    // cmdDiagCheck and cmdTestDMPrinter lead to the same window type, so the later row finds the
    // window of the earlier one. cmdCloseDownMiv adds no journal line at either press.
    const Case cases[] = {
        { config->cmdAlignCAS, "MIV 0001 PERFORM CAS ALIGNMENT\r\n", "MIV 0001 PERFORM CAS ALIGNMENT\r\n",
            [] { return SupervisorWindow<frmAlignCAS>::current(); } },
        { config->cmdDiagCheck, "MIV 0001 Diagnostic Check\r\n", "MIV 0001 Diagnostic Check\r\n",
            [] { return SupervisorWindow<frmDiagnosticCheck>::current(); } },
        { config->cmdUpdSysParams, "MIV 0001 Update System Parameters\r\n", "MIV 0001 Update System Parameters\r\n",
            [] { return SupervisorWindow<frmSystemParam>::current(); } },
        { config->HolidayHandlingBtn, "MIV 0001 Holiday Handling\r\n", "MIV 0001 Holiday Handling\r\n",
            [] { return SupervisorWindow<frmHoliday>::current(); } },
        { config->cmdAccessDualCtrlOp, "ACCESS DUAL CONTROL OPERATION - Without secondary card operation\r\n", "",
            [] { return SupervisorWindow<AccessControl>::current(); } },
        { config->cmdLoadAD, "05Mar2026 14:03:09: PERFORM LOAD MIV ADVERTISING GRAPHICS\r\n", "",
            [] { return SupervisorWindow<frmLoadMiv>::current(); } },
        { config->cmdDefineScreenNo, "MIV 0001 Define MIV Advertisement Screen Number Sequence\r\n",
            "MIV 0001 Define MIV Advertisement Screen Number Sequence\r\n",
            [] { return SupervisorWindow<frmLoadMivSeq>::current(); } },
        { config->cmdTestDMPrinter, "MIV 0001 Test Dot Matrix Printer\r\n", "MIV 0001 Test Dot Matrix Printer\r\n",
            [] { return SupervisorWindow<frmDiagnosticCheck>::current(); } },
        { config->cmdCloseDownMiv, "", "", [] { return SupervisorWindow<frmCloseMiv>::current(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->text().trimmed().toStdString());
        // Noted again before the second press, so that each press is compared with its own text.
        qsizetype before = journal().size();
        c.button->click();
        EXPECT_EQ(journalSince(before), QByteArray(c.journal));
        QWidget *window = c.window();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(config->isVisible()) << "the menu stays open behind";
        before = journal().size();
        c.button->click();
        EXPECT_EQ(journalSince(before), QByteArray(c.again));
        EXPECT_EQ(c.window(), window);
    }
    EXPECT_TRUE(prompter.boxes.isEmpty());
    // The shown TearDown names only the configuration window and the report menu, so this window
    // is deleted here.
    delete SupervisorWindow<frmLoadMiv>::current();
}

TEST_F(SystemConfigMenuTest, EveryFunctionHasItsWindowAndIsOffered)
{
    frmSystemConfig *config = openFromReportMenu();
    ASSERT_TRUE(config);
    // Being enabled matters for the hidden buttons too, because click() does nothing on a disabled
    // one.
    for (QPushButton *button : { config->cmdAlignCAS, config->cmdDiagCheck, config->cmdUpdSysParams,
             config->cmdCutOffBtn, config->HolidayHandlingBtn, config->cmdExit, config->cmdAccessDualCtrlOp,
             config->cmdLoadAD, config->cmdDefineScreenNo, config->cmdTestDMPrinter, config->cmdCloseDownMiv,
             config->cmdBackupLogs })
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
}

TEST_F(SystemConfigMenuTest, BackupLogsOpensTheLogBackupInTheViewer)
{
    frmSystemConfig *config = openFromReportMenu();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->cmdBackupLogs->isEnabled());
    EXPECT_FALSE(config->cmdBackupLogs->isVisible()) << "still never shown";
    const qsizetype before = journal().size();
    // The handler is called directly, as the button is not on the screen. It has no window of its
    // own but uses the report menu's viewer with the choice O09.
    config->cmdBackupLogs_Click();
    reportView *viewer = menu->viewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(menu->mm_Choice, QStringLiteral("O09"));
    EXPECT_EQ(viewer->choice(), QStringLiteral("O09"));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("O09 Backup Logs"));
    EXPECT_EQ(viewer->Label1->text(), QStringLiteral("O09 Backup Logs"));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(journalSince(before), QByteArray("MIV 0001 Backup Logs\r\n"));

    viewer->cmdClose->click();
    // Delivers the viewer's pending deletion before looking, so a menu brought back at that point
    // would be noticed. With the report menu alone, closing the viewer shows the menu again; here
    // the configuration window is open and the menu stays hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menu->isVisible()) << "the maintenance window stays in front";
    EXPECT_TRUE(config->isVisible());
}

TEST_F(SystemConfigMenuTest, ClosingTheMenuEitherWayBringsBackTheReportMenu)
{
    // The first round leaves by the button, the second by closing the window. Each opens the
    // configuration window anew from the report menu.
    for (bool closeBox : { false, true }) {
        frmSystemConfig *config = openFromReportMenu();
        ASSERT_TRUE(config);
        const qsizetype before = journal().size();
        if (closeBox)
            config->close();
        else
            config->cmdExit->click();
        // current() is checked only after the pending deletion has been delivered, since closing
        // alone need not destroy the window yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmSystemConfig::current(), nullptr);
        EXPECT_TRUE(menu->isVisible());
        // Leaving adds no journal line either way.
        EXPECT_EQ(journalSince(before), QByteArray());
    }
}

} // namespace
