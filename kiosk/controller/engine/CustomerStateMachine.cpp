// The customer state machine: its driver (when a state is entered, never
// which state follows which) and its table (what entering each state does:
// one table holds every state's screen, time-out and next state; the states
// with work of their own name the engine's procedure in their row).

#include "kiosk/controller/engine/CustomerStateMachine.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"

#include <QTimer>

#include <algorithm>

namespace {
// The countdown is kept in seconds, so one tick must stay one second long.
constexpr int TickMs = 1000;
} // namespace

// The timer is a child of this object and is deleted with it. It repeats until stopped and is not
// started here; the first countdown starts it. The engine is held by reference and has to outlive
// the state machine.
CustomerStateMachine::CustomerStateMachine(CustomerEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    Timer1 = new QTimer(this);
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &CustomerStateMachine::Timer1_Timer);
}

// OutOfOrder is not among these states: its row in the table leads to OutOfService after its
// time-out, and that one is.
bool CustomerStateMachine::isResetState(CustomerState ST)
{
    return ST == CustomerState::Initial || ST == CustomerState::WelcomeWithCardReader
        || ST == CustomerState::WelcomeNoCardReader || ST == CustomerState::OutOfService
        || ST == CustomerState::ReturnToIdle || ST == CustomerState::Advertisements;
}

// Enters the state at once, within the call, and drops a running countdown. The clearing for a
// reset state comes before the out-of-service check, so it happens even when the move itself is
// ignored. State procedures run from PANELTIMEOUT may call this, which then enters the next state
// in a nested call.
void CustomerStateMachine::SendTimeout(CustomerState ST)
{
    m_engine.clearForResetState(ST, false);
    // Out of service only a countdown armed beforehand moves the machine.
    if (state == CustomerState::OutOfService)
        return;
    NextState = ST;
    Timer1->stop();
    Timer1->setInterval(0);
    PANELTIMEOUT();
}

// Arms a move for later. With 30 seconds the timer ticks 30 times: 29 ticks bring the count down
// to 1 and the last one enters the state. With 0 or less only NextState changes, so a countdown
// already running goes on and ends in the new state. The clearing for a reset state happens now,
// when the countdown is armed, not when it ends.
void CustomerStateMachine::SetTimeout(CustomerState ST, qint16 sec)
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

// Gives the customer the full time again, as last armed. The timer itself is not started, so after
// a countdown has ended this moves nothing.
void CustomerStateMachine::ResetTimeout()
{
    TimeoutCount = TimeoutReload;
}

// A count of 1 or less means that this tick is the last one.
void CustomerStateMachine::Timer1_Timer()
{
    if (TimeoutCount > 1) {
        --TimeoutCount;
        return;
    }
    // The timer is stopped before the state is entered, because entering it may arm a new
    // countdown, which a later stop would kill.
    Timer1->stop();
    Timer1->setInterval(0);
    // The state has not changed yet, so the log names the one in which the customer stopped
    // answering.
    if (NextState == CustomerState::CustomerTimeout)
        frmLogger::instance().Error(
            QStringLiteral("Timeout !!") + QString::number(stateNumber(state)));
    PANELTIMEOUT();
}

