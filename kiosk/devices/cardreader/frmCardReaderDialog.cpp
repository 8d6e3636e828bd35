/*
 * Edits the reader's port through a combo box whose row number is the reader's port index. A pick
 * goes straight into the reader, so the dialog keeps no copy of its own. OK has the reader save
 * its index, Cancel has it load the stored one, and both then refresh the box from the reader.
 */
#include "kiosk/devices/cardreader/frmCardReaderDialog.h"

#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/widgets/BusyCursor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmCardReaderDialog::frmCardReaderDialog(frmCardReader &reader, QWidget *parent)
    : QDialog(parent), m_reader(reader)
{
    setWindowTitle(QStringLiteral("Card Reader"));

    auto *frame = new QGroupBox(QStringLiteral("Communication"), this);
    cboComPort = new QComboBox(frame);
    // Row order is the mapping: COM1 is row 0 and COM4 is row 3, the reader's DefaultPortIndex.
    for (int port = 1; port <= frmCardReader::PortCount; ++port)
        cboComPort->addItem(QStringLiteral("COM") + QString::number(port));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(cboComPort);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    ShowPortSetting();
    // activated fires only on a user's pick, so setCurrentIndex in ShowPortSetting does not write
    // back into the reader.
    connect(cboComPort, &QComboBox::activated, this, &frmCardReaderDialog::cboComPort_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmCardReaderDialog::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCardReaderDialog::cmdCancel_Click);
}

void frmCardReaderDialog::ShowPortSetting()
{
    const BusyCursor busy;
    cboComPort->setCurrentIndex(m_reader.portIndex());
}

void frmCardReaderDialog::cboComPort_Click(int index)
{
    if (index >= 0)
        m_reader.setPortIndex(index);
}

void frmCardReaderDialog::cmdOk_Click()
{
    m_reader.SavePortSetting(frmCardReader::StartUpSection);
    ShowPortSetting();
    hide();
}

void frmCardReaderDialog::cmdCancel_Click()
{
    m_reader.LoadPortSetting(frmCardReader::StartUpSection);
    ShowPortSetting();
    // hide, because reject leads back into this method and would recurse.
    hide();
}

void frmCardReaderDialog::reject()
{
    // Escape and the window's close button undo a choice as Cancel does.
    cmdCancel_Click();
}
