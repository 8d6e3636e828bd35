// The card reader's reports turned into the customer's road: a customer card
// opens the transaction, a supervisor card the supervisor functions; cards
// taken, retained or jammed move the machine on and get their receipts.

#include "kiosk/controller/engine/CardReaderEventAdapter.h"

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/EngineHost.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/cards/CardValidation.h"
#include "kiosk/foundation/frmLogger.h"

#include <QTimer>

namespace {

// A log text followed by the state number, with its one leading blank.
QString withCardState(const QString &text, CustomerState state)
{
    // A negative number brings its own minus sign in place of the blank: "state #" gives "state #
    // 5" for 5 and "state #-1" for -1.
    const qint32 st = stateNumber(state);
    return text + (st >= 0 ? QStringLiteral(" ") : QString()) + QString::number(st);
}

void cardException(const Deposit &deposit, const char *msgType, const char *severity,
    const char *code, const QString &text = QString())
{
    LogException(
        deposit, QLatin1String(msgType), QLatin1String(severity), QLatin1String(code), text);
}

} // namespace

// The returned word is only the verdict. The card's data is left in the session's CardInfo, where
// the other methods pick it up.
QString CardReaderEventAdapter::validateCard(
    const QString &track1, const QString &Track2, const QString &Track3)
{
    return ValidateCard(track1, Track2, Track3, m_engine.session().CardInfo);
}

QString CardReaderEventAdapter::readCard(
    const QString &track1, const QString &Track2, const QString &Track3)
{
    const QString result = validateCard(track1, Track2, Track3);
    // The card host's requests carry the discretionary data of the last card
    // read, until the next card.
    m_engine.deposit().DiscretionaryData = m_engine.session().CardInfo.DiscretionaryData;
    return result;
}

// Expects CardInfo to hold the supervisor card just read. customerPath is true when the call comes
// from normal service, where the caller has already set CardAccess, and false from the
// out-of-service states, where it has not.
void CardReaderEventAdapter::SupervisorEntry(bool customerPath)
{
    m_engine.ClearTransaction();
    // Set after ClearTransaction, so that clearing cannot undo it.
    m_engine.SCFirstSeq
        = m_engine.session().CardInfo.SupervisorId1 + m_engine.session().CardInfo.SupervisorId2;
    // The state does not change at once. Until the timer fires, SupervisorCard is only the next
    // state, a gap that mCardReader_CardTaken has to allow for.
    m_engine.SetTimeout(CustomerState::SupervisorCard, 1);
    cardException(m_engine.deposit(), "OEX", "S", "2038");
    // The two fields together are the card's whole second track: masked.
    WriteJournal(QStringLiteral("ENTER SUPV. FUNCTION - ")
        + MaskCardNumber(
            m_engine.session().CardInfo.SupervisorId1 + m_engine.session().CardInfo.SupervisorId2));
    frmLogger::instance().Info(QStringLiteral("Supervisor Card inserted."));
    // Takes back the access flag set for every card before its kind was looked at. A supervisor is
    // not a customer with card access.
    if (customerPath)
        m_engine.session().CardInfo.CardAccess = false;
}

// Copies the validated card into the deposit record. It must follow readCard, which fills
// CardInfo, and a successful initTrans, which opens the transaction this record belongs to.
void CardReaderEventAdapter::CardTakeOver()
{
    m_engine.deposit().tr.blncardaccess = true;
    m_engine.deposit().tr.strpancard = m_engine.session().CardInfo.Pan;
    // The card's own number serves as the account until the customer chooses another, so a card
    // with no choice to offer still has a complete account.
    m_engine.deposit().tr.straccno = m_engine.session().CardInfo.Pan;
    m_engine.deposit().tr.lngacctype = m_engine.session().CardInfo.PanType;
    // A card without secondary accounts skips the account choice that gives
    // the deposit its kind; the same rule applies here: a credit card's own
    // number is a payment, any other card's a deposit. The choice, when it
    // comes, sets the kind again.
    m_engine.deposit().tr.strtranstype
        = m_engine.session().CardInfo.PanType == 3 ? QStringLiteral("P") : QStringLiteral("D");
    m_engine.deposit().tr.strcardbin = m_engine.session().CardInfo.CardBin;
    m_engine.deposit().tr.strcardissue = QString::number(m_engine.session().CardInfo.IssueNo);
    m_engine.deposit().tr.strcardpinretry = m_engine.session().CardInfo.PinRetry;
    m_engine.deposit().tr.strcardexp = m_engine.session().CardInfo.Expiry;
    // The discretionary data is track data: it goes to the card host from
    // the card's record only and is never kept with the deposit.
    m_engine.deposit().tr.strcardddata.clear();
}

