/*
 * Shows the stored terminal id and branch number and writes them back on Update. Whether the id
 * field is enabled decides which of two updates runs: the constructor disables it, and the opener
 * may enable it afterwards. With the field enabled, Update asks for confirmation, checks the id,
 * stores both values, reports success, reloads the system parameters and restarts the uploader.
 * With it disabled, only the branch change is stored. An error in either update is shown,
 * journaled and logged.
 */
#include "kiosk/maintenance/frmTerminal.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/MachineId.h"
#include "kiosk/maintenance/MaintenanceHost.h"
#include "kiosk/maintenance/OnScreenKeypad.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/maintenance/TerminalIdentityStore.h"
#include "platform/Prompter.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves as both the heading in the window and the title of the success message.
const QString TerminalUpdateTitle = QStringLiteral("Update Terminal Parameters");

} // namespace

frmTerminal::frmTerminal(MaintenanceHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setWindowTitle(QStringLiteral("Terminal Parameters"));
    auto *heading = new QLabel(TerminalUpdateTitle, this);
    auto *frame = new QGroupBox(QStringLiteral("Parameters:"), this);
    auto *form = new QFormLayout(frame);
    txtTerminal[0] = new QLineEdit(frame);
    txtTerminal[1] = new QLineEdit(frame);
    // The machine id is changed only where the opener allows it.
    txtTerminal[0]->setEnabled(false);
    form->addRow(QStringLiteral("Terminal ID:"), txtTerminal[0]);
    form->addRow(QStringLiteral("Branch Number:"), txtTerminal[1]);

    // Both fields share this keypad, so letters can be entered into the id as well. The form of
    // the id is checked only in changeIdentity.
    OnScreenKeypad::Keys keys;
    keys.digits = OnScreenKeypad::Action::Append;
    keys.letters = OnScreenKeypad::Action::Append;
    keys.clear = OnScreenKeypad::Action::RemoveLast;
    fraKeyPad = new OnScreenKeypad(OnScreenKeypad::Layout::OneFirst, keys, this);
    fraKeyPad->addTarget(txtTerminal[0]);
    fraKeyPad->addTarget(txtTerminal[1]);

    cmdUpdate = new QPushButton(QStringLiteral("Update"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmTerminal::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmTerminal::cmdClose_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(frame);
    layout->addWidget(fraKeyPad);
    layout->addLayout(buttons);
    // Comes last because it writes into the fields created above.
    Form_Load();
}

void frmTerminal::Form_Load()
{
    try {
        const std::optional<TerminalIdentityStore::Identity> identity
            = TerminalIdentityStore(gSettings.database()).read();
        // With no stored identity both fields stay empty and no message appears.
        if (!identity)
            return;
        txtTerminal[0]->setText(identity->machineId);
        txtTerminal[1]->setText(identity->branchCode);
    } catch (const std::exception &e) {
        // A failed read is shown with its number, source and description, and also logged. The
        // window stays open.
        const ErrorInfo error = errorInfoOf(e);
        showMessage(QStringLiteral("Terminal Parameters Error"),
                    QStringLiteral("Error Number: ") + QString::number(error.number)
                        + QStringLiteral("\r\nError Source: ") + error.source
                        + QStringLiteral("\r\nError Description: ") + error.description,
                    Prompter::Icon::Exclamation);
        logException(e, QStringLiteral("frmTerminal_Form_Load"));
    }
}

void frmTerminal::cmdNumPad_Click(int Index)
{
    fraKeyPad->press(Index);
}

// Any answer other than OK counts as a refusal, including closing the box if that is reported as
// something else. OK is the preselected button.
bool frmTerminal::confirmIdentityChange()
{
    Prompter::Box box;
    box.title = QStringLiteral("Change Machine ID");
    box.text = QStringLiteral("Confirm to change Machine ID? ");
    box.buttons = Prompter::Buttons::OkCancel;
    box.defaultButton = Prompter::Ok;
    return Prompter::instance().ask(box) == Prompter::Ok;
}

void frmTerminal::cmdUpdate_Click()
{
    // The field's enabled state is the only sign of an identity change; the texts are not
    // compared. An enabled field therefore takes the full path even when the id was left as it
    // was.
    const bool identityChange = txtTerminal[0]->isEnabled();
    // Declining ends the update before anything is written or journaled.
    if (identityChange && !confirmIdentityChange())
        return;
    const QString machineId = txtTerminal[0]->text();
    const QString branch = txtTerminal[1]->text();
    try {
        if (identityChange) {
            changeIdentity(machineId, branch);
        } else {
            // A branch change ends with the return below. The success message, the journal line,
            // the reload and the uploader restart belong to an identity change.
            changeBranch(machineId, branch);
            return;
        }
    } catch (const std::exception &e) {
        // Errors of both paths arrive here, including an id rejected by changeIdentity. The return
        // keeps the success steps from running after a failure.
        showMessage(QStringLiteral("Update Terminal Parameters Error"),
                    QStringLiteral("Terminal Parameters are not successfully updated."), Prompter::Icon::Information);
        WriteEditorJournal(QStringLiteral("Terminal Parameters are not successfully updated."));
        logException(e, QStringLiteral("cmdUpdate_Click"));
        return;
    }
    showMessage(TerminalUpdateTitle, QStringLiteral("Terminal Parameters are successfully updated."),
                Prompter::Icon::Information);
    // SP still holds the old id: the line says which machine changed.
    WriteEditorJournal(QStringLiteral("Terminal Parameters are successfully updated."));
    // The reload comes after the journal line, which needs the old id. If it fails, that is only
    // logged: the stored change stands and the uploader is still restarted.
    if (!GetSysParam())
        frmLogger::instance().Error(QStringLiteral("System Parameters retrieval failed. ") + QStringLiteral("\r\n")
                                    + QStringLiteral("Please consult with your system administrator for further action."));
    m_host.restartUploader();
}

// All five tables or none.
void frmTerminal::changeIdentity(const QString &machineId, const QString &branch)
{
    // The check comes before the store is opened, so a malformed id changes no table. The width is
    // filled into the last piece of the message only, so a "%1" typed as part of the id is shown
    // as typed.
    if (!IsValidMachineId(machineId))
        throw ZarnError(0, QStringLiteral("ZarnKiosk"),
                        QStringLiteral("The machine id \"") + machineId
                            + QStringLiteral("\" is not %1 digits.").arg(MachineIdWidth));
    TerminalIdentityStore(gSettings.database()).changeIdentity(machineId, branch);
}

void frmTerminal::changeBranch(const QString &machineId, const QString &branch)
{
    // The id gets no format check here, since it is not being changed and is passed on as the
    // field shows it.
    TerminalIdentityStore(gSettings.database()).changeBranch(machineId, branch);
}

void frmTerminal::cmdClose_Click()
{
    // Closing saves nothing, so edits made without Update are lost.
    close();
}
