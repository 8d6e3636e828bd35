#pragma once

#include "kiosk/devices/printing/UsbReceiptHead.h"
#include "kiosk/devices/printing/UsbReceiptLabels.h"
#include "kiosk/devices/printing/UsbReceiptPrinter.h"
#include "kiosk/foundation/Receipt.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class QWidget;

// The USB receipt printer: a printer of the operating system's print system
// (a CUPS queue), watched through a status monitor. It prints the customer's
// receipt when the print release is given, a few supervisor print-outs, and
// controls its print queue. Its settings dialog is frmUserPrinterUSBDialog.
class frmUserPrinterUSB : public UsbReceiptPrinter
{
    Q_OBJECT

public:
    static inline const QString AppName = QStringLiteral("Zarn USB Printer");
    static inline const QString DefaultPrinterName = QStringLiteral("Custom VKP80 (200dpi)");
    // Paper size the blank CAS form is printed on.
    static constexpr int CasFormPaperSize = 127;

    // Null queue or status: the CUPS ones.
    explicit frmUserPrinterUSB(PrintQueue *queue = nullptr, UsbStatus *status = nullptr,
                               QObject *parent = nullptr);
    ~frmUserPrinterUSB() override;

    // The program-wide printer; tests may install their own.
    static frmUserPrinterUSB &instance();
    static void setInstance(frmUserPrinterUSB *printer);

    // Public members. The dialog's re-check tries and poll time boxes are not
    // stored: 3 and 1000 each time the dialog loads.
    int MyPaperSize = 0;
    int My120Papersize = 0;

    // Device life cycle.
    bool init(int polltime, bool TestPrint);
    void DeviceClose();
    void FlushQ();
    long RecoverPrinter();

    // Papers of the current printer.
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

    // Settings (LoadSet and SaveSet: the printer name alone).
    void ProgramSet();
    QString savedPrinterName() const { return m_printerName; }
    QString selectedPrinter() const { return m_selectedPrinter; }

    // What loading and closing the settings dialog do to the device.
    void Form_Load();
    void Form_Unload();
    void cmdOk_Click();
    void cmdCancel_Click();

    // Timers and their ticks.
    QTimer *tmrReinitTries = nullptr;
    void tmrUserPrinterUSB_Timer();
    void tmrReinitTries_Timer();

    // Read-only views for diagnostics and tests.
    int failedReadLimit() const { return m_failedReadLimit; }
    int recheckLimit() const { return m_recheckLimit; }
    long failedReadCount() const { return m_failedReads; }
    long recheckCount() const { return m_recheckCount; }
    const QStringList &thaiLabels() const { return m_thaiLabels; }

    // As the kiosk uses it: it cuts its pages itself, its status poll
    // watching it.
    QString displayName() const override { return QStringLiteral("USB printer"); }
    int pictureWidth() const override { return PictureWidth; }
    bool open(bool testPrint) override { return init(PollTimeText.trimmed().toInt(), testPrint); }
    void close() override { DeviceClose(); }
    void flush() override { FlushQ(); }
    void head(const Receipt &receipt, bool repeat) override { PrintHead(receipt, repeat); }
    bool printFile(const QString &fileName) override { return PrintLog(fileName); }
    bool align(int whichToPrint) override { return AlignCAS(whichToPrint); }
    bool testPrint(const QString &text, const QString &picture) override { return TestCASPrinter(text, picture); }
    void showSettings(QWidget *parent) override;
    static constexpr int PictureWidth = 600;

protected:
    const PrinterObject &printerObject() const override;
    bool statusIsReady(const UsbStatus::Reply &status) const override;

private:
    void findPaperSizes(const QString &printer, int &RollSize, int &Size120);
    void readPaperSizes(const QString &printer, const QString &rollMissing);
    void setPaperSize(int number);
    void setReceiptFont();
    void printAsteriskPattern();
    void readLabelFiles();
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
    // Prints a receipt with print: delivered when it ends, else given up
    // (endFailedPrint, naming the procedure).
    void deliverReceipt(const QString &procedure, const std::function<void()> &print);
    void endFailedPrint(const std::exception &e, const QString &procedure);
    void receiptNotDelivered(const QString &why);
    void loadSettingsWithFallback(bool showBox);

    QString m_selectedPrinter;
    QList<PaperInfo> m_papers;

    QStringList m_thaiLabels;

    int m_failedReadLimit = 0;
    int m_recheckLimit = 0;
    long m_failedReads = 0;
    long m_recheckCount = 0;

    UsbReceiptHead m_head;
    Receipt m_receipt;
    // The words of the receipt being printed, in its language.
    UsbReceiptLabels m_labels = UsbReceiptLabels::english();
    int m_pageNo = 0;
    int m_pageCount = 0;
};
