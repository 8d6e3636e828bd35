// The printouts of the serial printer on deposit forms that are its own: the
// start-up ticket, the alignment slips and the feeds around a printed file.
#include "kiosk/devices/serialprinter/frmUserPrinter.h"

#include "kiosk/devices/printing/PrinterEngine.h"

namespace {
const QByteArray FormFeedCommand("\x1B\x64\x13", 3);
frmUserPrinter *installedSerialPrinter = nullptr;
} // namespace

frmUserPrinter &frmUserPrinter::instance()
{
    if (installedSerialPrinter)
        return *installedSerialPrinter;
    static frmUserPrinter *printer = new frmUserPrinter;
    return *printer;
}

void frmUserPrinter::setInstance(frmUserPrinter *printer)
{
    installedSerialPrinter = printer;
}

frmUserPrinter::~frmUserPrinter()
{
    if (installedSerialPrinter == this)
        installedSerialPrinter = nullptr;
}

frmUserPrinter::frmUserPrinter(std::unique_ptr<PrinterEngine> engine, QObject *parent)
    : SerialReceiptPrinter(QStringLiteral("frmUserPrinter"), { CutEjectCommand, CutPresentCommand, EjectCommand },
                           std::move(engine), parent)
{
}

QList<QByteArray> frmUserPrinter::testPattern(const QByteArray &secondLine)
{
    QList<QByteArray> lines;
    lines << QByteArray("Miv CAS Printer\r\n") + secondLine + "\r\n";
    for (int i = 1; i <= 8; ++i)
        lines << QByteArray(i, ' ') + "*\r\n";
    lines << QByteArray(9, ' ') + QByteArray(24, '*') + "\r\n";
    for (int i = 1; i <= 8; ++i)
        lines << QByteArray(i + 32, ' ') + "*\r\n";
    return lines;
}

void frmUserPrinter::queueTestTicket()
{
    queueEnglish(FormFeedCommand);
    for (const QByteArray &line : testPattern("Initialization Successful."))
        queueEnglish(line);
    queueEnglish(CutEjectCommand, PrintQueueEntry::LastCut);
}

void frmUserPrinter::queueAlignment(int WhichToPrint)
{
    queueEnglish(FormFeedCommand);
    if (WhichToPrint == 1) {
        queueEnglish(QByteArray(40, '\n'));
    } else {
        for (const QByteArray &line : testPattern("Tested printing Successful."))
            queueEnglish(line);
    }
    queueEnglish(CutEjectCommand, PrintQueueEntry::LastCut);
}

QByteArray frmUserPrinter::logLeader() const
{
    return FormFeedCommand + "\r\n";
}

// The feed brings the end of the file's last form to the cutter: the first
// form holds 22 lines, each further one 38.
QByteArray frmUserPrinter::logEndFeed(int fileLines, int linesSinceCut) const
{
    Q_UNUSED(linesSinceCut)
    if (fileLines <= 22)
        return {};
    const int r = (fileLines - 22) % 38;
    return QByteArray(r > 15 ? 0 : r + 15, '\n') + "\r\n";
}
