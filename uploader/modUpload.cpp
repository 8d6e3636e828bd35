/*
 * Sends the batches named in the queue to the host one at a time and records what became of each.
 * Init reads the site's settings, opens the database, tidies up after an earlier run and opens the
 * link; GETQUEUE then takes a new row and GETQUEUEII an unsettled one, and both hand the file to
 * OpenUploader. LASTQUEUEDID in the database names the row still to be settled, m_pending holds an
 * answer that could not be stored, and m_ready with m_retryAt decides when the next row may go. A
 * file leaves the Ready folder only after its acknowledgement is recorded.
 */
#include "uploader/modUpload.h"

#include "ini_component/ReadWriteINI.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "link_control/DuskelCtl.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SiteFolder.h"
#include "platform/SiteLayout.h"
#include "uploader/IcmpPinger.h"
#include "kiosk/foundation/queue/KeptBatch.h"
#include "uploader/UploadAddress.h"
#include "uploader/UploadAnswer.h"
#include "uploader/UploaderLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <syslog.h>

namespace {

const QString UploaderTitle = QStringLiteral("zarnUpload");
const QString LineBreak = QStringLiteral("\r\n");
const QString AdminAdvice = QStringLiteral("Please consult with your system administrator for further action.");
// Three characters of code, two flags and 75 of detail make 80, the longest answer UploadAnswer
// accepts.
constexpr int ReplyDetailWidth = 75;

// Builds the uploader's own answers in the host's layout, so a row reads the same way whoever
// answered it.
QString uploaderReply(const QString &code, const QString &flags, const QString &detail)
{
    return code + flags + FixWidth(detail, ReplyDetailWidth, 1);
}

// A ZarnError brings its own number and source; any other exception is logged with number 0 under
// the program's title.
void logUploadFailure(const std::exception &e, const QString &procedure, const QString &firstLine = QString())
{
    if (const auto *zarn = dynamic_cast<const ZarnError *>(&e)) {
        writeUploadErrorEntry(zarn->info(), procedure, QString(), firstLine);
        return;
    }
    writeUploadErrorEntry({ 0, UploaderTitle, QString::fromUtf8(e.what()) }, procedure, QString(), firstLine);
}

// The shared foundation code writes its error entries through the kiosk's
// logger; in this program they belong in the uploader's log, without the
// logger's own level and time stamp.
QString withoutLoggerStamp(const QString &line)
{
    // Anchored to the start, so a similar stamp further on in the text stays, and a line without
    // one passes unchanged.
    static const QRegularExpression stamp(QStringLiteral("^[-WE] \\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d :"));
    QString text = line;
    return text.remove(stamp);
}

// The text is passed as an argument to "%s", so a percent sign in it is printed and not read as a
// format.
void warnInSystemLog(const QString &text)
{
    const QByteArray message = text.toUtf8();
    openlog("zarnUpload", LOG_PID, LOG_USER);
    syslog(LOG_WARNING, "%s", message.constData());
    closelog();
}

} // namespace

// The reachability check is built on *m_pinger, so m_pinger must stay declared before it in the
// class. Its callback processes window events while an echo is awaited, which keeps the window
// alive but also lets ticks and clicks arrive in the middle of an upload.
modUpload::modUpload(const QString &programFolder, std::unique_ptr<Pinger> pinger, const UploaderTimings &timings)
    : m_programFolder(withTrailingSlash(programFolder)),
      m_timings(timings),
      m_pinger(pinger ? std::move(pinger) : std::make_unique<IcmpPinger>()),
      m_reachability(*m_pinger, [] { QCoreApplication::processEvents(); }, timings.echoTimeoutMs)
{
    UploaderLog::instance().setProgramFolder(m_programFolder);
    m_loggerForward = QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent,
                                       [](const QString &line) { WriteUploadLog(withoutLoggerStamp(line)); });
}

// The shared settings are cleared only where they still point at this object's database and INI
// component, so another owner's are left alone.
modUpload::~modUpload()
{
    QObject::disconnect(m_loggerForward);
    closeJoxConnection();
    if (gSettings.DBConn == m_db)
        gSettings.DBConn.reset();
    if (gSettings.IniObject == m_ini)
        gSettings.IniObject.reset();
}

// ---- start-up and link ---------------------------------------------------

