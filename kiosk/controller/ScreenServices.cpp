#include "kiosk/controller/ScreenServices.h"

#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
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

// The kiosk's own services and records.
class DefaultScreenServices : public ScreenServices
{
public:
    void WriteJournal(const QString &text) override { ::WriteJournal(text); }
    void SetNVR(const QString &name, const QString &value) override { ::SetNVR(name, value); }
    void LogException(const QString &msgType, const QString &severity, const QString &code,
                      const QString &text) override
    {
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
        frmMain *main = frmMain::instance();
        if (!main || !main->mAgent) {
            frmLogger::instance().Warn(QStringLiteral("No host agent to send ") + messageType + QLatin1Char(' ')
                                       + completionCode);
            return;
        }
        main->mAgent->sendCQDC(messageType, completionCode);
    }
    bool receiptPrinterWorking() override
    {
        if (gFlags.UsbPrinterInUse != 0)
            return frmUserPrinterUSB::instance().Working;
        return frmUserPrinter::instance().Working();
    }

    Account transAccount() override { return { tr.straccno, tr.lngacctype }; }
    void setTransAccount(const Account &account) override
    {
        tr.straccno = account.number;
        tr.lngacctype = account.type;
    }
    QString transType() override { return tr.strtranstype; }
    void setTransType(const QString &type) override { tr.strtranstype = type; }
    QString transRefNo() override { return tr.strrefno; }
    void setTransRefNo(const QString &refNo) override { tr.strrefno = refNo; }
    qint64 transAmount() override { return tr.curttlamt; }
    void setTransAmount(qint64 cents) override { tr.curttlamt = cents; }

    Account cardPrimaryAccount() override { return { CardInfo.Pan, CardInfo.PanType }; }
    Account cardSecondaryAccount(int which) override
    {
        return which == 1 ? Account { CardInfo.San1, CardInfo.San1Type } : Account { CardInfo.San2, CardInfo.San2Type };
    }
    bool cardHasSecondaryAccount() override { return CardInfo.HasSecondAccount; }
    void clearCardHasSecondaryAccount() override { CardInfo.HasSecondAccount = false; }
    void clearCardSecondaryFlags() override
    {
        CardInfo.HasSan1 = false;
        CardInfo.HasSan2 = false;
        CardInfo.HasSecondAccount = false;
    }
    void clearCardHolderName() override { CardInfo.HolderName.clear(); }
};

ScreenServices *g_installed = nullptr;

} // namespace

ScreenServices &ScreenServices::instance()
{
    static DefaultScreenServices defaults;
    return g_installed ? *g_installed : defaults;
}

void ScreenServices::setInstance(ScreenServices *services)
{
    g_installed = services;
}
