#pragma once

#include "kiosk/foundation/CustomerState.h"

#include <QObject>

#include <optional>
#include <vector>

class CustomerEngine;
class QTimer;

// The customer state machine: the table of what entering each state does,
// the driver that enters a state now or after a countdown of whole seconds
// unless something else moves the machine first, and the countdown. The
// states' own work is the engine's; their rows name it.
class CustomerStateMachine : public QObject
{
    Q_OBJECT

public:
    explicit CustomerStateMachine(CustomerEngine &engine, QObject *parent = nullptr);

    // What entering a state does: show a screen (its own or another state's),
    // arm a time-out towards a next state, and run the state's own work.
    struct StateRow
    {
        CustomerState state = CustomerState::Initial;
        // The state whose screen shows, if any.
        std::optional<CustomerState> screen = std::nullopt;
        // The SYSTEM_TIMER code of the time-out, and fixed seconds or seconds
        // added to the code's.
        const char *timerCode = nullptr;
        qint16 seconds = 0;
        // Where the time-out leads, if one is armed.
        std::optional<CustomerState> next = std::nullopt;
        // Runs before the screen shows; runs after the time-out is armed.
        void (CustomerEngine::*before)() = nullptr;
        void (CustomerEngine::*after)() = nullptr;
    };
    static const std::vector<StateRow> &stateTable();
    // The row of a state, or nullptr for a number without one.
    static const StateRow *stateRow(CustomerState st);
    // The states that end the current customer's visit.
    static bool isResetState(CustomerState ST);

    // Enter a state now, or after a countdown; every key press of the
    // customer restarts the countdown.
    void SendTimeout(CustomerState ST);
    void SetTimeout(CustomerState ST, qint16 sec);
    void ResetTimeout();
    // The one-second tick of the countdown (tests tick it by hand).
    void Timer1_Timer();
    // Entering the pending state: its screen, its time-out and its work.
    void PANELTIMEOUT();

    CustomerState state = CustomerState::Initial;
    CustomerState NextState = CustomerState::Initial;
    CustomerState PrevState = CustomerState::Initial;
    qint16 timeoutCount() const { return TimeoutCount; }
    qint16 timeoutReload() const { return TimeoutReload; }
    QTimer *Timer1 = nullptr;
    // A countdown towards ST of the SYSTEM_TIMER code's seconds plus extra.
    void armTimeout(CustomerState ST, const char *timerCode, int extraSeconds);

signals:
    // The machine has entered a state; its work follows.
    void stateEntered(CustomerState st);

private:
    void showStateScreen(CustomerState screenState);

    CustomerEngine &m_engine;
    qint16 TimeoutCount = 0;
    qint16 TimeoutReload = 0;
};
