#pragma once

#include "kiosk/devices/printing/PrintQueueEntry.h"
#include "kiosk/devices/printing/PrintRelease.h"
#include "kiosk/devices/printing/ReceiptPrinter.h"
#include "kiosk/foundation/Receipt.h"

#include <QList>
#include <QTimer>

#include <memory>

class PrinterEngine;
class QWidget;

// A receipt printer on a serial port, whatever its paper. Nothing is printed
// when an operation is called: every operation queues entries into two
// parallel print queues, one per receipt language, and a 100 ms tick sends
// one entry per tick while the holder's print release is set. The same tick
// reads the printer's status, keeps its host state and runs the presenter's
// wait states. A receipt's head queues fields that are completed, when they
// are sent, from the receipt it was given.
//
// The engine, the queues, the tick, the presenter, the print services, the
// settings and their dialog are the same for every paper; each form supplies
// its command bytes, its receipt layout (head, pictures per page, cut and the
// fields it completes) and the layout of its own printouts.
class SerialReceiptPrinter : public ReceiptPrinter
{
    Q_OBJECT

public:
    // The settings of the settings dialog, shared by every form.
    struct Settings
    {
        int PortIndex = 2; // the engine gets port number PortIndex + 1
        int BaudRate = 230400;
        int Eject = 1; // 1: a cut ejects the ticket; else it is presented
    };

    // The paper commands of a form.
    struct Commands
    {
        QByteArray CutEject;
        QByteArray CutPresent;
        QByteArray Eject;
    };

    static inline const QString AppName = QStringLiteral("frmZarn");
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QByteArray StartUpCommand { "\x1D\xF0\x02\x1D\xF1\x02", 6 };

    // Slots of each ring after FlushQ; a ring grows when a receipt needs more.
    static constexpr int QueueSlots = 256;
    // Refusals of one entry (other than "not responding") before the printout
    // is given up.
    static constexpr int MaxRefusals = 3;

    ~SerialReceiptPrinter() override;

    // The holder's print release; without one the printer keeps its own.
    void setPrintRelease(PrintRelease *release) override;
    PrintRelease &printRelease() const { return *m_release; }

    bool Working() const { return m_working; }
    void setWorking(bool value) { m_working = value; }
    bool PrintOnce() const { return m_printOnce; }
    void setPrintOnce(bool value) { m_printOnce = value; }
    int intPage() const { return m_intPage; }
    void setIntPage(int value) { m_intPage = value; }
    int PrintEngChn() const { return m_printEngChn; }
    void setPrintEngChn(int value) { m_printEngChn = value; }

    bool DeviceClose();
    bool init(bool ToTestPrint);
    void FlushQ();

    // Receipt layout. The head takes the receipt whose fields its entries
    // are completed from when they are sent, and its language.
    void PrintBMP(const QString &strFileName);
    virtual void PrintHead(const Receipt &receipt, bool RepeatInd) = 0;
    void CutOnError(int intNoOfDocs);
    virtual void Cut(int intNoOfDocs) = 0;
    QString BlurImageFile(const QString &FileToBeModified);

    // Print services.
    bool AlignCAS(int WhichToPrint);
    bool PrintLog(const QString &FileName);
    bool PrintLine(const QString &LineStr, bool LineLastCut);
    bool PrintImg(const QString &ImgName, bool ImgLastCut);
    bool TestCASPrinter(const QString &LineStr, const QString &LineImg);
    bool GetPrinterStatus();
    int CountFileLines(const QString &FileToCount);
    static QString SplitAcctHolder(const QString &text, int width, int indent);
    static QString SplitAcctHN(const QString &text, int width, int indent);

    // Settings.
    Settings settings() const { return m_settings; }
    void setSettings(const Settings &settings) { m_settings = settings; }
    bool LoadSet(const QString &section);
    void SaveSet(const QString &section);
    void showSettings(QWidget *parent) override;

    // As the kiosk uses it: a receipt printer with a presenter, opened for
    // each use.
    bool hasPresenter() const override { return true; }
    bool staysOpen() const override { return false; }
    int pictureWidth() const override { return PictureWidth; }
    bool connectsByUsb() const override { return false; }
    bool open(bool testPrint) override { return init(testPrint); }
    void close() override { DeviceClose(); }
    bool working() const override { return Working(); }
    void flush() override { FlushQ(); }
    void head(const Receipt &receipt, bool repeat) override { PrintHead(receipt, repeat); }
    void picture(const QString &file) override { PrintBMP(file); }
    // The picture is masked where it lies; printing masks it again, to the
    // same bytes.
    void pictureTaken(const QString &file) override { BlurImageFile(file); }
    void cut(int documents) override { Cut(documents); }
    bool printFile(const QString &fileName) override { return PrintLog(fileName); }
    bool align(int whichToPrint) override { return AlignCAS(whichToPrint); }
    bool testPrint(const QString &text, const QString &picture) override { return TestCASPrinter(text, picture); }
    // The holder clears the release when the last cut has been printed; a
    // failure of the printer ends the wait undelivered.
    bool waitForDelivery(int limitMs) override;
    void withdrawPrintRelease() override { m_release->setBlnStartPrint(false); }
    static constexpr int PictureWidth = 640;
    // The receipt of the last head, whose fields are completed from it.
    const Receipt &receipt() const { return m_receipt; }

