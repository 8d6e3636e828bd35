/*
 * Drives a receipt printer through the shared PrinterObject and a print queue, and watches its
 * status on a timer. init selects the installed printer, checks it and starts the ticks; PrintHead
 * only stores a receipt, and a later tick prints it once it is released and the status is good.
 * deliverReceipt then waits for the print jobs and reports either ReceiptDelivered or Failure.
 * When reads keep failing, the ticks hand over to a recheck timer after a reset, with the queue
 * paused until a good read.
 */
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"

#include "kiosk/devices/printing/MaskedImageCopy.h"
#include "kiosk/devices/printing/PrinterObject.h"
#include "kiosk/devices/printing/UsbLabelFile.h"
#include "kiosk/devices/printing/UsbReceiptLayout.h"
#include "kiosk/devices/printing/UsbSpooler.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSBDialog.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

// Not owned here. While it is null, instance() falls back to its own program-wide object.
frmUserPrinterUSB *installedInstance = nullptr;

frmLogger &logger()
{
    return frmLogger::instance();
}

// Whole number with halves to the even number.
int roundHalfEven(double value)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

const QString source = QStringLiteral("frmUserPrinterUSB");

} // namespace

// The two timers take turns: tmrUserPrinterUSB ticks while the printer answers, and tmrReinitTries
// rechecks every 4 seconds after a reset. Neither is started here; init or a recovery does that.
frmUserPrinterUSB::frmUserPrinterUSB(PrintQueue *queue, UsbStatus *status, QObject *parent)
    : UsbReceiptPrinter(AppName, DefaultPrinterName, queue, status, parent)
{
    cobPrinters = DefaultPrinterName;
    tmrReinitTries = new QTimer(this);
    tmrReinitTries->setInterval(4000);
    connect(tmrUserPrinterUSB, &QTimer::timeout, this, &frmUserPrinterUSB::tmrUserPrinterUSB_Timer);
    connect(tmrReinitTries, &QTimer::timeout, this, &frmUserPrinterUSB::tmrReinitTries_Timer);
    followJobsOf(PrinterObject::instance());
}

// Takes back only what still points to this object, so destroying one printer does not uninstall
// another or take away another's queue.
frmUserPrinterUSB::~frmUserPrinterUSB()
{
    if (installedInstance == this)
        installedInstance = nullptr;
    if (PrinterObject::instance().jobQueue() == m_queue)
        PrinterObject::instance().setJobQueue(nullptr);
}

frmUserPrinterUSB &frmUserPrinterUSB::instance()
{
    if (installedInstance)
        return *installedInstance;
    // Made on the first call without an installed printer and never deleted, so its destructor
    // does not run at program end.
    static frmUserPrinterUSB *programWide = new frmUserPrinterUSB;
    return *programWide;
}

// Passing null brings back the program-wide object. The pointer is only stored: the printer it
// replaces is not deleted.
void frmUserPrinterUSB::setInstance(frmUserPrinterUSB *printer)
{
    installedInstance = printer;
}

void frmUserPrinterUSB::showSettings(QWidget *parent)
{
    frmUserPrinterUSBDialog dialog(*this, parent);
    dialog.exec();
}

// ---------------------------------------------------------------------------
// Device life cycle

