// The customer state dispatcher: what entering each state does. One table
// holds every state's screen, time-out and next state; the states with work
// of their own name it in their row.

#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/CustomerStateMachine.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/frmLogger.h"

#include <algorithm>

namespace {

// Does the entry work of the idle, card, deposit entry and authorisation states, and passes state
// changes on to the state machine. The enter methods fill the movie's fields and the deposit, then
// send the machine on or arm a time-out for a customer or device that does not answer. In
// enterAccountChoice the three presence digits decide the road: 100 is a card with its own number
// only and skips the choice, while 110 or 101 shows it. When a customer's time runs out,
// enterCustomerTimeout uses the previous state to pick the exception and the way of closing.
QString presenceText(const CardInfoRecord &CardInfo)
{
    return QString::number(CardInfo.PanFound) + QString::number(CardInfo.San1Found) + QString::number(CardInfo.San2Found);
}

// A secondary number of twelve zeros is no number.
QString shownSecondary(const QString &number, int type)
{
    return number == QLatin1String("000000000000") ? QString() : FormatAccNo2(number, type);
}

} // namespace

// A reset state ends the current customer's visit: forget who they were.
void CustomerEngine::clearForResetState(CustomerState ST, bool fromSetTimeout)
{
    // Any other state leaves the customer's data alone, so the card's accounts and holder name
    // last through the whole visit.
    if (!CustomerStateMachine::isResetState(ST))
        return;
    m_answers->clearWrongAccCount();
    m_session.CardInfo.CardAccess = false;
    // The secondary account flags fall only when the reset state comes through SetTimeout; on the
    // other path they keep their values.
    if (fromSetTimeout) {
        m_session.CardInfo.HasSan1 = false;
        m_session.CardInfo.HasSan2 = false;
        m_session.CardInfo.HasSecondAccount = false;
    }
    // Going out of service leaves the holder's name in the record and on the movie; the other
    // reset states blank both.
    if (ST != CustomerState::OutOfService) {
        screen().movie()->SetVariable(QStringLiteral("AccNameFieldvar"), QString());
        m_session.CardInfo.HolderName.clear();
    }
}

// The screen's commands and the engine's own procedures move the machine.
void CustomerEngine::SendTimeout(CustomerState ST)
{
    // These calls are forwarded unchanged: the current state, the previous state and the timer
    // belong to m_machine, and the engine keeps no second copy.
    m_machine.SendTimeout(ST);
}

void CustomerEngine::SetTimeout(CustomerState ST, qint16 sec)
{
    m_machine.SetTimeout(ST, sec);
}

void CustomerEngine::ResetTimeout()
{
    m_machine.ResetTimeout();
}

void CustomerEngine::PANELTIMEOUT()
{
    m_machine.PANELTIMEOUT();
}

// The cheque, closing and fault states do their own work on entry.
void CustomerEngine::enterChequeStageState()
{
    // The state is read from the machine, so it must already be the one being entered. The result
    // is dropped, because a state without work there needs nothing more.
    ChequeStageState(m_machine.state);
}

// The event log holds the stop before the out-of-service screen shows, so
// whoever sees the screen finds it recorded.
void CustomerEngine::recordOutOfService()
{
    LogEvent(deposit(), QStringLiteral("S"), QStringLiteral("999"), QString());
}

// ---- Idle, welcome and card stage ----

void CustomerEngine::enterLanguageChoice()
{
    // Opens the reader's transaction, which the closing and time-out states end again with
    // transactionEnd.
    cardReader().transactionBegin();
}

void CustomerEngine::enterAdvertisements()
{
    // With nothing to show, the machine goes back to idle after a second instead of staying on an
    // empty screen.
    if (screen().advertisementsAvailable())
        screen().showAdvertisements();
    else
        SetTimeout(CustomerState::ReturnToIdle, 1);
}

void CustomerEngine::enterCardNotTaken()
{
    cardReader().CaptureCard();
}

// ---- Deposit entry ----

