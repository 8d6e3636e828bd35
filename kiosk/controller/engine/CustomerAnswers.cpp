/*
 * Passes the screen's commands on to the part of the engine that carries them out: the state
 * machine for states and timeouts, the session or the engine itself for continuing or ending a
 * deposit. Nothing is kept or decided here, so a change in behaviour belongs in the part called.
 */
#include "kiosk/controller/engine/CustomerAnswers.h"

#include "kiosk/controller/engine/CustomerEngine.h"

CustomerAnswers::CustomerAnswers(CustomerEngine &engine)
    : m_engine(engine)
{ }

CustomerState CustomerAnswers::currentState() const
{
    return m_engine.machine().state;
}

void CustomerAnswers::SendTimeout(CustomerState ST)
{
    m_engine.machine().SendTimeout(ST);
}

void CustomerAnswers::SetTimeout(CustomerState ST, qint16 sec)
{
    m_engine.machine().SetTimeout(ST, sec);
}

void CustomerAnswers::ResetTimeout()
{
    m_engine.machine().ResetTimeout();
}

// The screen's commands that end or continue the deposit.
void CustomerAnswers::ContinueTransaction()
{
    m_engine.session().ContinueTransaction();
}

void CustomerAnswers::NextTransaction(bool passcutoff)
{
    m_engine.NextTransaction(passcutoff);
}

void CustomerAnswers::SafeOutOfOrder(bool goprint)
{
    m_engine.session().SafeOutOfOrder(goprint);
}

bool CustomerAnswers::retryExceeded() const
{
    return m_engine.session().blnRetryExceeded;
}