// Closes the deposit as cancelled and prints the customer's slip, either for an expired card or
// for one the machine kept. Callers check first that the printer works, and cancel the transaction
// without a receipt when it does not.
void CardReaderEventAdapter::CardReceipt(bool expired)
{
    m_engine.deposit().TransResult.strStatus = QStringLiteral("Cancelled");
    m_engine.deposit().TransResult.strReason1
        = expired ? QStringLiteral("Card expired") : QStringLiteral("Card retained");
    m_engine.deposit().TransResult.strReason2.clear();
    m_engine.deposit().TransResult.strReason3.clear();
    m_engine.deposit().TransResult.blnSuccess = false;
    // The slip is about the card, so no cheque images belong on it.
    m_engine.deposit().PrintChequeImages = false;
    // An expired card is formatted as type 3 whatever its PanType; a retained one uses the type
    // read from the card.
    const QString accNo = FormatAccNo(
        m_engine.deposit().tr.strpancard, expired ? 3 : m_engine.session().CardInfo.PanType);
    if (expired)
        m_engine.session().PrintHeadOnPrinterInUse(
            accNo, QString(), m_engine.deposit().tr.strmachid);
    else
        m_engine.session().PrintHeadOnPrinterInUse(
            accNo, m_engine.deposit().tr.strrefno, m_engine.site().params.strMachID);
    // The order matters: the head is already written above, the cancellation follows, and the
    // receipt is printed last.
    m_engine.session().CancelTransactionPrint();
    m_engine.session().printDepositReceipt();
}

