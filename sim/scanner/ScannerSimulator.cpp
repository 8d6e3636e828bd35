/*
 * Plays the scanner's end of a line protocol, over TCP or a pseudo terminal, and feeds the cheques
 * of a scenario. Bytes gather in onBytes, which hands whole lines to handleCommand; m_stage
 * decides whether ROUTE, STORE and SORT count at that moment. An opened gate starts a chain:
 * feedNext announces a cheque and waits for its route, the cheque is returned or parked, perhaps
 * stored, then sorted, and documentDone feeds the next until endBatch. Steps are spaced by timers
 * on the event loop, so commands can arrive between them. The time the kiosk takes to answer is
 * summed per batch.
 */
#include "sim/scanner/ScannerSimulator.h"

#include "sim/scanner/ScannerImageWriter.h"
#include "sim/serial/PseudoTerminal.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Bits of the status word. A jam sends Jammed and SystemHalted together, 0x80000008, and with
// MachineUnavailable added 0x8000000C.
constexpr quint32 Jammed = 0x80000000;
constexpr quint32 UserSlotEngaged = 0x04000000;
constexpr quint32 Missing24V = 0x00001000;
constexpr quint32 SystemHalted = 0x00000008;
constexpr quint32 MachineUnavailable = 0x00000004;
constexpr int MachineReadyNotice = 94;
const QString RemoveJammedCommand = QStringLiteral("@/F");

// Percent encoding keeps spaces and line ends inside an argument from breaking the line apart: ERR
// with "No image names" goes out as "ERR No%20image%20names".
QByteArray encodeLine(const QString &verb, const QStringList &args)
{
    QByteArray line = verb.toUtf8();
    for (const QString &arg : args) {
        line += ' ';
        line += QUrl::toPercentEncoding(arg);
    }
    return line + '\n';
}

// "C:\img" becomes "C:/img/", ready to have a file name appended. An empty folder stays empty, as
// a lone slash would point at the root.
QString folderWithSlash(QString folder)
{
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

ScannerSimulator::ScannerSimulator(QObject *parent) : QObject(parent)
{
    m_sortTimer = new QTimer(this);
    m_sortTimer->setSingleShot(true);
    connect(m_sortTimer, &QTimer::timeout, this, [this] {
        // Covers a kiosk that sends no SORT: the parked cheque is finished anyway, unless it has
        // left that stage.
        if (m_stage == Stage::WaitingSort)
            documentDone();
    });
}

ScannerSimulator::~ScannerSimulator() = default;

// The next gate opening takes the first batch again, while document numbers run on until "@N,".
// Call it between batches, since feedNext looks m_batch up in the scenario at every step.
void ScannerSimulator::setScenario(const ScannerScenario &scenario)
{
    m_scenario = scenario;
    m_batch = 0;
}

// ---------------------------------------------------------------- transport

bool ScannerSimulator::listen(const QHostAddress &address, quint16 port)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &ScannerSimulator::onNewConnection);
    return m_server->listen(address, port);
}

// With port 0 given to listen, the system picks a free port and this tells which; 0 means listen
// has not been called or did not succeed.
quint16 ScannerSimulator::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

bool ScannerSimulator::openSerial()
{
    m_pty = new PseudoTerminal(this);
    if (!m_pty->open())
        return false;
    connect(m_pty, &PseudoTerminal::readyRead, this, [this] { onBytes(m_pty->readAll()); });
    return true;
}

QString ScannerSimulator::serialPath() const
{
    return m_pty ? m_pty->slavePath() : QString();
}

bool ScannerSimulator::linkSerial(const QString &linkPath)
{
    return m_pty && m_pty->createLink(linkPath);
}

bool ScannerSimulator::hasClient() const
{
    return (m_client && m_client->state() == QAbstractSocket::ConnectedState) || (m_pty && m_pty->isOpen());
}

