/*
 * Shows the supervisor's maintenance actions behind a cover that is lifted by a second supervisor
 * card, or at once when the stored ACCESS_DUAL is "N". Form_Load, run by the constructor, picks
 * the mode and in dual control subscribes to the card reader; the reader's signals then compare
 * card numbers and unlock the panel. The action buttons check the lock again before they open a
 * window, reset the cut-off or switch the mode. Closing or destroying the panel gives the reader
 * back to the host.
 */
#include "kiosk/maintenance/AccessControl.h"

#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/cards/CardValidation.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/CutOffReset.h"
#include "kiosk/maintenance/MaintenanceHost.h"
#include "platform/Prompter.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

const QString PanelTitle = QStringLiteral("Access Dual Control Operation");
const QString AccessDualName = QStringLiteral("ACCESS_DUAL");
const QString DualAccessOff = QStringLiteral("N");
const QString DualAccessOn = QStringLiteral("Y");

} // namespace

AccessControl::AccessControl(MaintenanceHost &host, QWidget *parent)
    : AccessControl(host, frmCardReader::instance(), parent)
{ }

// Takes the reader from the caller, which must keep it and the host alive as long as the panel,
// since both are held by reference and used in the destructor.
AccessControl::AccessControl(MaintenanceHost &host, frmCardReader &reader, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_reader(reader)
{
    setWindowTitle(PanelTitle);
    lblLabels4 = new QLabel(PanelTitle, this);

    fraAction = new QGroupBox(QStringLiteral("Select Action:"), this);
    cmdParamQuery = actionButton(QStringLiteral("01 - Parameter Enquiry"), AccessFunction::ParameterEnquiry);
    cmdJammedChq = actionButton(QStringLiteral("02 - Jammed Cheque Removal"), AccessFunction::JammedChequeRemoval);
    cmdProgLoad = actionButton(QStringLiteral("03 - MIV Program Loading"), AccessFunction::ProgramLoading);
    cmdSwitchVersion
        = actionButton(QStringLiteral("04 - MIV Program Version Switching"), AccessFunction::VersionSwitching);
    cmdTerminal = actionButton(QStringLiteral("05 - Update Terminal Parameters"), AccessFunction::TerminalParameters);
    cmdToggleDualAccess = actionButton(QStringLiteral("06 - Toggle Dual Access Mode"));
    cmdLoadCert = actionButton(QStringLiteral("07 - Certificate Loading"), AccessFunction::CertificateLoading);
    cmdCutOff = actionButton(QStringLiteral("08 - Cutoff Time Handling"));
    cmdClose = actionButton(QStringLiteral("09 - Return"));
    auto *grid = new QGridLayout(fraAction);
    QPushButton *const order[] = { cmdParamQuery, cmdJammedChq, cmdProgLoad, cmdSwitchVersion, cmdTerminal,
                                         cmdToggleDualAccess, cmdLoadCert, cmdCutOff, cmdClose };
    // Fills the grid downwards, five buttons to a column: index 4 lands in row 4 of column 0,
    // index 5 in row 0 of column 1.
    for (int i = 0; i < int(std::size(order)); ++i)
        grid->addWidget(order[i], i % 5, i / 5);

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::Box);
    lblLabels5 = new QLabel(QStringLiteral("*** INSERT SECOND SUPERVISOR CARD ***"), Frame1);
    lblLabels5->setAlignment(Qt::AlignCenter);
    CancelForm = new QPushButton(QStringLiteral("Cancel"), Frame1);
    auto *cover = new QVBoxLayout(Frame1);
    cover->addWidget(lblLabels5);
    cover->addWidget(CancelForm);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblLabels4);
    layout->addWidget(fraAction);
    layout->addWidget(Frame1);

    connect(cmdParamQuery, &QPushButton::clicked, this, &AccessControl::cmdParamQuery_Click);
    connect(cmdJammedChq, &QPushButton::clicked, this, &AccessControl::cmdJammedChq_Click);
    connect(cmdProgLoad, &QPushButton::clicked, this, &AccessControl::cmdProgLoad_Click);
    connect(cmdSwitchVersion, &QPushButton::clicked, this, &AccessControl::cmdSwitchVersion_Click);
    connect(cmdTerminal, &QPushButton::clicked, this, &AccessControl::cmdTerminal_Click);
    connect(cmdToggleDualAccess, &QPushButton::clicked, this, &AccessControl::cmdToggleDualAccess_Click);
    connect(cmdLoadCert, &QPushButton::clicked, this, &AccessControl::cmdLoadCert_Click);
    connect(cmdCutOff, &QPushButton::clicked, this, &AccessControl::cmdCutOff_Click);
    connect(cmdClose, &QPushButton::clicked, this, &AccessControl::cmdClose_Click);
    connect(CancelForm, &QPushButton::clicked, this, &AccessControl::CancelForm_Click);

    // The lock must be set before Form_Load, which lifts it for "N" and otherwise leaves it as it
    // finds it.
    setLocked(true);
    Form_Load();
}