// Sorts an inserted card by machine state first and by its contents second. Out of service only a
// supervisor card counts, on the supervisor screen nothing does, and elsewhere a card is taken
// only from the welcome, return-to-idle and advertisement states.
void CardReaderEventAdapter::mCardReader_CardInPosition(
    const QString &track1, const QString &Track2, const QString &Track3, int EncodeFault)
{
    if (m_engine.CardReaderHeld)
        return;
    frmLogger &log = frmLogger::instance();
    // Comes before the state checks, so the advertisements go away even for a card that is then
    // ignored.
    m_engine.screen().unloadAdvertisements();

    if (m_engine.machine().state == CustomerState::OutOfService
        || m_engine.machine().state == CustomerState::ScheduledShutdown
        || m_engine.machine().state == CustomerState::OutOfServiceCardHostFailed
        || m_engine.machine().state == CustomerState::OutOfServiceStartFault) {
        // Out of service only a supervisor card is taken.
        if (EncodeFault == 0 && readCard(track1, Track2, Track3) == QLatin1String("SUSER"))
            SupervisorEntry(false);
        return;
    }
    if (m_engine.machine().state == CustomerState::SupervisorCard)
        return;
    // In any other state a customer is already being served. The card is only logged and its
    // tracks are not read, so the current card's data stays as it is.
    if (m_engine.machine().state != CustomerState::WelcomeWithCardReader
        && m_engine.machine().state != CustomerState::ReturnToIdle
        && m_engine.machine().state != CustomerState::Advertisements) {
        log.Info(
            withCardState(QStringLiteral("Card inserted in state #"), m_engine.machine().state));
        return;
    }

    // The transaction is opened before the exception is logged, so that the exception is recorded
    // with this customer's deposit and not with the one before.
    if (EncodeFault != 0) {
        if (!m_engine.initTrans())
            return;
        log.Info(QStringLiteral("Card inserted (Read Error)"));
        cardException(m_engine.deposit(), "OEX", "I", "2002");
        m_engine.SendTimeout(CustomerState::CardUnreadable);
        return;
    }

    const QString result = readCard(track1, Track2, Track3);
    m_engine.session().CardInfo.Language = 1;
    m_engine.session().CardInfo.CardAccess = true;
    log.Info(QStringLiteral("Card Access = True"));
    // Must be settled before initTrans, as a supervisor card opens no customer transaction.
    if (result == QLatin1String("SUSER")) {
        SupervisorEntry(true);
        return;
    }

    m_engine.screen().ScnLangSwitch(m_engine.session().CardInfo.Language == 2 ? 2 : 1);
    if (result == QLatin1String("SUCCESS") || result == QLatin1String("EXPIRED")
        || result == QLatin1String("NOTREAD")) {
        // A card that cannot be read at all opens no transaction: nothing
        // would ever close it.
        if (!m_engine.initTrans()) {
            log.Info(QStringLiteral("Card inserted."));
            return;
        }
    }
    if (result == QLatin1String("SUCCESS")) {
        // The record has to be filled first, because the masked number in the journal is read from
        // it.
        CardTakeOver();
        WriteJournal(MaskCardNumber(m_engine.deposit().tr.strpancard));
        m_engine.SendTimeout(CustomerState::CardAccepted);
    } else if (result == QLatin1String("EXPIRED")) {
        // An expired card is taken over like a good one, since its receipt and the masked journal
        // entry need the number.
        CardTakeOver();
        WriteJournal(MaskCardNumber(m_engine.deposit().tr.strpancard));
        cardException(m_engine.deposit(), "AEX", "T", "2008");
        // The state is chosen by the printer as it is now. mCardReader_CardTaken asks again before
        // it prints, because the printer may fail while the card waits in the slot.
        m_engine.SendTimeout(m_engine.session().ReceiptPrinterWorking()
                ? CustomerState::CardExpired
                : CustomerState::CardExpiredNoPrinter);
    } else if (result == QLatin1String("NOTREAD")) {
        m_engine.SendTimeout(CustomerState::CardUnreadable);
        cardException(m_engine.deposit(), "OEX", "T", "2127");
    }
    log.Info(QStringLiteral("Card inserted."));
}