void ScannerSimulator::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The newest connection replaces the one before. The buffer is emptied with it, so that
        // half a command from the old client is not joined to the first line of the new one.
        if (m_client)
            m_client->abort();
        m_client = socket;
        m_buffer.clear();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket == m_client)
                onBytes(socket->readAll());
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        emit clientConnected();
    }
}

void ScannerSimulator::dropClient()
{
    if (m_client)
        m_client->disconnectFromHost();
}

// A TCP client takes precedence over the serial line when both are there.
void ScannerSimulator::write(const QByteArray &bytes)
{
    if (m_client)
        m_client->write(bytes);
    else if (m_pty)
        m_pty->write(bytes);
}

void ScannerSimulator::sendLine(const QByteArray &line)
{
    write(line.endsWith('\n') ? line : line + '\n');
}

void ScannerSimulator::sendMessage(const QString &message)
{
    write(encodeLine(QStringLiteral("MSG"), { message }));
}

void ScannerSimulator::sendStatus(quint32 word)
{
    sendMessage(QStringLiteral("#%1").arg(word, 8, 16, QLatin1Char('0')).toUpper());
}

// notice(1, 5) sends the message "!E01,5,": the code has at least two digits and the parameter is
// not padded.
void ScannerSimulator::notice(int code, int parameter)
{
    sendMessage(QStringLiteral("!E%1,%2,").arg(code, 2, 10, QLatin1Char('0')).arg(parameter));
}

// Having this object as the timer's context drops pending steps when the simulator is destroyed. A
// change of stage does not cancel them, so a step has to check the state it finds, as feedNext
// does with the gate.
void ScannerSimulator::later(const std::function<void()> &step)
{
    QTimer::singleShot(m_scenario.stepMs, this, step);
}

void ScannerSimulator::onBytes(const QByteArray &bytes)
{
    m_buffer += bytes;
    for (;;) {
        // A read may bring part of a command or several at once; whole lines are taken and the
        // rest waits in the buffer for the next read.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            break;
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Splitting comes before decoding, so an encoded space stays within its argument: "SET
        // FRONTNAME a%20b" yields the two arguments FRONTNAME and "a b".
        const QList<QByteArray> parts = line.split(' ');
        const QString verb = QString::fromUtf8(parts.first());
        QStringList args;
        for (qsizetype i = 1; i < parts.size(); ++i)
            args << QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(i)));
        m_received << (QStringList { verb } + args).join(QLatin1Char(' '));
        handleCommand(verb, args);
        // Emitted after the command took effect, so a listener sees the state it led to.
        emit commandReceived(verb);
    }
}

// ---------------------------------------------------------------- commands

