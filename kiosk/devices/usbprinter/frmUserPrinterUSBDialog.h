#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class frmUserPrinterUSB;

// The settings and spooler dialog of the USB receipt printer: the printer to
// print on, the re-check tries and poll time, and four tasks on its queue.
class frmUserPrinterUSBDialog : public QDialog
{
    Q_OBJECT

public:
    explicit frmUserPrinterUSBDialog(frmUserPrinterUSB &printer, QWidget *parent = nullptr);

    QComboBox *cobPrinters = nullptr;
    QLineEdit *ReinitText = nullptr;
    QLineEdit *PollTimeText = nullptr;
    QPushButton *cmdGetSpoolerJob = nullptr;
    QPushButton *cmdPauseSpooler = nullptr;
    QPushButton *cmdPurgeSpooler = nullptr;
    QPushButton *cmdResumeSpooler = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void done(int result) override;

private:
    // Runs a device operation with the busy pointer shown.
    void busy(const std::function<void()> &work);
    void showDeviceState();

    frmUserPrinterUSB &m_printer;
};
