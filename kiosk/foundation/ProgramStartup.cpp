/*
 * Takes the kiosk from its command line to the main window, or to a message that says why it
 * cannot start. Main calls prepare, which takes the instance lock, checks the INI file, sees to
 * the folders, reads the settings, loads the card key and opens the database; later steps rely on
 * what earlier ones set. A failed check comes back as a StartupStop that Main shows, while a
 * thrown error is logged and ends the start. What was mended before the journal opened travels in
 * StartupNotes and is reported afterwards.
 */
#include "kiosk/foundation/ProgramStartup.h"

#include "kiosk/foundation/AdvertisementBackup.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/IniFileCheck.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/StartupCommands.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/cards/CardKeyCheck.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/foundation/versions/PendingSwitch.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/SwitchApplier.h"
#include "platform/ClassRegistry.h"
#include "platform/InstanceLock.h"
#include "platform/Prompter.h"
#include "platform/RegistrySettings.h"
#include "platform/SiteFolder.h"
#include "platform/SiteLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <optional>

namespace {

const QString AdminAdviceCapitals = QStringLiteral("Please consult with your System Administrator for further action.");
const QString AdminAdvice = QStringLiteral("Please consult with your system administrator for further action.");
const QString LineBreak = QStringLiteral("\r\n");

// Kept outside prepare so that the lock outlives it, until releaseInstanceLock drops it.
std::unique_ptr<InstanceLock> instanceLock;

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
    // A pointer to a member, so the table can be built before any path is known; prepare applies
    // it to gSettings once the layout is read.
    QString SiteLayout::*folder;
    enum Missing { Stop, CreateOne, CreateTree } missing;
};

// Checked from top to bottom and ended by the first failure, so the operator is told of one folder
// at a time.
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

// An INI whole number; empty or not a number raises the error that ends start-up.
int readInteger(const char *section, const char *key)
{
    // Blanks around the number are accepted: " 17 " gives 17, while "17h" or an empty text throws.
    // The message names section, key and text, so the log shows which setting to mend.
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
    // mkdir makes a single level and also fails when the folder is already there; the second test
    // lets that case pass.
    return QDir().mkdir(path) || QFileInfo(path).isDir();
}

// What start-up mended before the journal was open, told once it is.
struct StartupNotes
{
    QString adsRollBack; // the outcome of a roll-back of advertisements, when there was one
    bool adsRolledBack = false;
    QString adsRemoval; // the outcome of a removal of old advertisements, when there was one
    bool adsRemoved = false;
};

// An advertisement loading cut short (a kill, a power cut) is rolled back
// before the folders are checked: its new advertisement folder may be missing.
// One cut short after its new advertisements were kept only leaves old ones
// to delete, which are never put back.
void rollBackAdvertisementLoading(StartupNotes *notes)
{
    QString problem;
    bool found = false;
    // The removal of old advertisements is tried first and has three outcomes: failed, removed, or
    // nothing to remove. The last leaves the note empty, and an empty note is not reported.
    notes->adsRemoved = AdvertisementBackup::removeDropped(gSettings.AdsPath, &found, &problem);
    if (!notes->adsRemoved)
        notes->adsRemoval = problem;
    else if (found)
        notes->adsRemoval
            = QStringLiteral("The advertisements before a loading that ended are removed from ")
            + AdvertisementBackup::removalFolderFor(gSettings.AdsPath);

    // No loading was cut short, which leaves adsRollBack empty as well.
    if (!AdvertisementBackup::isPending(gSettings.AdsPath))
        return;
    // When putting back fails, the note names the backup folder, so that whoever reads the log
    // knows where the earlier advertisements are.
    notes->adsRolledBack = AdvertisementBackup::putBack(gSettings.AdsPath, &problem);
    notes->adsRollBack = notes->adsRolledBack
        ? QStringLiteral("The advertisements before a loading that did not end are back in ") + gSettings.AdsPath
        : QStringLiteral("The advertisements before the loading are kept in ")
            + AdvertisementBackup::folderFor(gSettings.AdsPath) + QStringLiteral(": ") + problem;
}

void reportAdvertisementNote(const QString &note, bool mended)
{
    // Empty means that nothing happened, so a normal start writes no line.
    if (note.isEmpty())
        return;
    if (mended)
        frmLogger::instance().Warn(note);
    else
        frmLogger::instance().Error(note);
    // The journal gets the note whichever log level was chosen. The journal is opened just before
    // these reports are made.
    WriteJournal(QStringLiteral("ADVERTISING GRAPHICS LOADING - ") + note);
}