void ScannerSimulator::handleCommand(const QString &verb, const QStringList &args)
{
    // Empty when the command has no argument. A ROUTE or SORT that comes in the wrong stage
    // matches no branch below and is dropped without an answer.
    const QString first = args.value(0);
    if (verb == QLatin1String("SET") && args.size() == 2) {
        m_settings.insert(first, args.at(1));
    } else if (verb == QLatin1String("RAW")) {
        m_rawCommands << first;
        const QString command = first.trimmed();
        // "@S_TO,50,..." gives 50 * 100 = 5000 ms.
        if (command.startsWith(QLatin1String("@S_TO,"))) {
            // The first of the three is the wait for the first document, in
            // tenths of a second.
            m_insertTimeoutMs = command.section(QLatin1Char(','), 1, 1).trimmed().toInt() * 100;
        } else if (command.startsWith(QLatin1String("@N,"))) {
            // Numbering restarts at 1 whatever follows the comma.
            m_nextDocument = 1;
        } else if (command == RemoveJammedCommand) {
            removeJammedDocument();
        } else {
            sendMessage(QStringLiteral("?"));
        }
    } else if (verb == RemoveJammedCommand) {
        // Sent straight down the serial line, outside the link protocol.
        m_rawCommands << verb;
        removeJammedDocument();
    } else if (verb == QLatin1String("STATUS")) {
        sendStatus(endStatus());
    } else if (verb == QLatin1String("POCKETQUERY")) {
        sendMessage(QStringLiteral("*") + m_scenario.pockets);
    } else if (verb == QLatin1String("OPENGATE")) {
        // A missing or unreadable count becomes 0, which feedNext takes as no limit.
        openGate(first.toInt());
    } else if (verb == QLatin1String("CLOSEGATE")) {
        // A cheque under way still runs to its end; feedNext then finds the gate closed and ends
        // the batch.
        m_gateOpen = false;
    } else if (verb == QLatin1String("ROUTE") && m_stage == Stage::WaitingRoute) {
        kioskAnswered();
        if (first == QLatin1String("R"))
            returnCheque();
        else
            parkCheque();
    } else if (verb == QLatin1String("STORE")) {
        if (m_stage == Stage::WaitingStore) {
            kioskAnswered();
            storeByName(m_cheque.images != QLatin1String("storefail"));
        } else {
            // A STORE out of turn still gets its REPLY, with 0 for failure, so the kiosk is not
            // left waiting.
            write(encodeLine(QStringLiteral("ERR"), { QStringLiteral("No document to store") }));
            write(encodeLine(QStringLiteral("REPLY"), { QStringLiteral("STORE"), QStringLiteral("0") }));
        }
    } else if (verb == QLatin1String("SORT") && m_stage == Stage::WaitingSort) {
        kioskAnswered();
        m_sorted.insert(m_document, first.toInt());
        m_sortTimer->stop();
        documentDone();
    } else if (verb == QLatin1String("TEMPPATH")) {
        m_tempFolder = folderWithSlash(first);
    } else if (verb == QLatin1String("IMAGEFOLDER")) {
        m_imageFolder = folderWithSlash(first);
    } else if (verb == QLatin1String("BACKTRACE")) {
        const QString file = m_tempFolder + QStringLiteral("backtrace.txt");
        QFile trace(file);
        const bool stored = trace.open(QIODevice::WriteOnly) && trace.write("scanner back trace\n") > 0;
        write(encodeLine(QStringLiteral("BACKTRACE"), { stored ? QStringLiteral("0") : QStringLiteral("1"), file }));
    } else if (verb == QLatin1String("RESETSYNTAX")) {
        // nothing more to do: the next command is read afresh
    }
    // FLUSH, STAMP, PRINT, EXTRA and the rest are taken as they come.
}

// Brings the machine back to idle: first the status without the jam bits, then the ready notice.
// The batch index is left alone, because feedNext already moved past the batch when the cheque
// jammed.
void ScannerSimulator::removeJammedDocument()
{
    m_sortTimer->stop();
    m_stage = Stage::Idle;
    m_gateOpen = false;
    sendStatus(endStatus());
    notice(MachineReadyNotice, 0);
}

// ---------------------------------------------------------------- feeding

quint32 ScannerSimulator::endStatus() const
{
    quint32 word = IdleStatus;
    if (m_scenario.missing24V)
        word |= Missing24V;
    if (m_scenario.feederEngaged)
        word |= UserSlotEngaged;
    return word;
}

void ScannerSimulator::openGate(int documents)
{
    m_gateOpen = true;
    m_documentsAllowed = documents;
    m_inBatch = 0;
    m_kioskTurnsNs = 0;
    // With stepMs 20 and a first-document wait of 5000 ms, the time-out below comes after 5000 ms.
    if (m_batch >= m_scenario.batches.size() || m_scenario.batches.at(m_batch).isEmpty()) {
        // Nobody places cheques: once the kiosk's wait for the first
        // document has passed, the insertion time-out, then the end.
        QTimer::singleShot(qMax(m_scenario.stepMs, m_insertTimeoutMs), this, [this] {
            // A gate closed during the wait drops both the notice and the end of the batch, so the
            // batch index does not move either.
            if (!m_gateOpen)
                return;
            notice(19, 0);
            endBatch();
        });
        return;
    }
    later([this] {
        notice(32, 0);
        later([this] { feedNext(); });
    });
}

