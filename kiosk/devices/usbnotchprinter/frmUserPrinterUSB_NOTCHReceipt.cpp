// Receipts on notch-marked paper: the head at fixed places below the notch,
// four cheque pictures to a form, the page number and the end mark that sets
// the form's length, one print job per form.
#include "kiosk/devices/printing/UsbReceiptLayout.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"

#include <QTimer>

namespace {

// Layout of a form, in millimetres. The cheque pictures' size has names of
// its own: the class's PictureWidth is in dots.
constexpr double EmptyFieldAdvance = 4;
constexpr double FormPictureWidth = 75;
constexpr double FormPictureHeight = 35;
constexpr double UpperPicturesTop = 55;
constexpr double LowerPicturesTop = 222;
constexpr int PicturesPerForm = 4;
constexpr double ShortFormLimit = 145;
constexpr double ShortFormEndMark = 140;
constexpr double FullFormEndMark = 305;
constexpr double EnglishPageNumberX = 50;
constexpr double ChinesePageNumberX = 60;
// The Chinese page label and status lines, in dots of the forms' printer.
constexpr double ChinesePageLabelX = 554;
constexpr double ChineseStatusX = 150;
constexpr double ChineseStatusLine1Y = 300;
constexpr double ChineseStatusLine2Y = 340;

} // namespace

void frmUserPrinterUSB_NOTCH::printOrSkip(const QString &text)
{
    if (text.isEmpty())
        m_printer.setCurrentY(m_printer.CurrentY() + EmptyFieldAdvance);
    else
        m_printer.Print(text);
}

void frmUserPrinterUSB_NOTCH::PrintWithNotchHead()
{
    MillimetrePrinter &p = m_printer;
    ResetPrinterScale();
    p.setCurrentY(NotchDistance);
    p.setCurrentX(20);
    printOrSkip(m_record.accountNumber);
    p.setCurrentX(20);
    printOrSkip(m_record.accountName);

    p.setCurrentX(4);
    p.setCurrentY(p.CurrentY() + 5);
    if (!m_record.date.isEmpty())
        p.Print(m_record.time.isEmpty() ? m_record.date : m_record.date + QLatin1Char(' ') + m_record.time);
    // Back to the line of the date.
    p.setCurrentX(50);
    p.setCurrentY(p.CurrentY() - 4);
    QString bankRef = m_record.bankRef;
    if (!bankRef.isEmpty() && !m_receipt.exceptionCode.trimmed().isEmpty())
        bankRef += QLatin1Char('-') + m_receipt.exceptionCode;
    printOrSkip(bankRef);

    p.setCurrentX(8);
    p.setCurrentY(p.CurrentY() + 5);
    printOrSkip(m_record.chequeCount);
    p.setCurrentX(35);
    p.setCurrentY(p.CurrentY() - 4);
    printOrSkip(m_record.amount);
    p.setCurrentX(18);
    p.setCurrentY(p.CurrentY() + 3);
    printOrSkip(m_record.customerRef);

    if (m_printLanguage == 1) {
        if (!m_receipt.status.isEmpty()) {
            p.setCurrentX(18);
            p.setCurrentY(p.CurrentY() + 4);
            p.Print(m_receipt.status);
        }
        if (!m_record.statusLine1.isEmpty()) {
            // Every wrapped line ends in CR LF; a last piece without one is
            // what follows the closing CR LF of the status line.
            const QStringList pieces = WrapText2(m_record.statusLine1, 35, WrapMode::AtBlanks).split(QStringLiteral("\r\n"));
            for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
                p.setCurrentX(4);
                p.Print(QString(pieces[i]).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
            }
        } else {
            p.setCurrentX(20);
            p.setCurrentY(p.CurrentY() + 2 * EmptyFieldAdvance);
        }
        return;
    }
    setMingLiUFont(10);
    if (!m_record.statusLine1.isEmpty()) {
        p.setCurrentY(p.CurrentY() + 4);
        p.TextOut(MillimetrePrinter::designDots(ChineseStatusX), MillimetrePrinter::designDots(ChineseStatusLine1Y),
                  m_record.statusLine1);
        if (!m_record.statusLine2.isEmpty())
            p.TextOut(MillimetrePrinter::designDots(ChineseStatusX), MillimetrePrinter::designDots(ChineseStatusLine2Y),
                      m_record.statusLine2 + m_record.statusLine3);
    } else {
        p.setCurrentY(p.CurrentY() + 2 * EmptyFieldAdvance);
    }
    setCourierFont(10);
}

void frmUserPrinterUSB_NOTCH::printPageNumber(bool shortForm)
{
    MillimetrePrinter &p = m_printer;
    const bool english = m_printLanguage == 1;
    p.Print();
    p.setCurrentX(english ? EnglishPageNumberX : ChinesePageNumberX);
    if (shortForm && p.CurrentY() <= 50)
        p.setCurrentY(UpperPicturesTop);
    if (english) {
        p.Print(QStringLiteral("Page ") + QString::number(m_currentPage) + QStringLiteral(" of ")
                + QString::number(m_totalPages));
        return;
    }
    p.Print(QString::number(m_currentPage) + QLatin1Char('/') + QString::number(m_totalPages) + QLatin1Char(' '));
    setMingLiUFont(10);
    // The label stands beside the number, a line up from where it left the
    // position.
    p.TextOut(MillimetrePrinter::designDots(ChinesePageLabelX), p.CurrentY() - (shortForm ? 4 : 5), chineseLabel(20));
    setCourierFont(10);
}

