/*
 * Builds a menu window of administrative functions and starts the one whose button is pressed.
 * Most buttons stand for an OtherFunction, whose opener is looked up in OtherFunctionWindows: once
 * at construction to enable the button, and again in openFunction when it is clicked. The click
 * handlers differ only in the function, the journal text and when that text is written; cutoff
 * handling and exit bypass this path. Closing the window closes the device and access windows and
 * brings the menu window back.
 */
#include "kiosk/maintenance/frmSystemConfig.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/CutOffReset.h"
#include "kiosk/maintenance/ReportMenu.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/maintenance/SupervisorWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmSystemConfig &frmSystemConfig::showForMenu(ReportMenu &menu, MaintenanceHost &host)
{
    return SupervisorWindow<frmSystemConfig>::show(&menu, host);
}

frmSystemConfig *frmSystemConfig::current()
{
    return SupervisorWindow<frmSystemConfig>::current();
}

// The menu may be null: then there is no window to bring back on closing, and outputFile uses its
// fallback path.
frmSystemConfig::frmSystemConfig(ReportMenu *menu, MaintenanceHost &host, QWidget *parent)
    : QWidget(parent)
    , m_menu(menu)
    , m_menuWindow(menu ? &menu->menuWindow() : nullptr)
    , m_host(host)
{
    setWindowTitle(QStringLiteral("Other Administrative Functions"));
    Label13 = new QLabel(QStringLiteral("Other Administrative Functions"), this);
    // Frame1 has to exist before the first functionButton call, which makes it the parent of each
    // new button.
    Frame1 = new QGroupBox(QStringLiteral("Action Selections:"), this);

    // The captions' blanks are the menu's own.
    cmdAlignCAS = functionButton(QStringLiteral("  01 - Align CAS     "), OtherFunction::AlignCas);
    cmdDiagCheck = functionButton(QStringLiteral("       02 - Diagnostic Check               "),
        OtherFunction::DiagnosticCheck);
    cmdUpdSysParams = functionButton(
        QStringLiteral("03 - Update System Parameters"), OtherFunction::UpdateSystemParameters);
    // This button and cmdExit are created directly because they have no opener to look up, so they
    // stay enabled whichever functions are available.
    cmdCutOffBtn = new QPushButton(QStringLiteral("04 - Cutoff Time Handling"), Frame1);
    HolidayHandlingBtn
        = functionButton(QStringLiteral("05 - Holiday Handling"), OtherFunction::HolidayHandling);
    cmdExit = new QPushButton(QStringLiteral("           00 - Main Menu            "), Frame1);
    cmdAccessDualCtrlOp = functionButton(
        QStringLiteral("02 - Access Dual Control Operation"), OtherFunction::AccessDualControl);
    cmdLoadAD = functionButton(
        QStringLiteral("04 - Load MIV Advertising Graphics"), OtherFunction::LoadAdvertising);
    cmdDefineScreenNo = functionButton(
        QStringLiteral("05 - Define MIV AD Screen Number"), OtherFunction::DefineAdScreenNumber);
    cmdTestDMPrinter = functionButton(
        QStringLiteral("07 - Test Dot Matrix Printer"), OtherFunction::TestDotMatrixPrinter);
    cmdCloseDownMiv
        = functionButton(QStringLiteral("08 - Close Down MIV"), OtherFunction::CloseDown);
    cmdBackupLogs = functionButton(QStringLiteral("09 - Backup Logs"), OtherFunction::BackupLogs);

    auto *grid = new QGridLayout(Frame1);
    grid->addWidget(cmdAlignCAS, 0, 0);
    grid->addWidget(cmdUpdSysParams, 1, 0);
    grid->addWidget(HolidayHandlingBtn, 2, 0);
    grid->addWidget(cmdDiagCheck, 0, 1);
    grid->addWidget(cmdCutOffBtn, 1, 1);
    grid->addWidget(cmdExit, 2, 1);
    // The dangerous functions: built, all at one place below the columns,
    // and never shown.
    for (QPushButton *hidden : { cmdAccessDualCtrlOp, cmdLoadAD, cmdDefineScreenNo,
             cmdTestDMPrinter, cmdCloseDownMiv, cmdBackupLogs }) {
        // The six buttons share one cell, row 3 across both columns, so showing more than one of
        // them would stack them on top of each other.
        grid->addWidget(hidden, 3, 0, 1, 2);
        // The explicit hide matters: Qt shows child widgets along with their parent unless they
        // were hidden themselves.
        hidden->hide();
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label13);
    layout->addWidget(Frame1);

    connect(cmdAlignCAS, &QPushButton::clicked, this, &frmSystemConfig::cmdAlignCAS_Click);
    connect(cmdDiagCheck, &QPushButton::clicked, this, &frmSystemConfig::cmdDiagCheck_Click);
    connect(cmdUpdSysParams, &QPushButton::clicked, this, &frmSystemConfig::cmdUpdSysParams_Click);
    connect(cmdCutOffBtn, &QPushButton::clicked, this, &frmSystemConfig::cmdCutOffBtn_Click);
    connect(HolidayHandlingBtn, &QPushButton::clicked, this,
        &frmSystemConfig::HolidayHandlingBtn_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSystemConfig::cmdExit_Click);
    // The hidden buttons are connected like the visible ones, so their handlers are ready should a
    // button be shown.
    connect(cmdAccessDualCtrlOp, &QPushButton::clicked, this,
        &frmSystemConfig::cmdAccessDualCtrlOp_Click);
    connect(cmdLoadAD, &QPushButton::clicked, this, &frmSystemConfig::cmdLoadAD_Click);
    connect(
        cmdDefineScreenNo, &QPushButton::clicked, this, &frmSystemConfig::cmdDefineScreenNo_Click);
    connect(
        cmdTestDMPrinter, &QPushButton::clicked, this, &frmSystemConfig::cmdTestDMPrinter_Click);
    connect(cmdCloseDownMiv, &QPushButton::clicked, this, &frmSystemConfig::cmdCloseDownMiv_Click);
    connect(cmdBackupLogs, &QPushButton::clicked, this, &frmSystemConfig::cmdBackupLogs_Click);
}