// Moves the machine on once the customer has the card back. What follows depends on the state in
// which the card was returned: a good card leads on to the language choice, an unreadable or
// expired one ends the transaction, and a supervisor card leads to the menu.
void CardReaderEventAdapter::mCardReader_CardTaken()
{
    if (m_engine.CardReaderHeld)
        return;
    frmLogger &log = frmLogger::instance();
    // The journal line is left out only when both the present and the next state are
    // SupervisorCard. A supervisor card taken back before that state is entered is still
    // journaled.
    if (!(m_engine.machine().state == CustomerState::SupervisorCard
            && m_engine.machine().NextState == CustomerState::SupervisorCard))
        WriteJournal(QStringLiteral("Card taken"));
    // The supervisor state is entered a second after the card was read; a
    // supervisor who takes the card back sooner still came with a supervisor
    // card, or the machine would wait on the supervisor screen for good.
    const bool supervisorCardPending = m_engine.machine().NextState == CustomerState::SupervisorCard
        && m_engine.machine().Timer1->isActive();
    switch (supervisorCardPending ? CustomerState::SupervisorCard : m_engine.machine().state) {
    case CustomerState::CardAccepted:
        m_engine.SendTimeout(CustomerState::LanguageChoice);
        break;
    case CustomerState::CardUnreadable:
        m_engine.CancelTransaction();
        m_engine.SetTimeout(CustomerState::ReturnToIdle, 3);
        break;
    case CustomerState::CardExpired:
        // With the printer down since the state was chosen, the transaction is still cancelled,
        // only without a slip.
        if (m_engine.session().ReceiptPrinterWorking())
            CardReceipt(true);
        else
            m_engine.CancelTransaction();
        break;
    case CustomerState::CardExpiredNoPrinter:
        m_engine.CancelTransaction();
        m_engine.SetTimeout(
            CustomerState::ReturnToIdle, qint16(m_engine.site().timers[QStringLiteral("100K")]));
        break;
    case CustomerState::SupervisorCard:
        // Offline there is no uploader to wait for, so the menu opens at once. The engine is
        // stopped first, and nothing is done if it is not running.
        if (!m_engine.site().status.flags.HostOnline) {
            if (m_engine.EngineIsRunning) {
                m_engine.StopEngine();
                m_engine.host().showSupervisorMenu();
            }
        } else if (m_engine.mAgent) {
            // Online the supervisor menu opens once the uploader has stopped
            // (mAgent_UploaderEvt); it is asked to stop here, after the
            // uploads it holds, since nothing else would ask it.
            m_engine.mAgent->Halt();
        }
        break;
    default:
        // No step of the customer's road waits for the card here, so the reader is told that its
        // transaction is over and the machine's state is left alone.
        m_engine.cardReader().transactionEnd();
        log.Info(
            withCardState(QStringLiteral("Card retired in state #"), m_engine.machine().state));
        break;
    }
    log.Info(QStringLiteral("Card ejected."));
}

// Handles a card the reader has drawn in. Only CardNotTaken is the expected case with a receipt
// and a next state; elsewhere the capture is recorded and the machine stays where it is.
void CardReaderEventAdapter::mCardReader_CardCapture()
{
    if (m_engine.CardReaderHeld)
        return;
    if (m_engine.machine().state == CustomerState::Initial
        || m_engine.machine().state == CustomerState::ScheduledShutdown
        || m_engine.machine().state == CustomerState::OutOfServiceCardHostFailed
        || m_engine.machine().state == CustomerState::OutOfServiceStartFault) {
        cardException(m_engine.deposit(), "OEX", "I", "2041");
        return;
    }
    if (m_engine.machine().state != CustomerState::CardNotTaken) {
        frmLogger::instance().Info(
            withCardState(QStringLiteral("Card captured in state #"), m_engine.machine().state));
        cardException(m_engine.deposit(), "OEX", "I", "2041");
        return;
    }
    // PrevState tells why the card was being returned. After an accepted or expired card the
    // record holds its number, filled by CardTakeOver, so the exception can carry it masked. After
    // an unreadable card there is none to give, and the other code is used without text.
    if (m_engine.machine().PrevState == CustomerState::CardExpired
        || m_engine.machine().PrevState == CustomerState::CardExpiredNoPrinter
        || m_engine.machine().PrevState == CustomerState::CardAccepted)
        cardException(m_engine.deposit(), "AEX", "T", "2128",
            MaskCardNumber(m_engine.deposit().tr.strpancard));
    else
        cardException(m_engine.deposit(), "OEX", "T", "2054");
    // The printer decides both the next state and the close, so the two must stay in step: the
    // retained-card state goes with a printed slip, its no-printer form with a plain cancel.
    if (m_engine.session().ReceiptPrinterWorking()) {
        m_engine.SetTimeout(CustomerState::CardRetained, 1);
        CardReceipt(false);
    } else {
        m_engine.SetTimeout(CustomerState::CardRetainedNoPrinter, 1);
        m_engine.CancelTransaction();
    }
}

// Raises one exception when the reader's failure count reaches the limit, then starts counting
// anew. With a limit of 3, counts of 1 and 2 pass, 3 raises it and sets the count to 0. The count
// itself is kept by the reader, not raised here.
void CardReaderEventAdapter::CardFailureThreshold()
{
    CardReaderPort &reader = m_engine.cardReader();
    if (reader.cntFailure() >= m_engine.site().params.intCRThreshold) {
        cardException(m_engine.deposit(), "OEX", "H", "2093");
        reader.setCntFailure(0);
    }
}