AccessControl::~AccessControl()
{
    // Covers a panel destroyed without being closed; after a close this does nothing more.
    releaseCardReader();
}

QPushButton *AccessControl::actionButton(const QString &caption, AccessFunction function)
{
    QPushButton *button = actionButton(caption);
    // Decided once, when the panel is built: a window registered later does not enable its button
    // until the panel is built again.
    button->setEnabled(bool(AccessControlWindows::openerOf(function)));
    return button;
}

QPushButton *AccessControl::actionButton(const QString &caption)
{
    // fraAction becomes the parent, so it must exist before the first button is made.
    return new QPushButton(caption, fraAction);
}

bool AccessControl::isUnlocked() const
{
    // The cover itself is the lock state; there is no separate flag. isHidden is used because it
    // reports an explicit hide, whereas isVisible is also false while the panel itself is not on
    // show and would make a locked panel look unlocked.
    return Frame1->isHidden();
}

void AccessControl::setLocked(bool locked)
{
    // The cover hides the actions from the touch and from the keyboard.
    Frame1->setVisible(locked);
    fraAction->setVisible(!locked);
    fraAction->setEnabled(!locked);
}

QString AccessControl::insertCardPrompt() const
{
    return m_firstNumber.isEmpty() ? QStringLiteral("** INSERT FIRST SUPERVISOR CARD **")
                                   : QStringLiteral("** INSERT SECOND SUPERVISOR CARD **");
}

void AccessControl::Form_Load()
{
    blnReaderOpened = false;
    bool failed = false;
    strAccessDual = GetNVR(AccessDualName, &failed);
    // Dual control is the safe side: without a stored value it is on.
    if (strAccessDual.isEmpty() || failed)
        strAccessDual = DualAccessOn;
    // Only the exact text "N" opens the panel without cards; any other stored value keeps dual
    // control. The reader is neither subscribed nor opened on this path.
    if (strAccessDual == DualAccessOff) {
        WriteJournal(QStringLiteral("ACCESS DUAL CONTROL OPERATION - Without secondary card operation"));
        setLocked(false);
        return;
    }
    // The host may already know the first supervisor, in which case one more card is enough. An
    // empty number means that both cards are asked for here.
    m_firstNumber = m_host.firstSupervisorNumber();
    if (m_firstNumber.isEmpty())
        lblLabels5->setText(QStringLiteral("*** INSERT FIRST SUPERVISOR CARD ***"));
    // Subscribing comes before init, so a card signalled while the reader is opening is not
    // missed. If init fails, the cover stays on and the subscription lasts until the panel is
    // released.
    subscribeCardReader();
    WriteJournal(QStringLiteral("ACCESS DUAL CONTROL OPERATION"));
    if (m_reader.init()) {
        blnReaderOpened = true;
        return;
    }
    frmLogger::instance().Warn(QStringLiteral("Card Reader is not working."));
    LogException(QString(), QStringLiteral("H"), QStringLiteral("2024"), QString());
}

void AccessControl::subscribeCardReader()
{
    m_host.holdCardReader(true);
    m_subscribed = true;
    connect(&m_reader, &frmCardReader::CardInPosition, this, &AccessControl::fCardReader_CardInPosition);
    connect(&m_reader, &frmCardReader::CardTaken, this, &AccessControl::fCardReader_CardTaken);
}

// The two flags are separate because the reader can be subscribed without having opened. Each is
// cleared before its release step, so closeEvent followed by the destructor does not close the
// reader or drop the host's hold twice.
void AccessControl::releaseCardReader()
{
    if (blnReaderOpened) {
        blnReaderOpened = false;
        m_reader.DeviceClose();
    }
    if (m_subscribed) {
        m_subscribed = false;
        m_reader.disconnect(this);
        m_host.holdCardReader(false);
    }
}

