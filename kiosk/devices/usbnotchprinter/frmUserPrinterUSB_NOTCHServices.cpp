// The notch printer's diagnostics and services: the page set-up every print
// starts from, raw printer commands, the settings dump, the test print and
// the masked copies of cheque pictures.
#include "kiosk/devices/printing/MaskedImageCopy.h"
#include "kiosk/devices/printing/UsbReceiptLayout.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The source named in errors raised here, so that the log tells which class they came from.
const QString servicesSource = QStringLiteral("frmUserPrinterUSB_NOTCH");
// The settings dump starts afresh rather than grow past this.
constexpr qint64 DumpFileLimit = 64 * 1024;
constexpr int PrintZone = 14;

// A number as a print statement writes it: a blank for the sign, the
// number, a blank.
QString printNumber(double value)
{
    // 5 becomes " 5 " and -5 becomes "-5 ": the minus takes the place of the leading blank.
    // QString::number keeps six significant digits here, so 1234567 would read 1.23457e+06.
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) + QLatin1Char(' ');
}

// The text padded to the start of the next print zone.
QString toNextZone(const QString &text)
{
    // Text that exactly fills a zone moves on to the following one: 13 characters are padded to
    // 14, but 14 are padded to 28. At least one blank therefore stands before the value.
    return text.leftJustified((text.size() / PrintZone + 1) * PrintZone, QLatin1Char(' '));
}

} // namespace

void frmUserPrinterUSB_NOTCH::setCourierFont(int pointSize)
{
    m_printer.setFont(QStringLiteral("Courier New"), pointSize, true, false);
}

void frmUserPrinterUSB_NOTCH::setMingLiUFont(int pointSize)
{
    m_printer.setFont(QStringLiteral("MingLiU"), pointSize, true, false);
}

// The number and the media size go to the printer together. The size is looked up first, and an
// INI entry that names no valid size raises error 380 before the printer is touched, so the
// earlier paper stays set. Callers must be ready for the exception.
void frmUserPrinterUSB_NOTCH::setPaper(int number, const QString &mediaKey)
{
    // The driver's paper numbers mean nothing to the print system: the site
    // names the media of each in the INI file.
    const QString media = gSettings.readIni(QStringLiteral("Printer"), mediaKey);
    const QPageSize size = PrinterObject::mediaSize(media);
    if (!size.isValid())
        throw ZarnError(380, servicesSource,
                        QStringLiteral("Invalid property value: [Printer] ") + mediaKey + QStringLiteral(" '") + media
                            + QStringLiteral("' names no media size"));
    m_printer.setPaper(number, size);
}

// Brings the printer to the state a form starts from: notch paper, top left corner, Courier 10.
// Callers that want another font or position must set it afterwards, as PrintLog does.
void frmUserPrinterUSB_NOTCH::ResetPrinterScale()
{
    try {
        // The paper comes first. If it cannot be set, the position and font below stay as they
        // were; the error is logged and not passed on, so the caller carries on printing.
        setPaper(NotchPaperSize, QStringLiteral("NotchPaper"));
        m_printer.setCurrentX(0);
        m_printer.setCurrentY(0);
        setCourierFont(10);
    } catch (const std::exception &e) {
        const ErrorInfo info = errorInfoOf(e);
        frmLogger::instance().Error(QStringLiteral("Error Number: ") + QString::number(info.number) + QStringLiteral("\r\n")
                                    + QStringLiteral("Error Source: ") + info.source + QStringLiteral("\r\n")
                                    + QStringLiteral("Error Description: ") + info.description);
    }
}

// Sends bytes straight to the chosen printer's queue, past the page that m_printer draws. It is
// true when the queue reports the job done. A printer that could not be opened gives false without
// a log line from this method.
bool frmUserPrinterUSB_NOTCH::SendUSBCommand(const QByteArray &pBytes)
{
    const PrintQueue::Outcome outcome = m_queue->sendRaw(deviceName(), pBytes, QStringLiteral("Test Print With Command"));
    if (outcome == PrintQueue::Outcome::NotOpened)
        return false;
    // Printer commands are control bytes: the log shows them in hexadecimal.
    const QString bytes = QString::fromLatin1(pBytes.toHex(' ').toUpper());
    if (outcome == PrintQueue::Outcome::Done) {
        frmLogger::instance().Info(QStringLiteral("SendUSBCommand Update Successfully: ") + bytes);
        return true;
    }
    frmLogger::instance().Warn(QStringLiteral("Failed to Send USB Command: ") + bytes);
    return false;
}

