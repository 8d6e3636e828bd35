#include "kiosk/devices/usbprinter/frmUserPrinterUSBDialog.h"

#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "kiosk/widgets/BusyCursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmUserPrinterUSBDialog::frmUserPrinterUSBDialog(frmUserPrinterUSB &printer, QWidget *parent)
    : QDialog(parent), m_printer(printer)
{
    setWindowTitle(QStringLiteral("USB Printer setup.."));

    cobPrinters = new QComboBox(this);
    cobPrinters->setEditable(true);

    auto *Frame2 = new QGroupBox(QStringLiteral("Query Options"), this);
    ReinitText = new QLineEdit(Frame2);
    PollTimeText = new QLineEdit(Frame2);
    auto *queryLayout = new QFormLayout(Frame2);
    queryLayout->addRow(QStringLiteral("Reinit Tries:"), ReinitText);
    queryLayout->addRow(QStringLiteral("PollTime [ms]:"), PollTimeText);

    auto *Frame3 = new QGroupBox(QStringLiteral("Additional Tasks"), this);
    cmdGetSpoolerJob = new QPushButton(QStringLiteral("Get Spooler Job"), Frame3);
    cmdPauseSpooler = new QPushButton(QStringLiteral("Pause Spooler"), Frame3);
    cmdPurgeSpooler = new QPushButton(QStringLiteral("Purge Spooler"), Frame3);
    cmdResumeSpooler = new QPushButton(QStringLiteral("Resume Spooler"), Frame3);
    auto *taskLayout = new QVBoxLayout(Frame3);
    for (QPushButton *button : { cmdGetSpoolerJob, cmdPauseSpooler, cmdPurgeSpooler, cmdResumeSpooler })
        taskLayout->addWidget(button);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cobPrinters);
    layout->addWidget(Frame2);
    layout->addWidget(Frame3);
    layout->addLayout(buttons);

    busy([this] {
        cobPrinters->addItems(m_printer.installedPrinters());
        m_printer.Form_Load();
    });
    showDeviceState();

    connect(cobPrinters, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_printer.cobPrinters = text; });
    connect(ReinitText, &QLineEdit::textChanged, this, [this](const QString &text) { m_printer.ReinitText = text; });
    connect(PollTimeText, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_printer.PollTimeText = text; });
    connect(cmdGetSpoolerJob, &QPushButton::clicked, this,
            [this] { busy([this] { m_printer.cmdGetSpoolerJob_Click(); }); });
    connect(cmdPauseSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_printer.PauseSpooler(); }); });
    connect(cmdPurgeSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_printer.PurgeSpooler(); }); });
    connect(cmdResumeSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_printer.ResumeSpooler(); }); });
    connect(cmdOk, &QPushButton::clicked, this, &frmUserPrinterUSBDialog::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUserPrinterUSBDialog::cmdCancel_Click);
}

void frmUserPrinterUSBDialog::busy(const std::function<void()> &work)
{
    const BusyCursor busy;
    work();
}

void frmUserPrinterUSBDialog::showDeviceState()
{
    cobPrinters->setCurrentText(m_printer.cobPrinters);
    ReinitText->setText(m_printer.ReinitText);
    PollTimeText->setText(m_printer.PollTimeText);
}

void frmUserPrinterUSBDialog::cmdOk_Click()
{
    m_printer.cobPrinters = cobPrinters->currentText();
    busy([this] { m_printer.cmdOk_Click(); });
    accept();
}

void frmUserPrinterUSBDialog::cmdCancel_Click()
{
    busy([this] { m_printer.cmdCancel_Click(); });
    showDeviceState();
    reject();
}

void frmUserPrinterUSBDialog::done(int result)
{
    m_printer.Form_Unload();
    QDialog::done(result);
}
