// The notch printer's watch: the status tick with its paper and failure
// events, the release of a receipt, the printer reset, and the page tail.
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/devices/printing/UsbStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/devices/printing/UsbReceiptLayout.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

namespace {

frmLogger &notchStatusLog()
{
    return frmLogger::instance();
}

// The Chinese status text (0 to 10) a reason selects for status line 2.
int chineseReasonText(const QString &reason)
{
    // The position in this list fixes the number: index i gives text i + 2, so "Card retained"
    // gives 2 and "Your cheque(s) will be" gives 8. Reordering the entries would change the label
    // field that releaseReceipt picks. A reason that matches nothing here and is not "Others"
    // gives -1.
    static const char *const reasons[] = { "Card retained",  "Card expired",        "Annual card fee overdue",
                                           "Account closed", "Account cannot be operated", "Machine out of order",
                                           "Your cheque(s) will be" };
    for (int i = 0; i < int(std::size(reasons)); ++i) {
        if (reason == QLatin1String(reasons[i]))
            return i + 2;
    }
    return reason == QLatin1String("Others") ? 10 : -1;
}

} // namespace

void frmUserPrinterUSB_NOTCH::closeWithFailure(const QString &line)
{
    notchStatusLog().Error(line);
    DeviceClose();
    emit Failure();
}

// A tick reads the status until a word repeats or reports near paper end, and only then looks for
// a released receipt. Every path that closes the device returns at once.
void frmUserPrinterUSB_NOTCH::tmrUserPrinterUSB_Timer()
{
    // The allowance of receipts after near paper end is used up.
    if (m_nearPaperEnd && (NPEOffset == 0 || (NPEOffset > 0 && m_receiptsAfterNearPaperEnd > NPEOffset))) {
        // NPEOffset 0 stops the printer on the first tick after the near-end report; 2 lets
        // receipt counts 0 to 2 pass and stops at 3. A negative offset switches this stop off,
        // leaving only the printer's own paper-out bit.
        emit PaperEnd();
        notchStatusLog().Error(QStringLiteral("Paper -END- (assumption)"));
        isPaperAvailable = false;
        DeviceClose();
        return;
    }

    int changes = 0;
    for (;;) {
        UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
        const QString text = UsbStatus::statusText(status.first, status.second);
        if (status.result == InvalidHandle) {
            closeWithFailure(QStringLiteral("Invalid USB Printer Handle Returned while VbCePrnGetStsUsb!"));
            return;
        }
        if (status.result != UsbStatus::ReadOk) {
            const std::optional<UsbStatus::Reply> again = readAfterReset(status);
            if (!again)
                return;
            status.first = again->first;
            status.second = again->second;
        }

        // A jam or a fault of the printer is a failure on every read: its
        // word carries paper bits, and it must never pass for a steady status.
        if (const QString fault = printerFault(status.second); !fault.isEmpty()) {
            m_lastStatus = status.second;
            closeWithFailure(fault + text);
            return;
        }
        // A word must be seen twice running to count as steady: a new one is stored and read
        // again. After paper out the stored word can match here, and then isPaperAvailable,
        // cleared at that time, is what still holds a receipt back.
        if (status.second == m_lastStatus)
            break;
        m_lastStatus = status.second;
        // Paper out stops the printer whatever else the word says.
        if (status.second & PaperNotPresentBit) {
            emit PaperEnd();
            notchStatusLog().Error(QStringLiteral("Paper Not Present: ") + text);
            isPaperAvailable = false;
            DeviceClose();
            return;
        }
        // Near paper end leaves paper for the receipts NPEOffset allows: it
        // is reported once, and the printer goes on printing.
        if (status.second & NearPaperEndBit) {
            if (!m_nearPaperEnd) {
                m_nearPaperEnd = true;
                emit NearPaperEnd();
                notchStatusLog().Warn(QStringLiteral("Near Paper End: ") + text);
            }
            break;
        }
        // Four new words in one tick count as a failure: three changes followed by a repeat of the
        // last still end the loop normally.
        if (++changes > 3) {
            emit Failure();
            notchStatusLog().Error(QStringLiteral("Printer Failure: ") + text);
            DeviceClose();
            return;
        }
    }

    if (!m_release->blnStartPrint() || !isPaperAvailable)
        return;
    ResumeSpooler();
    // The ticks stop before printing because blnStartPrint stays set until releaseReceipt has
    // returned: a tick let in meanwhile would start the same receipt again.
    tmrUserPrinterUSB->stop();
    releaseReceipt();
    m_release->setBlnStartPrint(false);
}

