// The customer state machine: its driver (when a state is entered, never
// which state follows which) and its table (what entering each state does:
// one table holds every state's screen, time-out and next state; the states
// with work of their own name the engine's procedure in their row).

#include "kiosk/controller/engine/CustomerStateMachine.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/frmLogger.h"

#include <QTimer>

#include <algorithm>

namespace {
constexpr int TickMs = 1000;
} // namespace

CustomerStateMachine::CustomerStateMachine(CustomerEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine), Timer1(new QTimer(this))
{
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &CustomerStateMachine::Timer1_Timer);
}

bool CustomerStateMachine::isResetState(qint32 ST)
{
    return ST == State::Initial || ST == State::WelcomeWithCardReader || ST == State::WelcomeNoCardReader
        || ST == State::OutOfService || ST == State::ReturnToIdle || ST == State::Advertisements;
}

void CustomerStateMachine::SendTimeout(qint32 ST)
{
    m_engine.clearForResetState(ST, false);
    // Out of service only a countdown armed beforehand moves the machine.
    if (state == State::OutOfService)
        return;
    NextState = ST;
    Timer1->stop();
    Timer1->setInterval(0);
    m_engine.PANELTIMEOUT();
}

void CustomerStateMachine::SetTimeout(qint32 ST, qint16 sec)
{
    m_engine.clearForResetState(ST, true);
    NextState = ST;
    if (sec > 0) {
        TimeoutCount = sec;
        TimeoutReload = sec;
        Timer1->stop();
        Timer1->setInterval(TickMs);
        Timer1->start();
    }
}

void CustomerStateMachine::ResetTimeout()
{
    TimeoutCount = TimeoutReload;
}

void CustomerStateMachine::Timer1_Timer()
{
    if (TimeoutCount > 1) {
        --TimeoutCount;
        return;
    }
    Timer1->stop();
    Timer1->setInterval(0);
    if (NextState == State::CustomerTimeout)
        frmLogger::instance().Error(QStringLiteral("Timeout !!") + QString::number(state));
    m_engine.PANELTIMEOUT();
}

const std::vector<CustomerStateMachine::StateRow> &CustomerStateMachine::stateTable()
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

const CustomerStateMachine::StateRow *CustomerStateMachine::stateRow(qint32 st)
{
    const std::vector<StateRow> &table = stateTable();
    const auto row = std::lower_bound(table.begin(), table.end(), st,
                                      [](const StateRow &r, qint32 value) { return r.state < value; });
    return row != table.end() && row->state == st ? &*row : nullptr;
}

void CustomerStateMachine::showStateScreen(qint32 screenState)
{
    m_engine.screen().movie()->TGotoLabel(QStringLiteral("/"), CustomerScreen::FlashLName(screenState));
}

void CustomerStateMachine::armTimeout(qint32 ST, const char *timerCode, int extraSeconds)
{
    const int seconds = (timerCode ? ::TimerSeconds[QLatin1String(timerCode)] : 0) + extraSeconds;
    SetTimeout(ST, qint16(seconds));
}

void CustomerStateMachine::PANELTIMEOUT()
{
    try {
        PrevState = state;
        state = NextState;
        emit stateEntered(state);
        if (state == State::ChequeAccepted || state == State::RetryAfterBatch)
            m_engine.screen().ShowImage(QStringLiteral("DISPLAY"));
        else if (state != State::ChequeBeingRead)
            m_engine.screen().ShowImage(QString());
        if (state == State::ReturnToIdle) {
            m_engine.GoIdle();
            return;
        }
        const StateRow *row = stateRow(state);
        if (!row)
            return;
        if (row->before)
            (m_engine.*row->before)();
        if (row->screen >= 0)
            showStateScreen(row->screen);
        if (row->next != 0)
            armTimeout(row->next, row->timerCode, row->seconds);
        if (row->after)
            (m_engine.*row->after)();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PANELTIMEOUT"));
    }
}
