// The printouts the serial receipt printer makes for the supervisor functions:
// alignment slips, text files and the diagnostics test print. Each empties the
// queues, selects English, releases printing and ends with an ejecting cut
// that carries the last-cut mark, so ReceiptDelivered tells the end.
#include "kiosk/devices/printing/SerialReceiptPrinter.h"

#include "kiosk/devices/printing/PrinterEngine.h"
#include "kiosk/devices/printing/PrinterText.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

#include <QFile>

using PrinterText::hex;

namespace {
const QByteArray LineEnd("\r\n");

QString nowText()
{
    return Clock::instance().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Takes off every trailing CR and LF, so "abc\n" and "abc\r\n" both become "abc" and PrintLog can
// add one uniform line end.
QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}
} // namespace

// Opens a printer that is not working, then judges the status in the order of the tick. It emits
// no signals and leaves m_lastStatus alone, so the next tick still sees the change. Near paper end
// counts as usable.
bool SerialReceiptPrinter::GetPrinterStatus()
{
    if (!m_working) {
        m_working = init(false);
        if (m_working)
            setHostState(0);
    }
    // Asked even after a failed init, so the host still hears the state. A good status does not
    // make such a printer working again; only init or the near-end branch does.
    const qint32 status = m_engine->GetLastStatus();
    const quint32 word = quint32(status);
    frmLogger &log = frmLogger::instance();
    if (status == PrinterEngine::NoAnswer || (word & PrinterEngine::UnrecoverableMask)) {
        m_working = false;
        // A later call finds m_working false and runs init, which starts the timer again.
        stopTick();
        setHostState(3);
        log.Error((status == PrinterEngine::NoAnswer ? QStringLiteral("Printer is not responding: ")
                                                     : QStringLiteral("Printer unrecoverable error: "))
                  + hex(status));
    } else if (word & PrinterEngine::PaperEnd) {
        m_working = false;
        stopTick();
        setHostState(1);
        log.Error(QStringLiteral("Printer paper end: ") + hex(status));
    } else if (word & PrinterEngine::NearPaperEnd) {
        m_working = true;
        setHostState(2);
        log.Warn(QStringLiteral("Near paper end: ") + hex(status));
    } else {
        // A good status: the host hears a ready printer again, as after a
        // status change of the tick.
        setHostState(0);
    }
    return m_working;
}

// If the first init fails, GetPrinterStatus tries once more, so a call may open the printer twice
// before giving up.
bool SerialReceiptPrinter::openForService()
{
    if (!m_working)
        m_working = init(false);
    m_working = GetPrinterStatus();
    return m_working;
}

bool SerialReceiptPrinter::AlignCAS(int WhichToPrint)
{
    try {
        if (!openForService())
            return false;
        // Old entries must be gone before the release is set, or they would be printed ahead of
        // the slip.
        FlushQ();
        m_printEngChn = 1;
        m_release->setBlnStartPrint(true);

        queueAlignment(WhichToPrint);
        // Tells that the slip is queued on a usable printer, not that it has been printed.
        return m_working;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("AlignCAS"));
        return false;
    }
}

bool SerialReceiptPrinter::PrintLog(const QString &FileName)
{
    try {
        if (!openForService()) {
            frmLogger::instance().Warn(QStringLiteral("Log File: ") + FileName
                                       + QStringLiteral(" is not successfully printed on ") + nowText());
            return false;
        }
        FlushQ();
        m_printEngChn = 1;

        const int lines = CountFileLines(FileName);
        // Each file line takes one slot, with up to three more for leader, feed and last cut: 250
        // lines need 253 of the 256 slots, and 300 lines get a ring of 311. The ring may be
        // replaced only here, right after FlushQ, while it is empty and its slots are 0.
        if (lines > 250)
            m_englishQueue = QList<PrintQueueEntry>(lines + 11);

        const QByteArray leader = logLeader();
        if (!leader.isEmpty())
            queueEnglish(leader);
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw ZarnError(53, m_formName, QStringLiteral("File not found: ") + FileName);
        int linesSinceCut = 0;
        while (!file.atEnd()) {
            const QByteArray line = withoutLineEnd(file.readLine());
            // A line starting with "!-" is a page mark: it is not printed, and a cut takes its
            // place. Three lines, a mark and two lines give logEndFeed 6 lines in the file and 2
            // since the cut.
            if (line.startsWith("!-")) {
                queueEnglish(commands().CutEject, PrintQueueEntry::OrdinaryCut);
                linesSinceCut = 0;
            } else {
                // With its line end a line may fill the 255 bytes PutInQ accepts, which leaves 253
                // for the text; a longer one is logged and not queued.
                queueEnglish(line + LineEnd);
                ++linesSinceCut;
            }
        }
        file.close();

        const QByteArray endFeed = logEndFeed(lines, linesSinceCut);
        if (!endFeed.isEmpty())
            queueEnglish(endFeed);
        queueEnglish(commands().CutEject, PrintQueueEntry::LastCut);

        // Set last, so a file that cannot be opened leaves this step out and releases nothing.
        m_release->setBlnStartPrint(true);
        frmLogger::instance().Info(QStringLiteral("Log File: ") + FileName
                                   + QStringLiteral(" is successfully printed on ") + nowText());
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PrintLog"));
        return false;
    }
}

