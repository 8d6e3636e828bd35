#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCHDialog.h"

#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmUserPrinterUSB_NOTCHDialog::frmUserPrinterUSB_NOTCHDialog(frmUserPrinterUSB_NOTCH &printer, QWidget *parent)
    : QDialog(parent), m_printer(printer)
{
    setWindowTitle(QStringLiteral("USB Printer setup.."));

    cobPrinters = new QComboBox(this);
    cobPrinters->setEditable(true);

    auto *queryFrame = new QGroupBox(QStringLiteral("Query Options"), this);
    PollTimeText = new QLineEdit(queryFrame);
    ReinitText = new QLineEdit(queryFrame);
    auto *queryLayout = new QFormLayout(queryFrame);
    queryLayout->addRow(QStringLiteral("PollTime [ms]:"), PollTimeText);
    queryLayout->addRow(QStringLiteral("Reinit Tries:"), ReinitText);

    auto *tasksFrame = new QGroupBox(QStringLiteral("Additional Tasks"), this);
    cmdAlignCAS = new QPushButton(QStringLiteral("ALIGN CAS"), tasksFrame);
    cmdGetSpoolerJob = new QPushButton(QStringLiteral("Get Spooler Job"), tasksFrame);
    cmdPauseSpooler = new QPushButton(QStringLiteral("Pause Spooler"), tasksFrame);
    cmdPurgeSpooler = new QPushButton(QStringLiteral("Purge Spooler"), tasksFrame);
    cmdResumeSpooler = new QPushButton(QStringLiteral("Resume Spooler"), tasksFrame);
    auto *tasksLayout = new QVBoxLayout(tasksFrame);
    for (QPushButton *button : { cmdAlignCAS, cmdGetSpoolerJob, cmdPauseSpooler, cmdPurgeSpooler, cmdResumeSpooler })
        tasksLayout->addWidget(button);

    auto *notchFrame = new QGroupBox(QStringLiteral("Set Notch Distance"), this);
    cboNotchDistance = new QComboBox(notchFrame);
    cboNotchDistance->setEditable(true);
    for (int mm = 0; mm <= 32; ++mm)
        cboNotchDistance->addItem(QString::number(mm));
    cmdSetNotch = new QPushButton(QStringLiteral("SET NOTCH"), notchFrame);
    auto *notchLayout = new QHBoxLayout(notchFrame);
    notchLayout->addWidget(cboNotchDistance);
    notchLayout->addWidget(cmdSetNotch);

    auto *offsetFrame = new QGroupBox(QStringLiteral("NotchOffset"), this);
    txtNotchDistance = new QLineEdit(offsetFrame);
    cmdNotchDistanceHelp = new QPushButton(QStringLiteral("?"), offsetFrame);
    auto *offsetLayout = new QHBoxLayout(offsetFrame);
    offsetLayout->addWidget(txtNotchDistance);
    offsetLayout->addWidget(cmdNotchDistanceHelp);

    auto *counterFrame = new QGroupBox(QStringLiteral("NearPaperEnd Counter"), this);
    txtNPEOffset = new QLineEdit(counterFrame);
    auto *counterLayout = new QHBoxLayout(counterFrame);
    counterLayout->addWidget(txtNPEOffset);
    counterLayout->addWidget(new QLabel(QStringLiteral("Disabled if value > 0"), counterFrame));

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cobPrinters);
    for (QGroupBox *frame : { queryFrame, tasksFrame, notchFrame, offsetFrame, counterFrame })
        layout->addWidget(frame);
    layout->addLayout(buttons);

    busy([this] {
        cobPrinters->addItems(m_printer.installedPrinters());
        m_printer.Form_Load();
    });
    showDeviceState();

    connect(cobPrinters, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_printer.cobPrinters = text; });
    connect(PollTimeText, &QLineEdit::textChanged, this, [this](const QString &text) { m_printer.PollTimeText = text; });
    connect(ReinitText, &QLineEdit::textChanged, this, [this](const QString &text) { m_printer.ReinitText = text; });
    connect(cboNotchDistance, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_printer.cboNotchDistance = text; });
    connect(txtNotchDistance, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_printer.txtNotchDistance = text; });
    connect(txtNPEOffset, &QLineEdit::textChanged, this, [this](const QString &text) { m_printer.txtNPEOffset = text; });

    connect(cmdAlignCAS, &QPushButton::clicked, this, [this] { busy([this] { m_printer.cmdAlignCAS_Click(); }); });
    connect(cmdGetSpoolerJob, &QPushButton::clicked, this,
            [this] { busy([this] { m_printer.cmdGetSpoolerJob_Click(); }); });
    connect(cmdPauseSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_printer.PauseSpooler(); }); });
    connect(cmdPurgeSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_printer.PurgeSpooler(); }); });
    connect(cmdResumeSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_printer.ResumeSpooler(); }); });
    connect(cmdNotchDistanceHelp, &QPushButton::clicked, this, [this] { m_printer.cmdNotchDistanceHelp_Click(); });
    connect(cmdSetNotch, &QPushButton::clicked, this, [this] { m_printer.cmdSetNotch_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        busy([this] { m_printer.cmdOk_Click(); });
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        busy([this] { m_printer.cmdCancel_Click(); });
        showDeviceState();
        reject();
    });
}

void frmUserPrinterUSB_NOTCHDialog::busy(const std::function<void()> &work)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    work();
    QGuiApplication::restoreOverrideCursor();
}

void frmUserPrinterUSB_NOTCHDialog::showDeviceState()
{
    cobPrinters->setCurrentText(m_printer.cobPrinters);
    PollTimeText->setText(m_printer.PollTimeText);
    ReinitText->setText(m_printer.ReinitText);
    cboNotchDistance->setCurrentText(m_printer.cboNotchDistance);
    txtNotchDistance->setText(m_printer.txtNotchDistance);
    txtNPEOffset->setText(m_printer.txtNPEOffset);
}
