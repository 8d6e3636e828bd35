#pragma once

#include "kiosk/devices/receiptprinter/PrintRelease.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinter.h"
#include "kiosk/devices/usbprinter/PrintQueue.h"
#include "kiosk/devices/usbprinter/UsbSpooler.h"
#include "kiosk/devices/usbprinter/UsbReceiptHead.h"
#include "kiosk/devices/usbprinter/UsbReceiptLabels.h"
#include "kiosk/foundation/Receipt.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class PrintQueue;
class QTimer;
class QWidget;
class UsbStatus;

// The USB receipt printer: a printer of the operating system's print system
// (a CUPS queue), watched through a status monitor. It prints the customer's
// receipt when the print release is given, a few supervisor print-outs, and
// controls its print queue. Its settings dialog is frmUserPrinterUSBDialog.
class frmUserPrinterUSB : public ReceiptPrinter
{
    Q_OBJECT

public:
    static inline const QString AppName = QStringLiteral("Zarn USB Printer");
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QString DummySection = QStringLiteral("DummyKey");
    static inline const QString PrinterNameKey = QStringLiteral("Printer Name");
    static inline const QString DefaultPrinterName = QStringLiteral("Custom VKP80 (200dpi)");
    // What GetSpoolerJob answers when the queue cannot be read.
    static constexpr int QueueUnreadable = UsbSpooler::QueueUnreadable;
    // Paper size the blank CAS form is printed on.
    static constexpr int CasFormPaperSize = 127;
    // Model code given to the status monitor.
    static constexpr int PrinterModel = 200;

    // Null queue or status: the CUPS ones.
    explicit frmUserPrinterUSB(PrintQueue *queue = nullptr, UsbStatus *status = nullptr,
                               QObject *parent = nullptr);
    ~frmUserPrinterUSB() override;

    // The program-wide printer; tests may install their own.
    static frmUserPrinterUSB &instance();
    static void setInstance(frmUserPrinterUSB *printer);

    // Public members.
    bool Working = false;
    // The language of the next receipt: 1 English, any other value Chinese.
    int PrintEngChn = 1;
    int intPage = 0;
    bool isPaperAvailable = false;
    int MyPaperSize = 0;
    int My120Papersize = 0;

    // What the settings dialog's controls hold: the chosen printer's name and
    // the re-check tries and poll time boxes (not stored: 3 and 1000 each time
    // the dialog loads).
    QString cobPrinters;
    QString ReinitText = QStringLiteral("3");
    QString PollTimeText = QStringLiteral("1000");

    // The cheque pictures to print with the receipt, one file name each.
    QStringList lstFrontDith;

    // Device life cycle.
    bool init(int polltime, bool TestPrint);
    void DeviceClose();
    void FlushQ();
    long RecoverPrinter();

    // Print queue of the current printer.
    void PauseSpooler();
    void ResumeSpooler();
    void PurgeSpooler();
    int GetSpoolerJob();
    void GetAvailablePaperSizes(int &RollSize, int &Size120);
    void GetPaperInfo();

    // Print services.
    bool AlignCAS(int WhichToPrint);
    void PrintAsteric();
    bool PrintLog(const QString &FileName);
    bool TestCASPrinter(const QString &LineStr, const QString &LineImg);

    // Receipt: PrintHead records the receipt and its head; the status poll
    // prints it once the print release is given.
    void PrintHead(const Receipt &receipt, bool RepeatInd);
    void UsbStartPrint();
    void UsbStartPrint2();
    void PrintHeadUSB();
    QString BlurImageFile(const QString &FileToBeModified);
    // The whole receipt in one pass on notch forms: the head lines, six
    // cheque pictures to a form and the page number; nothing in the kiosk
    // calls it.
    void PrintWithNotch();
    // Ends the current document; nothing in the kiosk calls it.
    void EndPrintJob();
    // Prints "dummy printing" on its own document; nothing in the kiosk calls it.
    void DummyPrint();
    // The printer driver's paper number of the notch form; the INI file names
    // its media ([Printer] NotchPaper).
    static constexpr int NotchPaperSize = 119;
    const UsbReceiptHead &receiptHead() const { return m_head; }
    const Receipt &receipt() const { return m_receipt; }
    int PageNo() const { return m_pageNo; }
    int PageCount() const { return m_pageCount; }

    // Settings: LoadSet returns true when loading failed.
    bool LoadSet(const QString &section);
    void SaveSet(const QString &section);
    void ProgramSet();
    QString savedPrinterName() const { return m_savedName; }
    QString selectedPrinter() const { return m_selectedPrinter; }
    bool printerFound() const { return m_found; }
    QStringList installedPrinters();

