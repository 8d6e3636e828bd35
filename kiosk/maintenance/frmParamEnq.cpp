/*
 * Shows four identity values of the terminal, read once while the window is built. The constructor
 * makes the fields and then calls Form_Load, which locks them and fills them from
 * TerminalIdentityStore. A failed read is logged and the window still opens.
 */
#include "kiosk/maintenance/frmParamEnq.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/maintenance/OnScreenKeypad.h"
#include "kiosk/maintenance/TerminalIdentityStore.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmParamEnq::frmParamEnq(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Parameters Enquiry"));
    auto *heading = new QLabel(QStringLiteral("Parameters Enquiry"), this);
    auto *frame = new QGroupBox(QStringLiteral("Parameters:"), this);
    auto *form = new QFormLayout(frame);
    // The order is shared with the array shown in Form_Load: the same index picks the label and
    // the value, so both change together.
    const char *const labels[4]
        = { "Branch Number:", "Terminal Number:", "Program Version:", "Date of Program Ver.:" };
    for (int i = 0; i < 4; ++i) {
        txtEnquiry[i] = new QLineEdit(frame);
        form->addRow(QString::fromLatin1(labels[i]), txtEnquiry[i]);
    }
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    connect(cmdClose, &QPushButton::clicked, this, &frmParamEnq::cmdClose_Click);
    fraKeyPad = new OnScreenKeypad(OnScreenKeypad::Layout::OneFirst, OnScreenKeypad::Keys {}, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(frame);
    layout->addWidget(fraKeyPad);
    layout->addWidget(cmdClose);
    Form_Load();
}

void frmParamEnq::Form_Load()
{
    // The fields are read-only, so there is nothing to type and the keypad stays hidden.
    fraKeyPad->hide();
    for (QLineEdit *field : txtEnquiry)
        field->setReadOnly(true);
    try {
        const std::optional<TerminalIdentityStore::Identity> identity
            = TerminalIdentityStore(gSettings.database()).read();
        // Without a stored identity the four fields stay empty and nothing is logged here.
        if (!identity)
            return;
        const QString shown[4]
            = { identity->branchCode, identity->machineId, identity->programVersion, identity->programDate };
        for (int i = 0; i < 4; ++i)
            txtEnquiry[i]->setText(shown[i]);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("frmParamEnq_Form_Load"));
    }
}

void frmParamEnq::cmdClose_Click()
{
    close();
}
