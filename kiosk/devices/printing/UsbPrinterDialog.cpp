/*
 * Builds the controls the USB printer dialogs share and ties them to the device's text fields. The
 * constructor makes only the printer list; queryOptions, additionalTasks and okCancelButtons
 * create the rest, so they must run before connectSharedControls and showSharedState, which use
 * those pointers unchecked. Edits then flow into the device through signals, and showSharedState
 * copies the device's values back into the fields. Loading and the queue tasks go through busy().
 */
#include "kiosk/devices/printing/UsbPrinterDialog.h"

#include "kiosk/devices/printing/UsbReceiptPrinter.h"
#include "kiosk/widgets/BusyCursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

UsbPrinterDialog::UsbPrinterDialog(UsbReceiptPrinter &printer, QWidget *parent) : QDialog(parent), m_device(printer)
{
    setWindowTitle(QStringLiteral("USB Printer setup.."));
    cobPrinters = new QComboBox(this);
    // An editable list can show a stored printer name that is not among the installed ones;
    // otherwise setCurrentText would leave the selection as it is when nothing matches.
    cobPrinters->setEditable(true);
}

QGroupBox *UsbPrinterDialog::queryOptions(QueryOrder order)
{
    // The fields are made in the order they show, which is the tab order.
    auto *frame = new QGroupBox(QStringLiteral("Query Options"), this);
    auto *layout = new QFormLayout(frame);
    const auto addPollTime = [&] {
        PollTimeText = new QLineEdit(frame);
        layout->addRow(QStringLiteral("PollTime [ms]:"), PollTimeText);
    };
    const auto addReinit = [&] {
        ReinitText = new QLineEdit(frame);
        layout->addRow(QStringLiteral("Reinit Tries:"), ReinitText);
    };
    if (order == QueryOrder::PollTimeFirst) {
        addPollTime();
        addReinit();
    } else {
        addReinit();
        addPollTime();
    }
    return frame;
}

QGroupBox *UsbPrinterDialog::additionalTasks(QPushButton *lead)
{
    auto *frame = new QGroupBox(QStringLiteral("Additional Tasks"), this);
    auto *layout = new QVBoxLayout(frame);
    // Adding the button to this layout also makes the frame its parent.
    if (lead)
        layout->addWidget(lead);
    cmdGetSpoolerJob = new QPushButton(QStringLiteral("Get Spooler Job"), frame);
    cmdPauseSpooler = new QPushButton(QStringLiteral("Pause Spooler"), frame);
    cmdPurgeSpooler = new QPushButton(QStringLiteral("Purge Spooler"), frame);
    cmdResumeSpooler = new QPushButton(QStringLiteral("Resume Spooler"), frame);
    for (QPushButton *button : { cmdGetSpoolerJob, cmdPauseSpooler, cmdPurgeSpooler, cmdResumeSpooler })
        layout->addWidget(button);
    return frame;
}

QHBoxLayout *UsbPrinterDialog::okCancelButtons()
{
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // This layout has no parent yet: the caller must add it to the dialog's layout, which then
    // owns it. The buttons already belong to the dialog.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    return buttons;
}

void UsbPrinterDialog::loadDevice(const std::function<void()> &formLoad)
{
    busy([this, &formLoad] {
        // Adding names to an empty list selects the first one. Once connectSharedControls has run,
        // that would write the first name into the device, so this call belongs before it.
        cobPrinters->addItems(m_device.installedPrinters());
        formLoad();
    });
}

void UsbPrinterDialog::connectSharedControls()
{
    // These handlers write through m_device, a reference, so the device must outlive the dialog.
    connect(cobPrinters, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_device.cobPrinters = text; });
    connect(PollTimeText, &QLineEdit::textChanged, this, [this](const QString &text) { m_device.PollTimeText = text; });
    connect(ReinitText, &QLineEdit::textChanged, this, [this](const QString &text) { m_device.ReinitText = text; });
    connect(cmdGetSpoolerJob, &QPushButton::clicked, this,
            [this] { busy([this] { m_device.cmdGetSpoolerJob_Click(); }); });
    connect(cmdPauseSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_device.PauseSpooler(); }); });
    connect(cmdPurgeSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_device.PurgeSpooler(); }); });
    connect(cmdResumeSpooler, &QPushButton::clicked, this, [this] { busy([this] { m_device.ResumeSpooler(); }); });
}

void UsbPrinterDialog::showSharedState()
{
    cobPrinters->setCurrentText(m_device.cobPrinters);
    PollTimeText->setText(m_device.PollTimeText);
    ReinitText->setText(m_device.ReinitText);
}

void UsbPrinterDialog::busy(const std::function<void()> &work)
{
    // The object lives until work() has returned or thrown, so the pointer covers the whole
    // operation.
    const BusyCursor busy;
    work();
}
