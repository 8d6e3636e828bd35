/*
 * Runs the image host client from one timer tick. The tick takes the waiting command, or a queue
 * poll when there is none and work is allowed, and runCommand sends it to a download, a reopening
 * of the link, a signal or the poll. Downloads reopen a closed link by themselves, and their
 * outcome leaves through raise as a fixed-layout reply, success or failure. Replies are emitted
 * synchronously, so a handler may set the next command or end the client while the tick is still
 * running.
 */
#include "kiosk/host/clsJox.h"

#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/TeskJox.h"
#include "kiosk/host/queue/KioskUploadQueue.h"
#include "link_control/DuskelCtl.h"
#include "platform/ClassRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <exception>

namespace {

constexpr int DownloadAttempts = 2;
constexpr int ReplyDetailWidth = 75;
// A Jox answer: code, two flags and the detail.
constexpr int ReplyLength = 5 + ReplyDetailWidth;
// Only the end of a link-test answer is read: its last line is the answer.
constexpr qint64 LinkTestTailBytes = 4096;

// A failure gives a null link instead of an exception; OpenJoxConnection then reports the link as
// not open, and downloads answer with their failed code.
std::unique_ptr<DuskelCtl> createDuskel()
{
    QString error;
    std::unique_ptr<DuskelCtl> link(ClassRegistry::createAs<DuskelCtl>(QString::fromLatin1(DuskelCtl::ClassId), &error));
    if (!link)
        WriteAgentLog(QStringLiteral("Duskel link could not be created: ") + error);
    return link;
}

// The callers pass a three-character code and two flags, so with a detail of width 75 a reply has
// 3 + 2 + 75 = 80 characters, the same limit DownloadLinkTest sets for the host's answer.
QString joxReply(const QString &code, const QString &flags, const QString &detail)
{
    return code + flags + FixWidth(detail, ReplyDetailWidth, 1);
}

// A machine id goes into a file name: it must not lead out of the folder.
bool isFileNamePart(const QString &text)
{
    // An empty id is refused as well. A single dot is allowed: "A.1" passes, "A..1" does not.
    return !text.isEmpty() && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'))
        && !text.contains(QStringLiteral(".."));
}

// The last line of a text file, without its line end.
QString lastLineOf(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty line, which DownloadLinkTest turns into a failed test.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A last line that fills the whole tail loses its front here, but 4096 characters are still
    // far over the 80 allowed, so it is refused all the same.
    if (file.size() > LinkTestTailBytes)
        file.seek(file.size() - LinkTestTailBytes);
    QByteArray tail = file.readAll();
    // Blank lines at the end go too: "912NY" followed by two line ends still gives "912NY".
    while (tail.endsWith('\n') || tail.endsWith('\r'))
        tail.chop(1);
    // Without a line feed lastIndexOf gives -1, so the start is 0 and the whole tail is the line.
    const qsizetype lineStart = tail.lastIndexOf('\n') + 1;
    QByteArray line = tail.mid(lineStart);
    if (line.endsWith('\r'))
        line.chop(1);
    // Latin-1 makes one character of each byte, so the length check on the line counts bytes.
    return QString::fromLatin1(line);
}

// The codes 901 to 906 of the parameter files are not accepted, so a line from the host cannot be
// raised as the outcome of a parameter download.
bool isLinkTestAnswer(const QString &line)
{
    return line.startsWith(QLatin1String("000")) || line.startsWith(QLatin1String("103"))
        || line.startsWith(QLatin1String("912")) || line.startsWith(QLatin1String("913"));
}

// Whether the folder of a file has no block left for it: a download that
// failed there failed for want of room, whatever the link reported.
bool noRoomFor(const QString &path)
{
    // With blocks of 4096 bytes, 4095 free bytes count as full. The qMax keeps the limit at one
    // byte when the block size is not known.
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    return disk.isValid() && disk.bytesAvailable() < qMax(disk.blockSize(), 1);
}

} // namespace

// A date that is not set formats to nothing, so device "K01" would give "KV_K01_SRT_GP.DAT".
QString clsJox::SorterGroupFileName(const QDate &clearingDate, const QString &deviceId)
{
    return QStringLiteral("KV") + clearingDate.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') + deviceId
        + QStringLiteral("_SRT_GP.DAT");
}

// A link that does not open is no reason to give up: the failure is logged, and the next download
// tries to open it again.
clsJox::clsJox(const JoxHostSettings &settings, LinkFactory linkFactory, int tickMs, QObject *parent)
    : QObject(parent), m_settings(settings), m_linkFactory(linkFactory ? std::move(linkFactory) : createDuskel)
{
    connect(&m_timer, &QTimer::timeout, this, &clsJox::tmrJox_Timer);
    SetupTimer(m_timer, true, 1, tickMs);
    m_pollCountdown = PollTicks;
    m_linkOpen = OpenJoxConnection();
    if (!m_linkOpen)
        WriteAgentLog(QStringLiteral("Jox Open connection failed."));
    // Set directly and not through setCanWork, so the stored value the uploader reads is not
    // written here.
    m_canWork = false;
    WriteAgentLog(QStringLiteral("class init jox end"));
}

