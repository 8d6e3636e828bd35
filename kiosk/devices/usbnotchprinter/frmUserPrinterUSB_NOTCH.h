#pragma once

#include "kiosk/devices/receiptprinter/PrintRelease.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinter.h"
#include "kiosk/devices/usbnotchprinter/MillimetrePrinter.h"
#include "kiosk/devices/usbnotchprinter/NotchReceiptRecord.h"
#include "kiosk/devices/usbprinter/PrintQueue.h"
#include "kiosk/devices/usbprinter/UsbSpooler.h"
#include "kiosk/devices/usbprinter/UsbStatus.h"
#include "kiosk/foundation/Receipt.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

// The USB receipt printer for notch-marked paper: a roll of pre-printed
// deposit forms (CAS forms) whose boundaries the printer finds by a notch.
// Like the live USB printer it prints through a CUPS queue and is watched
// through the status monitor; its pages are laid out in millimetres on a
// printer object of its own, from NotchDistance below the notch. It is also
// its own settings dialog (frmUserPrinterUSB_NOTCHDialog), with settings of
// its own, apart from the live printer's. The kiosk can hold it as its
// receipt printer (the model "USB Notch Printer"); the printer choice's
// window does not offer it.
class frmUserPrinterUSB_NOTCH : public ReceiptPrinter
{
    Q_OBJECT

public:
    static inline const QString AppName = QStringLiteral("Zarn USB Notch Printer");
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QString DummySection = QStringLiteral("DummyKey");
    static inline const QString PrinterNameKey = QStringLiteral("Printer Name");
    static inline const QString NotchDistanceKey = QStringLiteral("NotchDistance");
    static inline const QString NPEOffsetKey = QStringLiteral("NPEOffset");
    // Not a valid CUPS queue name (CUPS refuses blanks and "/" in one): a
    // site names its own queue in the dialog.
    static inline const QString DefaultPrinterName = QStringLiteral("Custom VKP80 NOTCH (200dpi)");
    static constexpr int QueueUnreadable = UsbSpooler::QueueUnreadable;
    // The printer driver's paper numbers of the notch form and the test paper;
    // the INI file names their media ([Printer] NotchPaper, NotchTestPaper).
    static constexpr int NotchPaperSize = 119;
    static constexpr int TestPaperSize = 121;
    // Model code given to the status monitor.
    static constexpr int PrinterModel = 200;
    // Result of a status read that the monitor refused the printer for.
    static constexpr long InvalidHandle = 240;
    // Status word bits the device acts on.
    static constexpr long PaperNotPresentBit = 0x01;
    static constexpr long NearPaperEndBit = 0x04;

    // Null queue or status: the CUPS ones.
    explicit frmUserPrinterUSB_NOTCH(PrintQueue *queue = nullptr, UsbStatus *status = nullptr,
                                     QObject *parent = nullptr);
    ~frmUserPrinterUSB_NOTCH() override;

    // The program-wide notch printer; tests may install their own.
    static frmUserPrinterUSB_NOTCH &instance();
    static void setInstance(frmUserPrinterUSB_NOTCH *printer);

    // Public members.
    bool Working = false;
    // The language of the next receipt: 1 English, any other value Chinese.
    int PrintEngChn = 1;
    int intPage = 0;
    bool isPaperAvailable = false;
    bool isPaperNotAvailWhenPrint = false;
    // Where printing starts below the notch, in millimetres (may be negative).
    int NotchDistance = 0;
    // Receipts allowed after near paper end: 0 none, a positive number that
    // many, a negative number no limit.
    int NPEOffset = 0;
    // Whether the receipt carries the cheque pictures (the customer's choice,
    // taken from the receipt).
    bool PrintChequeImages = true;
    // The cheque pictures to print with the receipt, one file name each; the
    // holder hands them over (picture()).
    QStringList lstFrontDith;

    // What the settings dialog's controls hold.
    QString cobPrinters = QStringLiteral("No printer");
    QString PollTimeText = QStringLiteral("1000");
    QString ReinitText = QStringLiteral("3");
    QString cboNotchDistance = QStringLiteral("Notch Distance (mm)");
    QString txtNotchDistance = QStringLiteral("0");
    QString txtNPEOffset = QStringLiteral("0");

    // Device life cycle.
    void DeviceClose();
    bool init(int polltime, bool TestPrint);
    // Records the receipt and its head, in the receipt's language; the status
    // tick prints it once the print release is given.
    void PrintHead(const Receipt &receipt, bool RepeatInd);
    void FlushQ();
    bool AlignCAS(int WhichToPrint);
    void PrintAsteric();

    // Head and report print-outs (nothing in the kiosk calls them).
    // PrintHeadUSB throws ZarnError when its head picture cannot be loaded.
    void PrintHeadUSB();
    bool PrintLog(const QString &FileName);

    // Printer reset, test print, image masking.
    long RecoverPrinter();
    bool TestCASPrinter(const QString &LineStr, const QString &LineImg);
    QString BlurImageFile(const QString &FileName);

    // Print queue of the current printer.
    void PauseSpooler();
    void ResumeSpooler();
    void PurgeSpooler();
    int GetSpoolerJob();

    // Receipts on notch paper. PrintWithNotchHead throws on a failure; the
    // receipt print traps it.
    void PrintWithNotchHead();
    void PrintWithNotch();

    // Diagnostics.
    void DebugPrinterSetting(const QString &State);
    void ResetPrinterScale();
    bool SendUSBCommand(const QByteArray &pBytes);