bool modUpload::Init()
{
    try {
        // Cleared first so that, if a later step fails, closeJoxConnection does not send a Close
        // to a link that was not opened.
        m_linkOpen = false;
        QString error;
        m_ini.reset(ClassRegistry::createAs<_ReadWriteINI>(ReadWriteINIClassId, &error));
        if (!m_ini)
            throw ZarnError(429, UploaderTitle, QStringLiteral("Cannot create the INI component: ") + error);
        // The INI component has to exist by now, because the site layout is read through it.
        m_iniFile = SiteLayout::iniFileIn(m_programFolder);
        const SiteLayout site = SiteLayout::read(m_programFolder, [this](const QString &section, const QString &key) {
            return m_ini->ReadINI(section, key, m_iniFile);
        });
        m_doneFolder = site.JoxDonePath;
        m_readyFolder = site.JoxReadyPath;
        m_databaseFile = site.DatabaseFile;

        auto db = std::make_shared<Database>();
        if (!db->open(m_databaseFile, &error))
            throw ZarnError(-2147467259, QStringLiteral("SQLite"), error + QStringLiteral(": ") + m_databaseFile);
        m_db = db;
        m_queue = std::make_unique<UploadQueue>(*m_db, [](const QString &error, const QString &procedure, const QString &statement) {
            writeUploadErrorEntry({ 0, QStringLiteral("SQLite"), error }, procedure, statement);
        });
        // What an earlier run left half done: acknowledged batches not yet
        // kept, and kept batches that still hold a whole card number.
        keepAnsweredBatches();
        // Comes after the step above so that batches it has just moved are looked at too. Both
        // need the folders and the queue set up earlier, and both run before any upload can start.
        maskKeptBatches();

        // The foundation's readers work on the program's settings; in this
        // program they are the uploader's own.
        gSettings.AppPath = m_programFolder;
        gSettings.IniFile = m_iniFile;
        gSettings.IniObject = m_ini;
        gSettings.DatabaseFile = m_databaseFile;
        gSettings.DBConn = m_db;

        // Has to follow the assignments above, since it finds the database and the INI file
        // through gSettings.
        if (!GetSysParam()) {
            showMessage(UploaderTitle, QStringLiteral("System Parameters retrieval failed. ") + LineBreak + AdminAdvice);
            return false;
        }

        m_host = JoxHostSettings::read(*m_ini, m_iniFile);
        // Incomplete host settings go to the system log and end the start-up before any link is
        // created.
        if (!m_host.isComplete()) {
            warnInSystemLog(QStringLiteral("The relevant Jox parameters were not set properly."));
            return false;
        }
        m_reachability.setHost(m_host.HostName);
        m_linkOpen = OpenJoxConnection();
        return m_linkOpen;
    } catch (const std::exception &e) {
        logUploadFailure(e, QStringLiteral("Init"));
        return false;
    }
}

// Creates a new link object, replacing an earlier one, and sets the host, method, port and URL
// before Open. An Open result of 0 means success; an exception is logged and counts as failure.
bool modUpload::OpenJoxConnection()
{
    try {
        QString error;
        m_link.reset(ClassRegistry::createAs<DuskelCtl>(QString::fromLatin1(DuskelCtl::ClassId), &error));
        if (!m_link)
            throw ZarnError(429, UploaderTitle, QStringLiteral("Cannot create the Jox link: ") + error);
        m_link->putProperty(DuskelCtl::DispHostName, m_host.HostName);
        m_link->putProperty(DuskelCtl::DispMethod, m_host.Method);
        m_link->putProperty(DuskelCtl::DispPortNo, m_host.PortNo);
        m_link->putProperty(DuskelCtl::DispObjectURL, m_host.ObjectUrl);
        return m_link->invoke(DuskelCtl::DispOpen).toInt() == 0;
    } catch (const std::exception &e) {
        logUploadFailure(e, QStringLiteral("OpenJoxConnection"));
        return false;
    }
}

// Can run more than once: the window calls it on closing and the destructor again, when the link
// is already gone and nothing is left to close.
void modUpload::closeJoxConnection()
{
    try {
        if (m_linkOpen && m_link)
            m_link->invoke(DuskelCtl::DispClose);
        m_link.reset();
        m_linkOpen = false;
    } catch (const std::exception &e) {
        logUploadFailure(e, QStringLiteral("closeJoxConnection"));
    }
}

// ---- named values ----------------------------------------------------------

void modUpload::SetAmIWork(bool flag)
{
    // The named value publishes the state in the database, while m_busy keeps it in memory and is
    // set even without a database.
    if (m_db)
        SetNVR(*m_db, QStringLiteral("AmIWork"), TrueFalse(flag));
    m_busy = flag;
}