// Each state has at most one row, which names the screen to show, the time-out with the state that
// follows it, and the engine procedures to run before and after. A state left out of the table can
// still be entered, but it shows no screen and arms no countdown. To change what a state does,
// change its row; PANELTIMEOUT treats all rows alike.
const std::vector<CustomerStateMachine::StateRow> &CustomerStateMachine::stateTable()
{
    using M = CustomerEngine;
    using Action = void (CustomerEngine::*)();
    // Many closing and fault states share this one procedure. It is called without arguments, so
    // the state it was entered for has to come from the machine itself.
    const Action closing = &M::enterChequeStageState;
    // A screen state shows its own screen; an internal state shows none.
    const auto screen = [](CustomerState st, const char *timerCode = nullptr, qint16 seconds = 0,
                            std::optional<CustomerState> next = std::nullopt,
                            Action before = nullptr, Action after = nullptr) {
        // The state is given twice, as the key and as the screen to show. States that borrow
        // another state's screen are written out as plain rows below.
        return StateRow { st, st, timerCode, seconds, next, before, after };
    };
    // Such a state has neither screen nor time-out of its own, so the screen before it stays up
    // while its procedure decides what comes next.
    const auto internal = [](CustomerState st, Action after) {
        return StateRow { st, std::nullopt, nullptr, 0, std::nullopt, nullptr, after };
    };
    // The lambda runs once, on the first call; later calls get the same finished table.
    static const std::vector<StateRow> table = [&] {
        // In a row the seconds are added to the site's timer. FurtherTransactionOffer waits 5
        // seconds longer than timer 100K, so 25 if that is set to 20, and ThirdInvalidNumber names
        // no timer and waits just 3. A row without a next state arms nothing and waits for an
        // event. SupervisorCard and ReturnedChequesTimeout both show the screen of
        // TakeCardAndCheques.
        std::vector<StateRow> rows = {
            // Idle, welcome and card stage.
            screen(CustomerState::WelcomeWithCardReader, "200A", 0, CustomerState::Advertisements),
            screen(CustomerState::WelcomeNoCardReader, "200A", 0, CustomerState::Advertisements),
            screen(CustomerState::CardAccepted, "100A", 0, CustomerState::CardNotTaken),
            screen(CustomerState::LanguageChoice, "100G", 0, CustomerState::CustomerTimeout,
                &M::enterLanguageChoice),
            screen(CustomerState::CardUnreadable, "100A", 0, CustomerState::CardNotTaken),
            screen(CustomerState::CardNotSupported, "100A", 0, CustomerState::CardNotTaken),
            screen(CustomerState::CardExpired, "100A", 0, CustomerState::CardNotTaken),
            screen(CustomerState::CardExpiredNoPrinter, "100A", 0, CustomerState::CardNotTaken),
            screen(CustomerState::CardRetained),
            screen(CustomerState::CardRetainedNoPrinter, "100K", 0, CustomerState::ReturnToIdle),
            internal(CustomerState::Advertisements, &M::enterAdvertisements),
            internal(CustomerState::CardNotTaken, &M::enterCardNotTaken),
            { CustomerState::SupervisorCard, CustomerState::TakeCardAndCheques },
            // Deposit entry.
            screen(CustomerState::Authorisation, nullptr, 0, std::nullopt, nullptr,
                &M::enterAuthorisation),
            screen(CustomerState::AccountNumberEntry, "100F", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::AccountNoAccess, "100F", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::AccountInvalid, "100F", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::AmountEntry, "100E", 0, CustomerState::CustomerTimeout,
                &M::enterAmountEntry),
            screen(CustomerState::ReferenceEntry, "100E", 0, CustomerState::ReferenceNotGiven,
                nullptr, &M::enterReferenceEntry),
            screen(CustomerState::ReferenceRefused, "100E", 0, CustomerState::ReferenceNotGiven,
                nullptr, &M::enterReferenceEntry),
            screen(
                CustomerState::DepositCardAccountChoice, "100H", 0, CustomerState::CustomerTimeout),
            screen(
                CustomerState::CreditCardAccountChoice, "100H", 0, CustomerState::CustomerTimeout),
            screen(
                CustomerState::NextBusinessDateNotice, "100J", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::NoReceiptNotice, "100J", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::CustomerTimeout, "100K", 0, CustomerState::ReturnToIdle, nullptr,
                &M::enterCustomerTimeout),
            screen(CustomerState::AddReferencePrompt, "100E", 0, CustomerState::CustomerTimeout),
            { CustomerState::NextBusinessDateDuringAuthorisation,
                CustomerState::NextBusinessDateNotice, "100J", 0,
                CustomerState::NextBusinessDateNotAnswered },
            screen(CustomerState::PaymentChoice, "100G", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::CardNumberEntry, "100F", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::CardNumberNoAccess, "100F", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::CardNumberInvalid, "100F", 0, CustomerState::CustomerTimeout),
            screen(CustomerState::ThirdInvalidNumber, nullptr, 3,
                CustomerState::WelcomeWithCardReader),
            screen(CustomerState::ThirdInvalidNumberNoPrinter, nullptr, 3,
                CustomerState::WelcomeWithCardReader),
            internal(CustomerState::AccountChoiceDecision, &M::enterAccountChoice),
            internal(CustomerState::ReferenceNotGiven, &M::enterReferenceNotGiven),
            internal(CustomerState::NextBusinessDateNotAnswered, &M::enterNextBussDateNotAnswered),
            internal(CustomerState::DepositReplyLost, &M::enterDepositReplyLost),
            internal(CustomerState::ScannerSilent, &M::enterScannerSilent),
            internal(CustomerState::DepositRequestAgain, &M::enterDepositRequestAgain),
            // Cheque, closing and fault states.
            screen(CustomerState::ReenteredAmount, "100E", 0, CustomerState::ReenteredAmountTimeout,
                nullptr, closing),
            screen(CustomerState::PlaceCheques),
            screen(CustomerState::ChequeBeingRead),
            screen(CustomerState::ChequeReturned),
            screen(CustomerState::ChequeAccepted),
            screen(CustomerState::RetryAfterBatch, "100B", 0, CustomerState::RetryNotTaken),
            screen(CustomerState::RetryAfterLaterBatch, "100K", 0, CustomerState::RetryNotTaken),
            screen(CustomerState::PrintChoice, "100I", 0, CustomerState::PrintChoiceNotAnswered),
            screen(CustomerState::PrintChoiceNoPrinter, "100I", 0,
                CustomerState::PrintChoiceNotAnswered),
            screen(CustomerState::ReceiptPrinting),
            screen(CustomerState::NoReceipt, "100K", 0, CustomerState::ReceiptTaken),
            screen(CustomerState::TransactionCancelled, "100K", 0, CustomerState::ReturnToIdle,
                nullptr, closing),
            screen(CustomerState::TransactionEnd, "200C", 0, CustomerState::ReturnToIdle, nullptr,
                closing),
            screen(CustomerState::OutOfOrder, "100K", 0, CustomerState::OutOfService),
            screen(CustomerState::OutOfService, nullptr, 0, std::nullopt, &M::recordOutOfService,
                closing),
            screen(CustomerState::NoChequeAccepted, "100K", 0, CustomerState::ReturnToIdle, nullptr,
                closing),
            screen(CustomerState::DocumentEjectedDown),
            screen(CustomerState::ChequeFault, "100I", 0, CustomerState::FaultScreenNotAnswered),
            screen(CustomerState::ChequeFaultNoPrinter, "100I", 0,
                CustomerState::FaultScreenNotAnswered),
            screen(CustomerState::ReenteredAmountNotGiven, "100I", 0,
                CustomerState::PrintChoiceNotAnswered),
            screen(CustomerState::ReenteredAmountNotGivenNoPrinter, "100I", 0,
                CustomerState::PrintChoiceNotAnswered),
            screen(CustomerState::ReturnedChequesNotTaken, "100I", 0,
                CustomerState::PrintChoiceNotAnswered),
            screen(CustomerState::ReturnedChequesNotTakenNoPrinter, "100I", 0,
                CustomerState::PrintChoiceNotAnswered),
            screen(CustomerState::ChequesNotReinserted, "100I", 0,
                CustomerState::ReinsertScreenTimeout),
            screen(CustomerState::ChequesNotReinsertedNoPrinter, "100I", 0,
                CustomerState::ReinsertScreenTimeout),
            screen(CustomerState::RemoveCheques),
            screen(CustomerState::RetryOrFinish, "100K", 0, CustomerState::RetryNotTaken),
            screen(CustomerState::FurtherTransactionOffer, "100K", 5,
                CustomerState::FurtherTransactionNotAnswered),
            { CustomerState::ScheduledShutdown, CustomerState::OutOfService, nullptr, 0,
                std::nullopt, nullptr, closing },
            { CustomerState::OutOfServiceCardHostFailed, CustomerState::OutOfService, nullptr, 0,
                std::nullopt, nullptr, closing },
            { CustomerState::OutOfServiceStartFault, CustomerState::OutOfService, nullptr, 0,
                std::nullopt, nullptr, closing },
            { CustomerState::ReturnedChequesTimeout, CustomerState::TakeCardAndCheques },
        };
        // These states differ only in the screen they show; after timer 100K each goes back to
        // idle.
        for (CustomerState st : {
                 CustomerState::CardJammedAfterReadError,
                 CustomerState::CardJammedAfterReadErrorNoPrinter,
                 CustomerState::CardJammedAfterNotSupported,
                 CustomerState::CardJammedAfterNotSupportedNoPrinter,
                 CustomerState::CardJammedAfterExpiry,
                 CustomerState::CardJammedAfterExpiryNoPrinter,
                 CustomerState::CardJammedAfterAccepted,
                 CustomerState::CardJammedAfterAcceptedNoPrinter,
             })
            rows.push_back(screen(st, "100K", 0, CustomerState::ReturnToIdle));
        // Covers every number from the first to the last refusal, both included, so the refusals
        // must keep consecutive numbers. A state numbered between them gets this row too and must
        // not have another one above.
        for (qint32 n = stateNumber(CustomerState::HostRejectProblem);
             n <= stateNumber(CustomerState::HostRejectOverLimit); ++n)
            rows.push_back(screen(CustomerState(n), "100K", 0, CustomerState::HostRejectClosed));
        // Several of these are where the time-outs of the rows above lead, such as
        // PrintChoiceNotAnswered after PrintChoice. What follows is left to enterChequeStageState.
        for (CustomerState st : {
                 CustomerState::PrintChoiceDecision,
                 CustomerState::PrintChoiceNotAnswered,
                 CustomerState::FaultScreenCancelled,
                 CustomerState::HostRejectClosed,
                 CustomerState::ChequesNotReinsertedTimeout,
                 CustomerState::ReinsertScreenTimeout,
                 CustomerState::ReenteredAmountTimeout,
                 CustomerState::RetryNotTaken,
                 CustomerState::FaultScreenNotAnswered,
                 CustomerState::ChequesNotInserted,
                 CustomerState::ReceiptTaken,
                 CustomerState::JamOrFailureChoice,
                 CustomerState::FurtherTransactionNotAnswered,
                 CustomerState::ScannerJamNotCleared,
             })
            rows.push_back(internal(st, closing));
        // stateRow searches by halves and relies on this order; the rows above are grouped by
        // subject, not by number. Sorting does not settle which of two rows for the same state
        // comes first, so a state must not be listed twice.
        std::sort(rows.begin(), rows.end(),
            [](const StateRow &a, const StateRow &b) { return a.state < b.state; });
        return rows;
    }();
    return table;
}