void reportAdvertisementRollBack(const StartupNotes &notes)
{
    reportAdvertisementNote(notes.adsRemoval, notes.adsRemoved);
    reportAdvertisementNote(notes.adsRollBack, notes.adsRolledBack);
}

// The switch applier runs before the kiosk and tells a switch it refuses
// only on its own output: a switch still pending is told here.
void reportSwitchLeftPending()
{
    const ProgramVersions versions = ProgramVersions::ofSite(gSettings.site());
    // Without a pending file there is nothing to tell, and the record below is not read.
    if (versions.folder().isEmpty() || !QFileInfo::exists(versions.pendingSwitchPath()))
        return;
    PendingSwitch record;
    QString error;
    // Read for its two version names only. A record that cannot be read is still reported, in
    // words that leave the versions out.
    const bool readable = PendingSwitch::read(*gSettings.IniObject, versions.pendingSwitchPath(), &record, &error);
    const SwitchApplier::Result check
        = SwitchApplier::check(versions, gSettings.DatabaseFile, *gSettings.IniObject);
    // Ready means that the check has no objection, so its message gives no reason; the text then
    // says that the applier has not completed the switch.
    const QString reason = check.outcome == SwitchApplier::Outcome::Ready
        ? QStringLiteral("the switch applier has not completed it")
        : check.message;
    const QString text = readable
        ? QStringLiteral("The program version switch from %1 to %2 was not applied: %3")
              .arg(record.fromVersion, record.toVersion, reason)
        : QStringLiteral("The pending program version switch was not applied: ") + reason;
    // The same event goes to the log, the journal and an error entry. It does not stop the start:
    // Main goes on with the program that is running.
    frmLogger::instance().Error(text);
    WriteJournal(readable ? QStringLiteral("PROGRAM VERSION SWITCH FROM VERSION: %1 TO VERSION: %2 NOT APPLIED")
                                .arg(record.fromVersion, record.toVersion)
                          : QStringLiteral("PROGRAM VERSION SWITCH NOT APPLIED"));
    logErrorEntry({ 0, QStringLiteral("zarn-apply-switch"), text }, QStringLiteral("Main"));
}

StartupStop iniFileStop(const QString &what)
{
    // The text passed in continues the sentence after the file name, so it brings its own leading
    // blank, as in " is damaged. ".
    return { QStringLiteral("INI File Error"),
             QStringLiteral("INI file: ") + gSettings.IniFile + what + LineBreak + AdminAdviceCapitals };
}

StartupStop cardKeyStop(const QString &what)
{
    return { QStringLiteral("Card Key Error"), what + LineBreak + AdminAdviceCapitals };
}

// The key file must lie inside the site folder, which is the kiosk user's
// alone: a whole path or a way up out of it could name anybody's file.
bool namesFileInsideSite(const QString &keyFile)
{
    // "keys/card.key" passes; an empty text, "/keys/card.key" and "keys/../../card.key" do not.
    // Only a whole part equal to ".." is refused, so a name such as "card..key" passes. The split
    // knows "/" alone, so the path goes through normalisePath before it comes here.
    return !keyFile.isEmpty() && QDir::isRelativePath(keyFile)
        && !keyFile.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// Loads the site's card key; a stop that says what is wrong with its file.
std::optional<StartupStop> loadCardKey()
{
    const QString keyFile = normalisePath(readText("CARDKEY", "KeyFile"));
    if (!namesFileInsideSite(keyFile)) {
        return cardKeyStop(QStringLiteral("[CARDKEY] KeyFile: ") + keyFile
                           + QStringLiteral(" does not name a file inside the site folder. "));
    }
    const QString keyPath = gSettings.AppPath + keyFile;
    QString error;
    const CardKeys::FileFault fault = CardKeys::loadKeyFile(keyPath, &error);
    if (fault == CardKeys::FileFault::None)
        return std::nullopt;
    // The detailed error goes to the error entry; the operator gets the shorter text chosen below.
    logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), error }, QStringLiteral("Main"));
    const QString file = QStringLiteral("Card key file: ") + keyPath;
    switch (fault) {
    case CardKeys::FileFault::Missing:
        // A missing key file is shown as a path error, like a missing folder, not under the card
        // key title.
        return pathStop(keyPath);
    case CardKeys::FileFault::Folder:
        return cardKeyStop(file + QStringLiteral(" is a folder. "));
    case CardKeys::FileFault::TooLarge:
        return cardKeyStop(file + QStringLiteral(" is too large to hold a card key. "));
    case CardKeys::FileFault::OpenToOthers:
        return cardKeyStop(file + QStringLiteral(" can be read by other users; the site is the kiosk user's alone. "));
    case CardKeys::FileFault::WritableByOthers:
        return cardKeyStop(file + QStringLiteral(" can be written by other users; the site is the kiosk user's alone. "));
    case CardKeys::FileFault::Link:
        return cardKeyStop(file + QStringLiteral(" is a symbolic link; the card key must be a file of the site's own. "));
    case CardKeys::FileFault::Unreadable:
        return cardKeyStop(file + QStringLiteral(" cannot be read. "));
    // None has already returned above. NoKey leaves the switch for the text after it.
    case CardKeys::FileFault::NoKey:
    case CardKeys::FileFault::None:
        break;
    }
    return cardKeyStop(file + QStringLiteral(" holds no card key. "));
}

