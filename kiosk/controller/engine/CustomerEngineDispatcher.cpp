// The customer state dispatcher: what entering each state does. One table
// holds every state's screen, time-out and next state; the states with work
// of their own name it in their row.

#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/frmLogger.h"

#include <algorithm>

namespace {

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

const std::vector<CustomerEngine::StateRow> &CustomerEngine::stateTable()
{
    using M = CustomerEngine;
    using Action = void (CustomerEngine::*)();
    const Action closing = &M::enterChequeStageState;
    // A screen state shows its own screen; an internal state shows none.
    const auto screen = [](qint32 st, const char *timerCode = nullptr, qint16 seconds = 0, qint32 next = 0,
                           Action before = nullptr, Action after = nullptr) {
        return StateRow { st, st, timerCode, seconds, next, before, after };
    };
    const auto internal = [](qint32 st, Action after) {
        return StateRow { st, -1, nullptr, 0, 0, nullptr, after };
    };
    static const std::vector<StateRow> table = [&] {
        std::vector<StateRow> rows = {
            // Idle, welcome and card stage.
            screen(State::WelcomeWithCardReader, "200A", 0, State::Advertisements),
            screen(State::WelcomeNoCardReader, "200A", 0, State::Advertisements),
            screen(State::CardAccepted, "100A", 0, State::CardNotTaken),
            screen(State::LanguageChoice, "100G", 0, State::CustomerTimeout, &M::enterLanguageChoice),
            screen(State::CardUnreadable, "100A", 0, State::CardNotTaken),
            screen(State::CardNotSupported, "100A", 0, State::CardNotTaken),
            screen(State::CardExpired, "100A", 0, State::CardNotTaken),
            screen(State::CardExpiredNoPrinter, "100A", 0, State::CardNotTaken),
            screen(State::CardRetained),
            screen(State::CardRetainedNoPrinter, "100K", 0, State::ReturnToIdle),
            internal(State::Advertisements, &M::enterAdvertisements),
            internal(State::CardNotTaken, &M::enterCardNotTaken),
            { State::SupervisorCard, State::TakeCardAndCheques },
            // Deposit entry.
            screen(State::Authorisation, nullptr, 0, 0, nullptr, &M::enterAuthorisation),
            screen(State::AccountNumberEntry, "100F", 0, State::CustomerTimeout),
            screen(State::AccountNoAccess, "100F", 0, State::CustomerTimeout),
            screen(State::AccountInvalid, "100F", 0, State::CustomerTimeout),
            screen(State::AmountEntry, "100E", 0, State::CustomerTimeout, &M::enterAmountEntry),
            screen(State::ReferenceEntry, "100E", 0, State::ReferenceNotGiven, nullptr, &M::enterReferenceEntry),
            screen(State::ReferenceRefused, "100E", 0, State::ReferenceNotGiven, nullptr, &M::enterReferenceEntry),
            screen(State::DepositCardAccountChoice, "100H", 0, State::CustomerTimeout),
            screen(State::CreditCardAccountChoice, "100H", 0, State::CustomerTimeout),
            screen(State::NextBusinessDateNotice, "100J", 0, State::CustomerTimeout),
            screen(State::NoReceiptNotice, "100J", 0, State::CustomerTimeout),
            screen(State::CustomerTimeout, "100K", 0, State::ReturnToIdle, nullptr, &M::enterCustomerTimeout),
            screen(State::AddReferencePrompt, "100E", 0, State::CustomerTimeout),
            { State::NextBusinessDateDuringAuthorisation, State::NextBusinessDateNotice, "100J", 0,
              State::NextBusinessDateNotAnswered },
            screen(State::PaymentChoice, "100G", 0, State::CustomerTimeout),
            screen(State::CardNumberEntry, "100F", 0, State::CustomerTimeout),
            screen(State::CardNumberNoAccess, "100F", 0, State::CustomerTimeout),
            screen(State::CardNumberInvalid, "100F", 0, State::CustomerTimeout),
            screen(State::ThirdInvalidNumber, nullptr, 3, State::WelcomeWithCardReader),
            screen(State::ThirdInvalidNumberNoPrinter, nullptr, 3, State::WelcomeWithCardReader),
            internal(State::AccountChoiceDecision, &M::enterAccountChoice),
            internal(State::ReferenceNotGiven, &M::enterReferenceNotGiven),
            internal(State::NextBusinessDateNotAnswered, &M::enterNextBussDateNotAnswered),
            internal(State::DepositReplyLost, &M::enterDepositReplyLost),
            internal(State::ScannerSilent, &M::enterScannerSilent),
            internal(State::DepositRequestAgain, &M::enterDepositRequestAgain),
            // Cheque, closing and fault states.
            screen(State::ReenteredAmount, "100E", 0, State::ReenteredAmountTimeout, nullptr, closing),
            screen(State::PlaceCheques),
            screen(State::ChequeBeingRead),
            screen(State::ChequeReturned),
            screen(State::ChequeAccepted),
            screen(State::RetryAfterBatch, "100B", 0, State::RetryNotTaken),
            screen(State::RetryAfterLaterBatch, "100K", 0, State::RetryNotTaken),
            screen(State::PrintChoice, "100I", 0, State::PrintChoiceNotAnswered),
            screen(State::PrintChoiceNoPrinter, "100I", 0, State::PrintChoiceNotAnswered),
            screen(State::ReceiptPrinting),
            screen(State::NoReceipt, "100K", 0, State::ReceiptTaken),
            screen(State::TransactionCancelled, "100K", 0, State::ReturnToIdle, nullptr, closing),
            screen(State::TransactionEnd, "200C", 0, State::ReturnToIdle, nullptr, closing),
            screen(State::OutOfOrder, "100K", 0, State::OutOfService),
            screen(State::OutOfService, nullptr, 0, 0, &M::recordOutOfService, closing),
            screen(State::NoChequeAccepted, "100K", 0, State::ReturnToIdle, nullptr, closing),
            screen(State::DocumentEjectedDown),
            screen(State::ChequeFault, "100I", 0, State::FaultScreenNotAnswered),
            screen(State::ChequeFaultNoPrinter, "100I", 0, State::FaultScreenNotAnswered),
            screen(State::ReenteredAmountNotGiven, "100I", 0, State::PrintChoiceNotAnswered),
            screen(State::ReenteredAmountNotGivenNoPrinter, "100I", 0, State::PrintChoiceNotAnswered),
            screen(State::ReturnedChequesNotTaken, "100I", 0, State::PrintChoiceNotAnswered),
            screen(State::ReturnedChequesNotTakenNoPrinter, "100I", 0, State::PrintChoiceNotAnswered),
            screen(State::ChequesNotReinserted, "100I", 0, State::ReinsertScreenTimeout),
            screen(State::ChequesNotReinsertedNoPrinter, "100I", 0, State::ReinsertScreenTimeout),
            screen(State::RemoveCheques),
            screen(State::RetryOrFinish, "100K", 0, State::RetryNotTaken),
            screen(State::FurtherTransactionOffer, "100K", 5, State::FurtherTransactionNotAnswered),
            { State::ScheduledShutdown, State::OutOfService, nullptr, 0, 0, nullptr, closing },
            { State::OutOfServiceCardHostFailed, State::OutOfService, nullptr, 0, 0, nullptr, closing },
            { State::OutOfServiceStartFault, State::OutOfService, nullptr, 0, 0, nullptr, closing },
            { State::ReturnedChequesTimeout, State::TakeCardAndCheques },
        };
        for (qint32 st : {
                 State::CardJammedAfterReadError,
                 State::CardJammedAfterReadErrorNoPrinter,
                 State::CardJammedAfterNotSupported,
                 State::CardJammedAfterNotSupportedNoPrinter,
                 State::CardJammedAfterExpiry,
                 State::CardJammedAfterExpiryNoPrinter,
                 State::CardJammedAfterAccepted,
                 State::CardJammedAfterAcceptedNoPrinter,
             })
            rows.push_back(screen(st, "100K", 0, State::ReturnToIdle));
        for (qint32 st = State::HostRejectProblem; st <= State::HostRejectOverLimit; ++st)
            rows.push_back(screen(st, "100K", 0, State::HostRejectClosed));
        for (qint32 st : {
                 State::PrintChoiceDecision,
                 State::PrintChoiceNotAnswered,
                 State::FaultScreenCancelled,
                 State::HostRejectClosed,
                 State::ChequesNotReinsertedTimeout,
                 State::ReinsertScreenTimeout,
                 State::ReenteredAmountTimeout,
                 State::RetryNotTaken,
                 State::FaultScreenNotAnswered,
                 State::ChequesNotInserted,
                 State::ReceiptTaken,
                 State::JamOrFailureChoice,
                 State::FurtherTransactionNotAnswered,
                 State::ScannerJamNotCleared,
             })
            rows.push_back(internal(st, closing));
        std::sort(rows.begin(), rows.end(), [](const StateRow &a, const StateRow &b) { return a.state < b.state; });
        return rows;
    }();
    return table;
}

const CustomerEngine::StateRow *CustomerEngine::stateRow(qint32 st)
{
    const std::vector<StateRow> &table = stateTable();
    const auto row = std::lower_bound(table.begin(), table.end(), st,
                                      [](const StateRow &r, qint32 value) { return r.state < value; });
    return row != table.end() && row->state == st ? &*row : nullptr;
}

void CustomerEngine::showStateScreen(qint32 screenState)
{
    screen().movie()->TGotoLabel(QStringLiteral("/"), CustomerScreen::FlashLName(screenState));
}

void CustomerEngine::armTimeout(qint32 ST, const char *timerCode, int extraSeconds)
{
    const int seconds = (timerCode ? ::TimerSeconds[QLatin1String(timerCode)] : 0) + extraSeconds;
    SetTimeout(ST, qint16(seconds));
}

void CustomerEngine::PANELTIMEOUT()
{
    try {
        PrevState = state;
        state = NextState;
        emit stateEntered(state);
        if (state == State::ChequeAccepted || state == State::RetryAfterBatch)
            screen().ShowImage(QStringLiteral("DISPLAY"));
        else if (state != State::ChequeBeingRead)
            screen().ShowImage(QString());
        if (state == State::ReturnToIdle) {
            GoIdle();
            return;
        }
        const StateRow *row = stateRow(state);
        if (!row)
            return;
        if (row->before)
            (this->*row->before)();
        if (row->screen >= 0)
            showStateScreen(row->screen);
        if (row->next != 0)
            armTimeout(row->next, row->timerCode, row->seconds);
        if (row->after)
            (this->*row->after)();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PANELTIMEOUT"));
    }
}

// The cheque, closing and fault states do their own work on entry.
void CustomerEngine::enterChequeStageState()
{
    ChequeStageState(state);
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
    cardReader().transactionBegin();
}

void CustomerEngine::enterAdvertisements()
{
    if (gFlags.AdsAvailable)
        screen().showAdvertisements();
    else
        SetTimeout(State::ReturnToIdle, 1);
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
    const QString typedNumber = FormatAccNo2(deposit().tr.straccno, deposit().tr.lngacctype);
    screen().setTypedNumber(typedNumber);
    movie->SetVariable(QStringLiteral("AccFieldvar"), typedNumber);
}

// A deposit may go on without a reference; a payment may not.
void CustomerEngine::enterReferenceEntry()
{
    if (deposit().tr.strtranstype == QLatin1String("P"))
        armTimeout(State::CustomerTimeout, "100E", 0);
}

void CustomerEngine::enterAuthorisation()
{
    if (gFlags.HostOnline) {
        mAgent->CheckJoxAvail();
        return;
    }
    screen().movie()->SetVariable(QStringLiteral("RefNoFieldvar"), deposit().tr.strrefno);
    deposit().tr.intatsn = GetATSN(CounterStep::Current);
    // The head keeps the account and amount from here on (see the online
    // request in mAgent_LinkTest).
    UpdateTransHead(deposit().tr);
    m_session.OpenTransaction();
    armTimeout(State::ScannerSilent, "100B", 4);
}

void CustomerEngine::enterAccountChoice()
{
    const QString presence = presenceText(m_session.CardInfo);
    CustomerMovie *movie = screen().movie();
    movie->SetVariable(QStringLiteral("PANFieldvar"),
                       m_session.CardInfo.PanFound == 0 ? QString() : FormatAccNo2(m_session.CardInfo.Pan, m_session.CardInfo.PanType));
    movie->SetVariable(QStringLiteral("SAN1Fieldvar"), shownSecondary(m_session.CardInfo.San1, m_session.CardInfo.San1Type));
    movie->SetVariable(QStringLiteral("SAN2Fieldvar"), shownSecondary(m_session.CardInfo.San2, m_session.CardInfo.San2Type));
    const bool creditCard = m_session.CardInfo.PanType == 3;
    if (presence != QLatin1String("100")) {
        SendTimeout(creditCard ? State::CreditCardAccountChoice : State::DepositCardAccountChoice);
        return;
    }
    deposit().tr.strtranstype = creditCard ? QStringLiteral("P") : QStringLiteral("D");
    deposit().tr.straccno = m_session.CardInfo.Pan;
    deposit().tr.lngacctype = m_session.CardInfo.PanType;
    QString shown = FormatAccNo2(deposit().tr.straccno, deposit().tr.lngacctype);
    // A card number reaches the journal masked.
    if (creditCard)
        shown = MaskCardNumber(shown);
    WriteJournal(shown + QString(13, QLatin1Char(' ')) + QLatin1Char('C') + QString(8, QLatin1Char(' '))
                 + QStringLiteral("\r\n"));
    SendTimeout(State::AmountEntry);
}

void CustomerEngine::enterReferenceNotGiven()
{
    LogException(deposit(), QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2271"), QString());
    SendTimeout(State::Authorisation);
}

void CustomerEngine::enterNextBussDateNotAnswered()
{
    NextBussDateOption(false);
}

void CustomerEngine::enterDepositReplyLost()
{
    if (!blnWaitCQD)
        return;
    mAgent->KeepsendCLT();
    mAgent->sendOEX(QStringLiteral("2116"));
    mAgent->sendCQDC(deposit(), QStringLiteral("ACQC"), QStringLiteral("4042"));
    m_session.CompletionCd = QStringLiteral("4042");
    const QString account = FormatAccNo(deposit().tr.straccno, deposit().tr.lngacctype);
    m_session.recordReceiptHead(account, QString(), deposit().tr.strrefno, deposit().tr.strmachid);
    m_session.TESKOUTOFORDER(true);
}

void CustomerEngine::enterScannerSilent()
{
    m_session.PrintAttemptSummary();
    deposit().tr.intttlchq = m_session.OkProcessedDoc;
    bScannerOK = false;
    LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2136"), QString());
    SafeOutOfOrder(true);
}

void CustomerEngine::enterDepositRequestAgain()
{
    deposit().tr.intatsn = GetATSN(CounterStep::Current);
    mAgent->sendCQDC(deposit(), QStringLiteral("ACQD"), QStringLiteral("0000"));
}

void CustomerEngine::enterCustomerTimeout()
{
    const auto exception = [this](const char *code) {
        LogException(deposit(), QStringLiteral("AEX"), QStringLiteral("T"), QLatin1String(code), QString());
    };
    switch (PrevState) {
    case State::AccountNumberEntry: case State::AccountNoAccess: case State::AccountInvalid:
    case State::CardNumberEntry: case State::CardNumberNoAccess: case State::CardNumberInvalid:
        exception("2272");
        cardReader().transactionEnd();
        break;
    case State::AmountEntry:
        exception("2270");
        CancelTransaction();
        break;
    case State::ReferenceEntry:
        exception("2301");
        CancelTransaction();
        break;
    case State::DepositCardAccountChoice: case State::CreditCardAccountChoice:
        exception("2141");
        CancelTransaction();
        break;
    case State::NextBusinessDateNotice:
        exception("2268");
        CancelTransaction();
        break;
    case State::NoReceiptNotice:
        exception("2273");
        CancelTransaction();
        break;
    case State::PlaceCheques: case State::ChequeAccepted:
        exception("2269");
        cardReader().transactionEnd();
        break;
    case State::AddReferencePrompt:
        exception("2295");
        CancelTransaction();
        break;
    default:
        cardReader().transactionEnd();
        frmLogger::instance().Info(QStringLiteral("Time out at prevstate ") + QString::number(PrevState));
        break;
    }
    // The return to idle comes after whatever the cancel entered.
    armTimeout(State::ReturnToIdle, "100K", 0);
}
