/*
 * Runs the supervisor's report menu, of which one instance at most is loaded, and opens one viewer
 * at a time over it. A button passes its function code to openFunction, which stores it, creates
 * the viewer that reads it, and hides the menu. Leaving goes through unload, whose close event
 * releases the receipt printer and lets Qt delete the menu. Exit first checks for faults that call
 * for a reconciliation and then restarts the engine, while Quit only sends a running engine back
 * to idle.
 */
#include "kiosk/supervisor/mainMenu.h"

#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/supervisor/ReconcileFaultStore.h"
#include "kiosk/supervisor/SupervisorHost.h"
#include "kiosk/supervisor/reportView.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the closed menu is deleted, so the next request builds a new one.
QPointer<mainMenu> loadedMenu;

// The code is the key, not the number on the button or in the heading: the button "04 -
// Display/Print Error Statistics" carries code "10", whose heading begins with "S04".
struct FunctionHeading
{
    const char *code;
    const char *heading;
};

// The viewer's heading (its label and window title) by function code.
const FunctionHeading functionHeadings[] = {
    { "01", "S01 Display MIV Total" },
    { "02", "S02 Display Transaction Details" },
    { "03", "S03 Display Card and Cheque Retained Summary" },
    { "04", "S04 Display Card Retained Transaction Summary" },
    { "05", "S05 Display Cheque Retained Transaction Summary" },
    { "06", "S06 Reconciliation Express" },
    { "07", "S07 Reconcile Totals" },
    { "08", "S08 Upload Machine MI Report" },
    { "09", "S09 Display Cheque Cassette Status" },
    { "10", "S04 Display Error Statistics" },
    { "11", "S06 Display/Backup Journal" },
    { "12", "S12 Display Cheque Images" },
    { "13", "S13 Display Unsent Cheque Details" },
    { "14", "S05 Display Hardware Failure Cheque Details" },
    { "O09", "O09 Backup Logs" },
};

} // namespace

// Reuses the loaded menu if there is one; the host is taken only when a new menu is built. Opened
// from the system configuration, the menu offers Quit in the place of Exit.
mainMenu *mainMenu::showForSupervisor(SupervisorHost &host, Opening opening)
{
    if (!loadedMenu)
        loadedMenu = new mainMenu(host);
    mainMenu *menu = loadedMenu;
    if (opening == Opening::SystemConfiguration) {
        menu->CMD_EXIT->hide();
        menu->CMD_QUIT->show();
    }
    // While a viewer is open the menu stays hidden behind it.
    if (!menu->m_viewer)
        menu->show();
    menu->raise();
    return menu;
}

mainMenu *mainMenu::current()
{
    return loadedMenu;
}

reportView *mainMenu::viewer() const
{
    return m_viewer;
}

// Gives an empty string for a code without an entry, such as "15", the choice stored for the other
// administrative functions.
QString mainMenu::headingOf(const QString &code)
{
    for (const FunctionHeading &entry : functionHeadings) {
        if (code == QLatin1String(entry.code))
            return QString::fromLatin1(entry.heading);
    }
    return QString();
}