// Records the failure and checks the limit but leaves the machine's state alone, so a customer's
// transaction goes on.
void CardReaderEventAdapter::mCardReader_CardFailure(const QString &str)
{
    if (m_engine.CardReaderHeld)
        return;
    cardException(m_engine.deposit(), "OEX", "H", "2042");
    frmLogger::instance().Error(str);
    CardFailureThreshold();
}

// A jam in a state where a customer waits for the card closes the transaction, with a slip if the
// printer works. On the supervisor screen or in any other state it is only recorded.
void CardReaderEventAdapter::mCardReader_CardJam()
{
    if (m_engine.CardReaderHeld)
        return;
    frmLogger &log = frmLogger::instance();
    // Checked before the state is looked at, so jams that are merely logged below still lead to
    // the check.
    CardFailureThreshold();
    // The starting values are never sent: each case below either sets both or returns.
    CustomerState withPrinter = CustomerState::Initial;
    CustomerState withoutPrinter = CustomerState::Initial;
    switch (m_engine.machine().state) {
    case CustomerState::CardAccepted:
        withPrinter = CustomerState::CardJammedAfterAccepted;
        withoutPrinter = CustomerState::CardJammedAfterAcceptedNoPrinter;
        break;
    case CustomerState::CardUnreadable:
        withPrinter = CustomerState::CardJammedAfterReadError;
        withoutPrinter = CustomerState::CardJammedAfterReadErrorNoPrinter;
        break;
    case CustomerState::CardExpired:
        withPrinter = CustomerState::CardJammedAfterExpiry;
        withoutPrinter = CustomerState::CardJammedAfterExpiryNoPrinter;
        break;
    // The card was already on its way back to be kept, so a jam ends in the same states as a
    // capture in mCardReader_CardCapture.
    case CustomerState::CardNotTaken:
        withPrinter = CustomerState::CardRetained;
        withoutPrinter = CustomerState::CardRetainedNoPrinter;
        break;
    case CustomerState::SupervisorCard:
        log.Warn(withCardState(QStringLiteral("Card jammed in state #"), m_engine.machine().state));
        WriteJournal(QStringLiteral("Card jammed"));
        return;
    default:
        cardException(m_engine.deposit(), "OEX", "I", "2024");
        log.Warn(withCardState(QStringLiteral("Card jammed in state #"), m_engine.machine().state));
        return;
    }
    // Uses the state in which the jam happened, so it has to stay above SendTimeout. A jam in
    // CardNotTaken logs 2024, one in CardAccepted 2057.
    cardException(m_engine.deposit(), "OEX", "I",
        m_engine.machine().state == CustomerState::CardNotTaken ? "2024" : "2057");
    // Asked once and kept, so that the state shown and the choice between slip and plain cancel
    // cannot disagree if the printer changes in between.
    const bool printerWorks = m_engine.session().ReceiptPrinterWorking();
    m_engine.SendTimeout(printerWorks ? withPrinter : withoutPrinter);
    if (printerWorks)
        CardReceipt(false);
    else
        m_engine.CancelTransaction();
    log.Warn(QStringLiteral("Card reader Jamming"));
}

// This and the jam at eject are only logged. Closing the transaction is left to
// mCardReader_CardJam.
void CardReaderEventAdapter::mCardReader_CardJamIn()
{
    if (m_engine.CardReaderHeld)
        return;
    frmLogger::instance().Warn(QStringLiteral("Card Jammed at insertion."));
}

void CardReaderEventAdapter::mCardReader_CardJamOut()
{
    if (m_engine.CardReaderHeld)
        return;
    frmLogger::instance().Warn(QStringLiteral("Card Jammed at eject."));
}