clsJox::~clsJox()
{
    Class_Terminate();
}

// May be called by the agent and again by the destructor; the flag makes the second call do
// nothing. The flag is set before the rest, so a tick that comes later returns at once.
void clsJox::Class_Terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    SetupTimer(m_timer, false, 1, 0);
    m_pending.clear();
    CloseJoxConnection();
    WriteAgentLog(QStringLiteral("class terminate jox end."));
}

void clsJox::setCanWork(bool flag)
{
    m_canWork = flag;
    SaveCanWork(flag);
}

// Makes a fresh link each time and gives it the settings before Open, where 0 means success. After
// a failed Open m_link is still set, so m_linkOpen, which the callers store from the result, is
// what tells whether the link can be used. A link that is open should be closed first, as HTSS
// does, because the old object is simply replaced.
bool clsJox::OpenJoxConnection()
{
    WriteAgentLog(QStringLiteral("openjoxconn start"));
    m_link = m_linkFactory();
    bool open = false;
    if (m_link) {
        m_link->setHostName(m_settings.HostName);
        m_link->setMethod(m_settings.Method);
        m_link->setPortNo(m_settings.PortNo);
        m_link->setObjectURL(m_settings.ObjectUrl);
        open = m_link->Open() == 0;
    }
    WriteAgentLog(QStringLiteral("openjoxconn end"));
    return open;
}

void clsJox::CloseJoxConnection()
{
    if (m_link) {
        m_link->Close();
        m_link.reset();
    }
    m_linkOpen = false;
}

// A waiting command goes first and runs even while CanWork is false; that flag holds back the idle
// poll alone. Just the first four characters count.
void clsJox::tmrJox_Timer()
{
    if (m_terminated)
        return;
    QString command;
    if (!m_pending.isEmpty())
        command = m_pending.left(4);
    else if (!m_canWork)
        return;
    else
        command = QStringLiteral("HTCD");
    // A command written while this one runs (by a handler of its reply)
    // waits for the next tick.
    m_pending.clear();
    // An exception must not travel up into Qt's event loop. It is logged and the command is over;
    // the timer goes on with the next tick.
    try {
        runCommand(command);
    } catch (const std::exception &e) {
        WriteAgentLog(QString::fromLocal8Bit(e.what()));
    }
}

// Each parameter file has a code for success and one for failure, three apart: 901 and 904, 902
// and 905, 903 and 906. The sorter group's name is made at this point, so the clearing date and
// device id must be set before HTSG is given.
void clsJox::runCommand(const QString &command)
{
    if (command == QLatin1String("HTBC")) {
        DownloadParameterFile({ BankBranchFileName, m_settings.BankBranchTableServlet, QStringLiteral("901"),
                                QStringLiteral("904") });
    } else if (command == QLatin1String("HTTC")) {
        DownloadParameterFile({ TransCodeFileName, m_settings.XactCodeServlet, QStringLiteral("902"),
                                QStringLiteral("905") });
    } else if (command == QLatin1String("HTSG")) {
        DownloadParameterFile({ SorterGroupFileName(m_clearingDate, m_deviceId), m_settings.SorterGroupServlet,
                                QStringLiteral("903"), QStringLiteral("906") });
    } else if (command == QLatin1String("HTLT")) {
        DownloadLinkTest();
    } else if (command == QLatin1String("HTCD")) {
        // An HTCD given as a command moves the countdown by one like an idle tick; it does not
        // force a poll.
        pollQueue();
    } else if (command == QLatin1String("HTUP")) {
        emit JoxShutdownRequested(UploadQueue::StopCommand);
    } else if (command == QLatin1String("HTSS")) {
        CloseJoxConnection();
        m_linkOpen = OpenJoxConnection();
    } else {
        WriteAgentLog(QStringLiteral("Invalid message: ") + command);
    }
}

// From 10, nine calls count down to 1 and the tenth scans the queue, about every five seconds at
// the default 500 ms. Ticks spent on other commands do not count.
void clsJox::pollQueue()
{
    if (m_pollCountdown > 1) {
        --m_pollCountdown;
        return;
    }
    m_lastReply = SCANMSGQUEUE();
    WriteAgentLog(QStringLiteral("tmrJox = HTCD - RetMsg:") + PrintableText(m_lastReply, LoggedAnswerLength));
    // Reset before the signal, so a handler already sees the full countdown. Should the scan
    // throw, the countdown stays at 1 and the next idle tick scans again.
    m_pollCountdown = PollTicks;
    if (!m_lastReply.trimmed().isEmpty())
        emit JoxMessageReady(m_lastReply);
}

// The reply is stored first, so LastReply is current inside the handler. A handler may run
// Class_Terminate, which destroys m_link: code that follows a raise must not touch the link.
void clsJox::raise(const QString &reply)
{
    m_lastReply = reply;
    emit JoxMessageReady(reply);
}

