#pragma once

#include "kiosk/controller/engine/CustomerCommands.h"

#include <QString>

class CustomerEngine;

// The customer's answers: what the customer's screen sends the engine. It
// owns the account entry (the keyed account or card number, the choice after
// the language, the re-entered amount option, the next-business-date answer,
// the receipt request) and the answers the screen hands on with what was
// typed or chosen; the commands that only move the state machine or end the
// deposit go on to the engine's parts.
class CustomerAnswers : public CustomerCommands
{
public:
    explicit CustomerAnswers(CustomerEngine &engine);

    // The state machine's driver, and the state the customer is in.
    CustomerState currentState() const override;
    void SendTimeout(CustomerState ST) override;
    void SetTimeout(CustomerState ST, qint16 sec) override;
    void ResetTimeout() override;

    // ---- Account entry ----
    void CheckAccState(const QString &accNo, const QString &argsState) override;
    void BeforeSelPaymentState() override;
    void ReenteramtOptionState() override;
    void NextBussDateOption(bool accp);
    void PrnCASwImage(bool withImage, int langScn) override;
    // The numbers refused in the current customer's visit; a reset state
    // forgets them.
    qint16 wrongAccCount() const { return WrongAccCount; }
    void clearWrongAccCount() { WrongAccCount = 0; }

    // ---- The deposit's procedures the screens lead to ----
    void ContinueTransaction() override;
    void NextTransaction(bool passcutoff) override;
    void SafeOutOfOrder(bool goprint) override;
    bool retryExceeded() const override;

    // ---- The answers the screen hands on with what was typed or chosen ----
    void confirmAmount(const QString &typed) override;
    bool confirmReference(const QString &typed) override;
    void confirmReenteredAmount(const QString &typed) override;
    void confirmGoingOn(bool afterNextBusinessDateNotice) override;
    void selectAccount(const QString &which) override;
    void cancel(const QString &screenName) override;

private:
    void refuseAccount(const QString &outcome);

    CustomerEngine &m_engine;
    qint16 WrongAccCount = 0;
};