// Appends one block of the printer's current settings to a text file in the program's folder,
// headed by State and the time, so that blocks from different moments can be compared.
void frmUserPrinterUSB_NOTCH::DebugPrinterSetting(const QString &State)
{
    const QString name = gSettings.AppPath + QStringLiteral("DebugPrinterSetting.txt");
    QFile file(name);
    // Measured before the file is opened, since truncating would set the size to 0. Exactly 65536
    // bytes still appends and one more starts afresh; the last block may thus carry the file past
    // the limit. A file that does not exist counts as 0 and is created.
    const bool full = QFileInfo(name).size() > DumpFileLimit;
    // A dump that cannot be written is given up silently, because it is a diagnostic aid and must
    // not disturb printing.
    if (!file.open(full ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append))
        return;
    PrinterObject &device = m_printer.device();
    const QFont font = device.font();
    QString dump = toNextZone(QStringLiteral("State: ") + State)
        + Clock::instance().now().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\r\n");
    // Labels carry their own blanks unless nextZone is set. Then they are padded to a zone:
    // "TwipsPerPixelX" has 14 characters and its value starts after 28.
    const auto line = [&dump](const QString &label, const QString &value, bool nextZone = false) {
        dump += (nextZone ? toNextZone(label) : label) + value + QStringLiteral("\r\n");
    };
    // Settings this printer object does not have are written without a value.
    line(QStringLiteral("ColorMode   "), QString());
    line(QStringLiteral("Copies   "), printNumber(1));
    line(QStringLiteral("CurrentX   "), printNumber(m_printer.CurrentX()));
    line(QStringLiteral("CurrentY   "), printNumber(m_printer.CurrentY()));
    line(QStringLiteral("DeviceName   "), device.DeviceName());
    line(QStringLiteral("DrawMode   "), QString());
    line(QStringLiteral("DrawStyle   "), QString());
    line(QStringLiteral("DrawWidth   "), QString());
    // A printer object with a PDF folder writes files; without one it prints through CUPS.
    line(QStringLiteral("DriverName   "), device.pdfFolder().isEmpty() ? QStringLiteral("CUPS") : QStringLiteral("PDF"));
    line(QStringLiteral("Duplex   "), QString());
    line(QStringLiteral("FillColor   "), QString());
    line(QStringLiteral("FillStyle   "), QString());
    line(QStringLiteral("Font.Bold"), TrueFalse(font.bold()));
    line(QStringLiteral("Font.Charset"), QString());
    line(QStringLiteral("Font.Italic"), TrueFalse(font.italic()));
    line(QStringLiteral("Font.Name"), font.family());
    line(QStringLiteral("Font.Size"), printNumber(font.pointSizeF()));
    line(QStringLiteral("Font.Strikethr "), TrueFalse(font.strikeOut()), true);
    line(QStringLiteral("Font.Underline "), TrueFalse(font.underline()), true);
    line(QStringLiteral("Font.Weight"), printNumber(font.weight()));
    line(QStringLiteral("hDC   "), QString());
    line(QStringLiteral("Height   "), QString());
    line(QStringLiteral("Orientation"), QString());
    line(QStringLiteral("Page   "), QString());
    line(QStringLiteral("PaperBin   "), QString());
    line(QStringLiteral("PaperSize   "), printNumber(device.PaperSize()));
    line(QStringLiteral("Port   "), QString());
    line(QStringLiteral("PrintQuality"), printNumber(device.DotsPerInch()));
    line(QStringLiteral("RightToLeft"), TrueFalse(false));
    line(QStringLiteral("ScaleHeight"), QString());
    line(QStringLiteral("ScaleLeft   "), printNumber(0));
    line(QStringLiteral("ScaleTop   "), printNumber(0));
    line(QStringLiteral("ScaleWidth   "), printNumber(m_printer.ScaleWidth()));
    line(QStringLiteral("ScaleMode   "), printNumber(6));
    line(QStringLiteral("TrackDefault"), QString());
    line(QStringLiteral("TwipsPerPixelX"), QString(), true);
    line(QStringLiteral("TwipsPerPixelY"), QString(), true);
    line(QStringLiteral("Width   "), QString());
    line(QStringLiteral("Zoom   "), QString());
    dump += QString(61, QLatin1Char('*')) + QStringLiteral("\r\n");
    // The block is gathered first and written in one call; the file closes when it goes out of
    // scope.
    file.write(dump.toUtf8());
}

// Prints a test form on the test paper: picture and text when both are given, otherwise a single
// blank, so that there is still something to send. True means that the form was handed over; its
// job is not waited for.
bool frmUserPrinterUSB_NOTCH::TestCASPrinter(const QString &LineStr, const QString &LineImg)
{
    // Swallows its error because it runs on both ways out. After a good print an exception here
    // would land in the handler below and report the test as failed; inside the handler it would
    // escape to the caller.
    const auto backToFormPaper = [this] {
        try {
            setPaper(NotchPaperSize, QStringLiteral("NotchPaper"));
        } catch (const std::exception &) {
            // ResetPrinterScale reports a form paper that cannot be set.
        }
    };
    try {
        setPaper(TestPaperSize, QStringLiteral("NotchTestPaper"));
        setCourierFont(9);
        if (!LineStr.isEmpty() && !LineImg.isEmpty()) {
            m_printer.Print();
            m_printer.PaintPicture(UsbReceiptLayout::loadPicture(LineImg), m_printer.CurrentX(), m_printer.CurrentY(), 75, 35);
            m_printer.setCurrentY(m_printer.CurrentY() + 35);
            m_printer.Print(LineStr);
        } else {
            m_printer.Print(QStringLiteral(" "));
        }
        m_printer.EndDoc();
        // The paper changes back only after EndDoc, so that the test form itself goes out on the
        // test paper.
        backToFormPaper();
        return true;
    } catch (const std::exception &e) {
        // The unfinished form is dropped before the paper changes, so that none of it turns up in
        // the next print.
        m_printer.KillDoc();
        const ErrorInfo info = errorInfoOf(e);
        frmLogger::instance().Error(QString::number(info.number) + QStringLiteral(": ") + info.description
                                    + QStringLiteral("- TestCASPrinter failled."));
        backToFormPaper();
        return false;
    }
}

// Lays the mask picture over a cheque picture and returns the name of the copy, which
// PrintWithNotch loads in place of the original. On failure the result is empty, not FileName, so
// the unmasked picture is not printed instead.
QString frmUserPrinterUSB_NOTCH::BlurImageFile(const QString &FileName)
{
    try {
        return MaskedImageCopy::overlay(FileName, gSettings.ImgPath + QStringLiteral("blurusb.bmp"), gSettings.TempPicPath,
                                        servicesSource, true);
    } catch (const std::exception &e) {
        logErrorEntry(errorInfoOf(e), QStringLiteral("BlurImageFile"));
        return QString();
    }
}