// Numbers the reads from 1, the failed one passed in, and reads again only after a reset that
// worked. With m_resetRetryLimit 3 the new reads are numbers 2, 3 and 4, then it gives up. An
// empty return means closeWithFailure has already run, so the caller just leaves.
std::optional<UsbStatus::Reply> frmUserPrinterUSB_NOTCH::readAfterReset(const UsbStatus::Reply &failed)
{
    int retry = 1;
    const auto logFailedRead = [&retry](const UsbStatus::Reply &read) {
        notchStatusLog().Error(QStringLiteral("Failed to Get Printer Status for (") + QString::number(retry)
                               + QStringLiteral(") time!"));
        notchStatusLog().Error(QStringLiteral("dwErrTable:[") + QString::number(read.result) + QStringLiteral("] ")
                               + QStringLiteral("dwSysErr:[") + QString::number(read.error) + QLatin1Char(']'));
    };
    logFailedRead(failed);
    if (RecoverPrinter() != 0) {
        closeWithFailure(QStringLiteral("Failed to Reset USB Printer!"));
        return std::nullopt;
    }
    while (retry <= m_resetRetryLimit) {
        ++retry;
        const UsbStatus::Reply read = m_status->readStatus(m_printerNumber);
        if (read.result == UsbStatus::ReadOk) {
            notchStatusLog().Info(QStringLiteral("Get Printer Status Successfully after ") + QString::number(retry)
                                  + QStringLiteral(" retries!"));
            ResumeSpooler();
            notchStatusLog().Info(QStringLiteral("Printer ResetOK and GetStatusOK"));
            return read;
        }
        logFailedRead(read);
        QCoreApplication::processEvents();
    }
    closeWithFailure(QStringLiteral("Reset Successfully! BUT GetStatus Failed!"));
    return std::nullopt;
}

// Carries the outcome from m_receipt into m_record before PrintWithNotch is called. A zero cheque
// count or an empty reference leaves the record's earlier value, while the amount is always
// overwritten and is blank when the total is not above zero.
void frmUserPrinterUSB_NOTCH::releaseReceipt()
{
    m_printLanguage = PrintEngChn;
    if (m_receipt.chequeCount > 0)
        m_record.chequeCount = QString::number(m_receipt.chequeCount);
    if (!m_receipt.customerRef.isEmpty())
        m_record.customerRef = m_receipt.customerRef;
    m_record.amount = m_receipt.totalCents > 0 ? FormatAmount(QStringLiteral("THB"), m_receipt.totalCents) : QString();

    if (m_printLanguage == 1) {
        if (!m_receipt.reason1.isEmpty())
            m_record.statusLine1 = m_receipt.reason1;
        for (const QString &text : { m_receipt.reason2, m_receipt.reason3 }) {
            if (!text.isEmpty())
                m_record.statusLine1 += QLatin1Char(' ') + text;
        }
        m_record.statusLine1 += QStringLiteral(" \r\n");
    } else {
        // Chinese status texts are fields 9 to 19 of the label file.
        m_record.statusLine1 = chineseLabel(m_receipt.status == QLatin1String("Cancelled") ? 10 : 9);
        const int reason = chineseReasonText(m_receipt.reason1);
        if (reason >= 0)
            m_record.statusLine2 = chineseLabel(9 + reason);
        if (reason == 8)
            m_record.statusLine3 = chineseLabel(9 + 9);
    }
    PrintWithNotch();
}

