// The notch printer's device life: start, close, the receipt head and its
// clearing, the alignment print, the status wait and the print queue.
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"

#include "kiosk/devices/printing/UsbLabelFile.h"
#include "kiosk/devices/printing/UsbSpooler.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCHDialog.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

frmUserPrinterUSB_NOTCH *installedNotchPrinter = nullptr;

frmLogger &notchLog()
{
    return frmLogger::instance();
}

const QString notchSource = QStringLiteral("frmUserPrinterUSB_NOTCH");

// An amount of cents as a plain decimal text: no grouping, no trailing zeros.
QString plainAmount(qint64 cents)
{
    QString text = QString::number(double(cents) / 100.0, 'f', 2);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

} // namespace

frmUserPrinterUSB_NOTCH::frmUserPrinterUSB_NOTCH(PrintQueue *queue, UsbStatus *status, QObject *parent)
    : UsbReceiptPrinter(AppName, DefaultPrinterName, queue, status, parent)
{
    cobPrinters = QStringLiteral("No printer");
    tmrShortPrinterStatus = new QTimer(this);
    connect(tmrUserPrinterUSB, &QTimer::timeout, this, &frmUserPrinterUSB_NOTCH::tmrUserPrinterUSB_Timer);
    // The printer object hands every form to the queue itself, so that each
    // form's job can be followed to its end.
    m_printer.device().setJobQueue(m_queue);
    followJobsOf(m_printer.device());
}

frmUserPrinterUSB_NOTCH::~frmUserPrinterUSB_NOTCH()
{
    if (installedNotchPrinter == this)
        installedNotchPrinter = nullptr;
}

frmUserPrinterUSB_NOTCH &frmUserPrinterUSB_NOTCH::instance()
{
    if (installedNotchPrinter)
        return *installedNotchPrinter;
    static frmUserPrinterUSB_NOTCH *programWide = new frmUserPrinterUSB_NOTCH;
    return *programWide;
}

void frmUserPrinterUSB_NOTCH::setInstance(frmUserPrinterUSB_NOTCH *printer)
{
    installedNotchPrinter = printer;
}

void frmUserPrinterUSB_NOTCH::showSettings(QWidget *parent)
{
    frmUserPrinterUSB_NOTCHDialog dialog(*this, parent);
    dialog.exec();
}

int frmUserPrinterUSB_NOTCH::pollTimeOfField() const
{
    // A poll time beyond a Long reads as none, which init refuses.
    const double polltime = std::nearbyint(Val(PollTimeText));
    return std::abs(polltime) <= 2147483647.0 ? int(polltime) : 0;
}

bool frmUserPrinterUSB_NOTCH::open(bool testPrint)
{
    return init(pollTimeOfField(), testPrint);
}

