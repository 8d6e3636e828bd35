/*
 * Shows the uploader's window and drives its work from a repeating timer. Form_Load takes the
 * instance lock and initialises modUpload, OpenUploader starts the timer, and each tick then
 * checks permission, a stop request, a running upload, an unrecorded answer and the retry pause,
 * in that order, before it sends one row. An upload lets window events through while it waits, so
 * ticks and clicks can arrive in the middle of one; closing is then only noted in
 * m_closeAfterUpload and carried out when the upload returns. All ways of closing end in
 * Form_Unload.
 */
#include "uploader/frmUpload.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "platform/InstanceLock.h"
#include "uploader/UploaderLog.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

const QString frmUpload::ProgramTitle = QStringLiteral("zarnUpload");

// The upload object must not be null: it is used here and in most methods without a check.
frmUpload::frmUpload(std::unique_ptr<modUpload> upload, QWidget *parent)
    : QMainWindow(parent), m_upload(std::move(upload))
{
    setWindowTitle(QStringLiteral("Jox Uploader"));
    m_statusPanel = new QLabel(this);
    statusBar()->addWidget(m_statusPanel, 1);

    QMenu *program = menuBar()->addMenu(QStringLiteral("Program"));
    program->addAction(QStringLiteral("Start"), this, &frmUpload::StartLoader_Click);
    program->addAction(QStringLiteral("Exit"), this, &frmUpload::Exit_Click);
    QMenu *troubleshoot = menuBar()->addMenu(QStringLiteral("Troubleshoot"));
    troubleshoot->addAction(QStringLiteral("View Log"), this, &frmUpload::ViewLog_Click);
    troubleshoot->addAction(QStringLiteral("Reset"), this, &frmUpload::Reset_Click);

    m_upload->displayStatus = [this](const QString &text) { DisplayStatus(text); };
    resize(360, 120);
}

// The callback captures this window. It is cleared before the members are destroyed, so closing
// the link cannot call back into a window that is half gone.
frmUpload::~frmUpload()
{
    if (m_upload)
        m_upload->displayStatus = nullptr;
}

// A failed Init still returns true: the window stays up to show the failure, and m_started stays
// false, which makes Start and Reset do nothing.
bool frmUpload::Form_Load(const QStringList &arguments)
{
    QString leftBehind;
    m_instanceLock = InstanceLock::take(m_upload->programFolder() + QStringLiteral("zarnUpload.lock"), &leftBehind);
    if (!m_instanceLock) {
        if (!leftBehind.isEmpty())
            WriteUploadLog(leftBehind);
        WriteUploadLog(ProgramTitle + QStringLiteral(" is currently running on the other window."));
        // Marks the window as already closed, so a later close neither logs a closing line nor
        // announces uploaderClosed.
        m_closedDown = true;
        return false;
    }
    if (!leftBehind.isEmpty())
        WriteUploadLog(QStringLiteral("The last run did not end cleanly: zarnUpload.lock was left behind, ") + leftBehind);

    DisplayStatus(QStringLiteral("Starting up Jox Uploader ... "));
    if (m_upload->Init()) {
        WriteUploadLog(QStringLiteral("Starting up Jox Uploader.. OK"));
        DisplayStatus(QStringLiteral("Jox Uploader start OK"));
        m_started = true;
        // The arguments are joined and upper-cased first, so "/run" counts in any case and
        // position.
        if (arguments.join(QLatin1Char(' ')).toUpper().contains(QLatin1String("/RUN")))
            OpenUploader();
    } else {
        WriteUploadLog(QStringLiteral("Starting up Jox Uploader.. FAILED"));
        DisplayStatus(QStringLiteral("Jox Uploader start FAILED"));
    }
    return true;
}

void frmUpload::releaseInstanceLock()
{
    m_instanceLock.reset();
}

void frmUpload::OpenUploader()
{
    try {
        if (!m_started)
            return;
        // Start also cuts short a pause after a failure, because a ready uploader does not wait
        // for the retry time.
        m_upload->setReady(true);
        // Choosing Start again replaces the timer instead of adding a second one, which would
        // double the ticks.
        delete m_timerUpload;
        m_timerUpload = new QTimer(this);
        connect(m_timerUpload, &QTimer::timeout, this, &frmUpload::timerUpload_Timer);
        StartEndTimer(true, 1, m_upload->timings().tickMs);
        m_tickCountdown = 5;
    } catch (const std::exception &e) {
        writeUploadErrorEntry({ 0, ProgramTitle, QString::fromUtf8(e.what()) }, QStringLiteral("OpenUploader"));
    }
}

// Event type 1 repeats, any other value fires once. Without a timer the call does nothing.
void frmUpload::StartEndTimer(bool enabled, int eventType, int intervalMs)
{
    if (!m_timerUpload)
        return;
    m_timerUpload->setSingleShot(eventType != 1);
    m_timerUpload->setInterval(intervalMs);
    if (enabled)
        m_timerUpload->start();
    else
        m_timerUpload->stop();
}