void ScannerSimulator::feedNext()
{
    const QList<ScannerScenario::Cheque> &batch = m_scenario.batches.at(m_batch);
    // With three cheques and two allowed, the third call finds m_inBatch at 2 and ends the batch.
    // The cheque left over is not fed later, since endBatch moves on to the next batch.
    if (!m_gateOpen || m_inBatch >= batch.size() || (m_documentsAllowed > 0 && m_inBatch >= m_documentsAllowed)) {
        endBatch();
        return;
    }
    m_cheque = batch.at(m_inBatch++);
    m_document = m_nextDocument++;
    notice(1, m_document);

    if (m_cheque.fault == QLatin1String("jam") || m_cheque.fault == QLatin1String("jamunavailable")) {
        const quint32 extra = m_cheque.fault == QLatin1String("jam") ? 0 : MachineUnavailable;
        // A jam does not go through endBatch, so the index moves on here and batchEnded is not
        // emitted. No further step is scheduled: feeding rests until the kiosk opens the gate
        // again.
        ++m_batch;
        m_gateOpen = false;
        m_stage = Stage::Idle;
        sendStatus(Jammed | SystemHalted | extra);
        return;
    }
    // A double feed is reported and passed over without asking the kiosk for a route.
    if (m_cheque.fault == QLatin1String("doublefeed")) {
        notice(16, m_document);
        later([this] {
            notice(5, m_document);
            later([this] { feedNext(); });
        });
        return;
    }
    if (m_cheque.fault == QLatin1String("pocketchange"))
        notice(38, 0);
    // The chain stops here with no time-out of its own; ROUTE carries it on.
    m_stage = Stage::WaitingRoute;
    sendMessage(QStringLiteral("|") + m_cheque.codeLine + QStringLiteral("|") + QString::number(m_document)
                + QStringLiteral("|"));
    m_kioskTurn.start();
}

void ScannerSimulator::endBatch()
{
    m_stage = Stage::Idle;
    m_gateOpen = false;
    // An empty batch is used up like a full one. Past the last batch the index stays put, and
    // further openings act as if no cheque were placed.
    if (m_batch < m_scenario.batches.size())
        ++m_batch;
    sendStatus(endStatus());
    emit batchEnded(m_inBatch, m_kioskTurnsNs);
}

// Adds the time since the simulator last handed over the turn. Invalidating the clock keeps one
// turn from counting twice, and a turn cut short by the sort time-out is not counted, as the next
// start overwrites it.
void ScannerSimulator::kioskAnswered()
{
    if (!m_kioskTurn.isValid())
        return;
    m_kioskTurnsNs += m_kioskTurn.nsecsElapsed();
    m_kioskTurn.invalidate();
}

// A returned cheque skips the store and sort stages, and notice 99 with them.
void ScannerSimulator::returnCheque()
{
    m_stage = Stage::Idle;
    notice(14, m_document);
    later([this] {
        notice(5, m_document);
        later([this] { feedNext(); });
    });
}

bool ScannerSimulator::writeImage(const QImage &image, const QString &fileName)
{
    if (!ScannerImageWriter::write(image, fileName)) {
        write(encodeLine(QStringLiteral("ERR"), { QStringLiteral("Cannot write ") + fileName }));
        return false;
    }
    m_written << fileName;
    return true;
}

void ScannerSimulator::writeDither(const QImage &front, const QString &baseName)
{
    // Bit 8 asks for the dithered bitmap besides the other formats: 9 means JPEG files and the
    // bitmap. Without the setting the value is 0 and none is written.
    if (!(m_settings.value(QStringLiteral("OUTFLAGS")).toInt() & 8))
        return;
    const QString file = m_tempFolder + baseName + QStringLiteral(".bmp");
    const int width = m_settings.value(QStringLiteral("DITHERSIZE"), QStringLiteral("640")).toInt();
    if (writeImage(ScannerImageWriter::dithered(front, width), file))
        write(encodeLine(QStringLiteral("DITHER"), { file }));
}

