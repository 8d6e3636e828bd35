#pragma once

#include <QString>

// The services of the rest of the kiosk that the customer screen's commands
// use: the journal, named values, exceptions, amount and account formats, the
// reference rule, the time-outs, the host agent, the receipt printers, the
// transaction record and the card record. They are reached through this one
// seam so that tests can watch every call, and so that the screen does not
// depend on how each owner keeps its data.
class ScreenServices
{
public:
    virtual ~ScreenServices() = default;

    static ScreenServices &instance();
    // Installs another implementation (tests); nullptr restores the default.
    static void setInstance(ScreenServices *services);

    virtual void WriteJournal(const QString &text) = 0;
    virtual void SetNVR(const QString &name, const QString &value) = 0;
    virtual void LogException(const QString &msgType, const QString &severity, const QString &code,
                              const QString &text) = 0;
    // prefix followed by the amount (cents) as "#,##0.00"
    virtual QString FormatAmount(const QString &prefix, qint64 cents) = 0;
    virtual QString FormatAccNo2(const QString &number, int accType) = 0;
    virtual bool GenericAccountCheck(const QString &accNo, const QString &refNo) = 0;
    // A SYSTEM_TIMER time-out in seconds ("100B", "200B"...).
    virtual int TimerSeconds(const QString &code) = 0;
    // The host agent's completion request.
    virtual void sendCQDC(const QString &messageType, const QString &completionCode) = 0;
    // The Working flag of the receipt printer in use.
    virtual bool receiptPrinterWorking() = 0;

    // The transaction record.
    struct Account
    {
        QString number;
        int type = 0;
    };
    virtual Account transAccount() = 0;
    virtual void setTransAccount(const Account &account) = 0;
    virtual QString transType() = 0;
    virtual void setTransType(const QString &type) = 0;
    virtual QString transRefNo() = 0;
    virtual void setTransRefNo(const QString &refNo) = 0;
    virtual qint64 transAmount() = 0; // cents
    virtual void setTransAmount(qint64 cents) = 0;
    // The amount entered again, waiting for the card host's answer.
    virtual void setReenteredAmount(qint64 cents) = 0;

    // The card record.
    virtual Account cardPrimaryAccount() = 0;
    // which: 1 or 2
    virtual Account cardSecondaryAccount(int which) = 0;
    // The card has a secondary account (either of the two).
    virtual bool cardHasSecondaryAccount() = 0;
    // Clears the flag that the card has a secondary account.
    virtual void clearCardHasSecondaryAccount() = 0;
    // Clears both secondary-account presence flags and the either-one flag.
    virtual void clearCardSecondaryFlags() = 0;
    virtual void clearCardHolderName() = 0;
};