void CustomerEngine::enterAmountEntry()
{
    CustomerMovie *movie = screen().movie();
    movie->SetVariable(QStringLiteral("AccNameFieldvar"), m_session.CardInfo.HolderName);
    // The number is formatted once for both the screen object and the movie, so the two cannot
    // differ.
    const QString typedNumber = FormatAccNo2(deposit().tr.straccno, deposit().tr.lngacctype);
    screen().setTypedNumber(typedNumber);
    movie->SetVariable(QStringLiteral("AccFieldvar"), typedNumber);
}

// A deposit may go on without a reference; a payment may not.
void CustomerEngine::enterReferenceEntry()
{
    // For a payment the time-out leads to CustomerTimeout, which raises 2301 and cancels. For any
    // other kind nothing is armed here.
    if (deposit().tr.strtranstype == QLatin1String("P"))
        m_machine.armTimeout(CustomerState::CustomerTimeout, "100E", 0);
}

void CustomerEngine::enterAuthorisation()
{
    // Online only the link check is started here; the transaction is not opened until the agent
    // has answered, so the steps below are for the offline machine.
    if (site().status.flags.HostOnline) {
        mAgent->CheckJoxAvail();
        return;
    }
    screen().movie()->SetVariable(QStringLiteral("RefNoFieldvar"), deposit().tr.strrefno);
    // The number must be in the deposit before UpdateTransHead receives the record, and the head
    // is written before the transaction is opened.
    deposit().tr.intatsn = GetATSN(CounterStep::Current);
    // The head keeps the account and amount from here on (see the online
    // request in mAgent_LinkTest).
    UpdateTransHead(deposit().tr);
    m_session.OpenTransaction();
    // If the scanner never reports, ScannerSilent marks it as failed and closes the deposit.
    m_machine.armTimeout(CustomerState::ScannerSilent, "100B", 4);
}

void CustomerEngine::enterAccountChoice()
{
    const QString presence = presenceText(m_session.CardInfo);
    CustomerMovie *movie = screen().movie();
    // The three fields are filled before the machine moves on, so the choice screens find them
    // ready. A number not present gives an empty text, which also wipes what the previous customer
    // left.
    movie->SetVariable(QStringLiteral("PANFieldvar"),
        m_session.CardInfo.PanFound == 0
            ? QString()
            : FormatAccNo2(m_session.CardInfo.Pan, m_session.CardInfo.PanType));
    movie->SetVariable(QStringLiteral("SAN1Fieldvar"),
        shownSecondary(m_session.CardInfo.San1, m_session.CardInfo.San1Type));
    movie->SetVariable(QStringLiteral("SAN2Fieldvar"),
        shownSecondary(m_session.CardInfo.San2, m_session.CardInfo.San2Type));
    const bool creditCard = m_session.CardInfo.PanType == 3;
    // Anything but 100 needs the customer's choice, and the type of the card's own number selects
    // which of the two choice screens appears.
    if (presence != QLatin1String("100")) {
        SendTimeout(creditCard ? CustomerState::CreditCardAccountChoice
                               : CustomerState::DepositCardAccountChoice);
        return;
    }
    // Type 3 makes a payment and any other type a deposit, the same rule as in CardTakeOver. The
    // kind matters later: enterReferenceEntry gives only payments a time-out.
    deposit().tr.strtranstype = creditCard ? QStringLiteral("P") : QStringLiteral("D");
    deposit().tr.straccno = m_session.CardInfo.Pan;
    deposit().tr.lngacctype = m_session.CardInfo.PanType;
    QString shown = FormatAccNo2(deposit().tr.straccno, deposit().tr.lngacctype);
    // A card number reaches the journal masked.
    if (creditCard)
        shown = MaskCardNumber(shown);
    WriteJournal(shown + QString(13, QLatin1Char(' ')) + QLatin1Char('C') + QString(8, QLatin1Char(' '))
                 + QStringLiteral("\r\n"));
    SendTimeout(CustomerState::AmountEntry);
}

