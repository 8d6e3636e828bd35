/*
 * Lets the operator edit the port, speed and eject setting of the serial printer it is given. A
 * control's handler reads the printer's whole settings, changes one field and writes them back, so
 * the printer holds the edits and not the dialog. OK saves them under the start-up section, while
 * Cancel loads that section again to undo them. Both then refresh the controls before closing.
 */
#include "kiosk/devices/printing/frmUserPrinterDialog.h"

#include "kiosk/devices/printing/SerialReceiptPrinter.h"
#include "kiosk/foundation/ErrorEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmUserPrinterDialog::frmUserPrinterDialog(SerialReceiptPrinter &printer, QWidget *parent)
    : QDialog(parent), m_printer(printer)
{
    setWindowTitle(QStringLiteral("Printer Settings"));
    setModal(true);

    auto *Frame2 = new QGroupBox(QStringLiteral("Comm Port:"), this);
    cobComPort = new QComboBox(Frame2);
    // The position in the list is what PortIndex holds, so the order matters: index 0 shows COM1
    // and index 5 shows COM6.
    for (int i = 1; i <= 6; ++i)
        cobComPort->addItem(QStringLiteral("COM") + QString::number(i));
    auto *frameLayout = new QVBoxLayout(Frame2);
    frameLayout->addWidget(cobComPort);

    // The two radio buttons share the dialog as parent, which makes them exclusive: checking one
    // clears the other.
    opt115200 = new QRadioButton(QStringLiteral("115200 bps"), this);
    opt230400 = new QRadioButton(QStringLiteral("230400 bps"), this);
    chkEjectPaper = new QCheckBox(QStringLiteral("Eject paper"), this);
    auto *OKButton = new QPushButton(QStringLiteral("OK"), this);
    auto *CancelButton = new QPushButton(QStringLiteral("Cancel"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(opt115200);
    layout->addWidget(opt230400);
    layout->addWidget(chkEjectPaper);
    layout->addLayout(buttons);

    ProgramSet();

    // The clicked and activated signals come from user action, not from setChecked or
    // setCurrentIndex, so ProgramSet can refresh the controls without writing settings back.
    connect(chkEjectPaper, &QCheckBox::clicked, this, &frmUserPrinterDialog::chkEjectPaper_Click);
    connect(opt115200, &QRadioButton::clicked, this, &frmUserPrinterDialog::opt115200_Click);
    connect(opt230400, &QRadioButton::clicked, this, &frmUserPrinterDialog::opt230400_Click);
    connect(cobComPort, &QComboBox::activated, this, &frmUserPrinterDialog::cobComPort_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmUserPrinterDialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmUserPrinterDialog::CancelButton_Click);
}

void frmUserPrinterDialog::ProgramSet()
{
    // A standard exception is logged and goes no further; controls not yet reached keep what they
    // showed.
    try {
        const SerialReceiptPrinter::Settings settings = m_printer.settings();
        cobComPort->setCurrentIndex(settings.PortIndex);
        chkEjectPaper->setChecked(settings.Eject != 0);
        // Any speed other than 115200 shows as 230400; the stored value stays.
        if (settings.BaudRate == 115200)
            opt115200->setChecked(true);
        else
            opt230400->setChecked(true);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ProgramSet"));
    }
}

void frmUserPrinterDialog::chkEjectPaper_Click()
{
    // Starts from the printer's current settings so that the port and speed survive the write.
    SerialReceiptPrinter::Settings settings = m_printer.settings();
    settings.Eject = chkEjectPaper->isChecked() ? 1 : 0;
    m_printer.setSettings(settings);
}

void frmUserPrinterDialog::opt115200_Click()
{
    SerialReceiptPrinter::Settings settings = m_printer.settings();
    settings.BaudRate = 115200;
    m_printer.setSettings(settings);
}

void frmUserPrinterDialog::opt230400_Click()
{
    SerialReceiptPrinter::Settings settings = m_printer.settings();
    settings.BaudRate = 230400;
    m_printer.setSettings(settings);
}

void frmUserPrinterDialog::cobComPort_Click()
{
    // The index is -1 when nothing is selected, as after ProgramSet meets a PortIndex outside the
    // list; that must not be stored.
    if (cobComPort->currentIndex() < 0)
        return;
    SerialReceiptPrinter::Settings settings = m_printer.settings();
    settings.PortIndex = cobComPort->currentIndex();
    m_printer.setSettings(settings);
}

void frmUserPrinterDialog::OKButton_Click()
{
    m_printer.SaveSet(SerialReceiptPrinter::StartUpSection);
    ProgramSet();
    accept();
}

void frmUserPrinterDialog::CancelButton_Click()
{
    // Has to come before ProgramSet, which shows whatever the printer holds at that moment.
    m_printer.LoadSet(SerialReceiptPrinter::StartUpSection);
    ProgramSet();
    reject();
}