// Returns nullptr for a state without a row. The pointer leads into the static table, so it stays
// valid however many states are entered meanwhile.
const CustomerStateMachine::StateRow *CustomerStateMachine::stateRow(CustomerState st)
{
    const std::vector<StateRow> &table = stateTable();
    const auto row = std::lower_bound(table.begin(), table.end(), st,
        [](const StateRow &r, CustomerState value) { return r.state < value; });
    // The search stops at the first row not below the wanted state, which for a missing state is
    // the next higher one, hence the comparison.
    return row != table.end() && row->state == st ? &*row : nullptr;
}

// The screen's state can differ from the machine's: SupervisorCard is shown with the screen of
// TakeCardAndCheques. The label comes from the state's number, so a number missing from the label
// table passes an empty label on to the movie.
void CustomerStateMachine::showStateScreen(CustomerState screenState)
{
    m_engine.screen().movie()->TGotoLabel(
        QStringLiteral("/"), CustomerScreen::FlashLName(stateNumber(screenState)));
}

// Adds the site's seconds for the timer code, if there is one, to the extra seconds of the row. A
// sum of 0 sets NextState but starts no countdown, so the state then waits without limit. The sum
// has to fit in 16 bits, at most 32767 seconds.
void CustomerStateMachine::armTimeout(CustomerState ST, const char *timerCode, int extraSeconds)
{
    const int seconds = (timerCode ? m_engine.site().timers[QLatin1String(timerCode)] : 0) + extraSeconds;
    SetTimeout(ST, qint16(seconds));
}

