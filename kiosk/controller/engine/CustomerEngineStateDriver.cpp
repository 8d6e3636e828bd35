// The driver of the customer state machine: when a state is entered, never
// which state follows which.

#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/frmLogger.h"

#include <QTimer>

namespace {
constexpr int TickMs = 1000;
} // namespace

bool CustomerEngine::isResetState(qint32 ST)
{
    return ST == State::Initial || ST == State::WelcomeWithCardReader || ST == State::WelcomeNoCardReader
        || ST == State::OutOfService || ST == State::ReturnToIdle || ST == State::Advertisements;
}

// A reset state ends the current customer's visit: forget who they were.
void CustomerEngine::clearForResetState(qint32 ST, bool fromSetTimeout)
{
    if (!isResetState(ST))
        return;
    WrongAccCount = 0;
    m_session.CardInfo.CardAccess = false;
    if (fromSetTimeout) {
        m_session.CardInfo.HasSan1 = false;
        m_session.CardInfo.HasSan2 = false;
        m_session.CardInfo.HasSecondAccount = false;
    }
    if (ST != State::OutOfService) {
        screen().movie()->SetVariable(QStringLiteral("AccNameFieldvar"), QString());
        m_session.CardInfo.HolderName.clear();
    }
}

void CustomerEngine::SendTimeout(qint32 ST)
{
    clearForResetState(ST, false);
    // Out of service only a countdown armed beforehand moves the machine.
    if (state == State::OutOfService)
        return;
    NextState = ST;
    Timer1->stop();
    Timer1->setInterval(0);
    PANELTIMEOUT();
}

void CustomerEngine::SetTimeout(qint32 ST, qint16 sec)
{
    clearForResetState(ST, true);
    NextState = ST;
    if (sec > 0) {
        TimeoutCount = sec;
        TimeoutReload = sec;
        Timer1->stop();
        Timer1->setInterval(TickMs);
        Timer1->start();
    }
}

void CustomerEngine::ResetTimeout()
{
    TimeoutCount = TimeoutReload;
}

void CustomerEngine::Timer1_Timer()
{
    if (TimeoutCount > 1) {
        --TimeoutCount;
        return;
    }
    Timer1->stop();
    Timer1->setInterval(0);
    if (NextState == State::CustomerTimeout)
        frmLogger::instance().Error(QStringLiteral("Timeout !!") + QString::number(state));
    PANELTIMEOUT();
}