    // What loading and closing the settings dialog do to the device.
    void Form_Load();
    void Form_Unload();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdGetSpoolerJob_Click();

    // Timers and their ticks.
    QTimer *tmrUserPrinterUSB = nullptr;
    QTimer *tmrReinitTries = nullptr;
    void tmrUserPrinterUSB_Timer();
    void tmrReinitTries_Timer();

    // Read-only views for diagnostics and tests.
    int failedReadLimit() const { return m_failedReadLimit; }
    int recheckLimit() const { return m_recheckLimit; }
    long failedReadCount() const { return m_failedReads; }
    long lastStatusWord() const { return m_lastStatus; }
    long recheckCount() const { return m_recheckCount; }
    const QStringList &chineseLabels() const { return m_chineseLabels; }
    const QStringList &thaiLabels() const { return m_thaiLabels; }
    long UsbPrinterHandle = 0;

    // The holder's print release (the main window's blnStartPrint); without
    // one the printer keeps its own.
    void setPrintRelease(PrintRelease *release) override { m_release = release ? release : &m_ownRelease; }
    PrintRelease &printRelease() const { return *m_release; }

    // As the kiosk uses it: a receipt printer without a presenter that stays
    // open, its status poll watching it; it cuts its pages itself and prints
    // a released receipt at once.
    QString displayName() const override { return QStringLiteral("USB printer"); }
    bool hasPresenter() const override { return false; }
    bool staysOpen() const override { return true; }
    int pictureWidth() const override { return PictureWidth; }
    bool connectsByUsb() const override { return true; }
    bool open(bool testPrint) override { return init(PollTimeText.trimmed().toInt(), testPrint); }
    void close() override { DeviceClose(); }
    bool working() const override { return Working; }
    void flush() override { FlushQ(); }
    void head(const Receipt &receipt, bool repeat) override { PrintHead(receipt, repeat); }
    void picture(const QString &file) override { lstFrontDith.append(file); }
    void cut(int) override { }
    bool printFile(const QString &fileName) override { return PrintLog(fileName); }
    bool align(int whichToPrint) override { return AlignCAS(whichToPrint); }
    bool testPrint(const QString &text, const QString &picture) override { return TestCASPrinter(text, picture); }
    // A released receipt is printed at once: nothing to wait for or take back.
    bool waitForDelivery(int) override { return true; }
    void withdrawPrintRelease() override { }
    void showSettings(QWidget *parent) override;
    static constexpr int PictureWidth = 600;
    // Pause between two questions to the queue while waiting for it to
    // empty, in milliseconds.
    void setSpoolerWaitPause(int ms) { m_spoolerWaitPauseMs = ms; }

signals:
    // Besides the five events of every receipt printer.
    void RecoverableJamEvent();

private:
    void findPaperSizes(const QString &printer, int &RollSize, int &Size120);
    void readPaperSizes(const QString &printer, const QString &rollMissing);
    void setPaperSize(int number);
    void setReceiptFont();
    void printAsteriskPattern();
    void readLabelFiles();
    void startRecovery();
    void waitForEmptyQueue();
    // The print step of the status poll: completes the receipt and prints it.
    void startReceiptPrint();
    // Completes the head from the receipt, in the receipt's language.
    void completeHead();
    void printChequePictures();
    // The masked copy of a cheque picture, loaded; throws ZarnError when
    // there is none.
    QImage maskedPicture(const QString &file);
    void setNotchFormPaper();
    void endNotchPage();
    void printPageTail();
    void endFailedPrint(const std::exception &e, const QString &procedure);
    void loadSettingsWithFallback(bool showBox);

    std::unique_ptr<PrintQueue> m_ownQueue;
    std::unique_ptr<UsbStatus> m_ownStatus;
    PrintQueue *m_queue = nullptr;
    UsbStatus *m_status = nullptr;
    PrintRelease m_ownRelease;
    PrintRelease *m_release = &m_ownRelease;

    QString m_savedName;
    QString m_selectedPrinter;
    bool m_found = false;
    QList<PaperInfo> m_papers;

    QStringList m_chineseLabels;
    QStringList m_thaiLabels;

    // The USB printer index of the status monitor: always the first printer.
    const int m_printerIndex = 0;
    int m_failedReadLimit = 0;
    int m_recheckLimit = 0;
    long m_failedReads = 0;
    long m_lastStatus = 0;
    long m_recheckCount = 0;
    int m_spoolerWaitPauseMs = 100;

    UsbReceiptHead m_head;
    Receipt m_receipt;
    // The words of the receipt being printed, in its language.
    UsbReceiptLabels m_labels = UsbReceiptLabels::english();
    int m_pageNo = 0;
    int m_pageCount = 0;
};