void frmUserPrinterUSB_NOTCH::endForm(double endMark)
{
    m_printer.setCurrentY(endMark);
    m_printer.Print(QStringLiteral("."));
    m_printer.EndDoc();
}

void frmUserPrinterUSB_NOTCH::PrintWithNotch()
{
    // The receipt's forms are its own jobs.
    forgetJobs();
    try {
        // The list is emptied before it is judged, so that a receipt without
        // cheques never counts pages of pictures it does not print.
        if (m_receipt.chequeCount == 0)
            lstFrontDith.clear();
        if (lstFrontDith.isEmpty())
            PrintChequeImages = false;
        int onForm = 0;
        m_currentPage = 1;
        m_totalPages = 1;
        PrintWithNotchHead();
        if (m_nearPaperEnd)
            m_receiptsAfterNearPaperEnd += PrintChequeImages ? int((lstFrontDith.size() + 1) / 2) : 1;

        MillimetrePrinter &p = m_printer;
        if (PrintChequeImages) {
            p.setCurrentY(UpperPicturesTop);
            const QStringList pictures = lstFrontDith;
            const int count = int(pictures.size());
            int remaining = count;
            m_totalPages = count / PicturesPerForm + (count % PicturesPerForm ? 1 : 0);
            for (int i = 1; i <= count; ++i) {
                const QImage picture = UsbReceiptLayout::loadPicture(BlurImageFile(pictures[i - 1]));
                ++onForm;
                if (onForm == 3)
                    p.setCurrentY(LowerPicturesTop);
                p.setCurrentX(0);
                p.PaintPicture(picture, 0, p.CurrentY(), FormPictureWidth, FormPictureHeight);
                p.setCurrentY(p.CurrentY() + FormPictureHeight);
                --remaining;
                if (onForm < PicturesPerForm) {
                    if (remaining == 0)
                        break;
                    continue;
                }
                if (i == count)
                    break;
                printPageNumber(false);
                endForm(FullFormEndMark);
                if (const FormCheck check = WaitPrinterStatus(); check != FormCheck::Ready) {
                    stopReceipt(check);
                    return;
                }
                onForm = 0;
                ++m_currentPage;
                ResetPrinterScale();
                PrintWithNotchHead();
                p.setCurrentY(UpperPicturesTop);
            }
        }

        const bool shortForm = p.CurrentY() <= ShortFormLimit;
        printPageNumber(shortForm);
        endForm(shortForm ? ShortFormEndMark : FullFormEndMark);
        lstFrontDith.clear();
        m_currentPage = 1;
        m_totalPages = 1;
    } catch (const std::exception &e) {
        failedReceipt(e);
        return;
    }

    // Delivered only once the last form's job was completed and the printer
    // still reads well.
    if (const FormCheck check = WaitPrinterStatus(); check != FormCheck::Ready) {
        stopReceipt(check);
        return;
    }
    emit ReceiptDelivered();
    frmLogger::instance().Info(QStringLiteral("Receipt Delivered Successfully ..."));
    FlushQ();
    tmrUserPrinterUSB->start();
}

void frmUserPrinterUSB_NOTCH::stopReceipt(FormCheck check)
{
    if (check == FormCheck::PaperOut)
        partialDelivery();
    else
        undelivered();
}

void frmUserPrinterUSB_NOTCH::undelivered()
{
    // Nothing says the forms came out: the holder hears of a failure; the
    // paper is not known to have ended.
    emit Failure();
    frmLogger::instance().Warn(QStringLiteral("Receipt Not Delivered: the printer failed"));
    DeviceClose();
    FlushQ();
}

void frmUserPrinterUSB_NOTCH::partialDelivery()
{
    // The receipt is not whole: the holder hears of a failure, not of a
    // delivery, and then that the paper has ended.
    isPaperAvailable = false;
    emit Failure();
    frmLogger::instance().Warn(QStringLiteral("Receipt Delivered (Partially)....."));
    emit PaperEnd();
    frmLogger::instance().Warn(QStringLiteral("CAS Paper Roll Out of Order!"));
    DeviceClose();
    FlushQ();
}

void frmUserPrinterUSB_NOTCH::failedReceipt(const std::exception &e)
{
    // The form being drawn is dropped rather than sent half done, and the
    // forms already sent are cancelled: a part of a receipt is no receipt.
    m_printer.KillDoc();
    cancelJobs();
    lstFrontDith.clear();
    DeviceClose();
    emit Failure();
    logErrorEntry(errorInfoOf(e), QStringLiteral("PrintWithNotch"));
}
