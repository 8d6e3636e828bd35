#pragma once

#include "kiosk/devices/serialprinter/PrintRelease.h"
#include "kiosk/devices/usbprinter/PrintQueue.h"
#include "kiosk/devices/usbprinter/UsbReceiptHead.h"
#include "kiosk/devices/usbprinter/UsbReceiptLabels.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class PrintQueue;
class QTimer;
class QWidget;
class ReceiptContext;
class UsbStatus;

// The USB receipt printer: a printer of the operating system's print system
// (a CUPS queue), watched through a status monitor. It prints the customer's
// receipt when the print release is given, a few supervisor print-outs, and
// controls its print queue. Its settings dialog is frmUserPrinterUSBDialog.
class frmUserPrinterUSB : public QObject
{
    Q_OBJECT

public:
    static inline const QString AppName = QStringLiteral("Zarn USB Printer");
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QString DummySection = QStringLiteral("DummyKey");
    static inline const QString PrinterNameKey = QStringLiteral("Printer Name");
    static inline const QString DefaultPrinterName = QStringLiteral("Custom VKP80 (200dpi)");
    // What GetSpoolerJob answers when the queue cannot be read.
    static constexpr int QueueUnreadable = 12345;
    // Paper size the blank CAS form is printed on.
    static constexpr int CasFormPaperSize = 127;
    // Model code given to the status monitor.
    static constexpr int PrinterModel = 200;

    // Null queue or status: the CUPS ones.
    explicit frmUserPrinterUSB(PrintQueue *queue = nullptr, UsbStatus *status = nullptr,
                               QObject *parent = nullptr);
    ~frmUserPrinterUSB() override;

    // The program-wide printer (its creation also makes the printer choice
    // show its settings dialog); tests may install their own.
    static frmUserPrinterUSB &instance();
    static void setInstance(frmUserPrinterUSB *printer);
    // Makes the printer choice's Configuration button show this printer's
    // settings dialog.
    static void installSettingsDialog();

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

    // Receipt: PrintHead records the head; the status poll prints the
    // receipt once the print release is given.
    void PrintHead(const QString &strAccNo, const QString &strAcctName, const QString &strCustRef,
                   const QString &strBankRef, int intTotCheq, qint64 curTotAmt, const QString &strTransStat,
                   bool RepeatInd);
    void UsbStartPrint();
    void UsbStartPrint2();
    void PrintHeadUSB();
    QString BlurImageFile(const QString &FileToBeModified);
    const UsbReceiptHead &receiptHead() const { return m_head; }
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
    void setPrintRelease(PrintRelease *release) { m_release = release ? release : &m_ownRelease; }
    PrintRelease &printRelease() const { return *m_release; }
    void setReceiptContext(ReceiptContext *context) { m_context = context; }
    // Pause between two questions to the queue while waiting for it to
    // empty, in milliseconds.
    void setSpoolerWaitPause(int ms) { m_spoolerWaitPauseMs = ms; }

signals:
    void Failure();
    void NearPaperEnd();
    void PaperEnd();
    void ReceiptDelivered();
    void TicketTaken();
    void RecoverableJamEvent();

private:
    void controlQueue(int command, const QString &openFailed, const QString &refused);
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
    void printChequePictures();
    void printPageTail();
    void endFailedPrint(const std::exception &e, const QString &procedure);
    QString holderName() const;
    int previousState() const;
    int capturedDocuments() const;
    int customerLanguage() const;
    void loadSettingsWithFallback(bool showBox);

    std::unique_ptr<PrintQueue> m_ownQueue;
    std::unique_ptr<UsbStatus> m_ownStatus;
    PrintQueue *m_queue = nullptr;
    UsbStatus *m_status = nullptr;
    ReceiptContext *m_context = nullptr;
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
    // The words of the receipt being printed, in its language.
    UsbReceiptLabels m_labels = UsbReceiptLabels::english();
    int m_pageNo = 0;
    int m_pageCount = 0;
};