// Returns 0 once a reset is accepted, otherwise the result of the last try. The queue is paused
// and purged first and stays paused on return, so the caller has to resume it. With a limit of 3
// there are at most four resets, the first one and three more.
long frmUserPrinterUSB_NOTCH::RecoverPrinter()
{
    int tries = 1;
    PauseSpooler();
    QCoreApplication::processEvents();
    PurgeSpooler();
    QCoreApplication::processEvents();
    notchStatusLog().Info(QStringLiteral("Ready to Send USB Reset..."));
    UsbStatus::Reply reset = m_status->sendReset(m_printerNumber);
    UsbPrinterHandle = reset.error;
    if (reset.result == 0)
        return 0;
    const auto logFailedReset = [this, &tries, &reset] {
        notchStatusLog().Error(QStringLiteral("Failed to Recovered Printer for (") + QString::number(tries)
                               + QStringLiteral(") time!"));
        notchStatusLog().Error(QStringLiteral("dwUSBResetError:[") + QString::number(reset.result) + QStringLiteral("] ")
                               + QStringLiteral("dwSysErr:[") + QString::number(UsbPrinterHandle) + QLatin1Char(']'));
    };
    logFailedReset();
    while (tries <= m_resetRetryLimit) {
        ++tries;
        reset = m_status->sendReset(m_printerNumber);
        UsbPrinterHandle = reset.error;
        if (reset.result == 0) {
            notchStatusLog().Info(QStringLiteral("Printer Successfully Recovered from RESET Command"));
            return 0;
        }
        logFailedReset();
        QCoreApplication::processEvents();
    }
    return reset.result;
}

// Selectors 1 and 3 print the page number, 2 prints the note on captured documents, and other
// values print neither. The texts follow m_printLanguage, which releaseReceipt has set.
void frmUserPrinterUSB_NOTCH::PrintPageTail(long selector)
{
    const bool english = m_printLanguage == 1;
    m_printer.Print();
    m_printer.setFont(english ? QStringLiteral("Courier New") : QStringLiteral("MingLiU"), 9, true, false);
    const double rightEdge = std::floor(m_printer.ScaleWidth());
    if (selector == 1 || selector == 3) {
        if (english) {
            const QString text = QStringLiteral("Page ") + QString::number(m_currentPage) + QStringLiteral(" of ")
                + QString::number(m_totalPages);
            m_printer.setCurrentX(rightEdge - m_printer.TextWidth(text));
            m_printer.Print(text);
            m_printer.Print();
        } else {
            const QString text = QString::number(m_currentPage) + QLatin1Char('/') + QString::number(m_totalPages)
                + QLatin1Char(' ');
            // The right-aligned place is worked out first and then moved 80 design dots left,
            // clear of the label that starts 50 from the edge. Both texts use the same y, so they
            // stand on one line.
            const double x = rightEdge - m_printer.TextWidth(text);
            const double y = m_printer.CurrentY();
            m_printer.TextOut(x - MillimetrePrinter::designDots(80), y, text);
            m_printer.TextOut(rightEdge - MillimetrePrinter::designDots(50), y, chineseLabel(20));
        }
    } else if (selector == 2) {
        m_printer.Print();
        m_printer.Print(QStringLiteral("Other documents captured by the machine are not available,"));
        m_printer.Print(QStringLiteral("please refer to bank officer."));
    }
    m_printer.Print();
    if (m_currentPage == m_totalPages) {
        const QString note = gSettings.AppPath + (english ? QStringLiteral("bmp/ETailnote.bmp") : QStringLiteral("bmp/CTailnote.bmp"));
        m_printer.PaintPicture(UsbReceiptLayout::loadPicture(note), m_printer.CurrentX(), m_printer.CurrentY(), 75, 35);
    }
    // The step equals the picture's height and is taken on pages without the picture too, so the
    // tail needs the same room on every page.
    m_printer.setCurrentY(m_printer.CurrentY() + 35);
    setCourierFont(9);
}
