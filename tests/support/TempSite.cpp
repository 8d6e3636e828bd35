#include "tests/support/TempSite.h"

#include "ini_component/IniFile.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "tools/site/SiteBuilder.h"

TempSite::TempSite()
{
    m_valid = m_dir.isValid() && SiteBuilder::init(m_dir.path(), &m_error);
}

TempSite::~TempSite()
{
    releaseInstanceLock();
    CloseJournal();
    gSettings = ProgramSettings {};
    gFlags = ProgramFlags {};
    SP = SystemParams {};
    TimerSeconds = SystemTimerSeconds {};
    tr = TransHeadRecord {};
    TransResult = TransResultRecord {};
    gCounters = CounterState {};
    CardKeys::setKey({});
}

QString TempSite::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TempSite::iniFile() const
{
    return path() + QStringLiteral("ZarnKiosk.ini");
}

QString TempSite::databaseFile() const
{
    IniFile ini;
    return path() + ini.ReadINI(QStringLiteral("PATH"), QStringLiteral("DBPath"), iniFile())
        + ini.ReadINI(QStringLiteral("CONNECTION"), QStringLiteral("Database"), iniFile());
}

void TempSite::setIni(const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    if (value.isEmpty())
        ini.RemoveKey(section, key, iniFile());
    else
        ini.WriteINI(section, key, value, iniFile());
}

bool TempSite::start()
{
    releaseInstanceLock();
    return Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), path() }, StartupHooks {});
}
