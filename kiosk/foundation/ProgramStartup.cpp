#include "kiosk/foundation/ProgramStartup.h"

#include "kiosk/foundation/AdvertisementBackup.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/StartupCommands.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/foundation/versions/PendingSwitch.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/SwitchApplier.h"
#include "platform/ClassRegistry.h"
#include "platform/Prompter.h"
#include "platform/RegistrySettings.h"
#include "platform/SiteFolder.h"
#include "platform/SiteLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <memory>
#include <optional>

namespace {

const QString AdminAdviceCapitals = QStringLiteral("Please consult with your System Administrator for further action.");
const QString AdminAdvice = QStringLiteral("Please consult with your system administrator for further action.");
const QString LineBreak = QStringLiteral("\r\n");

std::unique_ptr<QLockFile> instanceLock;

// A start-up check failed: what the operator sees.
struct StartupStop
{
    QString title;
    QString text;
    Prompter::Icon icon = Prompter::Icon::Exclamation;
    bool systemModal = false;
};

// What start-up does about a folder of the site layout that is not there.
struct SiteFolderCheck
{
    QString SiteLayout::*folder;
    enum Missing { Stop, CreateOne, CreateTree } missing;
};

const SiteFolderCheck siteFolderChecks[] = {
    { &SiteLayout::ImgPath, SiteFolderCheck::Stop },
    { &SiteLayout::LogPath, SiteFolderCheck::Stop },
    { &SiteLayout::OcxPath, SiteFolderCheck::Stop },
    { &SiteLayout::InstallPath, SiteFolderCheck::Stop },
    { &SiteLayout::ReportPath, SiteFolderCheck::Stop },
    { &SiteLayout::ScreenPath, SiteFolderCheck::Stop },
    { &SiteLayout::ChqImgPath, SiteFolderCheck::Stop },
    { &SiteLayout::TempPicPath, SiteFolderCheck::CreateOne },
    { &SiteLayout::AdsPath, SiteFolderCheck::Stop },
    { &SiteLayout::DBPath, SiteFolderCheck::Stop },
    { &SiteLayout::JoxReadyPath, SiteFolderCheck::CreateTree },
    { &SiteLayout::JoxDonePath, SiteFolderCheck::CreateTree },
    { &SiteLayout::JoxParamsPath, SiteFolderCheck::CreateTree },
    { &SiteLayout::AppDownPath, SiteFolderCheck::CreateTree },
    { &SiteLayout::AdvDownPath, SiteFolderCheck::CreateTree },
};

// The sections start-up reads its numbers from.
const char *const numberSections[] = { "CUTOFF", "SUPERVISOR", "LENGTH", "MICRCODELINE", "THAI_DAT" };

// Whether the INI file can be started from: text (no control bytes other
// than tabs and line ends) holding every section of numbers. A binary file,
// or one cut off while it was written, is the operator's to mend, like a
// missing one; a single missing key is not (it ends start-up with an error
// entry).
bool iniFileIsWhole(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    for (const char c : bytes) {
        if (uchar(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    QStringList sections;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray text = line.trimmed();
        const qsizetype close = text.indexOf(']');
        if (text.startsWith('[') && close > 0)
            sections << QString::fromLatin1(text.mid(1, close - 1)).trimmed();
    }
    for (const char *name : numberSections) {
        if (!sections.contains(QLatin1String(name), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// An INI whole number; empty or not a number raises the error that ends start-up.
int readInteger(const char *section, const char *key)
{
    const QString text = gSettings.readIni(QString::fromLatin1(section), QString::fromLatin1(key)).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        throw ZarnError(13, QStringLiteral("ZarnKiosk"),
                        QStringLiteral("Type mismatch: [%1] %2 = \"%3\"")
                            .arg(QString::fromLatin1(section), QString::fromLatin1(key), text));
    }
    return value;
}

QString readText(const char *section, const char *key)
{
    return gSettings.readIni(QString::fromLatin1(section), QString::fromLatin1(key));
}

StartupStop pathStop(const QString &path)
{
    return { QStringLiteral("Path error: ") + path,
             QStringLiteral("Path: ") + path + QStringLiteral(" not found. ") + LineBreak + AdminAdviceCapitals };
}

bool createOneFolder(const QString &path)
{
    return QDir().mkdir(path) || QFileInfo(path).isDir();
}

// What start-up mended before the journal was open, told once it is.
struct StartupNotes
{
    QString adsRollBack; // the outcome of a roll-back of advertisements, when there was one
    bool adsRolledBack = false;
};

// An advertisement loading cut short (a kill, a power cut) is rolled back
// before the folders are checked: its new advertisement folder may be missing.
void rollBackAdvertisementLoading(StartupNotes *notes)
{
    if (!AdvertisementBackup::isPending(gSettings.AdsPath))
        return;
    QString problem;
    notes->adsRolledBack = AdvertisementBackup::putBack(gSettings.AdsPath, &problem);
    notes->adsRollBack = notes->adsRolledBack
        ? QStringLiteral("The advertisements before a loading that did not end are back in ") + gSettings.AdsPath
        : QStringLiteral("The advertisements before the loading are kept in ")
            + AdvertisementBackup::folderFor(gSettings.AdsPath) + QStringLiteral(": ") + problem;
}

void reportAdvertisementRollBack(const StartupNotes &notes)
{
    if (notes.adsRollBack.isEmpty())
        return;
    if (notes.adsRolledBack)
        frmLogger::instance().Warn(notes.adsRollBack);
    else
        frmLogger::instance().Error(notes.adsRollBack);
    WriteJournal(QStringLiteral("ADVERTISING GRAPHICS LOADING - ") + notes.adsRollBack);
}

// The switch applier runs before the kiosk and tells a switch it refuses
// only on its own output: a switch still pending is told here.
void reportSwitchLeftPending()
{
    const ProgramVersions versions = ProgramVersions::ofSite(gSettings.site());
    if (versions.folder().isEmpty() || !QFileInfo::exists(versions.pendingSwitchPath()))
        return;
    PendingSwitch record;
    QString error;
    const bool readable = PendingSwitch::read(*gSettings.IniObject, versions.pendingSwitchPath(), &record, &error);
    const SwitchApplier::Result check
        = SwitchApplier::check(versions, gSettings.DatabaseFile, *gSettings.IniObject);
    const QString reason = check.outcome == SwitchApplier::Outcome::Ready
        ? QStringLiteral("the switch applier has not completed it")
        : check.message;
    const QString text = readable
        ? QStringLiteral("The program version switch from %1 to %2 was not applied: %3")
              .arg(record.fromVersion, record.toVersion, reason)
        : QStringLiteral("The pending program version switch was not applied: ") + reason;
    frmLogger::instance().Error(text);
    WriteJournal(readable ? QStringLiteral("PROGRAM VERSION SWITCH FROM VERSION: %1 TO VERSION: %2 NOT APPLIED")
                                .arg(record.fromVersion, record.toVersion)
                          : QStringLiteral("PROGRAM VERSION SWITCH NOT APPLIED"));
    logErrorEntry({ 0, QStringLiteral("zarn-apply-switch"), text }, QStringLiteral("Main"));
}

// Runs the checks and settings of start-up up to the open connection; a
// returned stop is shown by the caller.
std::optional<StartupStop> prepare(const QStringList &arguments, StartupNotes *notes)
{
    gSettings.AppPath = siteFolderFromArguments(arguments);
    RegistrySettings::setRoot(gSettings.AppPath + QStringLiteral("config"));

    const QString lockFile = gSettings.AppPath + QStringLiteral("ZarnKiosk.lock");
    // A clean end removes the lock; one left behind tells of a kill or a
    // power cut, after which the database is checked before it is used.
    const bool uncleanShutdown = QFileInfo::exists(lockFile);
    auto lock = std::make_unique<QLockFile>(lockFile);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        return StartupStop { ApplicationTitle,
                             ApplicationTitle + QStringLiteral(" is currently") + QLatin1Char('\r')
                                 + QStringLiteral("running on the other window"),
                             Prompter::Icon::Information, true };
    }
    instanceLock = std::move(lock);

    QString error;
    gSettings.IniObject.reset(ClassRegistry::createAs<_ReadWriteINI>(ReadWriteINIClassId, &error));
    if (!gSettings.IniObject)
        throw ZarnError(429, QStringLiteral("ZarnKiosk"), QStringLiteral("Cannot create the INI component: ") + error);
    gSettings.IniFile = SiteLayout::iniFileIn(gSettings.AppPath);

    if (!QFileInfo::exists(gSettings.IniFile)) {
        return StartupStop { QStringLiteral("INI File Error"),
                             QStringLiteral("INI file: ") + gSettings.IniFile + QStringLiteral(" not found. ")
                                 + LineBreak + AdminAdviceCapitals };
    }
    if (!iniFileIsWhole(gSettings.IniFile)) {
        return StartupStop { QStringLiteral("INI File Error"),
                             QStringLiteral("INI file: ") + gSettings.IniFile + QStringLiteral(" is damaged. ")
                                 + LineBreak + AdminAdviceCapitals };
    }

    gSettings.site() = SiteLayout::read(gSettings.AppPath, [](const QString &section, const QString &key) {
        return gSettings.readIni(section, key);
    });
    rollBackAdvertisementLoading(notes);
    for (const SiteFolderCheck &entry : siteFolderChecks) {
        const QString &setting = gSettings.*entry.folder;
        const bool exists = !setting.isEmpty() && QFileInfo::exists(setting);
        switch (entry.missing) {
        case SiteFolderCheck::Stop:
            if (!exists)
                return pathStop(setting);
            break;
        case SiteFolderCheck::CreateOne:
            if (!exists && !createOneFolder(setting))
                throw ZarnError(76, QStringLiteral("ZarnKiosk"), QStringLiteral("Path not found: ") + setting);
            break;
        case SiteFolderCheck::CreateTree:
            if (!exists && !CreateFolderTree(setting))
                throw ZarnError(76, QStringLiteral("ZarnKiosk"), QStringLiteral("Path not found: ") + setting);
            break;
        }
    }

    gSettings.DownDay = readText("Scheduler", "DownDay");
    gSettings.DownTime = readText("Scheduler", "DownTime");
    if (!QFileInfo::exists(gSettings.GenTiffPath) && !createOneFolder(gSettings.GenTiffPath))
        throw ZarnError(76, QStringLiteral("ZarnKiosk"), QStringLiteral("Path not found: ") + gSettings.GenTiffPath);

    if (!QFileInfo(gSettings.DatabaseFile).isFile()) {
        return StartupStop { QStringLiteral("Database File Error"),
                             QStringLiteral("Database file not found. ") + LineBreak + AdminAdviceCapitals };
    }

    gSettings.CutOffHour = readInteger("CUTOFF", "CutOffHour");
    gSettings.CutOffMinute = readInteger("CUTOFF", "CutOffMinute");
    gSettings.CNumber = readInteger("SUPERVISOR", "CNumber");
    gSettings.CExpiry = readInteger("SUPERVISOR", "CExpiry");
    gSettings.CardNumbers = readText("SUPERVISOR", "CardNumbers");
    gSettings.CIF_CREDIT_CARD = readInteger("LENGTH", "CIF_CREDIT_CARD");
    gSettings.HUB_ATM = readInteger("LENGTH", "HUB_ATM");
    gSettings.MAESTRO = readInteger("LENGTH", "MAESTRO");
    gSettings.BIN_LENGTH = readInteger("LENGTH", "BIN_LENGTH");
    gSettings.AccountNumberLength = readInteger("LENGTH", "AccountNumberLength");
    gSettings.BankCodeLength = readInteger("MICRCODELINE", "BankCodeLength");
    gSettings.BranchCodeLength = readText("MICRCODELINE", "BranchCodeLength");
    gSettings.MicrAccountNumberLength = readInteger("MICRCODELINE", "AccountNumberLength");
    gSettings.ChequeNumberLength = readText("MICRCODELINE", "ChequeNumberLength");
    gSettings.ChequeTypeLength = readInteger("MICRCODELINE", "ChequeTypeLength");
    gSettings.WakeUpHour = readInteger("THAI_DAT", "WakeUpHour");
    gSettings.WakeUpMinute = readInteger("THAI_DAT", "WakeUpMinute");

    gSettings.ProcessedFolder = QStringLiteral("Processed");
    gSettings.ErrorFolder = QStringLiteral("Error");

    // The card key stays outside the database; without it no card can be
    // looked up and no deposit's card number kept.
    const QString keyFile = normalisePath(readText("CARDKEY", "KeyFile"));
    const QString keyPath = QDir::isAbsolutePath(keyFile) ? keyFile : gSettings.AppPath + keyFile;
    if (keyFile.isEmpty() || !CardKeys::load(keyPath, &error)) {
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), error }, QStringLiteral("Main"));
        return pathStop(keyPath);
    }

    auto connection = std::make_shared<Database>();
    const StartupStop databaseStop { QStringLiteral("Database Error"),
                                     QStringLiteral("Database connection failed to establish. ") + LineBreak
                                         + AdminAdvice };
    if (!connection->open(gSettings.DatabaseFile, &error)) {
        logErrorEntry({ 0, QStringLiteral("SQLite"), error }, QStringLiteral("Main"));
        gSettings.DBConn.reset();
        return databaseStop;
    }
    if (uncleanShutdown && !connection->quickCheck(&error)) {
        // No deposit may go into a damaged file.
        logErrorEntry({ 11, QStringLiteral("SQLite"),
                        QStringLiteral("The database failed its quick check after an unclean shutdown: ") + error },
                      QStringLiteral("Main"));
        gSettings.DBConn.reset();
        return databaseStop;
    }
    gSettings.DBConn = connection;
    return std::nullopt;
}

} // namespace

void releaseInstanceLock()
{
    instanceLock.reset();
}

bool Main(const QStringList &arguments, const StartupHooks &hooks)
{
    const auto stop = [](const StartupStop &failure) {
        showMessage(failure.title, failure.text, failure.icon, failure.systemModal);
        return false;
    };
    try {
        StartupNotes notes;
        if (const std::optional<StartupStop> failure = prepare(arguments, &notes))
            return stop(*failure);

        const QString startupCommands = gSettings.AppPath + QStringLiteral("UpSync.sys");
        if (QFileInfo::exists(startupCommands))
            zarnRunCommand(startupCommands);

        if (!GetSysParam()) {
            return stop({ ApplicationTitle,
                          QStringLiteral("System Parameters retrieval failed. ") + LineBreak + AdminAdvice,
                          Prompter::Icon::None });
        }

        OpenJournal();
        reportAdvertisementRollBack(notes);
        reportSwitchLeftPending();

        const QString houseKeeping = gSettings.AppPath + QStringLiteral("HouseKeep.exe");
        if (QFileInfo(houseKeeping).isExecutable())
            QProcess::startDetached(houseKeeping, {}, gSettings.AppPath);

        if (hooks.initPrinterChoice)
            hooks.initPrinterChoice();
        if (hooks.showMainWindow)
            hooks.showMainWindow();
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("Main"));
        return false;
    }
}