bool frmUserPrinterUSB::init(int polltime, bool TestPrint)
{
    // Becomes true only once the ticks are about to start, so an exception before that gives
    // false. One from the test print afterwards is logged and still gives true.
    bool result = false;
    try {
        // The ticks stop and an earlier receipt with its release flag is dropped before anything
        // is set up, so nothing left over can print on the new selection.
        tmrUserPrinterUSB->stop();
        FlushQ();
        loadSettingsWithFallback(false);
        ProgramSet();
        Working = false;
        if (!m_found) {
            reportPrinterNotFound();
            return false;
        }
        PrinterObject &printer = PrinterObject::instance();
        printer.setDeviceName(m_selectedPrinter);
        // The printer object hands every document to the queue itself, so
        // that each print's job can be followed to its end.
        printer.setJobQueue(m_queue);
        forgetJobs();
        logger().Info(QStringLiteral("Printer  '") + printer.DeviceName() + QLatin1Char('\''));

        // The paper sizes are those of the printer just selected, not of
        // whichever printer happened to be current before.
        readPaperSizes(m_selectedPrinter, QStringLiteral("Cant Get PaperSize in Form Load.."));

        if (!startMonitor(m_selectedPrinter))
            return false;

        const UsbStatus::Reply info = m_status->deviceInfo(m_printerNumber);
        UsbPrinterHandle = info.error;
        if (info.error != 0) {
            logger().Error(QStringLiteral("Printer Status Monitor Error. [") + QString::number(info.error)
                           + QLatin1Char(']'));
            emit Failure();
            return false;
        }
        logger().Info(QStringLiteral("Status Monitor Printer Code is: ")
                      + QString::number(quint32(info.first), 16).toUpper() + QLatin1Char('H'));

        PurgeSpooler();
        // A recovery that gave up leaves the queue paused; a new start must
        // not inherit that, or no receipt would ever leave the queue.
        ResumeSpooler();
        readLabelFiles();

        // Checked before the division below. Either exception is caught at the end of init, which
        // logs it and returns false without starting the timer.
        if (polltime == 0)
            throw ZarnError(11, source, QStringLiteral("Division by zero"));
        if (polltime < 0)
            throw ZarnError(5, source, QStringLiteral("Invalid poll time ") + QString::number(polltime));
        // The slower the ticks, the fewer failed reads are allowed: 1000 ms gives 3.2, rounded to
        // 3, so the fourth without a good one between starts a recovery; 500 ms gives 6.4, so 6
        // are allowed.
        m_failedReadLimit = roundHalfEven(3200.0 / polltime);
        m_recheckLimit = roundHalfEven(Val(instance().ReinitText));

        const UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
        UsbPrinterHandle = status.error;
        const QString text = UsbStatus::statusText(status.first, status.second);
        if (status.result != UsbStatus::ReadOk && status.result != UsbStatus::ReadCached) {
            logger().Warn(QStringLiteral("Printer Return Error While Init... ") + QStringLiteral("0x")
                          + UsbStatus::hexWord(status.result));
            // An accepted reset does not make the start a success: init still returns false, and
            // the recheck timer finds out whether the printer answers again.
            if (RecoverPrinter() == 0) {
                tmrUserPrinterUSB->stop();
                tmrReinitTries->start();
                return false;
            }
            logger().Error(QStringLiteral("Failed to retry Reset Printer... "));
            DeviceClose();
            emit Failure();
            return false;
        }

        // Only the normal and the near-end word go on to start the ticks. The others report their
        // event and return false, with the ticks still stopped from the top of init.
        switch (status.second) {
        case UsbStatus::StatusNormal:
            logger().Info(QStringLiteral("Printer Normal: ") + text);
            break;
        case UsbStatus::StatusPaperEnd:
            emit PaperEnd();
            logger().Error(QStringLiteral("Paper Not Present: ") + text);
            isPaperAvailable = false;
            DeviceClose();
            return false;
        case UsbStatus::StatusNearPaperEnd:
            emit NearPaperEnd();
            logger().Warn(QStringLiteral("Near Paper End: ") + text);
            isPaperAvailable = true;
            break;
        case UsbStatus::StatusRecoverable:
            logger().Error(QStringLiteral("Printer Error Recoverable: ") + text);
            emit RecoverableJamEvent();
            DeviceClose();
            return false;
        case UsbStatus::StatusCritical:
            logger().Error(QStringLiteral("Printer Critical Error: ") + text);
            emit Failure();
            return false;
        default:
            emit Failure();
            logger().Error(QStringLiteral("Misc Printer Failure: ") + text);
            DeviceClose();
            return false;
        }

        Working = true;
        result = true;
        tmrUserPrinterUSB->setInterval(polltime);
        tmrUserPrinterUSB->start();
        setReceiptFont();
        if (TestPrint)
            PrintAsteric();
    } catch (const ZarnError &e) {
        logger().Error(QStringLiteral("Err Code: ") + QString::number(e.info().number) + QStringLiteral(" :")
                       + e.info().description + QStringLiteral("\r\n"));
    } catch (const std::exception &e) {
        logger().Error(QStringLiteral("Err Code: 0 :") + QString::fromUtf8(e.what()) + QStringLiteral("\r\n"));
    }
    return result;
}

void frmUserPrinterUSB::readLabelFiles()
{
    // The two parts are joined as they are, so ImgPath has to end with a separator unless the INI
    // value begins with one.
    const auto labelFile = [](const char *key) {
        return gSettings.ImgPath + gSettings.readIni(QStringLiteral("Printer"), QString::fromLatin1(key));
    };
    UsbLabelFile::read(labelFile("txtChiCas"), &m_chineseLabels);
    UsbLabelFile::read(labelFile("txtThaiCas"), &m_thaiLabels);
}