void ScannerSimulator::parkCheque()
{
    notice(25, m_document);
    const QString kind = m_cheque.images;
    // These two kinds wait for the kiosk's STORE. The sort timer is not running yet; storeByName
    // starts it.
    if (kind == QLatin1String("message") || kind == QLatin1String("storefail")) {
        m_stage = Stage::WaitingStore;
        notice(23, m_document);
        m_kioskTurn.start();
        return;
    }
    m_stage = Stage::WaitingSort;
    m_sortTimer->start(m_scenario.sortWaitMs);
    // No images and no STORED notice; the cheque stays parked until SORT or the time-out.
    if (kind == QLatin1String("missing"))
        return;

    const QString root = QStringLiteral("SIM%1").arg(++m_rootSerial, 6, 10, QLatin1Char('0'));
    const QImage front = ScannerImageWriter::front(m_cheque.codeLine, m_document);
    const QImage rear = ScannerImageWriter::rear(m_document);
    const QString base = m_imageFolder + root;
    // Writing stops at the first failure, and files written before it stay on disk.
    const bool stored = writeImage(front, base + QStringLiteral(".front.jpg"))
        && writeImage(rear, base + QStringLiteral(".rear.jpg"))
        && writeImage(front, base + QStringLiteral(".front.tif"))
        && writeImage(rear, base + QStringLiteral(".rear.tif"));
    // The bitmap comes before STORED, so it is in place when the kiosk hears of the cheque. Its
    // failure sends ERR but leaves the STORED result as it is.
    if (stored)
        writeDither(front, root + QStringLiteral(".front"));
    write(encodeLine(QStringLiteral("STORED"),
                     { stored ? QStringLiteral("0") : QStringLiteral("1"), QString::number(m_document), root }));
    // Started after the files are written, so that the simulator's own work is not counted as the
    // kiosk's.
    m_kioskTurn.start();
}

void ScannerSimulator::storeByName(bool succeed)
{
    bool stored = succeed;
    if (!succeed) {
        write(encodeLine(QStringLiteral("ERR"), { QStringLiteral("Image capture failed") }));
    } else {
        // Bit 1 asks for JPEG and bit 2 for TIFF, so 3 writes both and an unset value writes JPEG.
        const int flags = m_settings.value(QStringLiteral("OUTFLAGS"), QStringLiteral("1")).toInt();
        const QString frontName = m_settings.value(QStringLiteral("FRONTNAME"));
        const QString rearName = m_settings.value(QStringLiteral("REARNAME"));
        const QImage front = ScannerImageWriter::front(m_cheque.codeLine, m_document);
        const QImage rear = ScannerImageWriter::rear(m_document);
        if (frontName.isEmpty() || rearName.isEmpty()) {
            write(encodeLine(QStringLiteral("ERR"), { QStringLiteral("No image names") }));
            stored = false;
        }
        if (stored && (flags & 1))
            stored = writeImage(front, frontName + QStringLiteral(".jpg")) && writeImage(rear, rearName + QStringLiteral(".jpg"));
        if (stored && (flags & 2))
            stored = writeImage(front, frontName + QStringLiteral(".tif")) && writeImage(rear, rearName + QStringLiteral(".tif"));
        // The names may carry a folder; the bitmap takes just the last part and goes to the
        // temporary folder.
        if (stored)
            writeDither(front, QFileInfo(frontName).fileName());
    }
    // Here 1 means success, the reverse of STORED and BACKTRACE, where 0 does.
    write(encodeLine(QStringLiteral("REPLY"), { QStringLiteral("STORE"), stored ? QStringLiteral("1") : QStringLiteral("0") }));
    // A failed store leads to the sort stage as well, so the kiosk still has to sort the cheque or
    // let its time run out.
    m_stage = Stage::WaitingSort;
    m_sortTimer->start(m_scenario.sortWaitMs);
    m_kioskTurn.start();
}

// Reached by SORT or by the sort time-out. Going idle first makes a late SORT for this cheque have
// no effect.
void ScannerSimulator::documentDone()
{
    m_stage = Stage::Idle;
    notice(99, m_document);
    later([this] { feedNext(); });
}