void AccessControl::fCardReader_CardInPosition(const QString &track1, const QString &Track2, const QString &Track3,
                                               int)
{
    // Once the panel is open, further cards change nothing, so m_firstNumber and the mode of
    // unlocking stay as they were.
    if (isUnlocked())
        return;
    CardInfoRecord card;
    const QString result = ValidateCard(track1, Track2, Track3, card);
    // One supervisor is one card number, whatever the card's expiry.
    const QString number = result == QLatin1String("SUSER") ? card.SupervisorId1 : QString();
    // An empty number stands for a card that is not a supervisor's. The first card shown again is
    // refused too: after A, a second A is denied, and B then unlocks, because a refusal keeps
    // m_firstNumber.
    if (number.isEmpty() || number == m_firstNumber) {
        lblLabels5->setText(QStringLiteral("Invalid Supervisor Card, Operation Cancelled"));
        WriteJournal(QStringLiteral("ACCESS DUAL CONTROL DENIED"));
        return;
    }
    frmLogger::instance().Info(QStringLiteral("Supervisor Card inserted."));
    if (m_firstNumber.isEmpty()) {
        // From the console: the first of the two cards.
        m_firstNumber = number;
        WriteJournal(QStringLiteral("ACCESS DUAL CONTROL FIRST CARD - ") + number);
        // The cover stays on and the text changes only when the card is taken; insertCardPrompt
        // then asks for the second card because m_firstNumber is filled.
        return;
    }
    setLocked(false);
    // Kept apart from the lock state, since "N" also opens the panel but without a card.
    // cmdToggleDualAccess_Click needs to know the difference.
    m_unlockedBySecondCard = true;
    WriteJournal(QStringLiteral("ACCESS DUAL CONTROL AUTHORISED - ") + number);
}

void AccessControl::fCardReader_CardTaken()
{
    // An accepted second card leaves the slot closed until the panel closes.
    if (isUnlocked())
        return;
    m_reader.transactionEnd();
    lblLabels5->setText(insertCardPrompt());
}

void AccessControl::openFunction(AccessFunction function)
{
    const AccessControlWindows::Opener opener = AccessControlWindows::openerOf(function);
    // Checked here as well as through the button state, so a click slot called directly cannot get
    // past the cover or call an empty opener.
    if (!isUnlocked() || !opener)
        return;
    opener(*this);
}

void AccessControl::cmdParamQuery_Click()
{
    openFunction(AccessFunction::ParameterEnquiry);
}

void AccessControl::cmdJammedChq_Click()
{
    openFunction(AccessFunction::JammedChequeRemoval);
}

void AccessControl::cmdProgLoad_Click()
{
    openFunction(AccessFunction::ProgramLoading);
}

void AccessControl::cmdSwitchVersion_Click()
{
    openFunction(AccessFunction::VersionSwitching);
}

void AccessControl::cmdTerminal_Click()
{
    openFunction(AccessFunction::TerminalParameters);
}

void AccessControl::cmdLoadCert_Click()
{
    openFunction(AccessFunction::CertificateLoading);
}

void AccessControl::cmdCutOff_Click()
{
    // This action has no opener and does not go through openFunction, so it must check the lock
    // itself.
    if (isUnlocked())
        ResetCutOffFromAccessPanel();
}

void AccessControl::cmdToggleDualAccess_Click()
{
    if (!isUnlocked())
        return;
    // Anything but "N" counts as on, the same reading as in Form_Load.
    const bool turningOff = strAccessDual != DualAccessOff;
    // Turning dual control off needs a second card in this opening; turning it on does not. A
    // panel opened under "N" can therefore switch to "Y", but a second press is refused, as no
    // card was shown.
    if (turningOff && !m_unlockedBySecondCard) {
        WriteJournal(QStringLiteral("ACCESS DUAL CONTROL MODE NOT DISABLED - No second supervisor card"));
        showMessage(PanelTitle, QStringLiteral("Dual Access can be disabled only after a second supervisor card."),
                    Prompter::Icon::Exclamation);
        return;
    }
    const QString value = turningOff ? DualAccessOff : DualAccessOn;
    if (!SetNVR(AccessDualName, value)) {
        WriteJournal(QStringLiteral("ACCESS DUAL CONTROL MODE NOT CHANGED"));
        showMessage(PanelTitle, QStringLiteral("Dual Access mode was not changed."), Prompter::Icon::Exclamation);
        return;
    }
    // Updated only after the value is stored, so after a failed write the next press still starts
    // from the old mode.
    strAccessDual = value;
    // The open panel stays as it is: the new mode holds from its next opening.
    if (turningOff) {
        WriteJournal(QStringLiteral("ACCESS DUAL CONTROL MODE DISABLED"));
        showMessage(QStringLiteral("Done"), QStringLiteral("Dual Access is now disable."));
    } else {
        WriteJournal(QStringLiteral("ACCESS DUAL CONTROL MODE ENABLED"));
        showMessage(QStringLiteral("Done"), QStringLiteral("Dual Access is now enable."));
    }
}

void AccessControl::cmdClose_Click()
{
    close();
}

void AccessControl::CancelForm_Click()
{
    close();
}

// Return, Cancel and the window's own close button all pass through here, so the clean-up belongs
// in this handler and not in the click slots.
void AccessControl::closeEvent(QCloseEvent *event)
{
    // The reader stays closed until the engine brings the devices up again.
    releaseCardReader();
    AccessControlWindows::closeWindows();
    QWidget::closeEvent(event);
}