mainMenu::mainMenu(SupervisorHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    // Closing the menu thus also deletes it, which loadedMenu and unload() rely on.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Main Menu"));
    lblHeading = new QLabel(QStringLiteral("MAIN MENU "), this);

    auto *frame = new QGroupBox(QStringLiteral("Select Action:"), this);
    auto *grid = new QGridLayout(frame);
    CMD_MIV_TOTAL = functionButton(QStringLiteral("01 - Display/Print MIV Total"), QStringLiteral("01"));
    CMD_PRNT_TX_DET = functionButton(QStringLiteral("02 - Display/Print Transaction Details"), QStringLiteral("02"));
    CMD_PRNT_CRD_RET_TIME_CHQ_SUMM =
        functionButton(QStringLiteral("03 - Display/Print Card and Cheque Retained Summary"), QStringLiteral("03"));
    CMD_PRNT_ERR_STATS = functionButton(QStringLiteral("04 - Display/Print Error Statistics"), QStringLiteral("10"));
    CMD_PRNT_HARDWARE_FAIL_CHQ =
        functionButton(QStringLiteral("05 - Display/Print Hardware Failure Cheque Details"), QStringLiteral("14"));
    CMD_BKUP_JRN = functionButton(QStringLiteral("06 - Display/Backup Journal"), QStringLiteral("11"));
    CMD_RECON_TOTALS = functionButton(QStringLiteral("07 - Reconcile Totals"), QStringLiteral("07"));
    cmdOtherFunctions = new QPushButton(QStringLiteral("08 - Other Administrative Functions"), frame);
    CMD_EXIT = new QPushButton(QStringLiteral("00 - Exit"), frame);
    CMD_PRNT_CRD_RET_TX_SUMM =
        functionButton(QStringLiteral("04 - Display/Print Card Retained   Transaction Summary"), QStringLiteral("04"));
    CMD_PRNT_TIME_CHQ_TX_SUMM =
        functionButton(QStringLiteral("05 - Display/Print Cheque Retained Transaction Summary"), QStringLiteral("05"));
    CMD_ONE_TOUCH_PRNT = functionButton(QStringLiteral("06 - Reconciliation Express"), QStringLiteral("06"));
    CMD_UPLD_MAC_MI_RPT = functionButton(QStringLiteral("08 - Upload Machine MI Report"), QStringLiteral("08"));
    CMD_CHQ_CASS_STATS = functionButton(QStringLiteral("09 - Display/Print Cheque Cassette Status"), QStringLiteral("09"));
    CMD_BKUP_CHQ_IMG = functionButton(QStringLiteral("12 - Display/Backup Cheque Images"), QStringLiteral("12"));
    CMD_PRNT_UNSENT_CHQ = functionButton(QStringLiteral("13 - Display/Print Unsent Cheque Details"), QStringLiteral("13"));
    CMD_QUIT = new QPushButton(QStringLiteral("99 - Quit"), frame);

    // Left column 01, 03, 05, 07; right column 02, 04, 06, 08 and Exit (or Quit) below.
    grid->addWidget(CMD_MIV_TOTAL, 0, 0);
    grid->addWidget(CMD_PRNT_CRD_RET_TIME_CHQ_SUMM, 1, 0);
    grid->addWidget(CMD_PRNT_HARDWARE_FAIL_CHQ, 2, 0);
    grid->addWidget(CMD_RECON_TOTALS, 3, 0);
    grid->addWidget(CMD_PRNT_TX_DET, 0, 1);
    grid->addWidget(CMD_PRNT_ERR_STATS, 1, 1);
    grid->addWidget(CMD_BKUP_JRN, 2, 1);
    grid->addWidget(cmdOtherFunctions, 3, 1);
    grid->addWidget(CMD_EXIT, 4, 1);
    // Shares the cell with Exit; showForSupervisor shows one of them and hides the other.
    grid->addWidget(CMD_QUIT, 4, 1);
    // Apart from Quit, these buttons have no place in the grid. They would otherwise appear at the
    // menu's top left corner, over the heading.
    for (QPushButton *hidden : { CMD_PRNT_CRD_RET_TX_SUMM, CMD_PRNT_TIME_CHQ_TX_SUMM, CMD_ONE_TOUCH_PRNT,
                                 CMD_UPLD_MAC_MI_RPT, CMD_CHQ_CASS_STATS, CMD_BKUP_CHQ_IMG, CMD_PRNT_UNSENT_CHQ,
                                 CMD_QUIT })
        hidden->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(frame);

    connect(cmdOtherFunctions, &QPushButton::clicked, this, &mainMenu::cmdOtherFunctions_Click);
    connect(CMD_EXIT, &QPushButton::clicked, this, &mainMenu::CMD_EXIT_Click);
    connect(CMD_QUIT, &QPushButton::clicked, this, &mainMenu::CMD_QUIT_Click);

    Form_Load();
}

// The viewer is created without a parent widget, so Qt would not delete it along with the menu, to
// which it holds a reference.
mainMenu::~mainMenu()
{
    if (m_viewer)
        delete m_viewer.data();
}

// The code is captured by value, as the click comes long after the constructor's temporary strings
// are gone.
QPushButton *mainMenu::functionButton(const QString &caption, const QString &code)
{
    auto *button = new QPushButton(caption, this);
    // A function whose report the viewer cannot build yet is not offered.
    button->setEnabled(reportView::hasFunction(code));
    connect(button, &QPushButton::clicked, this, [this, code] { openFunction(code); });
    return button;
}

// The report path is set only when the database is open; otherwise the supervisor is told and
// OutputFile is left unset. A printer that does not open is merely logged, so reports can still be
// displayed.
void mainMenu::Form_Load()
{
    DateFmt = QStringLiteral("DD MMM YYYY HH:MM");
    if (gSettings.DBConn && gSettings.DBConn->isOpen()) {
        // A printer opened for each use is opened for the supervisor's.
        ReceiptPrinter &printer = ReceiptPrinters::instance().inUse();
        if (!printer.staysOpen() && !printer.open(true))
            frmLogger::instance().Warn(printer.displayName() + QStringLiteral(" is not working."));
        OutputFile = gSettings.ReportPath + QStringLiteral("output.txt");
    } else {
        showMessage(QStringLiteral("Database Error"),
                    QStringLiteral("Database connection failed to establish. \r\n"
                                   "Please consult with the system administrator for further action."),
                    Prompter::Icon::Exclamation);
    }
}

// Coming back to the menu drops the last function code, so an old choice does not linger. The
// event still goes on to QWidget for its normal handling.
bool mainMenu::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        mm_Choice.clear();
    return QWidget::event(event);
}