// Enables the button only if the function has an opener at this moment. The state is not refreshed
// later, so an opener set after the window is built leaves its button disabled.
QPushButton *frmSystemConfig::functionButton(const QString &caption, OtherFunction function)
{
    auto *button = new QPushButton(caption, Frame1);
    button->setEnabled(bool(OtherFunctionWindows::openerOf(function)));
    return button;
}

// Hands out m_menu only while m_menuWindow is set. Code that needs the menu should ask here and
// expect null, rather than use m_menu directly.
ReportMenu *frmSystemConfig::reportMenu() const
{
    return m_menuWindow ? m_menu : nullptr;
}

QString frmSystemConfig::outputFile() const
{
    const ReportMenu *menu = reportMenu();
    // Without a menu the name is simply appended, so ReportPath must end with its own separator:
    // "/reports/" gives "/reports/output.txt", while "/reports" would give "/reportsoutput.txt".
    return menu ? menu->reportFile() : gSettings.ReportPath + QStringLiteral("output.txt");
}

// The common path of the function buttons. With Journal::Before the entry is written even if the
// opener then fails; with After it is written only once the opener has returned; with None nothing
// is written here. A function without an opener leaves a log warning and no journal entry.
void frmSystemConfig::openFunction(OtherFunction function, Journal when, const QString &action)
{
    const OtherFunctionWindows::Opener opener = OtherFunctionWindows::openerOf(function);
    if (!opener) {
        // The action texts start with a blank, which separates them from the colon here:
        // "Maintenance function not available: Backup Logs".
        frmLogger::instance().Warn(QStringLiteral("Maintenance function not available:") + action);
        return;
    }
    if (when == Journal::Before)
        WriteMenuJournal(action);
    opener(*this);
    if (when == Journal::After)
        WriteMenuJournal(action);
}

void frmSystemConfig::cmdAlignCAS_Click()
{
    openFunction(
        OtherFunction::AlignCas, Journal::Before, QStringLiteral(" PERFORM CAS ALIGNMENT"));
}

void frmSystemConfig::cmdDiagCheck_Click()
{
    openFunction(
        OtherFunction::DiagnosticCheck, Journal::Before, QStringLiteral(" Diagnostic Check"));
}

void frmSystemConfig::cmdUpdSysParams_Click()
{
    openFunction(OtherFunction::UpdateSystemParameters, Journal::Before,
        QStringLiteral(" Update System Parameters"));
}

// Goes straight to the cutoff reset, with no opener lookup and no journal entry written here.
void frmSystemConfig::cmdCutOffBtn_Click()
{
    ResetCutOffFromMenu();
}

void frmSystemConfig::HolidayHandlingBtn_Click()
{
    openFunction(
        OtherFunction::HolidayHandling, Journal::Before, QStringLiteral(" Holiday Handling"));
}

void frmSystemConfig::cmdExit_Click()
{
    close();
}

void frmSystemConfig::cmdAccessDualCtrlOp_Click()
{
    // With Journal::None the text is used only in the warning for a missing opener. The same holds
    // for loading advertising graphics and for closing down.
    openFunction(OtherFunction::AccessDualControl, Journal::None,
        QStringLiteral(" Access Dual Control Operation"));
}

void frmSystemConfig::cmdLoadAD_Click()
{
    openFunction(OtherFunction::LoadAdvertising, Journal::None,
        QStringLiteral(" Load MIV Advertising Graphics"));
}

void frmSystemConfig::cmdDefineScreenNo_Click()
{
    openFunction(OtherFunction::DefineAdScreenNumber, Journal::Before,
        QStringLiteral(" Define MIV Advertisement Screen Number Sequence"));
}

void frmSystemConfig::cmdTestDMPrinter_Click()
{
    openFunction(OtherFunction::TestDotMatrixPrinter, Journal::Before,
        QStringLiteral(" Test Dot Matrix Printer"));
}

void frmSystemConfig::cmdCloseDownMiv_Click()
{
    openFunction(OtherFunction::CloseDown, Journal::None, QStringLiteral(" Close Down MIV"));
}

void frmSystemConfig::cmdBackupLogs_Click()
{
    // The one function journaled afterwards, so the entry does not appear if the opener throws.
    openFunction(OtherFunction::BackupLogs, Journal::After, QStringLiteral(" Backup Logs"));
}

// No button of this window leads here; it is called from outside, but takes the same path through
// openFunction as the buttons do.
void frmSystemConfig::UpdateTerminalParameters()
{
    openFunction(OtherFunction::TerminalParameters, Journal::Before,
        QStringLiteral(" Update Terminal Parameters"));
}

// Runs for the exit button, which only calls close(), as well as for any other way of closing the
// window. The device and access windows are closed first, so they are dealt with before the menu
// window comes back.
void frmSystemConfig::closeEvent(QCloseEvent *event)
{
    OtherFunctionWindows::closeDeviceWindows();
    OtherFunctionWindows::closeAccessWindows();
    if (m_menuWindow)
        m_menuWindow->show();
    QWidget::closeEvent(event);
}
