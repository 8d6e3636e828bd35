#pragma once

#include "kiosk/foundation/CustomerState.h"

#include <QString>

// What the customer's screen sends the engine: the state machine's driver,
// the procedures the screens lead to, and the customer's answers with what
// the customer typed or chose. The screen reads the movie's fields and hands
// their values on; the engine keeps the deposit and decides.
class CustomerCommands
{
public:
    virtual ~CustomerCommands() = default;

    // The state the customer is in.
    virtual CustomerState currentState() const = 0;
    virtual void SendTimeout(CustomerState ST) = 0;
    virtual void SetTimeout(CustomerState ST, qint16 sec) = 0;
    virtual void ResetTimeout() = 0;

    virtual void CheckAccState(const QString &accNo, const QString &argsState) = 0;
    virtual void BeforeSelPaymentState() = 0;
    virtual void ReenteramtOptionState() = 0;
    virtual void ContinueTransaction() = 0;
    virtual void NextTransaction(bool passcutoff) = 0;
    virtual void SafeOutOfOrder(bool goprint) = 0;
    virtual void PrnCASwImage(bool withImage, int langScn) = 0;
    // The customer has used up the cheque attempts of the deposit.
    virtual bool retryExceeded() const = 0;

    // The amount typed on the amount screen, as typed.
    virtual void confirmAmount(const QString &typed) = 0;
    // The reference typed; false when it is refused and asked for again.
    virtual bool confirmReference(const QString &typed) = 0;
    // The amount typed again after the cheques, as typed.
    virtual void confirmReenteredAmount(const QString &typed) = 0;
    // Going on after the next-business-date notice or the no-receipt notice.
    virtual void confirmGoingOn(bool afterNextBusinessDateNotice) = 0;
    // The account chosen on the account choice: "PAN", "CCAN", "SAN1", "SAN2".
    virtual void selectAccount(const QString &which) = 0;
    // The customer cancelled on the screen of that name.
    virtual void cancel(const QString &screenName) = 0;
};