    // Diagnostic helpers.
    static void LogDebug(const QString &text);
    QString BytesToStr(const QList<PrintQueueEntry> &queue) const;

    // The tick; public so that tests can run it step by step.
    void tmrPrinter_Timer();
    bool tickRunning() const { return m_tmrPrinter.isActive(); }

    // The queues and the driver state, for the settings dialog and tests.
    const QList<PrintQueueEntry> &EnglishQueue() const { return m_englishQueue; }
    const QList<PrintQueueEntry> &ChineseQueue() const { return m_chineseQueue; }
    int QueueCount() const { return m_queueCount; }
    int WriteSlot() const { return m_writeSlot; }
    int ReadSlot() const { return m_readSlot; }
    int ReceiptEndSlot() const { return m_receiptEndSlot; }
    int PresenterState() const { return m_presenterState; }
    int PresenterTicks() const { return m_presenterTicks; }
    qint32 LastStatus() const { return m_lastStatus; }
    int NoResponseCount() const { return m_noResponseCount; }
    PrinterEngine &engine() const { return *m_engine; }

protected:
    enum Queue { English = 1, Chinese = 2 };

    // formName names the form in its error entries. Without an engine the
    // printer drives the serial-port engine.
    SerialReceiptPrinter(QString formName, Commands commands, std::unique_ptr<PrinterEngine> engine,
                         QObject *parent);

    // What each form supplies.
    // The start-up ticket of init, into the English queue after the release.
    virtual void queueTestTicket() = 0;
    // The alignment slip of AlignCAS, into the English queue after the
    // release, up to and with its last cut.
    virtual void queueAlignment(int WhichToPrint) = 0;
    // What PrintLog queues before the file's first line ("": nothing).
    virtual QByteArray logLeader() const = 0;
    // The feed PrintLog queues after the file's last line, from the lines of
    // the whole file and those since its last page mark ("": none).
    virtual QByteArray logEndFeed(int fileLines, int linesSinceCut) const = 0;
    // Cheque pictures on one page, and what goes before the n-th of a page.
    virtual int imagesPerPage() const = 0;
    virtual void queueBeforePicture(int pictureOnPage) { Q_UNUSED(pictureOnPage) }
    // Answers "not responding" to images that abort the printout.
    virtual int imageNoResponseLimit() const = 0;
    // The entry after which a receipt without cheque pictures goes on at its
    // last page.
    virtual bool isLastPageJump(const PrintQueueEntry &entry) const = 0;
    // Completes a head field (Kind 1) other than the exception code when it
    // is sent; notRetried: an empty entry that counts as sent.
    virtual void fillHeadField(PrintQueueEntry &entry, bool &notRetried) = 0;

    // The opening of every head: takes the receipt (a first head) and its
    // date and time, opens the page; returns the account as printed.
    QString openHead(const Receipt &receipt, bool RepeatInd);
    // The cut that ends a page or a receipt, by the eject setting.
    const QByteArray &cutCommand() const;
    const Commands &commands() const { return m_commands; }
    // The slot of the entry queued last.
    int lastWrittenSlot() const;

    void PutInQ(int queue, const QByteArray &data, int length, int cutMark, int kind, int fieldCode);
    // Writes one receipt item into both queues.
    void queueBoth(const QByteArray &english, const QByteArray &chinese, int cutMark, int kind, int fieldCode);
    void queueBoth(const QByteArray &data, int cutMark, int kind, int fieldCode);
    void queueImageBoth(const QString &english, const QString &chinese, int cutMark, int kind, int fieldCode);
    void queueEnglish(const QByteArray &data, int cutMark = PrintQueueEntry::NoCut);
    void queueEnglishImage(const QString &file);

    PrintRelease *m_release = &m_ownRelease;
    Settings m_settings;
    Receipt m_receipt;
    QString m_headDate;
    QString m_headTime;
    bool m_printOnce = false;
    int m_intPage = 0;
    int m_printEngChn = 1;
    bool m_receiptClosed = true;
    int m_imagesOnPage = 0;
    int m_receiptEndSlot = 0;
    int m_writeSlot = 0;

private:
    // Makes room when every slot holds an unsent entry.
    void growQueues();
    PrintQueueEntry GetFirstInQ() const;
    void UnloadLastInQ();

    void runTick();
    // Returns true when the tick ends here.
    bool checkStatusChange(qint32 status);
    bool runPresenter();
    void sendEntry();
    void applyPrintTimeField(PrintQueueEntry &entry, bool &notRetried);
    void abortPrinting(const QString &message);
    void stopTick();

    // The common opening of the print services; false when the printer is
    // not usable.
    bool openForService();

    QString m_formName;
    Commands m_commands;
    std::unique_ptr<PrinterEngine> m_engine;
    PrintRelease m_ownRelease;
    QTimer m_tmrPrinter;

    bool m_working = false;
    // The printer failed since init: what was released is not delivered,
    // even when closing the printer has taken the release back.
    bool m_failed = false;
    qint32 m_lastStatus = 0;
    bool m_nearEndReported = false;
    int m_presenterState = 0;
    int m_presenterTicks = 0;
    int m_noResponseCount = 0;
    int m_refusalCount = 0;

    QList<PrintQueueEntry> m_englishQueue;
    QList<PrintQueueEntry> m_chineseQueue;
    int m_queueCount = 0;
    int m_chineseWriteSlot = 0;
    int m_readSlot = 0;
};