// Has three outcomes: "true" in any case or a non-zero number such as "-1" gives true, "false" or
// "0" gives false, and an empty or other text, a failed read or no database gives no value.
std::optional<bool> modUpload::GetCanWork()
{
    if (!m_db)
        return std::nullopt;
    bool failed = false;
    const QString text = GetNVR(*m_db, QStringLiteral("CanWork"), &failed).trimmed();
    if (failed)
        return std::nullopt;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    if (isNumber)
        return number != 0;
    return std::nullopt;
}

qint64 modUpload::lastQueuedId()
{
    return m_queue ? m_queue->retryPosition() : 0;
}

void modUpload::setLastQueuedId(const QString &value)
{
    if (m_queue)
        m_queue->setRetryPosition(value);
}

// ---- the queue -------------------------------------------------------------

void modUpload::GETQUEUE()
{
    // Every way out that sends nothing sets m_ready again, because the tick cleared it before
    // calling; otherwise the uploader would stay paused. An empty queue is no failure, so finish
    // and its pause are not used for it.
    const QString procedure = QStringLiteral("GETQUEUE");
    try {
        const qint64 position = m_queue->readPosition(procedure);
        // Covers both a missing counter (0) and one that could not be read (-1); the next tick
        // looks again.
        if (position < 1) {
            m_ready = true;
            return;
        }
        const UploadQueue::Row row = m_queue->readRow(position, procedure);
        if (row.status != UploadQueue::Row::Found) {
            m_ready = true;
            return;
        }
        m_currentPosition = row.position;
        const QString file = row.data.trimmed();
        if (file.isEmpty()) {
            // A row without a file would hold the queue at this position for ever.
            refuseRow(row.data, QStringLiteral("it names no file"));
            // The row was refused without takeRow, so the counter has to be moved past it here.
            m_queue->setReadPosition(m_currentPosition + 1, procedure);
            m_ready = true;
            return;
        }
        SetAmIWork(true);
        // The row is claimed before anything is sent. If the program dies during the upload,
        // LASTQUEUEDID still names the row and the next run picks it up through GETQUEUEII.
        if (!m_queue->takeRow(m_currentPosition, procedure)) {
            SetAmIWork(false);
            m_ready = true;
            return;
        }
        OpenUploader(file);
    } catch (const std::exception &e) {
        logUploadFailure(e, procedure);
        SetAmIWork(false);
        m_ready = true;
    }
}

// Sends a row again that was taken earlier. The read position is left alone, since takeRow already
// moved it past this row.
void modUpload::GETQUEUEII(qint64 pos)
{
    const QString procedure = QStringLiteral("GETQUEUEII");
    try {
        const UploadQueue::Row row = m_queue->readRow(pos, procedure);
        if (row.status == UploadQueue::Row::Failed) {
            // A failed read starts the pause and leaves LASTQUEUEDID as it is, so the same row is
            // asked for again afterwards.
            finish(false);
            return;
        }
        if (row.status == UploadQueue::Row::Missing) {
            // The kiosk has emptied the queue since; asking for the row on
            // every tick would stop the uploader for good.
            WriteUploadLog(QStringLiteral("Queue row to try again is gone: ") + QString::number(pos));
            // With 0 stored, the next tick goes back to taking new rows through GETQUEUE.
            setLastQueuedId(QStringLiteral("0"));
            m_ready = true;
            return;
        }
        m_currentPosition = row.position;
        const QString file = row.data.trimmed();
        // LASTQUEUEDID keeps naming the row until its answer is recorded.
        SetAmIWork(true);
        OpenUploader(file);
    } catch (const std::exception &e) {
        logUploadFailure(e, procedure);
        SetAmIWork(false);
        finish(false);
    }
}

bool modUpload::JoxShutOffRequire()
{
    return m_queue && m_queue->JoxShutOffRequire();
}

void modUpload::JoxUploadShutCompleted()
{
    if (m_queue)
        m_queue->DeleteQueueHead(QStringLiteral("JoxUploadShutCompleted"));
}

