/*
 * Builds the port chooser and keeps its combo box in step with the reader. The reader holds the
 * chosen index and the dialog keeps no copy of it. ShowPortSetting therefore has to run after the
 * index changes elsewhere, as both buttons do once they have saved or reloaded it.
 */
#include "kiosk/devices/barcode/frmBarCodeDialog.h"

#include "kiosk/devices/barcode/frmBarCode.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmBarCodeDialog::frmBarCodeDialog(frmBarCode &reader, QWidget *parent)
    : QDialog(parent)
    , m_reader(reader)
{
    setWindowTitle(QStringLiteral("BarCode Setup.."));

    auto *frame = new QGroupBox(QStringLiteral("Communication"), this);
    Combo1 = new QComboBox(frame);
    // Item 0 is COM1, so an item's position is the reader's port index: index 4 shows COM5.
    for (int port = 1; port <= frmBarCode::PortCount; ++port)
        Combo1->addItem(QStringLiteral("COM") + QString::number(port));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(Combo1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    ShowPortSetting();
    // activated reports only a user's choice, so setCurrentIndex in ShowPortSetting does not come
    // back through Combo1_Click.
    connect(Combo1, &QComboBox::activated, this, &frmBarCodeDialog::Combo1_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmBarCodeDialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmBarCodeDialog::CancelButton_Click);
}

void frmBarCodeDialog::ShowPortSetting()
{
    Combo1->setCurrentIndex(m_reader.portIndex());
}

void frmBarCodeDialog::Combo1_Click(int index)
{
    if (index >= 0)
        m_reader.setPortIndex(index);
}

void frmBarCodeDialog::OKButton_Click()
{
    m_reader.SavePortSetting(frmBarCode::StartUpSection);
    ShowPortSetting();
    hide();
}

void frmBarCodeDialog::CancelButton_Click()
{
    m_reader.LoadPortSetting(frmBarCode::StartUpSection);
    ShowPortSetting();
    hide();
}

// QDialog::reject is not called, so finished and rejected are not emitted; the dialog is only
// hidden.
void frmBarCodeDialog::reject()
{
    // Escape and the window's close button undo a choice as Cancel does.
    CancelButton_Click();
}