// Opens the viewer for a function code; a second request while a viewer exists is ignored.
void mainMenu::openFunction(const QString &code)
{
    if (m_viewer)
        return;
    // Must be set before the viewer is constructed, because the viewer loads itself for the menu's
    // current code.
    mm_Choice = code;
    m_viewer = new reportView(*this);
    m_viewer->setHeading(headingOf(code));
    // The journal and image functions return before the waiting text is set, and their use is
    // written to the journal here.
    if (code == QLatin1String("11") || code == QLatin1String("12")) {
        m_viewer->show();
        hide();
        WriteJournal(QStringLiteral("MIV ") + SP.strMachID
                     + (code == QLatin1String("11") ? QStringLiteral(" Display/Backup Journal")
                                                    : QStringLiteral(" Display Cheque Images")));
        return;
    }
    // The log backup is opened from the maintenance window, over a hidden menu.
    if (code == QLatin1String("08") || code == QLatin1String("O09")) {
        m_viewer->fraKeyPad->show();
        m_viewer->show();
        hide();
        return;
    }
    m_viewer->FileView->setPlainText(code == QLatin1String("02") ? QStringLiteral("Please wait...Displaying")
                                                                 : QStringLiteral("Please wait...displaying"));
    m_viewer->ShowFraPreview(true, true, false, false, false, false);
    m_viewer->show();
    hide();
}

void mainMenu::openLogBackup()
{
    openFunction(QStringLiteral("O09"));
}

// Hides the menu before asking the host, so the other functions do not open behind it. When the
// host has none, the menu is shown again and no journal line is written.
void mainMenu::cmdOtherFunctions_Click()
{
    mm_Choice = QStringLiteral("15");
    hide();
    if (!m_host.showOtherFunctions(*this)) {
        frmLogger::instance().Warn(QStringLiteral("Other Administrative Functions are not available."));
        show();
        return;
    }
    WriteJournal(QStringLiteral("MIV ") + SP.strMachID + QStringLiteral(" Other Administrative Functions"));
}

// Gives one of three answers. A query that failed and an exception, for instance from reading the
// period, both count as ReconcileCheckFailed, so Exit asks the supervisor in either case and stays
// silent only after a check that found nothing.
int mainMenu::isReconcileReq()
{
    BusyCursor busy(this);
    try {
        Database &conn = gSettings.database();
        const ReportPeriod period = CurrentReportPeriod(conn, Clock::instance().now());
        const std::optional<bool> found
            = ReconcileFaultStore(conn).faultRecorded(SP.strMachID, period);
        // A check that could not be made warns too: the supervisor decides,
        // rather than the engine restarting unwarned.
        if (!found)
            return ReconcileCheckFailed;
        return *found ? HardwareFailuresRecorded : NoReconcileNeeded;
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QStringLiteral("Display Unsent Cheque\r\nError Description: ")
                                    + QString::fromUtf8(e.what()));
        return ReconcileCheckFailed;
    }
}

// Warns first if a reconciliation seems due, and No returns to the menu with nothing changed.
// Otherwise the upload queue is reset, the menu closed and the engine restarted, in that order.
void mainMenu::CMD_EXIT_Click()
{
    const int reconcile = isReconcileReq();
    if (reconcile != NoReconcileNeeded) {
        // What was found, or that nothing could be found out.
        const bool checked = reconcile == HardwareFailuresRecorded;
        Prompter::Box box;
        box.title = checked ? QStringLiteral("Reconcile Needed") : QStringLiteral("Reconcile Check Failed");
        box.text = (checked ? QStringLiteral("There are hardware failure occured.")
                            : QStringLiteral("The check for hardware failures since the last reconciliation "
                                             "could not be made."))
            + QStringLiteral(" It is recommended to perform the reconciliation.\r\n"
                             "Are you sure to EXIT without normal reconciliation?\r\n"
                             "Press YES to EXIT\r\n"
                             "Press NO to return, Please perform the reconciliation afterwards.");
        box.icon = Prompter::Icon::Exclamation;
        box.buttons = Prompter::Buttons::YesNo;
        // Yes, which leaves without reconciling, is the preselected answer; only No stops the
        // exit.
        box.defaultButton = Prompter::Yes;
        if (Prompter::instance().ask(box) == Prompter::No)
            return;
    }
    // Taken out of the member first, because unload() gives the menu up for deletion and the steps
    // after it need only the host.
    SupervisorHost &host = m_host;
    host.ResetChequeProcess();
    unload();
    if (host.EngineIsRunning())
        host.StopEngine();
    // Asked again after the stop: the engine is started only once it reports that it is not
    // running, which also covers one that was already stopped.
    if (!host.EngineIsRunning())
        host.ReStartEngine();
}

// Leaves without the reconciliation check and without touching the upload queue. An engine that is
// not running is left stopped.
void mainMenu::CMD_QUIT_Click()
{
    SupervisorHost &host = m_host;
    unload();
    if (host.EngineIsRunning())
        host.SendTimeout(CustomerState::ReturnToIdle);
}

// Undoes the printer opening of Form_Load. The flag keeps a second close event from closing the
// printer again, and a printer that stays open between uses is left alone.
void mainMenu::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_unloaded = true;
        ReceiptPrinter &printer = ReceiptPrinters::instance().inUse();
        if (!printer.staysOpen() && printer.working())
            printer.close();
    }
    QWidget::closeEvent(event);
}

// Goes through close() rather than a delete, so that closeEvent releases the printer before the
// menu is gone.
void mainMenu::unload()
{
    close();
}
