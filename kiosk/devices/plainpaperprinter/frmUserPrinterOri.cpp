// The printouts of the plain-paper serial printer that are its own: the
// start-up ticket, the alignment slip framed by the head picture, and the
// feed that fills the last page of a printed file.
#include "kiosk/devices/plainpaperprinter/frmUserPrinterOri.h"

#include "kiosk/devices/printing/PrinterEngine.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"

#include <QFileInfo>

namespace {
// The last page of a printed file is filled to this many lines.
constexpr int PlainPageLines = 23;
frmUserPrinterOri *installedPlainPaperPrinter = nullptr;
} // namespace

frmUserPrinterOri &frmUserPrinterOri::instance()
{
    if (installedPlainPaperPrinter)
        return *installedPlainPaperPrinter;
    static frmUserPrinterOri *printer = new frmUserPrinterOri;
    return *printer;
}

void frmUserPrinterOri::setInstance(frmUserPrinterOri *printer)
{
    installedPlainPaperPrinter = printer;
}

frmUserPrinterOri::~frmUserPrinterOri()
{
    if (installedPlainPaperPrinter == this)
        installedPlainPaperPrinter = nullptr;
}

frmUserPrinterOri::frmUserPrinterOri(std::unique_ptr<PrinterEngine> engine, QObject *parent)
    : SerialReceiptPrinter(QStringLiteral("frmUserPrinterOri"), { CutEjectCommand, CutPresentCommand, EjectCommand },
                           std::move(engine), parent)
{
}

QString frmUserPrinterOri::picturePath(const QString &name) const
{
    const QString file = gSettings.ImgPath + name;
    if (QFileInfo::exists(file))
        return file;
    frmLogger::instance().Warn(QStringLiteral("Printer picture missing: ") + file);
    return {};
}

QList<QByteArray> frmUserPrinterOri::starLines()
{
    QList<QByteArray> lines;
    for (int i = 0; i <= 40; i += 2)
        lines << QByteArray(i, ' ') + "*\r\n";
    return lines;
}

void frmUserPrinterOri::queueTestTicket()
{
    queueEnglish("Miv CAS Printer\r\nInitialization Successful.\r\n\r\n");
    for (const QByteArray &line : starLines())
        queueEnglish(line);
    queueEnglish(CutEjectCommand, PrintQueueEntry::LastCut);
}

void frmUserPrinterOri::queueAlignment(int WhichToPrint)
{
    if (WhichToPrint == 1) {
        queueEnglish(QByteArray(40, '\n'));
    } else {
        const QString head = picturePath(AlignmentPicture);
        queueEnglishImage(head);
        for (const QByteArray &line : starLines())
            queueEnglish(line);
        queueEnglishImage(head);
    }
    queueEnglish(CutEjectCommand, PrintQueueEntry::LastCut);
}

QByteArray frmUserPrinterOri::logEndFeed(int fileLines, int linesSinceCut) const
{
    Q_UNUSED(fileLines)
    if (linesSinceCut >= PlainPageLines)
        return {};
    return QByteArray(PlainPageLines - linesSinceCut, '\n') + "\r\n";
}