bool frmUserPrinterUSB_NOTCH::init(int polltime, bool TestPrint)
{
    try {
        tmrUserPrinterUSB->stop();
        FlushQ();
        m_receiptsAfterNearPaperEnd = 0;
        loadWithFallback(std::bind_front(&frmUserPrinterUSB_NOTCH::LoadSet, this), false);
        loadWithFallback(std::bind_front(&frmUserPrinterUSB_NOTCH::LoadNotchDistance, this), true);
        ProgramSet();
        Working = false;
        if (!m_found) {
            reportPrinterNotFound();
            return false;
        }
        m_printer.device().setDeviceName(m_printerName);
        forgetJobs();
        notchLog().Info(QStringLiteral("Printer  '") + deviceName() + QLatin1Char('\''));

        if (!startMonitor(m_printerName))
            return false;

        PurgeSpooler();
        ResumeSpooler();
        readLabelFile();
        m_resetRetryLimit = CInt(Val(ReinitText));
        if (polltime <= 0)
            throw ZarnError(5, notchSource, QStringLiteral("Invalid poll time ") + QString::number(polltime));

        UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
        UsbPrinterHandle = status.error;
        if (status.result == InvalidHandle) {
            notchLog().Error(QStringLiteral("Invalid USB Printer Handle Returned!"));
            emit Failure();
            return false;
        }
        if (status.result != UsbStatus::ReadOk) {
            notchLog().Warn(QStringLiteral("Printer Return Error While Init... ")
                + QStringLiteral("0x") + UsbStatus::hexWord(status.result));
            if (RecoverPrinter() != 0) {
                notchLog().Error(QStringLiteral("Printer Reset Failed! Too Many retries..."));
                DeviceClose();
                emit Failure();
                return false;
            }
            ResumeSpooler();
            // The failed read's word says nothing of the printer: the read
            // after the reset is the one judged.
            status = m_status->readStatus(m_printerNumber);
            UsbPrinterHandle = status.error;
            if (status.result != UsbStatus::ReadOk) {
                notchLog().Error(QStringLiteral("Printer status not read after the reset: 0x")
                    + UsbStatus::hexWord(status.result));
                DeviceClose();
                emit Failure();
                return false;
            }
        }
        const QString text = UsbStatus::statusText(status.first, status.second);

        // The tick judges changes against what the start saw, so a printer
        // that starts at near paper end is not closed by its first tick.
        m_lastStatus = status.second;
        switch (status.second) {
        case UsbStatus::StatusCritical:
            notchLog().Error(QStringLiteral("Unrecoverable Printer Error: ") + text);
            emit Failure();
            return false;
        case UsbStatus::StatusNormal:
            notchLog().Info(QStringLiteral("Printer Normal: ") + text);
            m_nearPaperEnd = false;
            isPaperAvailable = true;
            break;
        case UsbStatus::StatusPaperEnd:
            emit PaperEnd();
            notchLog().Error(QStringLiteral("Paper Not Present: ") + text);
            isPaperAvailable = false;
            DeviceClose();
            return false;
        case UsbStatus::StatusNearPaperEnd:
            emit NearPaperEnd();
            notchLog().Warn(QStringLiteral("Near Paper End: ") + text);
            m_nearPaperEnd = true;
            isPaperAvailable = true;
            break;
        case UsbStatus::StatusRecoverable:
            notchLog().Error(QStringLiteral("Printer Error Recoverable: ") + text);
            emit RecoverableJamEvent();
            DeviceClose();
            return false;
        default:
            emit Failure();
            notchLog().Error(QStringLiteral("Misc Printer Failure: ") + text);
            DeviceClose();
            return false;
        }

        Working = true;
        tmrUserPrinterUSB->setInterval(polltime);
        tmrUserPrinterUSB->start();
        setCourierFont(9);
        if (TestPrint)
            PrintAsteric();
        return true;
    } catch (const std::exception &e) {
        tmrUserPrinterUSB->stop();
        tmrShortPrinterStatus->stop();
        emit Failure();
        const ErrorInfo info = errorInfoOf(e);
        notchLog().Error(QStringLiteral("Err Code: ") + QString::number(info.number) + QStringLiteral(" :")
                         + info.description + QStringLiteral("\r\n"));
        DeviceClose();
        return false;
    }
}

void frmUserPrinterUSB_NOTCH::readLabelFile()
{
    // The notch forms' own label file: its fields mean the forms' head
    // labels and status texts, not the live USB receipt's words.
    const QString name = gSettings.ImgPath + gSettings.readIni(QStringLiteral("Printer"), LabelFileKey);
    const QFileInfo file(name);
    // A label file of another size holds other fields than the receipt's.
    if (file.isFile() && file.size() != UsbLabelFile::FileLength)
        throw ZarnError(62, notchSource,
                        QStringLiteral("Label file ") + name + QStringLiteral(" is ") + QString::number(file.size())
                            + QStringLiteral(" bytes long, not ") + QString::number(UsbLabelFile::FileLength));
    UsbLabelFile::read(name, &m_chineseLabels);
}

QString frmUserPrinterUSB_NOTCH::chineseLabel(int field) const
{
    // The blanks that fill a field are not part of its word: status lines 2
    // and 3 are printed as one.
    return m_chineseLabels.value(field - 1).trimmed();
}

void frmUserPrinterUSB_NOTCH::DeviceClose()
{
    tmrUserPrinterUSB->stop();
    Working = false;
    notchLog().Info(QStringLiteral("Printer '") + deviceName() + QStringLiteral("' disabled."));
}

void frmUserPrinterUSB_NOTCH::PrintHead(const Receipt &receipt, bool RepeatInd)
{
    // Every form repeats the head by itself: a repeated head is its own.
    if (RepeatInd)
        return;
    m_receipt = receipt;
    // The receipt speaks the language the holder chose for it and carries
    // the pictures the customer asked for.
    PrintEngChn = receipt.language;
    PrintChequeImages = receipt.withPictures;
    const ReceiptHead &head = receipt.head;
    const QDateTime &recorded = head.recorded;
    m_record.date = recorded.toString(QStringLiteral("dd")) + ShortMonthName(recorded.date().month())
        + recorded.toString(QStringLiteral("yyyy"));
    m_record.time = recorded.toString(QStringLiteral("HH:mm:ss"));
    // A card number is printed masked, as on every receipt.
    m_record.accountNumber = maskCardDigits(head.account);
    m_record.accountName = head.acctName;
    m_record.bankRef = head.bankRef;
    m_record.customerRef = head.customerRef;
    m_record.chequeCount = QString::number(receipt.chequeCount);
    m_record.amount = plainAmount(receipt.totalCents);
    m_record.statusLine1 = QString(receipt.status).remove(QStringLiteral("Transaction Status"));
}

