#pragma once

#include <QObject>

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
        qint32 state = 0;
        qint32 screen = -1;              // the state whose screen shows; -1: none
        const char *timerCode = nullptr; // SYSTEM_TIMER code of the time-out
        qint16 seconds = 0;              // fixed seconds, or seconds added to the code's
        qint32 next = 0;                 // where the time-out leads; 0: nothing armed
        void (CustomerEngine::*before)() = nullptr; // runs before the screen shows
        void (CustomerEngine::*after)() = nullptr;  // runs after the time-out is armed
    };
    static const std::vector<StateRow> &stateTable();
    // The row of a state, or nullptr for a number without one.
    static const StateRow *stateRow(qint32 st);
    // The states that end the current customer's visit.
    static bool isResetState(qint32 ST);

    // Enter a state now, or after a countdown; every key press of the
    // customer restarts the countdown.
    void SendTimeout(qint32 ST);
    void SetTimeout(qint32 ST, qint16 sec);
    void ResetTimeout();
    // The one-second tick of the countdown (tests tick it by hand).
    void Timer1_Timer();
    // Entering the pending state: its screen, its time-out and its work.
    void PANELTIMEOUT();

    qint32 state = 0;
    qint32 NextState = 0;
    qint32 PrevState = 0;
    qint16 timeoutCount() const { return TimeoutCount; }
    qint16 timeoutReload() const { return TimeoutReload; }
    QTimer *Timer1 = nullptr;
    // A countdown towards ST of the SYSTEM_TIMER code's seconds plus extra.
    void armTimeout(qint32 ST, const char *timerCode, int extraSeconds);

signals:
    // The machine has entered a state; its work follows.
    void stateEntered(qint32 st);

private:
    void showStateScreen(qint32 screenState);

    CustomerEngine &m_engine;
    qint16 TimeoutCount = 0;
    qint16 TimeoutReload = 0;
};