// Stores the answer, or keeps it in m_pending with everything needed to store it later. The caller
// may move the file only when this returns true; otherwise fileToMove leaves the move to
// recordPendingAnswer. m_replyText is set in both cases, for the status line.
bool modUpload::answerRow(const QString &reply, const QString &lastQueuedId, const QString &fileToMove)
{
    m_replyText = reply;
    if (m_queue->UPDATEMSGQUEUE(reply, m_currentPosition, lastQueuedId))
        return true;
    m_pending = PendingAnswer { m_currentPosition, reply, lastQueuedId, fileToMove };
    WriteUploadLog(QStringLiteral("Answer kept until it can be recorded, queue row ") + QString::number(m_currentPosition));
    return false;
}

// True also when nothing was waiting. On a failed write the answer stays in m_pending and the next
// tick tries again.
bool modUpload::recordPendingAnswer()
{
    if (!m_pending)
        return true;
    if (!m_queue->UPDATEMSGQUEUE(m_pending->reply, m_pending->position, m_pending->lastQueuedId))
        return false;
    WriteUploadLog(QStringLiteral("Answer recorded, queue row ") + QString::number(m_pending->position));
    // Copied out before the reset, which destroys the pending answer and its strings.
    const QString file = m_pending->fileToMove;
    m_pending.reset();
    if (!file.isEmpty())
        moveToDone(file);
    return true;
}

// Storing "0" as LASTQUEUEDID settles the row for good: it is answered and not sent again.
void modUpload::refuseRow(const QString &data, const QString &why)
{
    WriteUploadLog(QStringLiteral("Queue row refused, ") + why + QStringLiteral(" ... ") + data);
    answerRow(uploaderReply(QStringLiteral("909"), QStringLiteral("YN"), data.trimmed()), QStringLiteral("0"));
}

// ---- one upload --------------------------------------------------------------

void modUpload::DisplayStatus(const QString &text)
{
    // The callback may be empty, because the window clears it when it is destroyed.
    if (displayStatus)
        displayStatus(text);
}

void modUpload::PerformPing()
{
    // Window events are handled while this waits, so the state of an upload must be consistent
    // before each call.
    m_reachability.PerformPing();
}