void CustomerEngine::enterReferenceNotGiven()
{
    // The missing reference is only recorded, and the deposit goes on to authorisation.
    LogException(
        deposit(), QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2271"), QString());
    SendTimeout(CustomerState::Authorisation);
}

void CustomerEngine::enterNextBussDateNotAnswered()
{
    // Silence counts as the answer no.
    m_answers->NextBussDateOption(false);
}

void CustomerEngine::enterDepositReplyLost()
{
    // If the reply is no longer awaited there is nothing to report, and the deposit must not be
    // closed a second time.
    if (!blnWaitCQD)
        return;
    mAgent->KeepsendCLT();
    mAgent->sendOEX(QStringLiteral("2116"));
    mAgent->sendCQDC(deposit(), QStringLiteral("ACQC"), QStringLiteral("4042"));
    // The session keeps the same code that was just sent to the host, so the two records of this
    // deposit agree.
    m_session.CompletionCd = QStringLiteral("4042");
    const QString account = FormatAccNo(deposit().tr.straccno, deposit().tr.lngacctype);
    m_session.recordReceiptHead(account, QString(), deposit().tr.strrefno, deposit().tr.strmachid);
    m_session.TESKOUTOFORDER(true);
}

void CustomerEngine::enterScannerSilent()
{
    // The summary and the accepted count are settled first, and the scanner is marked as failed
    // before the out-of-order handling starts.
    m_session.PrintAttemptSummary();
    deposit().tr.intttlchq = m_session.OkProcessedDoc;
    m_health.setScannerOK(false);
    LogException(
        deposit(), QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2136"), QString());
    m_session.SafeOutOfOrder(true);
}

void CustomerEngine::enterDepositRequestAgain()
{
    // The current number is used, not a new one, so the repeated request still belongs to the same
    // deposit.
    deposit().tr.intatsn = GetATSN(CounterStep::Current);
    mAgent->sendCQDC(deposit(), QStringLiteral("ACQD"), QStringLiteral("0000"));
}

void CustomerEngine::enterCustomerTimeout()
{
    const auto exception = [this](const char *code) {
        LogException(
            deposit(), QStringLiteral("AEX"), QStringLiteral("T"), QLatin1String(code), QString());
    };
    // The machine is already in CustomerTimeout here, so the screen that ran out is found in
    // PrevState. For example, a time-out at AmountEntry raises 2270, cancels the transaction and
    // then arms the return to idle.
    switch (m_machine.PrevState) {
    case CustomerState::AccountNumberEntry:
    case CustomerState::AccountNoAccess:
    case CustomerState::AccountInvalid:
    case CustomerState::CardNumberEntry:
    case CustomerState::CardNumberNoAccess:
    case CustomerState::CardNumberInvalid:
        exception("2272");
        // The account and card number entry states end only the reader's transaction, without
        // CancelTransaction; the cheque placing states below do the same.
        cardReader().transactionEnd();
        break;
    case CustomerState::AmountEntry:
        exception("2270");
        CancelTransaction();
        break;
    case CustomerState::ReferenceEntry:
        exception("2301");
        CancelTransaction();
        break;
    case CustomerState::DepositCardAccountChoice:
    case CustomerState::CreditCardAccountChoice:
        exception("2141");
        CancelTransaction();
        break;
    case CustomerState::NextBusinessDateNotice:
        exception("2268");
        CancelTransaction();
        break;
    case CustomerState::NoReceiptNotice:
        exception("2273");
        CancelTransaction();
        break;
    case CustomerState::PlaceCheques:
    case CustomerState::ChequeAccepted:
        exception("2269");
        cardReader().transactionEnd();
        break;
    case CustomerState::AddReferencePrompt:
        exception("2295");
        CancelTransaction();
        break;
    default:
        // A state without a code of its own raises no exception; its number goes to the log so
        // that the origin can be traced.
        cardReader().transactionEnd();
        frmLogger::instance().Info(QStringLiteral("Time out at prevstate ")
            + QString::number(stateNumber(m_machine.PrevState)));
        break;
    }
    // The return to idle comes after whatever the cancel entered.
    m_machine.armTimeout(CustomerState::ReturnToIdle, "100K", 0);
}
