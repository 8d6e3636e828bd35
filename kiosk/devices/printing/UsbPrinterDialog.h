#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class UsbReceiptPrinter;

// What the settings dialogs of the USB receipt printers share, "USB Printer
// setup..": the printer to print on, the poll time and reset tries, the
// tasks on the printer's queue and the OK and Cancel buttons. Each field
// writes what it holds into the device as it changes.
class UsbPrinterDialog : public QDialog
{
    Q_OBJECT

public:
    QComboBox *cobPrinters = nullptr;
    QLineEdit *PollTimeText = nullptr;
    QLineEdit *ReinitText = nullptr;
    QPushButton *cmdGetSpoolerJob = nullptr;
    QPushButton *cmdPauseSpooler = nullptr;
    QPushButton *cmdPurgeSpooler = nullptr;
    QPushButton *cmdResumeSpooler = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    UsbPrinterDialog(UsbReceiptPrinter &printer, QWidget *parent);

    // The "Query Options" frame; the live printer's dialog has always shown
    // the reset tries first, the notch printer's the poll time.
    enum class QueryOrder { PollTimeFirst, ReinitFirst };
    QGroupBox *queryOptions(QueryOrder order);
    // The "Additional Tasks" frame: the lead button, when one is given, then
    // the four queue tasks.
    QGroupBox *additionalTasks(QPushButton *lead = nullptr);
    QHBoxLayout *okCancelButtons();

    // Fills the printer list and lets the device load its settings
    // (formLoad), the busy pointer shown meanwhile.
    void loadDevice(const std::function<void()> &formLoad);
    // From now on the fields write into the device and the queue task
    // buttons act on its queue.
    void connectSharedControls();
    // Shows the device's printer, poll time and reset tries.
    void showSharedState();
    // Runs a device operation with the busy pointer shown.
    void busy(const std::function<void()> &work);

private:
    UsbReceiptPrinter &m_device;
};
