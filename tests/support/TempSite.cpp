/*
 * Builds a site in a temporary folder, lets tests change its INI file, lock and database, and runs
 * the start-up on it. The start-up works on program-wide state, which the destructor puts back to
 * its defaults so that one test's site does not leak into the next.
 */
#include "tests/support/TempSite.h"

#include "ini_component/IniFile.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/frmLogger.h"
#include "tools/site/SiteBuilder.h"

#include <QFile>

TempSite::TempSite()
    : m_context { gSettings, SP, KioskStatus::instance(), {} }
{
    m_valid = m_dir.isValid()
        && SiteBuilder::init(m_dir.path(), &m_error, QString(), SiteBuilder::SigningKey::Test);
}

TempSite::~TempSite()
{
    // The folder itself goes after this body, when m_dir is destroyed, so the lock and the journal
    // are let go while it still exists.
    releaseInstanceLock();
    CloseJournal();
    gSettings = ProgramSettings {};
    frmLogger::instance().setFolders(QString(), QString());
    KioskStatus::instance().flags = ProgramFlags {};
    SP = SystemParams {};
    KioskStatus::instance().counters = CounterState {};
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
    return layout().DatabaseFile;
}

SiteLayout TempSite::layout() const
{
    IniFile ini;
    const QString file = iniFile();
    // The file is read anew at each call, so a folder changed by setIni() shows in the next
    // layout.
    return SiteLayout::read(path(), [&](const QString &section, const QString &key) {
        return ini.ReadINI(section, key, file);
    });
}

void TempSite::setIni(const QString &section, const QString &key, const QString &value)
{
    IniFile ini;
    if (value.isEmpty())
        ini.RemoveKey(section, key, iniFile());
    else
        ini.WriteINI(section, key, value, iniFile());
}

void TempSite::leaveStaleLock()
{
    releaseInstanceLock();
    QFile lock(path() + QStringLiteral("ZarnKiosk.lock"));
    if (lock.open(QIODevice::WriteOnly))
        lock.write("2147483000\nZarnKiosk\n\n");
}

bool TempSite::corruptTablePage(const QString &table)
{
    int rootPage = 0;
    {
        // The checkpoint moves pages from the write-ahead log into the database file; left in the
        // log, they would hide the noise. The block ends the connection before the file is changed
        // directly.
        Database db;
        if (!db.open(databaseFile()) || !db.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
            return false;
        rootPage = db.query(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), { table })
                       .field(0)
                       .toInt();
    }
    QFile file(databaseFile());
    if (rootPage < 1 || !file.open(QIODevice::ReadWrite))
        return false;
    // The page size is a big-endian number at bytes 16 and 17 of the header.
    const QByteArray header = file.read(100);
    const int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
    // Pages count from 1: root page 3 with 4096-byte pages starts at byte 8192.
    return file.seek(qint64(rootPage - 1) * pageSize) && file.write(QByteArray(pageSize, '\x7f')) == pageSize;
}

bool TempSite::start()
{
    // Lets a second start in the same process take the lock again.
    releaseInstanceLock();
    return Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), path() }, StartupHooks {});
}