// A tick reads until the word is normal or near paper end, then starts a released receipt. Paper
// end, too many unknown words or too many failed reads leave through a return, so no receipt
// starts after them.
void frmUserPrinterUSB::tmrUserPrinterUSB_Timer()
{
    // Counted within one tick only: three unknown words followed by a normal one pass, the fourth
    // closes the device. Jams and critical errors come under this count too, as the loop names
    // only three words.
    int unrecognised = 0;
    bool readFailed = false;
    for (;;) {
        const UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
        readFailed = status.result != UsbStatus::ReadOk && status.result != UsbStatus::ReadCached;
        if (status.result == UsbStatus::ReadOk) {
            // Only a fresh read clears the count; a cached one neither raises nor clears it.
            m_failedReads = 0;
        } else if (readFailed) {
            ++m_failedReads;
            if (m_failedReads > m_failedReadLimit) {
                logger().Warn(QStringLiteral("Error: ") + QStringLiteral("0x") + UsbStatus::hexWord(status.result)
                              + QStringLiteral(" on printer status reading returned ")
                              + QStringLiteral(" %1").arg(m_failedReads - 1) + QStringLiteral(" times."));
                logger().Error(QStringLiteral("Exceeded maximum retry on printer status reading."));
                // After an accepted reset the recheck timer takes over, and the count starts again
                // from zero for the ticks that it may restart. A refused reset closes the device.
                if (RecoverPrinter() == 0) {
                    tmrUserPrinterUSB->stop();
                    tmrReinitTries->start();
                    m_failedReads = 0;
                } else {
                    logger().Error(QStringLiteral("VbCePrnSendResetUsb failed."));
                    DeviceClose();
                    emit Failure();
                }
                return;
            }
        }

        // Every word is judged, also one seen on the previous read: a paper
        // end or a fault that persists must never pass for a good status.
        // Only the good words are reported once per change.
        const bool changed = status.second != m_lastStatus;
        m_lastStatus = status.second;
        const QString text = UsbStatus::statusText(status.first, status.second);
        if (status.second == UsbStatus::StatusNormal) {
            if (changed)
                logger().Info(QStringLiteral("Printer Normal: ") + text);
            break;
        }
        if (status.second == UsbStatus::StatusNearPaperEnd) {
            if (changed) {
                emit NearPaperEnd();
                logger().Warn(QStringLiteral("Near Paper End: ") + text);
                isPaperAvailable = true;
            }
            break;
        }
        if (status.second == UsbStatus::StatusPaperEnd) {
            emit PaperEnd();
            logger().Error(QStringLiteral("Paper Not Present: ") + text);
            isPaperAvailable = false;
            DeviceClose();
            return;
        }
        if (++unrecognised > 3) {
            emit Failure();
            logger().Error(QStringLiteral("Printer Failure: ") + text);
            isPaperAvailable = false;
            DeviceClose();
            return;
        }
    }

    // A read that failed says nothing of the printer (CUPS reports an offline
    // printer so): a released receipt waits for a read that tells.
    if (readFailed)
        return;
    isPaperAvailable = true;
    if (m_release->blnStartPrint()) {
        // The ticks stay off while the receipt prints, so that none of them can find the release
        // flag still set and start it a second time.
        tmrUserPrinterUSB->stop();
        startReceiptPrint();
        // A receipt that was not delivered closed the device.
        if (Working)
            tmrUserPrinterUSB->start();
    }
}

// Judges a recovery by whether the printer can be read again; a cached answer does not count. From
// a count of zero and with a limit of 3, failed rechecks at about 4, 8 and 12 seconds are let pass
// and the one at 16 gives up.
void frmUserPrinterUSB::tmrReinitTries_Timer()
{
    const UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
    if (status.result == UsbStatus::ReadOk) {
        m_recheckCount = 0;
        tmrReinitTries->stop();
        logger().Warn(QStringLiteral("Recover procedure succesfully done."));
        // RecoverPrinter paused the queue. Without this the next receipt would be sent but stay
        // waiting there.
        ResumeSpooler();
        tmrUserPrinterUSB->start();
        return;
    }
    if (++m_recheckCount > m_recheckLimit) {
        tmrReinitTries->stop();
        logger().Error(QStringLiteral("---->") + QStringLiteral("Recover procedure failed."));
        DeviceClose();
        emit Failure();
    }
}

// Returns 0 when the reset was accepted and leaves the queue paused, so nothing prints before
// tmrReinitTries_Timer has had a good read and resumes it.
long frmUserPrinterUSB::RecoverPrinter()
{
    PauseSpooler();
    logger().Warn(QStringLiteral("---->") + QStringLiteral(" Sending USB Reset"));
    QCoreApplication::processEvents();
    const UsbStatus::Reply reset = m_status->sendReset(m_printerNumber);
    UsbPrinterHandle = reset.error;
    return reset.result;
}

// Stops the ticks and marks the device as not working, but emits nothing and keeps the stored
// receipt: callers emit their own event and call FlushQ where the receipt must go.
void frmUserPrinterUSB::DeviceClose()
{
    tmrUserPrinterUSB->stop();
    Working = false;
    logger().Info(QStringLiteral("Printer '") + PrinterObject::instance().DeviceName() + QStringLiteral("' disabled."));
}

const PrinterObject &frmUserPrinterUSB::printerObject() const
{
    return PrinterObject::instance();
}

// Both halves are needed: a failed read carries a word too, and that word says nothing of the
// printer.
bool frmUserPrinterUSB::statusIsReady(const UsbStatus::Reply &status) const
{
    return (status.result == UsbStatus::ReadOk || status.result == UsbStatus::ReadCached)
        && (status.second == UsbStatus::StatusNormal || status.second == UsbStatus::StatusNearPaperEnd);
}

// Drops the stored receipt, its pictures and the release flag together, so that no tick starts a
// receipt whose data is gone. Jobs already sent are not touched; cancelJobs deals with those.
void frmUserPrinterUSB::FlushQ()
{
    m_pageNo = 0;
    m_pageCount = 0;
    m_head = UsbReceiptHead {};
    m_receipt = Receipt {};
    lstFrontDith.clear();
    m_release->setBlnStartPrint(false);
}

// ---------------------------------------------------------------------------
// Papers of the current printer

void frmUserPrinterUSB::GetAvailablePaperSizes(int &RollSize, int &Size120)
{
    findPaperSizes(PrinterObject::instance().DeviceName(), RollSize, Size120);
}

