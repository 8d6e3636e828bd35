/*
 * Plays the printer's end of the serial line: bytes from the pseudo-terminal collect in a buffer,
 * and complete commands are taken off its front one by one. Status requests are answered at once
 * from the current state, while text, feeds, images and cuts become elements of the receipt being
 * collected. A cut starts a quiet timer, further print data restarts it, and when it runs out the
 * receipt is copied to a single worker thread for drawing and saving. The result comes back as a
 * queued call, so the counters and the signal stay on this object's thread.
 */
#include "sim/printer/PrinterSimulator.h"

#include <QDir>
#include <QImage>
#include <QTextStream>

#include <cstring>

namespace {
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;

void warn(const QString &text)
{
    QTextStream(stderr) << "printer-sim: " << text << Qt::endl;
}

// The raster rows as they came (one bit a dot, the first dot in the high
// bit, 1 black), row by row into a one-bit picture of the same layout: a
// picture of a cheque is read in no time, so the line is read on at once.
QImage rasterImage(const char *data, int bytesPerRow, int rows)
{
    // An image without dots becomes a single white one, so the renderer still gets a valid
    // picture, one dot high.
    if (bytesPerRow == 0 || rows == 0) {
        QImage blank(1, 1, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return blank;
    }
    // QImage pads each scan line to a multiple of four bytes, so the rows cannot be copied in one
    // block: 9 bytes per row make 72 dots but take 12 bytes in the image.
    QImage image(bytesPerRow * 8, rows, QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    for (int y = 0; y < rows; ++y)
        std::memcpy(image.scanLine(y), data + qsizetype(y) * bytesPerRow, size_t(bytesPerRow));
    return image;
}
} // namespace

PrinterSimulator::PrinterSimulator(PrinterScenario scenario, QString outputFolder, QObject *parent)
    : QObject(parent), m_scenario(std::move(scenario)), m_state(m_scenario.state),
      m_outputFolder(std::move(outputFolder))
{
    connect(&m_pty, &PseudoTerminal::readyRead, this, [this] { receive(m_pty.readAll()); });
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(m_scenario.quietMs);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] { finishReceipt(); });
    m_writer.setMaxThreadCount(1);
}

PrinterSimulator::~PrinterSimulator()
{
    // The queued jobs hold a pointer to this object and must end before its members go.
    m_writer.waitForDone();
}

bool PrinterSimulator::open()
{
    QDir().mkpath(m_outputFolder);
    return m_pty.open();
}

void PrinterSimulator::receive(const QByteArray &bytes)
{
    m_received += bytes;
    m_buffer += bytes;
    // Tells whether this batch of bytes held anything besides status requests; handleCommand()
    // sets it.
    m_printData = false;
    // An incomplete command stays in the buffer and is tried again from its first byte when more
    // arrives.
    while (!m_buffer.isEmpty() && handleCommand()) {
    }
    // A receipt is complete once no more print data has come for a while
    // after a cut; status requests go on meanwhile.
    if (m_printData && m_quietTimer.isActive())
        m_quietTimer.start();
}

bool PrinterSimulator::handleCommand()
{
    const quint8 first = quint8(m_buffer.at(0));
    // Looked for only where a command can start; the same byte inside raster data is taken as dots
    // along with the image.
    if (first == quint8(DLE)) {
        if (m_buffer.size() < 3)
            return false;
        if (m_buffer.at(1) == 0x04)
            answerStatus(quint8(m_buffer.at(2)));
        else
            warn(QStringLiteral("unknown DLE command ") + QString::fromLatin1(m_buffer.left(3).toHex(' ')));
        m_buffer.remove(0, 3);
        return true;
    }
    // Set before the command is known to be complete, so that the pieces of a long image also keep
    // the quiet timer from running out.
    m_printData = true;
    if (first == quint8(ESC))
        return handleEsc();
    if (first == quint8(GS))
        return handleGs();

    m_buffer.remove(0, 1);
    if (first == '\n')
        endLine();
    else if (first != '\r')
        addText(first);
    return true;
}

