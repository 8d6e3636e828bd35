#pragma once

#include "kiosk/devices/printing/UsbPrinterDialog.h"

class frmUserPrinterUSB;

// The settings and spooler dialog of the USB receipt printer: the printer to
// print on, the re-check tries and poll time, and four tasks on its queue.
class frmUserPrinterUSBDialog : public UsbPrinterDialog
{
    Q_OBJECT

public:
    explicit frmUserPrinterUSBDialog(frmUserPrinterUSB &printer, QWidget *parent = nullptr);

    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void done(int result) override;

private:
    frmUserPrinterUSB &m_printer;
};