    // The page tail of a print-out; nothing in the kiosk calls it.
    void PrintPageTail(long selector);
    // Ends the current document; nothing in the kiosk calls it.
    void EndPrintJob();
    // Prints "dummy printing" on its own document; nothing in the kiosk calls it.
    void DummyPrint();

    // Waits for the printer, then reads its status: false only when paper is
    // not present. The first near paper end it meets raises NearPaperEnd.
    bool WaitPrinterStatus();

    // Settings: the loaders return true when loading failed.
    bool LoadSet(const QString &section);
    bool LoadNotchDistance(const QString &section);
    bool LoadNPEOffset(const QString &section);
    void SaveSet(const QString &section);
    void SaveNotchDistance(const QString &section);
    void SaveNPEOffset(const QString &section);
    void ProgramSet();
    void ShowNPEOffsetHelp();
    QString printerName() const { return m_printerName; }
    bool printerFound() const { return m_found; }
    QStringList installedPrinters();

    // What the settings dialog's load and buttons do to the device.
    void Form_Load();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdAlignCAS_Click();
    void cmdGetSpoolerJob_Click();
    void cmdNotchDistanceHelp_Click();
    void cmdSetNotch_Click();

    // The status timer and its tick; the short status timer is never started.
    QTimer *tmrUserPrinterUSB = nullptr;
    QTimer *tmrShortPrinterStatus = nullptr;
    void tmrUserPrinterUSB_Timer();

    // The printer object the pages are laid out on.
    MillimetrePrinter &printer() { return m_printer; }

    // Read-only views for diagnostics and tests.
    const NotchReceiptRecord &receiptRecord() const { return m_record; }
    int printLanguage() const { return m_printLanguage; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    bool nearPaperEndFlag() const { return m_nearPaperEnd; }
    int receiptsAfterNearPaperEnd() const { return m_receiptsAfterNearPaperEnd; }
    int resetRetryLimit() const { return m_resetRetryLimit; }
    long lastStatusWord() const { return m_lastStatus; }
    const QStringList &chineseLabels() const { return m_chineseLabels; }
    long UsbPrinterHandle = 0;

    // The holder's print release (the main window's blnStartPrint); without
    // one the printer keeps its own.
    void setPrintRelease(PrintRelease *release) override { m_release = release ? release : &m_ownRelease; }
    PrintRelease &printRelease() const { return *m_release; }

    // As the kiosk uses it: a receipt printer without a presenter that stays
    // open, its status tick watching it; it ends its forms itself and prints
    // a released receipt at once.
    QString displayName() const override { return QStringLiteral("USB notch printer"); }
    bool hasPresenter() const override { return false; }
    bool staysOpen() const override { return true; }
    int pictureWidth() const override { return PictureWidth; }
    bool connectsByUsb() const override { return true; }
    bool open(bool testPrint) override;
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
    // The cheque pictures are printed 75 mm wide: 591 dots at 200 dpi.
    static constexpr int PictureWidth = 591;
    // How long the status wait lets the printer move the paper before it
    // reads, and the pause between two questions to the queue, in ms.
    void setStatusWait(int ms) { m_statusWaitMs = ms; }
    void setSpoolerWaitPause(int ms) { m_spoolerWaitPauseMs = ms; }

signals:
    // Besides the five events of every receipt printer.
    void RecoverableJamEvent();

private:
    // Settings loading with the fallback to the defaults; showBox: a message
    // box tells of the failure, else a warning line.
    void loadWithFallback(bool (frmUserPrinterUSB_NOTCH::*loader)(const QString &), bool showBox);
    bool loadNumber(const QString &section, const QString &key, int *value, QString *field);
    void readLabelFile();
    QString chineseLabel(int field) const;
    QString deviceName() { return m_printer.device().DeviceName(); }
    // The paper of that number, on the media the INI key names; throws
    // ZarnError when the key names none.
    void setPaper(int number, const QString &mediaKey);
    void setCourierFont(int pointSize);
    void setMingLiUFont(int pointSize);

    // The status tick's parts: a failure that closes the device, the reads
    // after a printer reset (nothing when the device was closed), and the
    // release of the receipt.
    void closeWithFailure(const QString &line);
    std::optional<UsbStatus::Reply> readAfterReset(const UsbStatus::Reply &failed);
    void releaseReceipt();
    // The poll time of the settings dialog's field, as init takes it.
    int pollTimeOfField() const;

    // The receipt's parts.
    void printOrSkip(const QString &text);
    void printPageNumber(bool shortForm);
    void endForm(double endMark);
    void partialDelivery();
    void failedReceipt(const std::exception &e);

    std::unique_ptr<PrintQueue> m_ownQueue;
    std::unique_ptr<UsbStatus> m_ownStatus;
    PrintQueue *m_queue = nullptr;
    UsbStatus *m_status = nullptr;
    PrintRelease m_ownRelease;
    PrintRelease *m_release = &m_ownRelease;
    MillimetrePrinter m_printer;

    QString m_printerName;
    bool m_found = false;
    QStringList m_chineseLabels;

    // The status monitor's printer number: always the first printer.
    const int m_printerNumber = 0;
    int m_printLanguage = 1;
    // The receipt being prepared, and its head as the form prints it.
    Receipt m_receipt;
    NotchReceiptRecord m_record;
    int m_currentPage = 0;
    int m_totalPages = 0;
    bool m_nearPaperEnd = false;
    int m_receiptsAfterNearPaperEnd = 0;
    int m_resetRetryLimit = 0;
    // The status word of the last read, kept from tick to tick.
    long m_lastStatus = 0;
    int m_statusWaitMs = 2000;
    int m_spoolerWaitPauseMs = 100;
};
