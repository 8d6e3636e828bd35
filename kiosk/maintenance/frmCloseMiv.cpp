/*
 * Asks for confirmation and then takes the kiosk down step by step. The constructor builds the
 * label and the two buttons, puts the question and starts the blink timer; from then on one of the
 * two click handlers decides. No writes a journal line and closes the window. Yes closes the parts
 * in a fixed order and marks each one in a Closed record before touching it. Any exception on the
 * way, a refused power-off included, hands that record to reopen, which brings back the marked
 * parts.
 */
#include "kiosk/maintenance/frmCloseMiv.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/SystemControl.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/MaintenanceHost.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString CloseDownTitle = QStringLiteral("Close Down MIV");

} // namespace

// The host is kept by reference, so it has to outlive this window.
frmCloseMiv::frmCloseMiv(MaintenanceHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setWindowTitle(CloseDownTitle);
    lblHeading = new QLabel(CloseDownTitle, this);
    Frame2 = new QGroupBox(this);
    lblMsg = new QLabel(QStringLiteral("MIV is closing down."), Frame2);
    QPalette red = lblMsg->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(red);
    Frame1 = new QGroupBox(Frame2);
    cmdYes = new QPushButton(QStringLiteral("Yes"), Frame1);
    cmdNo = new QPushButton(QStringLiteral("No"), Frame1);
    auto *buttons = new QHBoxLayout(Frame1);
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNo);
    auto *frameLayout = new QVBoxLayout(Frame2);
    frameLayout->addWidget(lblMsg);
    frameLayout->addWidget(Frame1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(Frame2);

    Timer1 = new QTimer(this);
    Timer1->setInterval(BlinkMs);
    connect(Timer1, &QTimer::timeout, this, &frmCloseMiv::Timer1_Timer);
    connect(cmdYes, &QPushButton::clicked, this, &frmCloseMiv::cmdYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmCloseMiv::cmdNo_Click);

    Form_Load();
    Timer1->start();
}

void frmCloseMiv::Form_Load()
{
    lblMsg->setText(QStringLiteral("Are you sure that \nyou want to close down this MIV Machine ") + SP.strMachID
                    + QStringLiteral(" ?"));
}

void frmCloseMiv::Timer1_Timer()
{
    // Blinks between black and the background.
    QPalette palette = lblMsg->palette();
    // The current text colour is itself the blink state, so no flag is kept. The first tick turns
    // the constructor's red into the background, the next one into black, and from then on it
    // alternates between those two.
    const QColor background = palette.color(QPalette::Window);
    const bool invisible = palette.color(QPalette::WindowText) == background;
    palette.setColor(QPalette::WindowText, invisible ? QColor(Qt::black) : background);
    lblMsg->setPalette(palette);
}

void frmCloseMiv::cmdNo_Click()
{
    lblMsg->setText(QStringLiteral("Shutting down MIV ") + SP.strMachID + QStringLiteral(" is aborted"));
    WriteJournal(QStringLiteral("SHUTTING DOWN MIV ") + SP.strMachID + QStringLiteral(" IS ABORTED ON ")
                 + EditorJournalStamp(Clock::instance().now()));
    close();
}

void frmCloseMiv::cmdYes_Click()
{
    BusyCursor busy;
    Closed closed;
    try {
        lblMsg->setText(QStringLiteral("MIV ") + SP.strMachID + QStringLiteral(" is shutting down...\nPlease wait..."));
        if (m_host.EngineIsRunning())
            m_host.StopEngine();
        // Has to come before the log is closed further down.
        LogException(QString(), QStringLiteral("I"), QStringLiteral("999"), QString());
        // Each flag is set before its call, so that a close which throws halfway is undone as
        // well. If BackupEventLog throws, agent and log are true and journal is still false, and
        // reopen leaves the journal alone.
        closed.agent = true;
        m_host.closeHostAgent();
        closed.log = true;
        frmLogger::instance().DeviceClose();
        frmLogger::instance().BackupEventLog(Clock::instance().now());
        closed.journal = true;
        CloseJournal();
        if (frmSystemConfig *menu = frmSystemConfig::current())
            menu->close();
        close();
        // A false result becomes an exception so that it takes the same way back as a step that
        // threw.
        if (!PowerOffMachine())
            throw ZarnError(0, QStringLiteral("frmCloseMiv"), QStringLiteral("The machine did not power off."));
    } catch (const std::exception &e) {
        // Reopening comes first: logException needs the log, which may have been closed by now.
        reopen(closed);
        logException(e, QStringLiteral("cmdYes_Click"));
        showMessage(CloseDownTitle,
                    QStringLiteral("MIV ") + SP.strMachID + QStringLiteral(" is not closed down: ")
                        + QString::fromUtf8(e.what()) + QStringLiteral("\r\nThe journal and the log are open again."),
                    Prompter::Icon::Exclamation);
    }
}

void frmCloseMiv::reopen(const Closed &closed)
{
    // Works in the reverse of the closing order: journal, log, agent. The journal is asked for its
    // state because its flag is set before CloseJournal runs, so it may still be open here.
    if (closed.journal && !IsJournalOpen())
        OpenJournal();
    if (closed.log)
        frmLogger::instance().Info(QStringLiteral("Log starts here."));
    if (closed.agent)
        m_host.openHostAgent();
}
