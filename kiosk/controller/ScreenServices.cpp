/*
 * Gives the customer screen its default services by forwarding to the kiosk's free functions, the
 * engine's deposit and card, the receipt printers and the host agent. The engine is looked up on
 * each call and not remembered, so the screen may be used before an engine exists or after it has
 * gone. Record access then falls back to private stand-by objects, and a host request is logged
 * and dropped. instance() returns the installed replacement if there is one, else the default.
 */
#include "kiosk/controller/ScreenServices.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/accounts/CustomerReference.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/frmAgent.h"

namespace {

// The deposit and the card of the engine; without one (a screen shown on
// its own) a deposit and a card that nothing else reads.
Deposit &deposit()
{
    // Being static, it keeps its contents between calls: without an engine, an amount set by
    // setTransAmount is read back by transAmount. The values do not move into an engine's deposit
    // when one is made later.
    static Deposit unowned;
    CustomerEngine *engine = CustomerEngine::instance();
    return engine ? engine->deposit() : unowned;
}

// Take the reference anew for each use. One kept across the making of an engine would still point
// at the fallback record.
TransHeadRecord &depositRecord()
{
    return deposit().tr;
}

CardInfoRecord &card()
{
    static CardInfoRecord unowned;
    CustomerEngine *engine = CustomerEngine::instance();
    return engine ? engine->CardInfo : unowned;
}

// The kiosk's own services and records.
class DefaultScreenServices : public ScreenServices
{
public:
    void WriteJournal(const QString &text) override { ::WriteJournal(text); }
    void SetNVR(const QString &name, const QString &value) override { ::SetNVR(name, value); }
    // With an engine the exception is logged together with its deposit; without one the form
    // without a deposit is used, so the fallback record never gets into the log.
    void LogException(const QString &msgType, const QString &severity, const QString &code,
                      const QString &text) override
    {
        // The leading :: in the calls below is needed. Without it the name would find this member
        // function again and not the free function.
        CustomerEngine *engine = CustomerEngine::instance();
        if (engine)
            ::LogException(engine->deposit(), msgType, severity, code, text);
        else
            ::LogException(msgType, severity, code, text);
    }
    QString FormatAmount(const QString &prefix, qint64 cents) override { return ::FormatAmount(prefix, cents); }
    QString FormatAccNo2(const QString &number, int accType) override { return ::FormatAccNo2(number, accType); }
    bool GenericAccountCheck(const QString &accNo, const QString &refNo) override
    {
        return ::GenericAccountCheck(accNo, refNo);
    }
    int TimerSeconds(const QString &code) override { return ::TimerSeconds[code]; }
    void sendCQDC(const QString &messageType, const QString &completionCode) override
    {
        CustomerEngine *engine = CustomerEngine::instance();
        // Both tests are needed, as an engine can exist without a host agent. The request is not
        // kept for later, so the warning is the only trace of it.
        if (!engine || !engine->mAgent) {
            frmLogger::instance().Warn(QStringLiteral("No host agent to send ") + messageType + QLatin1Char(' ')
                                       + completionCode);
            return;
        }
        engine->mAgent->sendCQDC(engine->deposit(), messageType, completionCode);
    }
    bool receiptPrinterWorking() override
    {
        // Asked anew each time, so a change of the printer in use or of its state shows at the
        // next call.
        return ReceiptPrinters::instance().inUse().working();
    }

    Account transAccount() override { return { depositRecord().straccno, depositRecord().lngacctype }; }
    void setTransAccount(const Account &account) override
    {
        depositRecord().straccno = account.number;
        depositRecord().lngacctype = account.type;
    }
    QString transType() override { return depositRecord().strtranstype; }
    void setTransType(const QString &type) override { depositRecord().strtranstype = type; }
    QString transRefNo() override { return depositRecord().strrefno; }
    void setTransRefNo(const QString &refNo) override { depositRecord().strrefno = refNo; }
    qint64 transAmount() override { return depositRecord().curttlamt; }
    void setTransAmount(qint64 cents) override { depositRecord().curttlamt = cents; }
    void setReenteredAmount(qint64 cents) override { deposit().reenteredCents = cents; }

    Account cardPrimaryAccount() override { return { card().Pan, card().PanType }; }
    Account cardSecondaryAccount(int which) override
    {
        // Only 1 picks the first account. Any other value, not just 2, gives the second.
        return which == 1 ? Account { card().San1, card().San1Type } : Account { card().San2, card().San2Type };
    }
    bool cardHasSecondaryAccount() override { return card().HasSecondAccount; }
    void clearCardHasSecondaryAccount() override { card().HasSecondAccount = false; }
    // The two flags and the either-one flag are cleared together, so that
    // cardHasSecondaryAccount() does not go on answering true for accounts just dropped. The
    // account numbers themselves stay in the record.
    void clearCardSecondaryFlags() override
    {
        card().HasSan1 = false;
        card().HasSan2 = false;
        card().HasSecondAccount = false;
    }
    void clearCardHolderName() override { card().HolderName.clear(); }
};

// Not owned: whoever installs an implementation keeps it alive until it is replaced or reset with
// nullptr.
ScreenServices *g_installed = nullptr;

} // namespace

ScreenServices &ScreenServices::instance()
{
    // Made on the first call, and made even when a replacement is installed. It holds no data, so
    // switching back and forth loses nothing.
    static DefaultScreenServices defaults;
    return g_installed ? *g_installed : defaults;
}

void ScreenServices::setInstance(ScreenServices *services)
{
    g_installed = services;
}
