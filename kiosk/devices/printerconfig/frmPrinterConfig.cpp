#include "kiosk/devices/printerconfig/frmPrinterConfig.h"

#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmPrinterConfig::frmPrinterConfig(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Printer Configuration"));
    auto *frame = new QGroupBox(QStringLiteral("Select Printer"), this);
    optUSB = new QRadioButton(UsbPrinter, frame);
    optSerial = new QRadioButton(SerialPrinter, frame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(optUSB);
    frameLayout->addWidget(optSerial);

    auto *cmdConfig = new QPushButton(QStringLiteral("Configuration"), this);
    auto *cmdSaveSetting = new QPushButton(QStringLiteral("Save Setting"), this);
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdConfig);
    buttons->addWidget(cmdSaveSetting);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(cmdConfig, &QPushButton::clicked, this, &frmPrinterConfig::cmdConfig_Click);
    connect(cmdSaveSetting, &QPushButton::clicked, this, &frmPrinterConfig::cmdSaveSetting_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrinterConfig::cmdCancel_Click);

    init();
    if (gFlags.UsbPrinterInUse != 0)
        optUSB->setChecked(true);
    else
        optSerial->setChecked(true);
}

void frmPrinterConfig::init()
{
    const QString text = gSettings.readIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"));
    gFlags.UsbPrinterInUse = text == SerialPrinter ? 0 : 1;
}

QString frmPrinterConfig::choice() const
{
    return optSerial->isChecked() ? SerialPrinter : UsbPrinter;
}

void frmPrinterConfig::storeChoice()
{
    // A failed write leaves the old choice in the file; nothing to report.
    if (gSettings.IniObject)
        gSettings.IniObject->WriteINI(QStringLiteral("Printer"), QStringLiteral("Printer Type"), choice(),
                                      gSettings.IniFile);
}

void frmPrinterConfig::cmdConfig_Click()
{
    const auto &showSettings = optSerial->isChecked() ? showSerialPrinterSettings : showUsbPrinterSettings;
    if (showSettings)
        showSettings(this);
    storeChoice();
}

void frmPrinterConfig::cmdSaveSetting_Click()
{
    storeChoice();
    close();
}

void frmPrinterConfig::cmdCancel_Click()
{
    close();
}