// The database a start may go on with: whole (SQLite's quick check of every
// page and index entry, at every start: a page damaged between two clean
// runs must not go into service), with every table and column the programs
// use, and kept under the site's card key.
std::optional<StartupStop> checkDatabase(Database &connection)
{
    const StartupStop databaseStop { QStringLiteral("Database Error"),
                                     QStringLiteral("Database connection failed to establish. ") + LineBreak
                                         + AdminAdvice };
    QString error;
    // The three checks go from the file to its contents: sound pages first, then the tables and
    // columns, then the card key. Each relies on the one before it, so their order matters.
    if (!connection.quickCheck(&error)) {
        // No deposit may go into a damaged file.
        logErrorEntry({ 11, QStringLiteral("SQLite"), QStringLiteral("The database failed its quick check: ") + error },
                      QStringLiteral("Main"));
        return databaseStop;
    }
    if (!connection.hasWholeSchema(&error)) {
        logErrorEntry({ 0, QStringLiteral("SQLite"), error }, QStringLiteral("Main"));
        return databaseStop;
    }
    switch (CardKeyCheck::check(connection, &error)) {
    case CardKeyCheck::Result::Matches:
        return std::nullopt;
    case CardKeyCheck::Result::Differs:
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), error }, QStringLiteral("Main"));
        // Only a key that differs is shown as a card key error, with the path of the key file the
        // operator has to look at.
        return cardKeyStop(QStringLiteral("The card key in ") + gSettings.AppPath
                           + normalisePath(readText("CARDKEY", "KeyFile"))
                           + QStringLiteral(" is not the key of this site's database. "));
    // The comparison itself could not be made, so this is treated as a database error below.
    case CardKeyCheck::Result::Failed:
        break;
    }
    logErrorEntry({ 0, QStringLiteral("SQLite"), error }, QStringLiteral("Main"));
    return databaseStop;
}