// Sends one file and settles its row. The loop repeats the send until the host acknowledges the
// batch, a refusal is final or the attempts run out; answerRow then records the outcome. The
// variable done says whether the next row may follow at once (true) or a pause comes first
// (false). The caller must have set m_currentPosition and raised AmIWork, which is lowered here on
// every way out.
void modUpload::OpenUploader(const QString &file)
{
    int retryCount = 0;
    bool done = true;
    try {
        // The path comes from a database row, so it is checked before the link is given the file.
        // A refusal here sets m_ready directly, and the next row follows without a pause.
        if (!UploadAddress::liesInsideFolder(file, m_readyFolder)) {
            refuseRow(file, QStringLiteral("the file is not in the Jox Ready folder"));
            DisplayStatus(m_replyText);
            SetAmIWork(false);
            m_ready = true;
            return;
        }
        // The comparison is case-sensitive. Such a row is settled with "0" and not sent, but
        // finish(false) still puts a pause before the next row.
        if (file.endsWith(QLatin1String("WTF"))) {
            WriteUploadLog(QStringLiteral("WTF EXIST"));
            answerRow(uploaderReply(QStringLiteral("909"), QStringLiteral("YN"), file), QStringLiteral("0"));
            SetAmIWork(false);
            finish(false);
            return;
        }

        m_link->putProperty(DuskelCtl::DispFilename, file);
        // The URL is rebuilt for every upload because it depends on the file; it replaces the
        // general one set when the link was opened.
        m_link->putProperty(DuskelCtl::DispObjectURL,
                            UploadAddress::uploadObjectUrl(m_host.ObjectUrl, m_host.ChequeDepositServlet, SP.strMachID,
                                                           file, SP.blnSplitDep));
        WriteUploadLog(QStringLiteral("File prepare to Upload ... ") + file);
        PerformPing();
        DisplayStatus(QStringLiteral("Uploading File.."));

        // Ends the attempts with the uploader's own 909 answer. If the file still exists,
        // LASTQUEUEDID keeps naming the row and it is sent again after a pause; if it is gone, "0"
        // drops the row and done stays true, so the queue moves on.
        const auto giveUp = [&](const QString &returnCode, const QString &reason = QString()) {
            const QString reply = uploaderReply(QStringLiteral("909"), QStringLiteral("NY"), file);
            QString lastQueuedId = QString::number(m_currentPosition);
            if (QFileInfo::exists(file)) {
                done = false;
            } else {
                WriteUploadLog(QStringLiteral("ZipFile Not Exists ... ") + file);
                lastQueuedId = QStringLiteral("0");
            }
            answerRow(reply, lastQueuedId);
            WriteUploadLog(QStringLiteral("File not uploaded ... ") + file + QStringLiteral(" ")
                           + QStringLiteral(", Return code: ") + returnCode + reason);
        };
        // Records the host's own answer instead of a 909 and keeps LASTQUEUEDID on the row, so it
        // comes up again after the pause.
        const auto refused = [&](const UploadAnswer &answer) {
            answerRow(answer.text(), QString::number(m_currentPosition));
            done = false;
            WriteUploadLog(QStringLiteral("File not uploaded ... ") + file + QStringLiteral(" ")
                           + QStringLiteral(", Return code: ") + PrintableText(answer.code(), 3)
                           + QStringLiteral(", Reason: ") + answer.reason(refusalInWords()));
        };

        // One counter serves all kinds of failure: a link error (1) followed by an answer that is
        // not accepted (2) already ends the attempts.
        for (;;) {
            const qint32 resultCode = m_link->invoke(DuskelCtl::DispUploadFile).toInt();
            WriteUploadLog(QStringLiteral("Upload File command is done..checking status now"));
            if (resultCode != 0) {
                // The link keeps its words for a send that failed before
                // the host answered (a refused certificate, no connection):
                // the operator reads them here.
                const QString reason = linkFailureReason();
                PerformPing();
                ++retryCount;
                WriteUploadLog(QStringLiteral("File not uploaded ... ") + file + QStringLiteral(" ")
                               + QStringLiteral(", Retry: ") + QString::number(retryCount)
                               + QStringLiteral(", Return code: ") + QString::number(resultCode) + reason);
                // The second failed send gives up, so a dead link costs two tries before the
                // pause.
                if (retryCount >= 2) {
                    giveUp(QString::number(resultCode), reason);
                    break;
                }
                continue;
            }

            const UploadAnswer answer(m_link->invoke(DuskelCtl::DispUploadAck).toString());
            const QString reply = answer.text();
            WriteUploadLog(QStringLiteral("Upload Acknowledgement received as the return code is 0: ") + answer.forLog());
            // An overlong text that begins with a refusal code does not enter here; it is handled
            // further down as a failed send.
            if (answer.isRefusal() && !answer.isMalformed()) {
                WriteUploadLog(QStringLiteral("Return message is not 000"));
                PerformPing();
                if (answer.asksForRetry()) {
                    ++retryCount;
                    WriteUploadLog(QStringLiteral("Perform retrying: ") + QString::number(retryCount));
                    // Refusals that ask for a retry are allowed one more send than other failures:
                    // counts 1 and 2 repeat, and the third refusal is recorded.
                    if (retryCount > 2) {
                        refused(answer);
                        break;
                    }
                    continue;
                }
                refused(answer);
                break;
            }
            if (answer.acknowledges(file)) {
                // The acknowledgement is recorded before the file is moved. In the other order, a
                // failed write could leave a row to be sent again whose file is no longer in the
                // Ready folder.
                const bool recorded = answerRow(reply, QStringLiteral("0"), file);
                WriteUploadLog(QStringLiteral("File uploaded ... ") + file);
                if (recorded)
                    moveToDone(file);
                break;
            }
            // Only the host's acknowledgement of this very batch, in its
            // format, says it arrived; an empty, unknown or overlong answer,
            // or one that names another batch or none, is a failed send.
            PerformPing();
            ++retryCount;
            WriteUploadLog(QStringLiteral("Upload Acknowledgement ") + answer.whyNotTaken(file)
                + QStringLiteral(" ... ") + file + QStringLiteral(" ") + QStringLiteral(", Retry: ")
                + QString::number(retryCount) + QStringLiteral(", Acknowledgement: ")
                + answer.forLog());
            if (retryCount >= 2) {
                // An empty answer has no code, so the log shows "0" in its place.
                giveUp(answer.code().isEmpty() ? QStringLiteral("0") : PrintableText(answer.code(), 3));
                break;
            }
        }

        // Shows the text answerRow last stored, which is either the host's answer or the
        // uploader's own 909.
        DisplayStatus(m_replyText);
        SetAmIWork(false);
        finish(done);
    } catch (const std::exception &e) {
        // If no answer was recorded before the exception, LASTQUEUEDID still names the row and it
        // is sent again after the pause.
        logUploadFailure(e, QStringLiteral("OpenUploader"), QStringLiteral("Error Filename:") + file);
        SetAmIWork(false);
        finish(false);
    }
}

