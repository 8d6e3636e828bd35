/*
 * Lets the user pick a receipt printer model with radio buttons and writes the pick to the INI
 * file. The constructor builds a button per offered model, brings the stored model into use and
 * checks the button that matches it. Configuration and Save Setting both write what choice
 * returns, while Cancel only closes.
 */
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"

#include "kiosk/devices/printing/ReceiptPrinter.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinterModels.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmPrinterConfig::frmPrinterConfig(QWidget *parent)
    : QDialog(parent),
      showModelSettings([](const ReceiptPrinterModel &model, QWidget *owner) { model.printer().showSettings(owner); })
{
    setWindowTitle(QStringLiteral("Printer Configuration"));
    auto *frame = new QGroupBox(QStringLiteral("Select Printer"), this);
    auto *frameLayout = new QVBoxLayout(frame);
    for (const ReceiptPrinterModel &model : receiptPrinterModels()) {
        if (!model.offered)
            continue;
        // The text must stay exactly model.choice: it is compared with m_inUse, passed to
        // receiptPrinterModel and written to the INI file.
        auto *button = new QRadioButton(model.choice, frame);
        frameLayout->addWidget(button);
        modelButtons << button;
        // Either pointer stays null when its model is not offered.
        if (model.choice == UsbPrinter)
            optUSB = button;
        else if (model.choice == SerialPrinter)
            optSerial = button;
    }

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

    // This comes before m_inUse is read, so that the stored model is checked rather than one
    // chosen earlier. Opening the window is thus enough to change the model in use.
    init();
    m_inUse = ReceiptPrinters::instance().choice();
    for (QRadioButton *button : std::as_const(modelButtons))
        button->setChecked(button->text() == m_inUse);
}

void frmPrinterConfig::init()
{
    ReceiptPrinters::instance().chooseStored();
}

QString frmPrinterConfig::choice() const
{
    // Radio buttons under one parent exclude each other, so at most one is checked.
    for (QRadioButton *button : modelButtons) {
        if (button->isChecked())
            return button->text();
    }
    // No button is checked when the site's model is one the window does not
    // offer: it stays the site's printer until someone chooses another.
    return m_inUse;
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
    if (showModelSettings)
        showModelSettings(receiptPrinterModel(choice()), this);
    // The choice is stored however the settings window was left, so Cancel in this window no
    // longer brings back the earlier one.
    storeChoice();
}

void frmPrinterConfig::cmdSaveSetting_Click()
{
    storeChoice();
    close();
}

void frmPrinterConfig::cmdCancel_Click()
{
    // There is nothing to undo: checking a button changes neither the INI file nor the model in
    // use.
    close();
}