// Runs the checks and settings of start-up up to the open connection; a
// returned stop is shown by the caller.
std::optional<StartupStop> prepare(const QStringList &arguments, StartupNotes *notes)
{
    // File names are appended to AppPath without a separator from here on, so it has to end with
    // "/".
    gSettings.AppPath = siteFolderFromArguments(arguments);
    RegistrySettings::setRoot(gSettings.AppPath + QStringLiteral("config"));

    // Has two meanings. Without a lock it says why a lock that no live instance holds could not be
    // had; with a lock it tells of a lock file left by an earlier run.
    QString leftBehind;
    std::unique_ptr<InstanceLock> lock
        = InstanceLock::take(gSettings.AppPath + QStringLiteral("ZarnKiosk.lock"), &leftBehind);
    // Decided before the INI file, the folders and the database are touched, so a second instance
    // changes none of them.
    if (!lock) {
        // Not held by a live instance, yet not to be had.
        if (!leftBehind.isEmpty()) {
            frmLogger::instance().setFolders(gSettings.AppPath, gSettings.LogPath);
            frmLogger::instance().Error(leftBehind);
        }
        return StartupStop { ApplicationTitle,
                             ApplicationTitle + QStringLiteral(" is currently") + QLatin1Char('\r')
                                 + QStringLiteral("running on the other window"),
                             Prompter::Icon::Information, true };
    }
    instanceLock = std::move(lock);
    // LogPath is not read from the INI file yet; the logger is given its folders again once it is.
    frmLogger::instance().setFolders(gSettings.AppPath, gSettings.LogPath);
    if (!leftBehind.isEmpty()) {
        frmLogger::instance().Warn(QStringLiteral("The last run did not end cleanly: ZarnKiosk.lock was left behind, ")
                                   + leftBehind);
    }

    QString error;
    // Needed before the first readIni, which without this object would give empty texts instead of
    // an error.
    gSettings.IniObject.reset(ClassRegistry::createAs<_ReadWriteINI>(ReadWriteINIClassId, &error));
    if (!gSettings.IniObject)
        throw ZarnError(429, QStringLiteral("ZarnKiosk"), QStringLiteral("Cannot create the INI component: ") + error);
    gSettings.IniFile = SiteLayout::iniFileIn(gSettings.AppPath);

    // The INI checks build on each other: the file is there, it is text, its keys are there, and
    // then the keys that need a value have one. The first that fails ends the start.
    if (!QFileInfo::exists(gSettings.IniFile)) {
        return StartupStop { QStringLiteral("INI File Error"),
                             QStringLiteral("INI file: ") + gSettings.IniFile + QStringLiteral(" not found. ")
                                 + LineBreak + AdminAdviceCapitals };
    }
    // A binary file, or one cut off while it was written, is the operator's
    // to mend, like a missing one.
    if (!IniFileCheck::isText(gSettings.IniFile))
        return iniFileStop(QStringLiteral(" is damaged. "));
    const QStringList lacking = IniFileCheck::missing(gSettings.IniFile);
    if (!lacking.isEmpty())
        return iniFileStop(QStringLiteral(" lacks ") + lacking.join(QStringLiteral(", ")) + QStringLiteral(". "));
    const QStringList blank = IniFileCheck::empty(gSettings.IniFile);
    if (!blank.isEmpty())
        return iniFileStop(QStringLiteral(" has no value for ") + blank.join(QStringLiteral(", ")) + QStringLiteral(". "));

    // Assigns only the SiteLayout part of gSettings, so AppPath and IniObject stay. The layout is
    // read completely before the assignment, so readIni still works with the IniFile set above.
    gSettings.site() = SiteLayout::read(gSettings.AppPath, [](const QString &section, const QString &key) {
        return gSettings.readIni(section, key);
    });
    // Repeated now that LogPath is known.
    frmLogger::instance().setFolders(gSettings.AppPath, gSettings.LogPath);
    // Needs AdsPath from the layout just read, and has to run before the loop below, which stops
    // the start when that folder is missing.
    rollBackAdvertisementLoading(notes);
    for (const SiteFolderCheck &entry : siteFolderChecks) {
        const QString &setting = gSettings.*entry.folder;
        // An empty setting counts as a missing folder, so it stops the start or goes to the
        // creation below.
        const bool exists = !setting.isEmpty() && QFileInfo::exists(setting);
        switch (entry.missing) {
        case SiteFolderCheck::Stop:
            if (!exists)
                return pathStop(setting);
            break;
        case SiteFolderCheck::CreateOne:
            // Makes the last level only: the parent folder has to be there already. A failure is
            // thrown, so it ends in Main's catch and not in a path message.
            if (!exists && !createOneFolder(setting))
                throw ZarnError(76, QStringLiteral("ZarnKiosk"), QStringLiteral("Path not found: ") + setting);
            break;
        case SiteFolderCheck::CreateTree:
            // Here missing parents are no obstacle, as the whole tree is made.
            if (!exists && !CreateFolderTree(setting))
                throw ZarnError(76, QStringLiteral("ZarnKiosk"), QStringLiteral("Path not found: ") + setting);
            break;
        }
    }

    gSettings.DownDay = readText("Scheduler", "DownDay");
    gSettings.DownTime = readText("Scheduler", "DownTime");
    // This folder is not in the table above; it is made when missing, one level deep.
    if (!QFileInfo::exists(gSettings.GenTiffPath) && !createOneFolder(gSettings.GenTiffPath))
        throw ZarnError(76, QStringLiteral("ZarnKiosk"), QStringLiteral("Path not found: ") + gSettings.GenTiffPath);

    // Tested before the connection is opened, because SQLite by default creates a database file
    // that is not there. A folder of that name is refused too.
    if (!QFileInfo(gSettings.DatabaseFile).isFile()) {
        return StartupStop { QStringLiteral("Database File Error"),
                             QStringLiteral("Database file not found. ") + LineBreak + AdminAdviceCapitals };
    }

    // From here each number that does not parse throws, so the settings after it are not read and
    // the start ends.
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
    // The key AccountNumberLength is in two sections. The one in [LENGTH] went to the field of
    // that name above; this one has a field of its own.
    gSettings.MicrAccountNumberLength = readInteger("MICRCODELINE", "AccountNumberLength");
    gSettings.ChequeNumberLength = readText("MICRCODELINE", "ChequeNumberLength");
    gSettings.ChequeTypeLength = readInteger("MICRCODELINE", "ChequeTypeLength");
    gSettings.WakeUpHour = readInteger("THAI_DAT", "WakeUpHour");
    gSettings.WakeUpMinute = readInteger("THAI_DAT", "WakeUpMinute");

    gSettings.ProcessedFolder = QStringLiteral("Processed");
    gSettings.ErrorFolder = QStringLiteral("Error");

    // The card key stays outside the database; without it no card can be
    // looked up and no deposit's card number kept.
    if (const std::optional<StartupStop> keyStop = loadCardKey())
        return keyStop;

    // Held locally until the checks are passed, so gSettings does not offer a database that failed
    // one. On a stop this pointer goes out of scope and the connection object with it.
    auto connection = std::make_shared<Database>();
    if (!connection->open(gSettings.DatabaseFile, &error)) {
        logErrorEntry({ 0, QStringLiteral("SQLite"), error }, QStringLiteral("Main"));
        gSettings.DBConn.reset();
        return StartupStop { QStringLiteral("Database Error"),
                             QStringLiteral("Database connection failed to establish. ") + LineBreak + AdminAdvice };
    }
    if (const std::optional<StartupStop> databaseStop = checkDatabase(*connection)) {
        gSettings.DBConn.reset();
        return databaseStop;
    }
    // From here on database() no longer throws, and the named values can be read.
    gSettings.DBConn = connection;
    return std::nullopt;
}

} // namespace