void frmUserPrinterUSB::findPaperSizes(const QString &printer, int &RollSize, int &Size120)
{
    // Zero stands for not found, so a failed query leaves both at zero rather than at the sizes of
    // an earlier printer.
    RollSize = 0;
    Size120 = 0;
    QString error;
    long number = 0;
    // The list is kept in m_papers because setPaperSize later looks up the dimensions of a number
    // in it.
    if (!m_queue->papers(printer, &m_papers, &error)) {
        number = 1;
    } else if (m_papers.isEmpty()) {
        number = 9;
        error = QStringLiteral("The printer driver reports no paper names");
    }
    if (number != 0) {
        logger().Error(QStringLiteral("Error Number: ") + QString::number(number) + QStringLiteral("\r\n")
                       + QStringLiteral("Error Messages: ") + error + QStringLiteral("\r\n")
                       + QStringLiteral("Failed to Retrieve PaperSize @ GetAvailablePaperSizes"));
        return;
    }
    // The first match wins: "Roll 80" is taken and "Short Roll" passed over, whatever the letter
    // case. The search for 120 runs separately, so one paper named "Roll 120" could serve as both.
    for (const PaperInfo &paper : std::as_const(m_papers)) {
        if (paper.name.contains(QStringLiteral("Roll"), Qt::CaseInsensitive)
            && !paper.name.contains(QStringLiteral("Short"), Qt::CaseInsensitive)) {
            RollSize = paper.number;
            break;
        }
    }
    for (const PaperInfo &paper : std::as_const(m_papers)) {
        if (paper.name.contains(QStringLiteral("120"))) {
            Size120 = paper.number;
            break;
        }
    }
}

void frmUserPrinterUSB::readPaperSizes(const QString &printer, const QString &rollMissing)
{
    findPaperSizes(printer, MyPaperSize, My120Papersize);
    logger().Info(QStringLiteral("Papersize set to: ") + QString::number(MyPaperSize));
    if (MyPaperSize == 0)
        logger().Error(rollMissing);
    logger().Info(QStringLiteral("120Papersize set to: ") + QString::number(My120Papersize));
    if (My120Papersize == 0)
        logger().Error(QStringLiteral("Cant Get My120PaperSize in Form Load.."));
}

void frmUserPrinterUSB::GetPaperInfo()
{
    // A list of its own, so that this listing leaves the m_papers that setPaperSize searches as it
    // was.
    QList<PaperInfo> papers;
    QString error;
    m_queue->papers(PrinterObject::instance().DeviceName(), &papers, &error);
    for (const PaperInfo &paper : std::as_const(papers)) {
        logger().Info(QString::number(paper.number) + QLatin1Char(' ') + paper.name + QLatin1Char(' ')
                      + QString::number(paper.lengthTenthMm) + QLatin1Char(' ') + QString::number(paper.widthTenthMm));
    }
}

void frmUserPrinterUSB::setPaperSize(int number)
{
    // Sizes are in tenths of a millimetre, width first: 800 by 2970 becomes 80 by 297 mm. A number
    // not in m_papers is passed on with a default, invalid page size.
    QPageSize size;
    for (const PaperInfo &paper : std::as_const(m_papers)) {
        if (paper.number == number) {
            size = QPageSize(QSizeF(paper.widthTenthMm / 10.0, paper.lengthTenthMm / 10.0), QPageSize::Millimeter,
                             paper.name);
            break;
        }
    }
    PrinterObject::instance().setPaperSize(number, size);
}

void frmUserPrinterUSB::setReceiptFont()
{
    PrinterObject::instance().setFont(QStringLiteral("Courier New"), 9, true, false);
}

// ---------------------------------------------------------------------------
// Settings