bool frmUpload::timerRunning() const
{
    return m_timerUpload && m_timerUpload->isActive();
}

void frmUpload::timerUpload_Timer()
{
    try {
        const std::optional<bool> canWork = m_upload->GetCanWork();
        // The countdown goes from 5 to 1 over four ticks and the fifth shows the text, so with a
        // tick of 2000 ms "Running" appears about every ten seconds.
        if (m_tickCountdown < 2) {
            if (canWork.value_or(false) && m_upload->ready())
                DisplayStatus(QStringLiteral("Running .. "));
            m_tickCountdown = 5;
        } else {
            --m_tickCountdown;
        }
        // No value means that CanWork could not be read or understood; the tick then does nothing
        // rather than assume either answer.
        if (!canWork) {
            writeUploadErrorEntry({ 13, ProgramTitle, QStringLiteral("Type mismatch: CanWork") },
                                  QStringLiteral("TimerUpload"));
            return;
        }
        if (!*canWork) {
            DisplayStatus(QStringLiteral("Uploader stopped."));
            // Being ready again lets the first tick after CanWork turns true start work at once.
            m_upload->setReady(true);
            return;
        }
        if (m_upload->JoxShutOffRequire()) {
            StartEndTimer(false, 1, 0);
            // Busy is possible here because this tick may run inside an upload that is waiting for
            // an echo. The timer is already stopped, so the outer tick does the closing.
            if (m_upload->busy()) {
                // Answered; the program ends when the upload under way is over.
                m_closeAfterUpload = true;
                return;
            }
            delete m_timerUpload;
            m_timerUpload = nullptr;
            CloseUploader();
            return;
        }
        if (m_upload->busy()) {
            DisplayStatus(QStringLiteral("prepare to upload File.."));
            return;
        }
        // The last answer must be stored before another row is sent: until then LASTQUEUEDID may
        // still name the answered row, which would be uploaded a second time.
        if (m_upload->hasPendingAnswer() && !m_upload->recordPendingAnswer()) {
            DisplayStatus(QStringLiteral("Waiting to record the last answer.."));
            return;
        }
        if (!m_upload->ready() && m_upload->retryDue())
            m_upload->takeRetry();
        if (m_upload->ready()) {
            // Cleared before the call so that a tick arriving during the upload does not start
            // another; the queue methods set it again when they are through.
            m_upload->setReady(false);
            const qint64 lastQueuedId = m_upload->lastQueuedId();
            // A value of 1 or more names a row that was taken but not settled, and it goes before
            // any new row.
            if (lastQueuedId < 1)
                m_upload->GETQUEUE();
            else
                m_upload->GETQUEUEII(lastQueuedId);
            // Catches a close that was asked for while the upload ran.
            if (m_closeAfterUpload)
                CloseUploader();
            return;
        }
        DisplayStatus(QStringLiteral("Uploader paused."));
    } catch (const std::exception &e) {
        writeUploadErrorEntry({ 0, ProgramTitle, QString::fromUtf8(e.what()) }, QStringLiteral("TimerUpload"));
    }
}

void frmUpload::StartLoader_Click()
{
    OpenUploader();
}

void frmUpload::Exit_Click()
{
    CloseUploader();
}

void frmUpload::ViewLog_Click()
{
    const QString log = UploaderLog::instance().currentFileName();
    if (!log.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(log));
}

// Without removing the control row, a restarted uploader would find the stop request again and
// close.
void frmUpload::Reset_Click()
{
    if (m_started)
        m_upload->JoxUploadShutCompleted();
}

// Only notes the wish while an upload runs. Otherwise close() leads through closeEvent to
// Form_Unload.
void frmUpload::CloseUploader()
{
    if (m_upload->busy()) {
        m_closeAfterUpload = true;
        return;
    }
    m_upload->setReady(false);
    close();
}

void frmUpload::DisplayStatus(const QString &msg)
{
    m_statusPanel->setText(msg);
}

QString frmUpload::statusText() const
{
    return m_statusPanel->text();
}

void frmUpload::closeEvent(QCloseEvent *event)
{
    if (m_upload->busy()) {
        m_closeAfterUpload = true;
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

// Runs once, guarded by m_closedDown. The lock is released after the link is closed, so another
// instance cannot start while this one still holds the connection.
void frmUpload::Form_Unload()
{
    if (m_closedDown)
        return;
    if (m_timerUpload)
        m_timerUpload->stop();
    WriteUploadLog(QStringLiteral("Closing Jox Uploader.."));
    m_upload->closeJoxConnection();
    m_instanceLock.reset();
    m_closedDown = true;
    emit uploaderClosed();
}