// Each call flushes the queues, so a caller printing several lines must let the tick send one
// before asking for the next. Without the last cut no ReceiptDelivered follows. Only Latin-1
// characters survive the conversion.
bool SerialReceiptPrinter::PrintLine(const QString &LineStr, bool LineLastCut)
{
    if (!openForService())
        return false;
    FlushQ();
    m_printEngChn = 1;
    m_release->setBlnStartPrint(true);
    queueEnglish(LineStr.toLatin1() + LineEnd);
    if (LineLastCut)
        queueEnglish(commands().CutEject, PrintQueueEntry::LastCut);
    return m_working;
}

// Only the path is queued, so the picture file must still exist when the tick sends it.
bool SerialReceiptPrinter::PrintImg(const QString &ImgName, bool ImgLastCut)
{
    if (!openForService())
        return false;
    FlushQ();
    m_printEngChn = 1;
    m_release->setBlnStartPrint(true);
    queueEnglishImage(ImgName);
    if (ImgLastCut)
        queueEnglish(commands().CutEject, PrintQueueEntry::LastCut);
    return m_working;
}

bool SerialReceiptPrinter::TestCASPrinter(const QString &LineStr, const QString &LineImg)
{
    try {
        if (!openForService())
            return false;
        FlushQ();
        m_printEngChn = 1;
        m_release->setBlnStartPrint(true);
        // An empty picture or text is left out; with both empty the cut alone is printed, and
        // ReceiptDelivered still follows it.
        if (!LineImg.isEmpty())
            queueEnglishImage(LineImg);
        if (!LineStr.isEmpty())
            queueEnglish(LineStr.toLatin1() + LineEnd);
        queueEnglish(commands().CutEject, PrintQueueEntry::LastCut);
        return m_working;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("TestCASPrinter"));
        return false;
    }
}

// Reads as PrintLog does, so the counts agree: a last line without a line end counts, and "a\nb"
// gives 2. An error is logged and gives 0, the same as an empty file.
int SerialReceiptPrinter::CountFileLines(const QString &FileToCount)
{
    try {
        QFile file(FileToCount);
        if (!file.open(QIODevice::ReadOnly))
            throw ZarnError(53, m_formName,
                            QStringLiteral("File not found: ") + FileToCount);
        int count = 0;
        while (!file.atEnd()) {
            file.readLine();
            ++count;
        }
        return count;
    } catch (const ZarnError &e) {
        logErrorEntry(e.info(), QStringLiteral("CountFileLines"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CountFileLines"));
    }
    return 0;
}

QString SerialReceiptPrinter::SplitAcctHolder(const QString &text, int width, int indent)
{
    const QString margin(indent, QLatin1Char(' '));
    // Positions count from 1; a blank and a position past the end both give an empty string.
    const auto charAt = [](const QString &s, int position) { return s.mid(position - 1, 1).trimmed(); };
    QString rest = text;
    QString out;
    const int passes = width > 0 ? int(text.length()) / width : 0;
    for (int pass = 0; pass < passes; ++pass) {
        QString line;
        // The break falls inside a word, so a hyphen takes the last column: at width 5, "ABCDEFG"
        // becomes "ABCD-" and "EFG".
        if (!charAt(rest, width - 1).isEmpty() && !charAt(rest, width).isEmpty()) {
            line = rest.left(width - 1) + QLatin1Char('-');
            rest = rest.mid(width - 1);
        } else if (charAt(rest, width - 1).isEmpty() && charAt(rest, width + 1).isEmpty()) {
            // A single character between blanks ends the line and stays on it: "ABC D EF" gives
            // "ABC D" and " EF".
            line = rest.left(width);
            rest = rest.mid(width);
        } else {
            // Here the word boundary lies at the edge, so the line ends one column early without a
            // hyphen: "ABC DEFG" gives "ABC " and "DEFG".
            line = rest.left(width - 1);
            rest = rest.mid(width - 1);
        }
        out += margin + line + QStringLiteral("\r\n");
    }
    return out + margin + rest + QStringLiteral("\r\n");
}

QString SerialReceiptPrinter::SplitAcctHN(const QString &text, int width, int indent)
{
    const QString margin(indent, QLatin1Char(' '));
    QString rest = text;
    QString out;
    const int passes = width > 0 ? int(text.length()) / width : 0;
    for (int pass = 0; pass < passes; ++pass) {
        // One character beyond the width is searched, so a word that just fits stays whole: at
        // width 5, "ABCDE FG" breaks after the blank into "ABCDE " and "FG". Without a blank the
        // line is cut at the width.
        const qsizetype blank = rest.left(width + 1).lastIndexOf(QLatin1Char(' '));
        const qsizetype lineLength = blank >= 0 ? blank + 1 : width;
        out += margin + rest.left(lineLength) + QStringLiteral("\r\n");
        rest = rest.mid(lineLength);
    }
    if (rest.length() <= width)
        return out + margin + rest + QStringLiteral("\r\n");
    // Passes are counted from the full length, so early breaks can leave too much text, which is
    // then cut without regard to words. At width 5, "A BCDEFGH" has one pass, giving "A ", and the
    // remaining seven characters become "BCDEF" and "GH".
    const int pieces = int(rest.length()) / width + 1;
    for (int piece = 0; piece < pieces; ++piece)
        out += margin + rest.mid(piece * width, width) + QStringLiteral("\r\n");
    return out;
}
