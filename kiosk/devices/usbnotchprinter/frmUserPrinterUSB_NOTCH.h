#pragma once

#include "kiosk/devices/printing/UsbReceiptPrinter.h"
#include "kiosk/devices/printing/UsbStatus.h"
#include "kiosk/devices/usbnotchprinter/MillimetrePrinter.h"
#include "kiosk/devices/usbnotchprinter/NotchReceiptRecord.h"
#include "kiosk/foundation/Receipt.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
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
class frmUserPrinterUSB_NOTCH : public UsbReceiptPrinter
{
    Q_OBJECT

public:
    static inline const QString AppName = QStringLiteral("Zarn USB Notch Printer");
    static inline const QString NotchDistanceKey = QStringLiteral("NotchDistance");
    static inline const QString NPEOffsetKey = QStringLiteral("NPEOffset");
    // INI [Printer] key naming its Chinese label file in the image folder.
    static inline const QString LabelFileKey = QStringLiteral("txtChiCasNotch");
    // Not a valid CUPS queue name (CUPS refuses blanks and "/" in one): a
    // site names its own queue in the dialog.
    static inline const QString DefaultPrinterName = QStringLiteral("Custom VKP80 NOTCH (200dpi)");
    // The printer driver's paper numbers of the notch form and the test paper;
    // the INI file names their media ([Printer] NotchPaper, NotchTestPaper).
    static constexpr int NotchPaperSize = 119;
    static constexpr int TestPaperSize = 121;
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
    bool isPaperNotAvailWhenPrint = false;
    // Where printing starts below the notch, in millimetres (may be negative).
    int NotchDistance = 0;
    // Receipts allowed after near paper end: 0 none, a positive number that
    // many, a negative number no limit.
    int NPEOffset = 0;
    // Whether the receipt carries the cheque pictures (the customer's choice,
    // taken from the receipt).
    bool PrintChequeImages = true;

    // What the settings dialog's controls hold besides the printer, the poll
    // time and the reset tries.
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

    // What the printer says after a form went out: ready (near paper end
    // included), paper out, or a fault (a read that failed, a jam, an
    // unrecoverable error), which is no delivery.
    enum class FormCheck { Ready, PaperOut, Fault };
    // Waits until the forms sent were printed (their jobs completed; one
    // that cannot be is cancelled and is a fault), gives the printer the
    // time to move the paper, then reads its status; a fault is logged. The
    // first near paper end it meets raises NearPaperEnd.
    FormCheck WaitPrinterStatus();
    // The log line's leader for a status word that is a fault of the
    // printer whatever else it says (a jam, an unrecoverable error); empty
    // for any other word.
    static QString printerFault(long statusWord);

    // Settings: the loaders return true when loading failed (LoadSet and
    // SaveSet: the printer name).
    bool LoadNotchDistance(const QString &section);
    bool LoadNPEOffset(const QString &section);
    void SaveNotchDistance(const QString &section);
    void SaveNPEOffset(const QString &section);
    void ProgramSet();
    void ShowNPEOffsetHelp();
    QString printerName() const { return m_printerName; }

    // What the settings dialog's load and buttons do to the device.
    void Form_Load();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdAlignCAS_Click();
    void cmdNotchDistanceHelp_Click();
    void cmdSetNotch_Click();

    // The status timer's tick; the short status timer is never started.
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

    // As the kiosk uses it: it ends its forms itself, its status tick
    // watching it.
    QString displayName() const override { return QStringLiteral("USB notch printer"); }
    int pictureWidth() const override { return PictureWidth; }
    bool open(bool testPrint) override;
    void close() override { DeviceClose(); }
    void flush() override { FlushQ(); }
    void head(const Receipt &receipt, bool repeat) override { PrintHead(receipt, repeat); }
    bool printFile(const QString &fileName) override { return PrintLog(fileName); }
    bool align(int whichToPrint) override { return AlignCAS(whichToPrint); }
    bool testPrint(const QString &text, const QString &picture) override { return TestCASPrinter(text, picture); }
    void showSettings(QWidget *parent) override;
    // The cheque pictures are printed 75 mm wide: 591 dots at 200 dpi.
    static constexpr int PictureWidth = 591;
    // How long the status wait lets the printer move the paper before it
    // reads, in ms.
    void setStatusWait(int ms) { m_statusWaitMs = ms; }

protected:
    const PrinterObject &printerObject() const override { return m_printer.device(); }
    // Ready: read, no fault, paper present (near its end included).
    bool statusIsReady(const UsbStatus::Reply &status) const override
    {
        return status.result == UsbStatus::ReadOk && printerFault(status.second).isEmpty()
            && !(status.second & PaperNotPresentBit);
    }

private:
    bool loadNumber(const QString &section, const QString &key, int *value, QString *field);
    void readLabelFile();
    QString chineseLabel(int field) const;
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
    // What a form check that did not pass does to the receipt.
    void stopReceipt(FormCheck check);
    void partialDelivery();
    void undelivered();
    void failedReceipt(const std::exception &e);

    MillimetrePrinter m_printer;

    int m_printLanguage = 1;
    // The receipt being prepared, and its head as the form prints it.
    Receipt m_receipt;
    NotchReceiptRecord m_record;
    int m_currentPage = 0;
    int m_totalPages = 0;
    bool m_nearPaperEnd = false;
    int m_receiptsAfterNearPaperEnd = 0;
    int m_resetRetryLimit = 0;
    int m_statusWaitMs = 2000;
};
