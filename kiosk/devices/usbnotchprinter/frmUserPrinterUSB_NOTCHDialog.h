#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class frmUserPrinterUSB_NOTCH;

// The settings dialog of the notch printer, "USB Printer setup..": the
// printer to print on, the poll time and reset tries, the notch offset and
// the near-paper-end allowance it stores, the queue tasks, the alignment
// print and the printer's own notch distance command.
class frmUserPrinterUSB_NOTCHDialog : public QDialog
{
    Q_OBJECT

public:
    explicit frmUserPrinterUSB_NOTCHDialog(frmUserPrinterUSB_NOTCH &printer, QWidget *parent = nullptr);

    QComboBox *cobPrinters = nullptr;
    QLineEdit *PollTimeText = nullptr;
    QLineEdit *ReinitText = nullptr;
    QPushButton *cmdAlignCAS = nullptr;
    QPushButton *cmdGetSpoolerJob = nullptr;
    QPushButton *cmdPauseSpooler = nullptr;
    QPushButton *cmdPurgeSpooler = nullptr;
    QPushButton *cmdResumeSpooler = nullptr;
    QComboBox *cboNotchDistance = nullptr;
    QPushButton *cmdSetNotch = nullptr;
    QLineEdit *txtNotchDistance = nullptr;
    QPushButton *cmdNotchDistanceHelp = nullptr;
    QLineEdit *txtNPEOffset = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    // Runs a device operation with the busy pointer shown.
    void busy(const std::function<void()> &work);
    void showDeviceState();

    frmUserPrinterUSB_NOTCH &m_printer;
};