bool PrinterSimulator::handleEsc()
{
    if (m_buffer.size() < 2)
        return false;
    const quint8 command = quint8(m_buffer.at(1));
    // Unknown commands lose just these two bytes; arguments that follow them are read as text or
    // further commands.
    int length = 2;
    switch (command) {
    case 'J': // print and feed n dots
    case 'd': // print and feed n lines
        if (m_buffer.size() < 3)
            return false;
        length = 3;
        // Text still waiting goes on paper before the feed. With no text no line is added, and the
        // feed alone moves the paper.
        if (!m_line.isEmpty())
            endLine();
        // ESC J 3 feeds 3 dots, ESC d 3 feeds 3 * 24 = 72.
        m_receipt.addFeed(command == 'J' ? quint8(m_buffer.at(2))
                                         : quint8(m_buffer.at(2)) * ReceiptRenderer::LineHeight);
        break;
    case '!': // print mode
        if (m_buffer.size() < 3)
            return false;
        length = 3;
        break;
    case 0xC1: // user-defined characters on or off
        if (m_buffer.size() < 3)
            return false;
        length = 3;
        // The argument is the character '1', not the byte value 1.
        m_userChars = m_buffer.at(2) == '1';
        break;
    case '@': // initialise
        m_userChars = false;
        break;
    case 'i': // cut
        cut();
        break;
    case '0': // line spacing
        break;
    default:
        warn(QStringLiteral("unknown ESC command ") + QString::number(command, 16));
        break;
    }
    m_buffer.remove(0, length);
    return true;
}

bool PrinterSimulator::handleGs()
{
    if (m_buffer.size() < 2)
        return false;
    const quint8 command = quint8(m_buffer.at(1));
    int length = 2;
    switch (command) {
    case 'v': { // raster image: GS v 0 m xL xH yL yH data
        if (m_buffer.size() < 8)
            return false;
        const int bytesPerRow = quint8(m_buffer.at(4)) + 256 * quint8(m_buffer.at(5));
        const int rows = quint8(m_buffer.at(6)) + 256 * quint8(m_buffer.at(7));
        // 72 bytes per row and 100 rows give 8 + 7200 = 7208 bytes, header included.
        length = 8 + bytesPerRow * rows;
        // Nothing has been consumed or drawn yet, so the header is simply read again with the next
        // bytes.
        if (m_buffer.size() < length)
            return false;
        if (!m_line.isEmpty())
            endLine();
        m_receipt.addImage(rasterImage(m_buffer.constData() + 8, bytesPerRow, rows));
        break;
    }
    case 'e': // presenter: GS e n m (3 present, 5 eject)
        if (m_buffer.size() < 4)
            return false;
        length = 4;
        present(quint8(m_buffer.at(2)));
        break;
    case 0xF0:
    case 0xF1: // start-up settings of the mechanism
        if (m_buffer.size() < 3)
            return false;
        length = 3;
        break;
    case 0xF6:
    case 0xF8: // paper path commands without arguments
        break;
    default:
        warn(QStringLiteral("unknown GS command ") + QString::number(command, 16));
        break;
    }
    m_buffer.remove(0, length);
    return true;
}

