#pragma once

#include "kiosk/devices/printing/UsbPrinterDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class frmUserPrinterUSB_NOTCH;

// The settings dialog of the notch printer, "USB Printer setup..": the
// printer to print on, the poll time and reset tries, the notch offset and
// the near-paper-end allowance it stores, the queue tasks, the alignment
// print and the printer's own notch distance command.
class frmUserPrinterUSB_NOTCHDialog : public UsbPrinterDialog
{
    Q_OBJECT

public:
    explicit frmUserPrinterUSB_NOTCHDialog(frmUserPrinterUSB_NOTCH &printer, QWidget *parent = nullptr);

    QPushButton *cmdAlignCAS = nullptr;
    QComboBox *cboNotchDistance = nullptr;
    QPushButton *cmdSetNotch = nullptr;
    QLineEdit *txtNotchDistance = nullptr;
    QPushButton *cmdNotchDistanceHelp = nullptr;
    QLineEdit *txtNPEOffset = nullptr;

private:
    void showDeviceState();

    frmUserPrinterUSB_NOTCH &m_printer;
};