void frmUserPrinterUSB::ProgramSet()
{
    try {
        m_printerName = cobPrinters;
        // Cleared before the search, so a name that is not installed leaves nothing of the earlier
        // choice and init reports the printer as not found. The names must match exactly, letter
        // case included.
        m_found = false;
        m_selectedPrinter.clear();
        for (const QString &name : m_queue->printerNames()) {
            if (name == m_printerName) {
                m_selectedPrinter = name;
                m_found = true;
                break;
            }
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ProgramSet"));
    }
}

void frmUserPrinterUSB::loadSettingsWithFallback(bool showBox)
{
    loadWithFallback([this](const QString &section) { return LoadSet(section); }, showBox);
}

void frmUserPrinterUSB::Form_Load()
{
    try {
        // Set first, as setting them after the load would overwrite what it read.
        ReinitText = QStringLiteral("3");
        PollTimeText = QStringLiteral("1000");
        loadSettingsWithFallback(true);
        ProgramSet();
        // The sizes shown are those of the printer the settings name, when it
        // is installed, rather than of whichever printer is current.
        readPaperSizes(m_found ? m_selectedPrinter : PrinterObject::instance().DeviceName(),
                       QStringLiteral("Cant Get MyPaperSize in Form Load.."));
    } catch (const ZarnError &e) {
        logger().Error(QStringLiteral("Error Code: ") + QString::number(e.info().number) + QStringLiteral(" :")
                       + e.info().description + QStringLiteral("\r\n"));
    } catch (const std::exception &e) {
        logger().Error(QStringLiteral("Error Code: 0 :") + QString::fromUtf8(e.what()) + QStringLiteral("\r\n"));
    }
}

void frmUserPrinterUSB::Form_Unload()
{
    // The dialog is the device's own window: closing it stops the device's
    // timers until the next init.
    tmrUserPrinterUSB->stop();
    tmrReinitTries->stop();
}

void frmUserPrinterUSB::cmdOk_Click()
{
    // ProgramSet only looks up the chosen name; PrinterObject gets its device name in init, so a
    // running device goes on printing as before until then.
    SaveSet(StartUpSection);
    ProgramSet();
}

void frmUserPrinterUSB::cmdCancel_Click()
{
    loadSettingsWithFallback(true);
    ProgramSet();
}

// ---------------------------------------------------------------------------
// Print services

void frmUserPrinterUSB::printAsteriskPattern()
{
    PrinterObject &printer = PrinterObject::instance();
    printer.Print();
    printer.Print(QStringLiteral("Miv CAS Printer\r\nInitialization Successful.\r\n"));
    // Steps of two from 0 to 40 give 21 lines, each star two places further right, so the test
    // page shows a slanting line.
    for (int i = 0; i <= 40; i += 2)
        printer.Print(QString(i, QLatin1Char(' ')) + QLatin1Char('*'));
    printer.EndDoc();
}

void frmUserPrinterUSB::PrintAsteric()
{
    setPaperSize(My120Papersize);
    printAsteriskPattern();
}

bool frmUserPrinterUSB::AlignCAS(int WhichToPrint)
{
    try {
        PrinterObject &printer = PrinterObject::instance();
        const int polltime = roundHalfEven(Val(PollTimeText));
        if (!Working) {
            // For every value but 1 init prints the star pattern itself, so only the blank page
            // for value 1 remains to be done here.
            if (!init(polltime, WhichToPrint != 1)) {
                DeviceClose();
                logger().Warn(QStringLiteral("USB Printer is not working."));
                return false;
            }
            if (WhichToPrint == 1) {
                setPaperSize(CasFormPaperSize);
                printer.Print();
                printer.EndDoc();
            }
            logger().Info(QStringLiteral("AlignCAS Print successfully."));
            return Working;
        }
        if (WhichToPrint == 1) {
            setPaperSize(CasFormPaperSize);
            printer.Print();
            printer.EndDoc();
        } else {
            PrintAsteric();
        }
        return Working;
    } catch (const std::exception &e) {
        PrinterObject::instance().KillDoc();
        logException(e, QStringLiteral("AlignCAS"));
        return false;
    }
}

bool frmUserPrinterUSB::PrintLog(const QString &FileName)
{
    PrinterObject &printer = PrinterObject::instance();
    bool result = false;
    try {
        Working = true;
        const QString now = Clock::instance().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!isPaperAvailable) {
            logger().Warn(QStringLiteral("Log File: ") + FileName + QStringLiteral(" is Not successfully printed on")
                          + now);
            logger().Warn(QStringLiteral("PaperEnd/Printer is NOT working..."));
        } else {
            QFile file(FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw ZarnError(53, source, QStringLiteral("File not found: ") + FileName);
            QStringList lines;
            QTextStream in(&file);
            while (!in.atEnd())
                lines << in.readLine();
            file.close();

            const qsizetype lineCount = lines.size();
            // Up to 35 remaining lines go on the 120 paper, more on the roll. The choice is made
            // anew for each page from the lines not yet read: of 200 lines without marks, the
            // first 180 go on the roll and the last 20 on the 120 paper.
            const auto paperFor = [this](qsizetype remaining) {
                setPaperSize(remaining > 35 ? MyPaperSize : My120Papersize);
            };
            paperFor(lineCount);
            printer.setFont(QStringLiteral("Courier New"), 8, true, false);
            qsizetype linesRead = 0;
            int pageLines = 0;
            for (const QString &line : std::as_const(lines)) {
                ++linesRead;
                ++pageLines;
                const bool pageMark = line.startsWith(QStringLiteral("!-"));
                // A page ends at a line beginning with "!-", which is not printed itself, or at
                // the count of 180, whose line is. The count restarts at 1, so without marks the
                // first page holds 180 lines and a full later one 179.
                if (pageMark || pageLines == 180) {
                    if (!pageMark)
                        printer.Print(line);
                    pageLines = 1;
                    printer.Print(QStringLiteral(" "));
                    printer.EndDoc();
                    paperFor(lineCount - linesRead);
                    printer.Print();
                } else {
                    printer.Print(line);
                }
            }
            printer.Print(QStringLiteral(" "));
            printer.EndDoc();
            logger().Info(QStringLiteral("Log File: ") + FileName + QStringLiteral(" is successfully printed on ")
                          + Clock::instance().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            QString why;
            result = awaitJobs(UsbSpooler::QueueWaitLimitMs, &why);
            if (!result)
                logger().Warn(QStringLiteral("Print not delivered: ") + why);
        }
    } catch (const std::exception &e) {
        printer.KillDoc();
        result = false;
        printer.setFont(QStringLiteral("Courier New"), 10, true, false);
        logException(e, QStringLiteral("PrintLog"));
        return result;
    }
    printer.setFont(QStringLiteral("Courier New"), 10, true, false);
    return result;
}

bool frmUserPrinterUSB::TestCASPrinter(const QString &LineStr, const QString &LineImg)
{
    PrinterObject &printer = PrinterObject::instance();
    try {
        setPaperSize(My120Papersize);
        printer.setFont(QStringLiteral("Courier New"), 9, true, false);
        // Both a text and a picture are needed; with either missing only a blank page is sent.
        if (!LineStr.isEmpty() && !LineImg.isEmpty()) {
            printer.Print();
            const QImage picture(LineImg);
            if (picture.isNull())
                throw ZarnError(481, source, QStringLiteral("Invalid picture ") + LineImg);
            printer.PaintPicture(picture, printer.CurrentX, printer.CurrentY, 600, 300);
            // Steps past the height just given to the picture so that the text comes below it.
            printer.CurrentY += 300;
            printer.Print(LineStr);
        } else {
            printer.Print(QStringLiteral(" "));
        }
        printer.EndDoc();
        setPaperSize(MyPaperSize);
        return true;
    } catch (const ZarnError &e) {
        printer.KillDoc();
        logger().Error(QString::number(e.info().number) + QStringLiteral(": ") + e.info().description
                       + QStringLiteral("- TestCASPrinter failled."));
    } catch (const std::exception &e) {
        printer.KillDoc();
        logger().Error(QStringLiteral("0: ") + QString::fromUtf8(e.what()) + QStringLiteral("- TestCASPrinter failled."));
    }
    setPaperSize(MyPaperSize);
    return false;
}

// ---------------------------------------------------------------------------
// Receipt

void frmUserPrinterUSB::PrintHead(const Receipt &receipt, bool RepeatInd)
{
    // The whole receipt is printed at once: a repeated head is its own.
    if (RepeatInd)
        return;
    // Nothing is printed yet: the copy waits until a tick finds it released, so later changes to
    // the caller's receipt have no effect.
    m_receipt = receipt;
    // The receipt speaks the language the holder chose for it.
    PrintEngChn = receipt.language;
    const ReceiptHead &head = receipt.head;
    const QDateTime &recorded = head.recorded;
    m_head.HeadDate = recorded.toString(QStringLiteral("dd")) + ShortMonthName(recorded.date().month())
        + recorded.toString(QStringLiteral("yyyy"));
    m_head.HeadTime = recorded.toString(QStringLiteral("HH:mm:ss"));
    // A card number is printed masked, as every receipt shows one.
    m_head.HeadAccNo = maskCardDigits(head.account);
    m_head.HeadAcctName = head.acctName;
    m_head.HeadBankRef = head.bankRef;
    m_head.HeadCustRef = head.customerRef;
    // Starting values that completeHead works over: a receipt without cheques keeps "0" as its
    // count, while a total not above zero becomes blank.
    m_head.HeadTotCheq = QStringLiteral("0");
    m_head.HeadTotAmt = QStringLiteral("0");
    m_head.HeadTransStat.clear();
}

void frmUserPrinterUSB::startReceiptPrint()
{
    // The head is completed before either print, since both read m_head and m_labels. A cancelled
    // receipt for an invalid account gets head and tail only, without outcome lines or pictures.
    completeHead();
    if (m_receipt.status.trimmed() == QStringLiteral("Cancelled")
        && m_receipt.reason1.trimmed() == QStringLiteral("Invalid account"))
        UsbStartPrint2();
    else
        UsbStartPrint();
}

void frmUserPrinterUSB::completeHead()
{
    if (m_receipt.chequeCount > 0)
        m_head.HeadTotCheq = QString::number(m_receipt.chequeCount);
    if (!m_receipt.customerRef.isEmpty())
        m_head.HeadCustRef = m_receipt.customerRef;
    m_head.HeadTotAmt = m_receipt.totalCents > 0 ? FormatAmount(QStringLiteral("THB"), m_receipt.totalCents) : QString();
    // Only language 1 gives English; every other value takes the Chinese labels that init read
    // from the label file. The labels must be chosen before the status block, which is built from
    // them.
    m_labels = PrintEngChn == 1 ? UsbReceiptLabels::english() : UsbReceiptLabels::chinese(m_chineseLabels);
    // The reasons are indented for the print only; the receipt's own outcome
    // stays as it is, so a second print looks the same.
    m_head.HeadTransStat = UsbReceiptLayout::statusBlock(
        m_labels.status(m_receipt.status), { m_receipt.reason1, m_receipt.reason2, m_receipt.reason3 });
}

// Needs completeHead to have run. printChequePictures calls it again for every further page, so
// each page carries the full head.
void frmUserPrinterUSB::PrintHeadUSB()
{
    UsbReceiptLayout(PrinterObject::instance(), m_labels)
        .printHead(gSettings.AppPath + QStringLiteral("bmp/headEn.bmp"), m_head, m_receipt.holderName,
                   m_receipt.reason1);
}

void frmUserPrinterUSB::printPageTail()
{
    // The picture follows customerLanguage, while the texts follow m_labels, chosen by
    // PrintEngChn; the two are separate fields.
    const QString tailNote = gSettings.AppPath
        + (m_receipt.customerLanguage == 1 ? QStringLiteral("bmp/ETailnote.bmp")
                                           : QStringLiteral("bmp/CTailnote.bmp"));
    UsbReceiptLayout(PrinterObject::instance(), m_labels).printPageTail(m_pageNo, m_pageCount, tailNote);
}

void frmUserPrinterUSB::UsbStartPrint()
{
    PrinterObject &printer = PrinterObject::instance();
    deliverReceipt(QStringLiteral("UsbStartPrint"), [&] {
        setPaperSize(MyPaperSize);
        if (m_receipt.chequeCount == 0)
            lstFrontDith.clear();
        const bool withPictures = m_receipt.withPictures && !lstFrontDith.isEmpty();
        PrintHeadUSB();
        UsbReceiptLayout(printer).printLines(m_receipt.outcomeLines);
        if (m_receipt.isAccepted())
            logger().Info(m_receipt.afterCutOff ? QStringLiteral("CAS - AFTER CUT OFF")
                                                : QStringLiteral("CAS - BEFORE CUT OFF"));
        // One page is assumed until printChequePictures works out the real count, which has to
        // happen before the first tail is printed.
        m_pageNo = 1;
        m_pageCount = 1;
        if (withPictures)
            printChequePictures();
        printPageTail();
        printer.EndDoc();
        lstFrontDith.clear();
    });
}

void frmUserPrinterUSB::printChequePictures()
{
    PrinterObject &printer = PrinterObject::instance();
    UsbReceiptLayout layout(printer);
    const QStringList pictures = lstFrontDith;
    const qsizetype count = pictures.size();
    // Rounds up: if a page took 3 pictures, 7 of them would give (7 + 2) / 3 = 3 pages.
    m_pageCount = int((count + UsbReceiptLayout::PicturesPerPage - 1) / UsbReceiptLayout::PicturesPerPage);
    int onPage = 0;
    for (qsizetype i = 0; i < count; ++i) {
        layout.printPicture(maskedPicture(pictures[i]));
        if (++onPage < UsbReceiptLayout::PicturesPerPage)
            continue;
        // The last page is ended by UsbStartPrint. Without this, a last picture that just fills
        // its page would be followed by a page with a head and no picture.
        if (i == count - 1)
            break;
        // The old page gets its tail and is ended before the paper and head of the next. The
        // number goes up only after the tail has used it.
        printPageTail();
        printer.EndDoc();
        onPage = 0;
        setPaperSize(MyPaperSize);
        PrintHeadUSB();
        ++m_pageNo;
    }
}

QImage frmUserPrinterUSB::maskedPicture(const QString &file)
{
    // The original picture is never loaded in its place: when masking fails the copy's name is
    // empty, the picture stays null and the exception ends the print step.
    const QString copy = BlurImageFile(file);
    QImage picture;
    if (!copy.isEmpty()) {
        picture.load(copy);
        // The masked copy has served its purpose once it is loaded.
        QFile::remove(copy);
    }
    if (picture.isNull())
        throw ZarnError(481, source, QStringLiteral("Invalid picture: ") + file);
    return picture;
}

void frmUserPrinterUSB::setNotchFormPaper()
{
    // The driver's paper number means nothing to the print system: the site
    // names the notch form's media in the INI file.
    const QString media = gSettings.readIni(QStringLiteral("Printer"), QStringLiteral("NotchPaper"));
    // A name that gives no valid size ends in the exception, not in a print on some other paper.
    // PrintWithNotch therefore calls this inside the print step that deliverReceipt guards.
    const QPageSize size = PrinterObject::mediaSize(media);
    if (!size.isValid())
        throw ZarnError(380, source,
                        QStringLiteral("Invalid property value: [Printer] NotchPaper '") + media
                            + QStringLiteral("' names no media size"));
    PrinterObject::instance().setPaperSize(NotchPaperSize, size);
}

void frmUserPrinterUSB::endNotchPage()
{
    PrinterObject &printer = PrinterObject::instance();
    if (PrintEngChn == 1) {
        UsbReceiptLayout(printer, m_labels).printPageLine(m_pageNo, m_pageCount);
    } else {
        // The number stands 80 dots left of its right-aligned place, the
        // page label 50 dots left of the right edge.
        const QString text = QString::number(m_pageNo) + QLatin1Char('/') + QString::number(m_pageCount) + QLatin1Char(' ');
        // With a right edge at 600 and a text 40 wide the number starts at 600 - 40 - 80 = 480 and
        // the label at 550, on the same line.
        const int rightEdge = printer.ScaleWidth();
        printer.TextOut(rightEdge - printer.TextWidth(text) - 80, printer.CurrentY, text);
        printer.TextOut(rightEdge - 50, printer.CurrentY, m_chineseLabels.value(UsbLabelFile::FieldCount - 1));
    }
    printer.EndDoc();
}

void frmUserPrinterUSB::PrintWithNotch()
{
    PrinterObject &printer = PrinterObject::instance();
    deliverReceipt(QStringLiteral("PrintWithNotch"), [&] {
        printer.setFont(PrintEngChn == 1 ? QStringLiteral("Courier New") : QStringLiteral("MingLiU"), 9, true, false);
        setNotchFormPaper();
        if (m_receipt.chequeCount == 0)
            lstFrontDith.clear();
        const bool withPictures = m_receipt.withPictures && !lstFrontDith.isEmpty();
        // This way to print does not pass through startReceiptPrint, so the head is completed
        // here, before headLines builds its texts once for all pages.
        completeHead();
        // Every page begins with the head lines of the live receipt, so the
        // texts stand one below the other.
        UsbReceiptLayout layout(printer, m_labels);
        const QStringList head = UsbReceiptLayout::headLines(m_head, m_receipt.holderName, m_receipt.reason1, m_labels);
        layout.printLines(head);
        m_pageNo = 1;
        m_pageCount = 1;
        if (withPictures) {
            const QStringList pictures = lstFrontDith;
            const qsizetype count = pictures.size();
            m_pageCount = int((count + UsbReceiptLayout::PicturesPerPage - 1) / UsbReceiptLayout::PicturesPerPage);
            int onPage = 0;
            for (qsizetype i = 0; i < count; ++i) {
                layout.printPicture(maskedPicture(pictures[i]));
                // A full page is ended here only if pictures are still to come; the last page is
                // left to the endNotchPage after the loop, so that it is ended once.
                if (++onPage < UsbReceiptLayout::PicturesPerPage || i == count - 1)
                    continue;
                endNotchPage();
                setNotchFormPaper();
                ++m_pageNo;
                onPage = 0;
                layout.printLines(head);
            }
        }
        endNotchPage();
        lstFrontDith.clear();
    });
}

void frmUserPrinterUSB::EndPrintJob()
{
    PrinterObject::instance().EndDoc();
}

void frmUserPrinterUSB::DummyPrint()
{
    PrinterObject &printer = PrinterObject::instance();
    printer.Print(QStringLiteral("dummy printing"));
    printer.EndDoc();
}

// Prints one page with head and tail. Neither the cheque pictures nor the outcome lines are used,
// and the picture list is emptied all the same.
void frmUserPrinterUSB::UsbStartPrint2()
{
    PrinterObject &printer = PrinterObject::instance();
    deliverReceipt(QStringLiteral("UsbStartPrint2"), [&] {
        setPaperSize(MyPaperSize);
        PrintHeadUSB();
        m_pageNo = 1;
        m_pageCount = 1;
        printPageTail();
        printer.EndDoc();
        lstFrontDith.clear();
    });
}

// Runs the print step, waits for its jobs and then reports either ReceiptDelivered or Failure. The
// step is called directly and not kept, so what its lambda captures by reference needs to live
// only during this call.
void frmUserPrinterUSB::deliverReceipt(const QString &procedure, const std::function<void()> &print)
{
    // The receipt is its own jobs: it is delivered only when each of them
    // was printed.
    forgetJobs();
    try {
        print();
    } catch (const std::exception &e) {
        endFailedPrint(e, procedure);
        return;
    }
    QString why;
    if (!awaitJobs(UsbSpooler::QueueWaitLimitMs, &why)) {
        receiptNotDelivered(why);
        return;
    }
    // A printer that went offline, jammed or ran out of paper while it
    // printed completes its job too.
    const UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
    if (!statusIsReady(status)) {
        receiptNotDelivered(QStringLiteral("the printer reports ")
            + UsbStatus::statusText(status.first, status.second)
            + QStringLiteral(", read result 0x") + UsbStatus::hexWord(status.result));
        return;
    }
    emit ReceiptDelivered();
    logger().Info(QStringLiteral("Receipt Delivered..."));
}

void frmUserPrinterUSB::endFailedPrint(const std::exception &e, const QString &procedure)
{
    // The unfinished page is dropped, the receipt is given up and reported as
    // a printer failure: announcing it as delivered would tell the customer
    // to take a receipt that never came out. Its pages already sent are
    // cancelled: a part of a receipt is no receipt.
    PrinterObject::instance().KillDoc();
    cancelJobs();
    logException(e, procedure);
    // The device is not closed here, so the ticks can go on; the cleared release flag keeps them
    // from trying the same receipt again.
    FlushQ();
    emit Failure();
}

void frmUserPrinterUSB::receiptNotDelivered(const QString &why)
{
    // The printer did not print it: the device is closed until the next
    // start, and what was not printed is cancelled (awaitJobs did), so that
    // it never comes out for the next customer.
    logger().Warn(QStringLiteral("Receipt Not Delivered: ") + why);
    FlushQ();
    // Working becomes false here, which keeps tmrUserPrinterUSB_Timer from starting its ticks
    // again after the print.
    DeviceClose();
    emit Failure();
}

// Turns a failure into an empty name after logging it, which maskedPicture takes as no picture.
QString frmUserPrinterUSB::BlurImageFile(const QString &FileToBeModified)
{
    try {
        return MaskedImageCopy::make(FileToBeModified, gSettings.ImgPath + QStringLiteral("blurusb.bmp"),
                                     gSettings.TempPicPath);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("BlurImageFile"));
        return QString();
    }
}