void PrinterSimulator::answerStatus(int request)
{
    // The poll is counted even while the printer does not respond. With a count of 20 the
    // twentieth poll takes the ticket and already reports the presenter empty; a count of 0 or -1
    // never takes it.
    if (request == 5 && m_ticketInPresenter && m_pollsUntilTaken > 0 && --m_pollsUntilTaken == 0)
        m_ticketInPresenter = false; // the customer took the ticket
    if (!m_state.responding)
        return;

    const bool paperOut = m_state.paper == QStringLiteral("out");
    const bool nearEnd = m_state.paper == QStringLiteral("near-end");
    // Each answer starts from this value and gets bits added: an open cover with the paper out
    // makes request 2 answer 0x12 | 0x04 | 0x20 = 0x36.
    quint8 answer = 0x12;
    switch (request) {
    case 1:
        if (m_state.coverOpen || paperOut || m_state.unrecoverableError)
            answer |= 0x08;
        break;
    case 2:
        if (m_state.coverOpen)
            answer |= 0x04;
        if (paperOut)
            answer |= 0x20;
        if (m_state.unrecoverableError)
            answer |= 0x40;
        break;
    case 3:
        if (m_state.unrecoverableError)
            answer |= 0x20;
        break;
    case 4:
        if (nearEnd)
            answer |= 0x0C;
        if (paperOut)
            answer |= 0x60;
        break;
    case 5:
        if (m_ticketInPresenter)
            answer |= 0x04;
        break;
    // An unknown request still gets the bare 0x12.
    default:
        break;
    }
    ++m_statusAnswers;
    reply(answer);
}

void PrinterSimulator::reply(quint8 byte)
{
    if (m_pty.isOpen())
        m_pty.write(QByteArray(1, char(byte)));
}

// The glyph codes of the user-defined characters; other bytes print as
// themselves even while those characters are on.
bool PrinterSimulator::isUserDefinedCode(quint8 byte)
{
    return byte == 0x7F || (byte >= 0xB5 && byte <= 0xFE);
}

void PrinterSimulator::addText(quint8 byte)
{
    // Such a code has no character to print, so its hex value stands in the line: 0xB5 becomes
    // "[B5]".
    if (m_userChars && isUserDefinedCode(byte))
        m_line += QStringLiteral("[%1]").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    else
        m_line += QChar(byte);
}

void PrinterSimulator::endLine()
{
    m_receipt.addLine(m_line);
    m_line.clear();
}

void PrinterSimulator::cut()
{
    if (!m_line.isEmpty())
        endLine();
    m_receipt.addCut();
    ++m_cuts;
    // The count must match exactly, and counting starts at 1, so a change with afterCuts 0 never
    // applies. Changes for the same cut apply in list order, and later ones win.
    for (const PrinterScenario::Change &change : std::as_const(m_scenario.changes)) {
        if (change.afterCuts == m_cuts)
            PrinterScenario::applyTo(m_state, change.json);
    }
    // Another cut before the time is up starts the wait anew, so both cuts end up in one receipt.
    m_quietTimer.start();
}

void PrinterSimulator::present(int mode)
{
    if (mode == 3) {
        m_ticketInPresenter = true;
        m_pollsUntilTaken = m_scenario.ticketTakenAfterPolls;
    } else {
        m_ticketInPresenter = false;
    }
}

QString PrinterSimulator::finishReceipt()
{
    // The receipt can also be finished by a direct call; a timer left running would then cut the
    // next one short.
    m_quietTimer.stop();
    if (!m_line.isEmpty())
        endLine();
    // Returning before the counter moves keeps the receipt numbers free of gaps for empty
    // receipts.
    if (m_receipt.isEmpty())
        return {};
    ++m_receiptsStarted;
    const QString base =
        QDir(m_outputFolder).filePath(QStringLiteral("receipt-%1").arg(m_receiptsStarted, 4, 10, QLatin1Char('0')));
    // The worker draws from its own copy, while m_receipt is free at once for the next receipt.
    const ReceiptRenderer receipt = m_receipt;
    m_receipt.clear();
    m_writer.start([this, receipt, base] {
        const bool saved = receipt.save(base);
        QMetaObject::invokeMethod(this, [this, base, saved] { receiptSaved(base, saved); }, Qt::QueuedConnection);
    });
    return base;
}

void PrinterSimulator::receiptSaved(const QString &basePath, bool saved)
{
    if (!saved) {
        warn(QStringLiteral("cannot write ") + basePath);
        return;
    }
    ++m_receiptsWritten;
    emit receiptWritten(basePath + QStringLiteral(".png"));
}