// Enters the state in NextState, which SendTimeout or SetTimeout must have set beforehand. Both
// ways in, SendTimeout and the last timer tick, have stopped the timer, so a countdown runs
// afterwards only if the row or a procedure arms one.
void CustomerStateMachine::PANELTIMEOUT()
{
    try {
        PrevState = state;
        state = NextState;
        // Sent before any screen work: directly connected receivers already find the new state in
        // place and the one just left in PrevState.
        emit stateEntered(state);
        // The cheque image is shown in two states and hidden in the others. ChequeBeingRead is
        // left out on purpose of both branches, so whatever image is up stays there while the next
        // cheque is read.
        if (state == CustomerState::ChequeAccepted || state == CustomerState::RetryAfterBatch)
            m_engine.screen().ShowImage(QStringLiteral("DISPLAY"));
        else if (state != CustomerState::ChequeBeingRead)
            m_engine.screen().ShowImage(QString());
        // Going idle is left wholly to the engine; the return keeps the table from being consulted
        // for this state.
        if (state == CustomerState::ReturnToIdle) {
            m_engine.GoIdle();
            return;
        }
        const StateRow *row = stateRow(state);
        if (!row)
            return;
        // Runs ahead of the jump to the screen, so what it sets is in place when the frame
        // appears.
        if (row->before)
            (m_engine.*row->before)();
        if (row->screen)
            showStateScreen(*row->screen);
        // The countdown is armed before the last procedure runs, so that the procedure can replace
        // it or move on. Armed afterwards, the row's time-out would overwrite what the procedure
        // had decided.
        if (row->next)
            armTimeout(*row->next, row->timerCode, row->seconds);
        // Must stay the last step: the procedure may enter another state in a nested call, and
        // work after it would then act on the wrong state.
        if (row->after)
            (m_engine.*row->after)();
    } catch (const std::exception &e) {
        // An exception must not travel on into Qt's event loop, from which the timer calls this.
        // Steps already done are not undone: the new state stays, perhaps without its screen or
        // countdown.
        logException(e, QStringLiteral("PANELTIMEOUT"));
    }
}