// The caller sets method and URL beforehand; this adds the target path and tries at most twice,
// stopping at the first 0. Without a link it returns at once and m_lastResult keeps its earlier
// value.
bool clsJox::fetch(const QString &path)
{
    if (!m_link)
        return false;
    m_link->setFilename(path);
    for (int attempt = 0; attempt < DownloadAttempts; ++attempt) {
        m_lastResult = m_link->DownloadFile();
        if (m_lastResult == 0)
            break;
    }
    // The operator reads the kiosk's log: a refused certificate must show
    // there as what it is, not as a bare number.
    if (m_lastResult != 0)
        frmLogger::instance().Error(QStringLiteral("Jox file not downloaded (RetCode ") + QString::number(m_lastResult)
                                    + QStringLiteral("): ") + m_link->ErrorDesc());
    const QFileInfo file(path);
    // Return code 0 is not enough, as an empty file counts as not received. A file left by an
    // earlier download does not count either when the code is not 0.
    const bool received = m_lastResult == 0 && file.exists() && file.size() > 0;
    if (!received && noRoomFor(path))
        frmLogger::instance().Error(
            QStringLiteral("The file from Jox could not be written, the disk is full: ") + path);
    return received;
}

void clsJox::DownloadParameterFile(const Download &download)
{
    const QString path = gSettings.JoxParamsPath + download.fileName;
    // The device id is part of the sorter group's file name alone, which is the download with code
    // 903; the other two names are fixed. The check comes before the link is used, so nothing is
    // written under such a path.
    if (!isFileNamePart(m_deviceId) && download.okCode == QLatin1String("903")) {
        WriteAgentLog(QStringLiteral("The machine id cannot name a file: ") + m_deviceId);
        raise(joxReply(download.failedCode, QStringLiteral("NN"), path));
        return;
    }
    if (!m_linkOpen)
        m_linkOpen = OpenJoxConnection();
    if (!m_linkOpen) {
        raise(joxReply(download.failedCode, QStringLiteral("NN"), path));
        WriteAgentLog(QStringLiteral("Jox open connection failed."));
        return;
    }
    // Set for every download, because OpenJoxConnection gives a new link the general method and
    // the bare URL. The servlet is appended directly, so a separator has to come from the
    // settings.
    m_link->setMethod(m_settings.DownloadMethod);
    m_link->setObjectURL(m_settings.ObjectUrl + download.servlet + QStringLiteral("?deviceid=") + m_deviceId
                         + QStringLiteral("&filename=") + download.fileName);
    const bool received = fetch(path);
    raise(joxReply(received ? download.okCode : download.failedCode, QStringLiteral("NN"), path));
    WriteAgentLog((received ? QStringLiteral("File downloaded - ") : QStringLiteral("File not downloaded - ")) + path
                  + QStringLiteral(", Return code: ") + QString::number(m_lastResult));
}

// Here the outcome is in the file, not in the return code: a download that worked may still bring
// a failed test. The failed reply is made up front because four exits use it.
void clsJox::DownloadLinkTest()
{
    const QString path = gSettings.JoxParamsPath + LinkTestFileName;
    const QString failed = joxReply(QStringLiteral("913"), QStringLiteral("NY"), path);
    if (!m_linkOpen)
        m_linkOpen = OpenJoxConnection();
    if (!m_linkOpen) {
        raise(failed);
        WriteAgentLog(QStringLiteral("Jox open connection failed."));
        return;
    }
    m_link->setMethod(m_settings.DownloadMethod);
    m_link->setObjectURL(m_settings.ObjectUrl + m_settings.LinkTestServlet + QStringLiteral("?deviceid=") + m_deviceId
                         + QStringLiteral("&sendfile=") + m_ltSendFile);
    if (!fetch(path)) {
        raise(failed);
        WriteAgentLog(QStringLiteral("File not downloaded - ") + path + QStringLiteral(", Return code: ")
                      + QString::number(m_lastResult));
        return;
    }
    const QString line = lastLineOf(path);
    // Exactly 80 characters pass and 81 are refused. This comes before the codes are compared, so
    // a known beginning does not let a longer line through.
    if (line.size() > ReplyLength) {
        // Whatever it begins with, a line longer than an answer is none.
        WriteAgentLog(QStringLiteral("Link test answer refused as malformed: ")
            + QString::number(line.size()) + QStringLiteral(" characters where its format allows ")
            + QString::number(ReplyLength));
        raise(failed);
    } else if (line.startsWith(QLatin1String("000"))) {
        // The host's 000 becomes the agent's 912 and the rest is kept: "000NY" turns into "912NY",
        // with the length unchanged.
        raise(QStringLiteral("912") + line.mid(3));
    } else if (isLinkTestAnswer(line)) {
        raise(line);
    } else {
        // An answer that is none of the link test's own is a failed test,
        // never a command for the agent.
        WriteAgentLog(QStringLiteral("Link test answer not understood: ") + line.left(ReplyDetailWidth));
        raise(failed);
    }
    WriteAgentLog(QStringLiteral("File downloaded - ") + path + QStringLiteral(", Return code: ")
                  + QString::number(m_lastResult));
}
