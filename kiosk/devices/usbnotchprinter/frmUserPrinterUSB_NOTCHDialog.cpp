/*
 * Builds the notch printer's settings window and ties it to the printer object, which holds the
 * values as text. Edits are copied into the printer's text members as they are typed, and the
 * buttons call the printer's own click methods, which work from that object and not from the
 * widgets. showDeviceState carries the values the other way, from printer to widgets. The printer
 * is held by reference and must outlive the dialog.
 */
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCHDialog.h"

#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmUserPrinterUSB_NOTCHDialog::frmUserPrinterUSB_NOTCHDialog(frmUserPrinterUSB_NOTCH &printer, QWidget *parent)
    : UsbPrinterDialog(printer, parent), m_printer(printer)
{
    QGroupBox *queryFrame = queryOptions(QueryOrder::PollTimeFirst);
    cmdAlignCAS = new QPushButton(QStringLiteral("ALIGN CAS"), this);
    QGroupBox *tasksFrame = additionalTasks(cmdAlignCAS);

    auto *notchFrame = new QGroupBox(QStringLiteral("Set Notch Distance"), this);
    cboNotchDistance = new QComboBox(notchFrame);
    cboNotchDistance->setEditable(true);
    // The list offers 0 to 32, but the box is editable, so other text, such as a negative
    // distance, reaches the printer unchecked by this dialog.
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

    QHBoxLayout *buttons = okCancelButtons();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cobPrinters);
    for (QGroupBox *frame : { queryFrame, tasksFrame, notchFrame, offsetFrame, counterFrame })
        layout->addWidget(frame);
    layout->addLayout(buttons);

    // Load, show, then connect: adding the items above has already made "0" the current text of
    // the combo box. Connected earlier, that change would have overwritten the printer's own text
    // before it was shown.
    loadDevice([this] { m_printer.Form_Load(); });
    showDeviceState();

    connectSharedControls();
    connect(cboNotchDistance, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_printer.cboNotchDistance = text; });
    connect(txtNotchDistance, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_printer.txtNotchDistance = text; });
    connect(txtNPEOffset, &QLineEdit::textChanged, this, [this](const QString &text) { m_printer.txtNPEOffset = text; });

    connect(cmdAlignCAS, &QPushButton::clicked, this, [this] { busy([this] { m_printer.cmdAlignCAS_Click(); }); });
    connect(cmdNotchDistanceHelp, &QPushButton::clicked, this, [this] { m_printer.cmdNotchDistanceHelp_Click(); });
    connect(cmdSetNotch, &QPushButton::clicked, this, [this] { m_printer.cmdSetNotch_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        busy([this] { m_printer.cmdOk_Click(); });
        accept();
    });
    // The printer handles the cancel first, then the widgets are refilled from whatever its text
    // members hold by then, and only after that does the dialog close.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        busy([this] { m_printer.cmdCancel_Click(); });
        showDeviceState();
        reject();
    });
}

// Once the signals are connected, each changed widget writes its text straight back to the member
// it was read from, which leaves the value as it was.
void frmUserPrinterUSB_NOTCHDialog::showDeviceState()
{
    showSharedState();
    cboNotchDistance->setCurrentText(m_printer.cboNotchDistance);
    txtNotchDistance->setText(m_printer.txtNotchDistance);
    txtNPEOffset->setText(m_printer.txtNPEOffset);
}