void frmUserPrinterUSB_NOTCH::FlushQ()
{
    m_currentPage = 0;
    m_totalPages = 0;
    m_printLanguage = 1;
    m_record = NotchReceiptRecord {};
    m_receipt = Receipt {};
    lstFrontDith.clear();
    PrintChequeImages = true;
    m_release->setBlnStartPrint(false);
    ResetPrinterScale();
}

bool frmUserPrinterUSB_NOTCH::AlignCAS(int WhichToPrint)
{
    Q_UNUSED(WhichToPrint);
    if (init(pollTimeOfField(), false)) {
        PrintAsteric();
        notchLog().Info(QStringLiteral("AlignCAS Print successfully."));
        return true;
    }
    DeviceClose();
    notchLog().Error(QStringLiteral("USB Printer is not working."));
    showMessage(QStringLiteral("USB Printer Not Working"),
                QStringLiteral("USB Printer Not Working!\r\nPlease Restart Miv and PC"), Prompter::Icon::Exclamation);
    return false;
}

void frmUserPrinterUSB_NOTCH::PrintAsteric()
{
    try {
        ResetPrinterScale();
        m_printer.setCurrentY(NotchDistance);
        m_printer.Print(QStringLiteral("Miv CAS Printer\r\nInitialization Successful.\r\n"));
        for (int i = 0; i <= 40; i += 2)
            m_printer.Print(QString(i, QLatin1Char(' ')) + QLatin1Char('*'));
        m_printer.setCurrentY(140);
        m_printer.Print(QStringLiteral("."));
        m_printer.EndDoc();
        ResetPrinterScale();
    } catch (const std::exception &e) {
        m_printer.KillDoc();
        const ErrorInfo info = errorInfoOf(e);
        notchLog().Error(QStringLiteral("Error while PrintAsteric. [Code:") + QString::number(info.number)
                         + QStringLiteral("] - ") + info.description);
    }
}

frmUserPrinterUSB_NOTCH::FormCheck frmUserPrinterUSB_NOTCH::WaitPrinterStatus()
{
    // A form is out only once its job was completed: one the printer did
    // not print (a stopped or refusing queue, a failed or cancelled job)
    // is cancelled and is a fault.
    QString why;
    if (!awaitJobs(UsbSpooler::QueueWaitLimitMs, &why)) {
        notchLog().Error(QStringLiteral("Form not printed: ") + why);
        return FormCheck::Fault;
    }
    // The printer is given the time to move the paper to the next notch
    // before it is asked; nothing else runs meanwhile.
    QThread::msleep(ulong(m_statusWaitMs));
    const UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
    // A read that failed says nothing of the form: CUPS reports an offline
    // printer so.
    if (status.result != UsbStatus::ReadOk) {
        notchLog().Error(QStringLiteral("Printer status not read after the form: 0x") + UsbStatus::hexWord(status.result));
        return FormCheck::Fault;
    }
    const QString text = UsbStatus::statusText(status.first, status.second);
    if (const QString fault = printerFault(status.second); !fault.isEmpty()) {
        notchLog().Error(fault + text);
        return FormCheck::Fault;
    }
    if (status.second & PaperNotPresentBit)
        return FormCheck::PaperOut;
    // Near paper end leaves paper for the receipts NPEOffset allows: it is
    // reported once and counted, and does not stop the receipt.
    if ((status.second & NearPaperEndBit) && !m_nearPaperEnd) {
        m_nearPaperEnd = true;
        emit NearPaperEnd();
        notchLog().Warn(QStringLiteral("Near Paper End: ") + text);
    }
    return FormCheck::Ready;
}

QString frmUserPrinterUSB_NOTCH::printerFault(long statusWord)
{
    // Whole words: a jam's word (255) carries the paper bits as well.
    if (statusWord == UsbStatus::StatusRecoverable)
        return QStringLiteral("Printer Error Recoverable: ");
    if (statusWord == UsbStatus::StatusCritical)
        return QStringLiteral("Unrecoverable Printer Error: ");
    return QString();
}

void frmUserPrinterUSB_NOTCH::EndPrintJob()
{
    m_printer.EndDoc();
}

void frmUserPrinterUSB_NOTCH::DummyPrint()
{
    // The paper number it sets is one nothing assigns: 0, which keeps the
    // media of the last paper set.
    m_printer.setPaper(0, QPageSize());
    m_printer.Print(QStringLiteral("dummy printing"));
    m_printer.EndDoc();
}
