#include "kiosk/controller/ScreenServices.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"

#include <QLocale>

namespace {

// Until the foundation's journal, named values, exception log, formats and
// records, the host agent and the receipt printers are in the program, the
// screen keeps what it writes here and logs what it would send.
class DefaultScreenServices : public ScreenServices
{
public:
    void WriteJournal(const QString &text) override { Q_UNUSED(text) }
    void SetNVR(const QString &name, const QString &value) override { m_named.insert(name, value); }
    void LogException(const QString &msgType, const QString &severity, const QString &code,
                      const QString &) override
    {
        frmLogger::instance().Info(QStringLiteral("Exception ") + msgType + QLatin1Char(' ') + severity
                                   + QLatin1Char(' ') + code);
    }
    QString FormatAmount(const QString &prefix, qint64 cents) override
    {
        const QLocale c(QLocale::English, QLocale::UnitedStates);
        const QString sign = cents < 0 ? QStringLiteral("-") : QString();
        const qint64 whole = qAbs(cents) / 100;
        return prefix + sign + c.toString(whole) + QLatin1Char('.')
            + QStringLiteral("%1").arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
    }
    QString FormatAccNo2(const QString &number, int) override { return number.trimmed(); }
    bool GenericAccountCheck(const QString &, const QString &) override { return true; }
    int TimerSeconds(const QString &code) override
    {
        if (!gSettings.DBConn)
            return 0;
        const Recordset rs = GetRst(*gSettings.DBConn,
                                    QStringLiteral("SELECT TIMER_SEC FROM SYSTEM_TIMER WHERE TIMER_CODE = ?"),
                                    { code });
        return rs ? rs.field(0).toInt() : 0;
    }
    void sendCQDC(const QString &messageType, const QString &completionCode) override
    {
        frmLogger::instance().Info(QStringLiteral("Completion ") + messageType + QLatin1Char(' ')
                                   + completionCode);
    }
    bool receiptPrinterWorking() override { return true; }

    Account transAccount() override { return m_transAccount; }
    void setTransAccount(const Account &account) override { m_transAccount = account; }
    QString transType() override { return m_transType; }
    void setTransType(const QString &type) override { m_transType = type; }
    QString transRefNo() override { return m_refNo; }
    void setTransRefNo(const QString &refNo) override { m_refNo = refNo; }
    qint64 transAmount() override { return m_amount; }
    void setTransAmount(qint64 cents) override { m_amount = cents; }

    Account cardPrimaryAccount() override { return {}; }
    Account cardSecondaryAccount(int) override { return {}; }
    bool cardHasSecondaryAccount() override { return false; }
    void clearCardHasSecondaryAccount() override { }
    void clearCardSecondaryFlags() override { }
    void clearCardHolderName() override { }

private:
    QHash<QString, QString> m_named;
    Account m_transAccount;
    QString m_transType;
    QString m_refNo;
    qint64 m_amount = 0;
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
