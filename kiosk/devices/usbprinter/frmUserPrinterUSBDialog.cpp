/*
 * Builds the dialog from the controls of its base class and hands each button on to the printer
 * object, which does the work. The constructor loads the printer first, and both ways out,
 * accept() and reject(), run through done().
 */
#include "kiosk/devices/usbprinter/frmUserPrinterUSBDialog.h"

#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmUserPrinterUSBDialog::frmUserPrinterUSBDialog(frmUserPrinterUSB &printer, QWidget *parent)
    : UsbPrinterDialog(printer, parent), m_printer(printer)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cobPrinters);
    layout->addWidget(queryOptions(QueryOrder::ReinitFirst));
    layout->addWidget(additionalTasks());
    layout->addLayout(okCancelButtons());

    loadDevice([this] { m_printer.Form_Load(); });
    showSharedState();

    // Connected last, so signals sent while the controls are being filled reach no slot connected
    // here.
    connectSharedControls();
    connect(cmdOk, &QPushButton::clicked, this, &frmUserPrinterUSBDialog::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUserPrinterUSBDialog::cmdCancel_Click);
}

void frmUserPrinterUSBDialog::cmdOk_Click()
{
    // Copied first, so that the printer's cmdOk_Click finds the name now chosen in the list.
    m_printer.cobPrinters = cobPrinters->currentText();
    busy([this] { m_printer.cmdOk_Click(); });
    accept();
}

void frmUserPrinterUSBDialog::cmdCancel_Click()
{
    busy([this] { m_printer.cmdCancel_Click(); });
    showSharedState();
    reject();
}

void frmUserPrinterUSBDialog::done(int result)
{
    m_printer.Form_Unload();
    QDialog::done(result);
}
