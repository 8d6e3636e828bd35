#pragma once

#include "kiosk/devices/printing/PrintQueue.h"
#include "kiosk/devices/printing/PrintRelease.h"
#include "kiosk/devices/printing/PrinterObject.h"
#include "kiosk/devices/printing/ReceiptPrinter.h"
#include "kiosk/devices/printing/UsbSpooler.h"
#include "kiosk/devices/printing/UsbStatus.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;

// What the USB receipt printers have in common, whatever their paper: a CUPS
// queue they print through and control, a status monitor that watches the
// printer, the printer name their settings store, the print release, the
// status timer and the fields their settings dialogs edit.
class UsbReceiptPrinter : public ReceiptPrinter
{
    Q_OBJECT

public:
    static inline const QString StartUpSection = QStringLiteral("StartUp Settings");
    static inline const QString DummySection = QStringLiteral("DummyKey");
    static inline const QString PrinterNameKey = QStringLiteral("Printer Name");
    // What GetSpoolerJob answers when the queue cannot be read.
    static constexpr int QueueUnreadable = UsbSpooler::QueueUnreadable;
    // Model code given to the status monitor.
    static constexpr int PrinterModel = 200;

    ~UsbReceiptPrinter() override;

    // Public members.
    bool Working = false;
    // The language of the next receipt: 1 English, any other value Chinese.
    int PrintEngChn = 1;
    int intPage = 0;
    bool isPaperAvailable = false;
    // The cheque pictures to print with the receipt, one file name each; the
    // holder hands them over (picture()).
    QStringList lstFrontDith;
    long UsbPrinterHandle = 0;

    // What the settings dialog's controls hold: the chosen printer's name and
    // the poll time and reset tries boxes.
    QString cobPrinters;
    QString PollTimeText = QStringLiteral("1000");
    QString ReinitText = QStringLiteral("3");

    // The status timer; each printer ticks it its own way.
    QTimer *tmrUserPrinterUSB = nullptr;

    // Print queue of the current printer.
    void PauseSpooler();
    void ResumeSpooler();
    void PurgeSpooler();
    int GetSpoolerJob();
    void cmdGetSpoolerJob_Click();

    // Settings: LoadSet returns true when loading failed.
    bool LoadSet(const QString &section);
    void SaveSet(const QString &section);
    bool printerFound() const { return m_found; }
    QStringList installedPrinters();

    // Read-only views for diagnostics and tests.
    long lastStatusWord() const { return m_lastStatus; }
    const QStringList &chineseLabels() const { return m_chineseLabels; }

    // The holder's print release (the main window's blnStartPrint); without
    // one the printer keeps its own.
    void setPrintRelease(PrintRelease *release) override { m_release = release ? release : &m_ownRelease; }
    PrintRelease &printRelease() const { return *m_release; }

    // As the kiosk uses it: a receipt printer without a presenter that stays
    // open, its status timer watching it; it ends its pages itself and prints
    // a released receipt at once.
    bool hasPresenter() const override { return false; }
    bool staysOpen() const override { return true; }
    bool connectsByUsb() const override { return true; }
    bool working() const override { return Working; }
    void picture(const QString &file) override { lstFrontDith.append(file); }
    void cut(int) override { }
    // What was released is printed at once; it is delivered once its last
    // document went to the print system and each of its jobs was completed,
    // within limitMs, by a printer that still answers well. A job not
    // completed is cancelled, so it never comes out later. Nothing to take
    // back.
    bool waitForDelivery(int limitMs) override;
    void withdrawPrintRelease() override { }
    // Pause between two questions to the queue while waiting for it to
    // empty, in milliseconds.
    void setSpoolerWaitPause(int ms) { m_spoolerWaitPauseMs = ms; }

signals:
    // Besides the five events of every receipt printer.
    void RecoverableJamEvent();

protected:
    // The settings are kept under appName; a printer name never stored reads
    // as defaultPrinterName. Null queue or status: the CUPS ones.
    UsbReceiptPrinter(const QString &appName, const QString &defaultPrinterName, PrintQueue *queue,
                      UsbStatus *status, QObject *parent);

    // The printer object the pages are drawn on; the print system's printer
    // the queue tasks address is its device.
    virtual const PrinterObject &printerObject() const = 0;
    QString deviceName() const { return printerObject().DeviceName(); }
    // Whether a status read shows a printer that answers and can print.
    virtual bool statusIsReady(const UsbStatus::Reply &status) const = 0;

    // Starts the status monitor on that printer and logs its firmware
    // release; false, with the failure logged and raised, when it cannot.
    bool startMonitor(const QString &printer);
    // Loads the start-up settings with the loader; when that fails, tells so
    // (showBox: in a message box, else in a warning line) and loads the
    // defaults instead.
    void loadWithFallback(const std::function<bool(const QString &)> &loader, bool showBox);
    // The printer the settings name is not installed: logs why (a print
    // server that cannot be reached, or a name it does not know) and raises
    // Failure.
    void reportPrinterNotFound();

    // The print jobs of the documents ended since the jobs were last
    // forgotten or followed to their end: the printer object's documents
    // are taken as jobs of the queue.
    void followJobsOf(PrinterObject &printer);
    void forgetJobs() { m_jobs.clear(); }
    // Keeps the event loop running until every job followed is completed,
    // at most limitMs: false, with the reason, when one cannot be, or the
    // printer cannot print it, or the time is up; the jobs not completed
    // are then cancelled. Either way the jobs are no longer followed.
    bool awaitJobs(int limitMs, QString *why);
    // Cancels the jobs followed that are not completed, and forgets them.
    void cancelJobs();

    std::unique_ptr<PrintQueue> m_ownQueue;
    std::unique_ptr<UsbStatus> m_ownStatus;
    PrintQueue *m_queue = nullptr;
    UsbStatus *m_status = nullptr;
    PrintRelease m_ownRelease;
    PrintRelease *m_release = &m_ownRelease;

    // The printer name the settings hold, and whether the print system has it.
    QString m_printerName;
    bool m_found = false;
    QStringList m_chineseLabels;

    // The status monitor's printer number: always the first printer.
    const int m_printerNumber = 0;
    // The status word of the last read, kept from tick to tick.
    long m_lastStatus = 0;
    int m_spoolerWaitPauseMs = 100;
    QList<int> m_jobs;

private:
    const QString m_appName;
    const QString m_defaultPrinterName;
};