// A failure is logged and does not undo the upload, whose answer is already recorded; a .ZIP batch
// still in the Ready folder is tried again by keepAnsweredBatches at the next start.
bool modUpload::moveToDone(const QString &file)
{
    // Jox has the batch: the copy kept here holds its card number masked
    // from the moment it has its name.
    const QString target = m_doneFolder + UploadAddress::fileNameOf(file);
    QString error;
    if (KeptBatch::keep(file, target, &error))
        return true;
    writeUploadErrorEntry(
        { 75, UploaderTitle,
            QStringLiteral("Path/File access error: ") + target + QStringLiteral(": ") + error },
        QStringLiteral("OpenUploader"), QString(), QStringLiteral("Error Filename:") + file);
    return false;
}

void modUpload::keepAnsweredBatches()
{
    // A run that ended between recording Jox's acknowledgement and keeping
    // the batch left it whole in the Ready folder, where no later upload
    // takes it again.
    const QDir ready(m_readyFolder);
    const QStringList names = ready.entryList({ QStringLiteral("*.ZIP") }, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // QDir matches the pattern without regard to case, so a name ending in ".zip" gets through
        // the filter and is dropped here.
        if (!name.endsWith(QLatin1String(".ZIP")))
            continue;
        bool failed = false;
        const QString file = m_readyFolder + name;
        // A batch without a recorded acknowledgement stays where it is, since it may still have to
        // be uploaded.
        if (!m_queue->IsUploadAcknowledged(file, &failed))
            continue;
        if (moveToDone(file))
            WriteUploadLog(QStringLiteral("Acknowledged batch kept at start-up ... ") + file);
    }
}

void modUpload::maskKeptBatches()
{
    const QDir done(m_doneFolder);
    const QStringList names = done.entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString file = m_doneFolder + name;
        // Batches that are already masked are passed over, so a normal start does not rewrite the
        // whole Done folder.
        if (!KeptBatch::holdsWholeNumber(file))
            continue;
        QString error;
        bool changed = false;
        // An error is logged and the loop goes on, so one unreadable batch does not keep the
        // others from being masked.
        if (!KeptBatch::maskCardNumber(file, &error, &changed))
            writeUploadErrorEntry(
                { 0, QStringLiteral("libzip"),
                    QStringLiteral("The kept batch keeps its card number: ") + error },
                QStringLiteral("Init"), QString(), QStringLiteral("Error Filename:") + file);
        else if (changed)
            WriteUploadLog(
                QStringLiteral("Kept batch held a whole card number, now masked ... ") + file);
    }
}

// Returns the separator together with the words, or nothing at all, so callers can append it to a
// log line without a test.
QString modUpload::linkFailureReason() const
{
    const QString words = m_link ? m_link->ErrorDesc().trimmed() : QString();
    return words.isEmpty() ? QString() : QStringLiteral(", Reason: ") + PrintableText(words, LoggedAnswerLength);
}

QString modUpload::refusalInWords()
{
    // The kiosk's own words for a refused upload.
    const QString words = GetExceptionDesc(QStringLiteral("2299"));
    return words.isEmpty() ? QStringLiteral("Image upload refused by host") : words;
}

// ---- pause after a failure ---------------------------------------------------

void modUpload::finish(bool done)
{
    // Success clears the pause. Each failure in a row doubles it up to the limit: with the default
    // timings 30, 60, 120, 240, 480 and 960 seconds, then 960 each time.
    m_ready = done;
    if (done) {
        m_retryPauseSecs = 0;
        m_retryAt = QDateTime();
        return;
    }
    m_retryPauseSecs = m_retryPauseSecs == 0 ? m_timings.firstRetryPauseSecs
                                             : std::min(m_retryPauseSecs * 2, m_timings.longestRetryPauseSecs);
    m_retryAt = Clock::instance().now().addSecs(m_retryPauseSecs);
    WriteUploadLog(QStringLiteral("Next attempt in ") + QString::number(m_retryPauseSecs) + QStringLiteral(" seconds"));
}

bool modUpload::retryDue() const
{
    // An invalid time means that no pause is running, so nothing is due.
    return m_retryAt.isValid() && Clock::instance().now() >= m_retryAt;
}

// Ends the wait but keeps m_retryPauseSecs, so another failure doubles the pause instead of
// starting again at the first one.
void modUpload::takeRetry()
{
    m_retryAt = QDateTime();
    m_ready = true;
}