void releaseInstanceLock()
{
    // Does nothing when no lock is held, so it may be called after a start that failed early.
    instanceLock.reset();
}

bool Main(const QStringList &arguments, const StartupHooks &hooks)
{
    // Shows the stop and gives false, so that a failed check can be returned in one statement.
    const auto stop = [](const StartupStop &failure) {
        showMessage(failure.title, failure.text, failure.icon, failure.systemModal);
        return false;
    };
    try {
        StartupNotes notes;
        if (const std::optional<StartupStop> failure = prepare(arguments, &notes))
            return stop(*failure);

        // The file is optional. Its commands are run once the database is open and before the
        // system parameters are read.
        const QString startupCommands = gSettings.AppPath + QStringLiteral("UpSync.sys");
        if (QFileInfo::exists(startupCommands))
            zarnRunCommand(startupCommands);

        // A stop from here on leaves the instance lock and the connection in place; prepare has
        // already handed both over.
        if (!GetSysParam()) {
            return stop({ ApplicationTitle,
                          QStringLiteral("System Parameters retrieval failed. ") + LineBreak + AdminAdvice,
                          Prompter::Icon::None });
        }

        // The result is not needed: WriteJournal tries to open the journal again and logs an error
        // when it cannot.
        OpenJournal();
        // These two write to the journal, so they follow its opening. They come before the main
        // window, so their lines precede whatever the run itself writes.
        reportAdvertisementRollBack(notes);
        reportSwitchLeftPending();

        const QString houseKeeping = gSettings.AppPath + QStringLiteral("HouseKeep.exe");
        // A missing file is not executable either, so its absence is passed over. The program is
        // started detached in the site folder; the kiosk neither waits for it nor looks at its
        // result.
        if (QFileInfo(houseKeeping).isExecutable())
            QProcess::startDetached(houseKeeping, {}, gSettings.AppPath);

        // Both hooks may be empty. The printer is chosen before the window is shown, so the window
        // can count on the choice.
        if (hooks.initPrinterChoice)
            hooks.initPrinterChoice();
        if (hooks.showMainWindow)
            hooks.showMainWindow();
        return true;
    } catch (const std::exception &e) {
        // Reached by the errors thrown in prepare, such as a bad number or a folder that cannot be
        // made. They are logged under this procedure and the caller gets false, as after a stop.
        logException(e, QStringLiteral("Main"));
        return false;
    }
}
