/*
 * Installs a new program version from a package and leaves a record of the change for the next
 * restart; the same window also serves version switching. OK checks the version folder, the
 * version list and any change already waiting before either task starts. Loading runs through
 * StartLoad and LoadProgram: find the package, check signature and key, compare versions, extract,
 * back up the running version, install beside it, write the PendingSwitch record and restart. The
 * steps share m_work, m_package and the paths set by findPackage, so their order matters. The
 * running version's folder is not replaced at any step here.
 */
#include "kiosk/maintenance/frmPrgLoad.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/foundation/versions/PendingSwitch.h"
#include "kiosk/foundation/versions/SwitchApplier.h"
#include "kiosk/foundation/versions/VersionManifest.h"
#include "kiosk/foundation/versions/VersionText.h"
#include "kiosk/maintenance/LoadingSupport.h"
#include "kiosk/maintenance/LoadingWindowParts.h"
#include "kiosk/maintenance/MachineRestart.h"
#include "kiosk/maintenance/OnScreenKeypad.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/packages/InstallationPackage.h"
#include "kiosk/packages/PackageSignature.h"
#include "kiosk/widgets/BusyCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

const QString LoadTitle = QStringLiteral("Program Loading");
const QString LoadCrLf = QStringLiteral("\r\n");
const QString LoadJournal = QStringLiteral(": PROGRAM LOADING - ");
// Lies beside the package, on the CD or in the download folder, and gives the version that
// CheckVersion compares before anything is extracted.
const QString PackageListName = QStringLiteral("Update.lst");
const QString AdminAdvice
    = QStringLiteral("Please consult with your System Administrator for further action.");

void loadBox(const QString &text, Prompter::Icon icon = Prompter::Icon::Information,
    const QString &title = LoadTitle)
{
    showMessage(title, text, icon);
}

// Runs in the constructor's initializer list, before any control exists. Without an INI object no
// site is asked; cmdOk_Click later stops when the version folder is empty or missing.
ProgramVersions siteVersions()
{
    if (!gSettings.IniObject)
        return ProgramVersions(QString());
    return ProgramVersions::ofSite(gSettings.site());
}

// Reads one key of the [Application] section of a list file. gSettings.IniObject is used without a
// test, so it must be set before this is called.
QString applicationKey(const QString &listFile, const char *key)
{
    return gSettings.IniObject->ReadINI(
        QStringLiteral("Application"), QString::fromLatin1(key), listFile);
}

// The switch applier's own check of a version against the site's database.
bool versionRuns(const ProgramVersions &versions, const QString &version, QString *problem)
{
    // user_version is an integer that SQLite keeps in the database file for the application's own
    // use; here it is passed on as the schema number to check the version against.
    const Recordset schema = gSettings.database().query(QStringLiteral("PRAGMA user_version"));
    if (schema.isFailed()) {
        *problem = QStringLiteral("Cannot read the database's schema: ") + schema.error();
        return false;
    }
    const VersionCheck check
        = VersionCheck::of(versions, version, *gSettings.IniObject, schema.field(0).toInt());
    *problem = check.problem;
    // Only Ready passes. The problem text is copied for every result, so callers should look at it
    // only after false.
    return check.result == VersionCheck::Ready;
}

} // namespace

frmPrgLoad &frmPrgLoad::showScreen(qint16 whichScreen)
{
    return SupervisorWindow<frmPrgLoad>::show(whichScreen);
}

frmPrgLoad *frmPrgLoad::current()
{
    return SupervisorWindow<frmPrgLoad>::current();
}

// The controls have to exist before Form_Load, which shows, hides and fills them according to
// WhichScreen.
frmPrgLoad::frmPrgLoad(qint16 whichScreen, QWidget *parent)
    : QWidget(parent)
    , WhichScreen(whichScreen)
    , m_versions(siteVersions())
{
    createControls();
    Form_Load();
}

// Defaulted here, after the includes, so that the types behind m_work and m_package are complete
// where their destruction is generated.
frmPrgLoad::~frmPrgLoad() = default;

void frmPrgLoad::createControls()
{
    lblHeading = new QLabel(QStringLiteral("MIV Program Loading"), this);
    lblMsg = new QLabel(
        QStringLiteral("*** Please insert MIV system program CD into CD-ROM drive ***"), this);
    lblMsg->setWordWrap(true);

    fraKeyPad = new OnScreenKeypad(OnScreenKeypad::Layout::ZeroFirst, OnScreenKeypad::transportKeyKeys(), this);
    // Enter on the keypad takes the same path as the Ok button, with all its checks.
    connect(fraKeyPad, &OnScreenKeypad::enterPressed, this, &frmPrgLoad::cmdOk_Click);

    fraEnterTransKey
        = LoadingWindowParts::transactionKeyFrame(this, LoadingWindowParts::MaxPackageKeyLength, txtTransKey);
    fraKeyPad->addTarget(txtTransKey);

    fraVersions = new QGroupBox(QStringLiteral("Select Version:"), this);
    lstSelVersion = new QListWidget(fraVersions);
    (new QVBoxLayout(fraVersions))->addWidget(lstSelVersion);

    QHBoxLayout *buttons = LoadingWindowParts::okCloseButtons(this, QStringLiteral("Ok"), cmdOk, cmdClose);
    connect(cmdOk, &QPushButton::clicked, this, &frmPrgLoad::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPrgLoad::cmdClose_Click);

    pgbStatus = new QProgressBar(this);
    pgbStatus->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(fraEnterTransKey);
    layout->addWidget(fraVersions);
    layout->addWidget(fraKeyPad);
    layout->addWidget(lblMsg);
    layout->addWidget(pgbStatus);
    layout->addLayout(buttons);
}

void frmPrgLoad::Form_Load()
{
    try {
        lblHeading->clear();
        // A missing version list does not keep the window from opening; cmdOk_Click reports it
        // when the supervisor tries to go on.
        if (QFileInfo(m_versions.versionListPath()).isFile())
            readVersionKeys();
        if (WhichScreen == ProgramLoading) {
            setWindowTitle(QStringLiteral("MIV Program Loading"));
            lblHeading->setText(QStringLiteral("MIV Program Loading"));
            setMessage(QStringLiteral("Please enter a valid transaction key."));
            fraKeyPad->show();
            fraEnterTransKey->show();
            fraVersions->hide();
            WriteLoadingJournal(QStringLiteral(": PERFORM PROGRAM LOADING"));
        } else if (WhichScreen == VersionSwitching) {
            setWindowTitle(QStringLiteral("MIV Program Version Switching"));
            lblHeading->setText(QStringLiteral("MIV Program Version Switching"));
            setMessage(
                QStringLiteral("Please select a version of the MIV system program to switch."));
            fraKeyPad->hide();
            fraEnterTransKey->hide();
            fraVersions->show();
            FillVersionList();
            WriteLoadingJournal(QStringLiteral(": PERFORM PROGRAM VERSION SWITCHING"));
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("frmPrgLoad_Form_Load"));
    }
}

void frmPrgLoad::readVersionKeys()
{
    m_keys = VersionList::read(*gSettings.IniObject, m_versions.versionListPath());
}

void frmPrgLoad::setMessage(const QString &text)
{
    lblMsg->setText(text);
    // The loading runs on the user interface thread without returning to the event loop. setText
    // alone would only schedule a redraw, and the step messages would not appear while their steps
    // run.
    lblMsg->repaint();
}

void frmPrgLoad::progress(int value)
{
    pgbStatus->setValue(value);
}

// StartLoad calls this both after normal work and after an exception, so the bar is hidden and the
// window usable in either case. The value 1 is the bottom of the range set there.
void frmPrgLoad::endOfWork()
{
    pgbStatus->setValue(1);
    pgbStatus->hide();
    setEnabled(true);
}

void frmPrgLoad::cmdNumPad_Click(int Index)
{
    fraKeyPad->press(Index);
}

void frmPrgLoad::cmdClose_Click()
{
    close();
}

QString frmPrgLoad::GetPassFile(const QString &packagePath)
{
    // The package object is made in LoadProgram once the package file has been found; before that
    // the answer is an empty string.
    return m_package ? m_package->GetPassFile(packagePath) : QString();
}

// The order of the checks matters: the folder and the list must be there before the list is read,
// and a waiting change stops the work before a load or a switch begins. For a failed check of the
// folder or the list the window stays open.
void frmPrgLoad::cmdOk_Click()
{
    try {
        if (m_versions.folder().isEmpty() || !QFileInfo(m_versions.folder()).isDir()) {
            loadBox(QStringLiteral("Unable to proceed.") + LoadCrLf
                    + QStringLiteral("The backup directory <") + m_versions.folder()
                    + QStringLiteral("> does not exist, please check."),
                Prompter::Icon::Information, QStringLiteral("Program Backup"));
            return;
        }
        if (!QFileInfo(m_versions.versionListPath()).isFile()) {
            loadBox(QStringLiteral("Unable to proceed.") + LoadCrLf
                    + QStringLiteral("The file <Versions.lst> does not exist."),
                Prompter::Icon::Information, QStringLiteral("Program Versions"));
            return;
        }
        // Read again at each OK, as the list may have changed since the window opened.
        readVersionKeys();
        if (changeWaiting())
            return;
        if (WhichScreen == ProgramLoading)
            StartLoad();
        else if (WhichScreen == VersionSwitching)
            SwitchVersion();
    } catch (const std::exception &e) {
        showMessage(QString(),
            QStringLiteral("An error has occurred") + LoadCrLf
                + QStringLiteral("Error Description: ") + QString::fromUtf8(e.what()) + LoadCrLf
                + AdminAdvice);
        logException(e, QStringLiteral("frmPrgLoad_cmdOk_Click"));
    }
}

// Returns true when the caller must stop; the supervisor has then been told, the journal written
// and the window closed.
bool frmPrgLoad::changeWaiting()
{
    const QString recordFile = m_versions.pendingSwitchPath();
    // The existence of the record is enough to block. One that cannot be read blocks as well, with
    // the general text for the supervisor and the details in the log.
    if (!QFileInfo::exists(recordFile))
        return false;
    // Only one change waits for the restart: a second would replace it
    // unseen, and the applier would run a version nobody chose last.
    PendingSwitch waiting;
    QString problem;
    QString change
        = QStringLiteral("A change of program version is waiting for the machine to restart.");
    if (PendingSwitch::read(*gSettings.IniObject, recordFile, &waiting, &problem))
        change = QStringLiteral("The change to version ") + waiting.toVersion
            + QStringLiteral(" is waiting for the machine to restart.");
    else
        frmLogger::instance().Error(QStringLiteral("A pending switch that cannot be read waits in ")
            + recordFile + QStringLiteral(": ") + problem);
    const bool loading = WhichScreen == ProgramLoading;
    loadBox(QStringLiteral("Unable to proceed.") + LoadCrLf + change, Prompter::Icon::Exclamation,
        loading ? LoadTitle : QStringLiteral("Program Version Switching"));
    WriteLoadingJournal(
        (loading ? LoadJournal : QStringLiteral(": PROGRAM VERSION SWITCHING - ")) + change);
    close();
    return true;
}

QString frmPrgLoad::FindCDDrive()
{
    return LoadingSupport::FindReadyDrive(LoadingSupport::CdRomDrive);
}

// Refusals inside LoadProgram are told there and return normally, so the window closes after them
// just as after a success. Only exceptions reach the handler below.
void frmPrgLoad::StartLoad()
{
    // Without an accepted entry the window stays open, so the key can be typed again.
    if (!LoadingWindowParts::packageKeyEntered(txtTransKey, LoadTitle, LoadJournal))
        return;
    try {
        {
            // The inner block ends the busy state before endOfWork and close run; when an
            // exception is thrown, it ends before the handler shows its box.
            BusyCursor busy(this);
            // The progress values are fixed marks, from 10 for the CD to 100 at the end, and do
            // not measure the amount of work done.
            pgbStatus->setRange(1, 100);
            pgbStatus->show();
            LoadProgram(txtTransKey->text());
        }
        endOfWork();
        close();
    } catch (const std::exception &e) {
        endOfWork();
        const QString description = QString::fromUtf8(e.what());
        loadBox(QStringLiteral("The MIV program loading is not successful.") + LoadCrLf
                + QStringLiteral("Error Description: ") + description + LoadCrLf + AdminAdvice,
            Prompter::Icon::Critical);
        WriteLoadingJournal(LoadJournal
            + QStringLiteral("The MIV program loading is not successful.") + LoadCrLf
            + QStringLiteral("Error Description: ") + description);
        logException(e, QStringLiteral("StartLoad"));
        close();
    }
}

// Tries the CD first and the download folder only when the supervisor agrees to it. On true, both
// paths and m_fromDownloadFolder are set; on false, the refusal has been told.
bool frmPrgLoad::findPackage()
{
    // Cleared first, because deleteLoadedPackage goes by this flag: a value left from an earlier
    // try would let a load from CD delete files in the download folder.
    m_fromDownloadFolder = false;
    const QString drive = FindCDDrive();
    if (!drive.isEmpty()
        && LoadingWindowParts::installationCdReady(
            drive, QStringLiteral("Please insert MIV system program CD into CD-ROM drive."),
            [this](const QString &text) {
                progress(10);
                setMessage(text);
            })) {
        m_packagePath = QDir(drive).filePath(InstallationPackage::Program.package);
        m_packageListPath = QDir(drive).filePath(PackageListName);
        return true;
    }
    if (!LoadingWindowParts::hardDiskAgreed()) {
        setMessage(QStringLiteral("Program loading is aborted."));
        loadBox(QStringLiteral("Program loading is aborted."));
        WriteLoadingJournal(LoadJournal + QStringLiteral("Program loading is aborted."));
        return false;
    }
    if (gSettings.AppDownPath.isEmpty() || !QFileInfo(gSettings.AppDownPath).isDir()) {
        loadBox(QStringLiteral("No program loading file found.") + LoadCrLf
                + QStringLiteral("Please ensure that the program loading file is ready."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(LoadJournal + QStringLiteral("No program loading CD-ROM found."));
        return false;
    }
    // The folder and the name are simply joined, so AppDownPath must end with a separator. For the
    // CD, QDir::filePath puts one in where needed.
    m_packagePath = gSettings.AppDownPath + InstallationPackage::Program.package;
    m_packageListPath = gSettings.AppDownPath + PackageListName;
    m_fromDownloadFolder = true;
    return true;
}

// Each refusal sets its own message, writes the journal and returns; a missing work folder is
// thrown instead, for StartLoad to report. Nothing of the installed program is touched until
// BackupAndInstall.
void frmPrgLoad::LoadProgram(const QString &key)
{
    if (!findPackage())
        return;
    if (!QFileInfo(m_packagePath).isFile()) {
        loadBox(QStringLiteral("The zip file does not exist.") + LoadCrLf
                + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(LoadJournal + QStringLiteral("The zip file does not exist."));
        return;
    }
    m_work = LoadingSupport::MakeWorkFolder();
    if (!m_work)
        throw ZarnError(75, QStringLiteral("StartLoad"),
            QStringLiteral("Cannot make a private working folder"));
    m_package = std::make_unique<InstallationPackage>(InstallationPackage::Program, m_work->path());
    // Shared by a refused signature and a failed extraction: the supervisor reads the same text
    // for both, and the cause of a refused signature goes to the log.
    const auto extractionFailed = [this] {
        setMessage(QStringLiteral("The extraction of the content of the zip file failed."));
        loadBox(QStringLiteral("Unable to extract the content of the zip file.") + LoadCrLf
                + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(
            LoadJournal + QStringLiteral("The extraction of the content of the zip file failed."));
    };

    progress(20);
    setMessage(QStringLiteral("Validating password..."));
    QString staged;
    QString problem;
    // The signature and the key are settled before the version list is looked at and before the
    // payload is extracted. The call also fills in staged, the file the extraction works from.
    const LoadingWindowParts::PackageCheck check
        = LoadingWindowParts::checkPackage(*m_package, m_packagePath, m_work->path(), key, &staged, &problem);
    if (check == LoadingWindowParts::PackageCheck::SignatureRefused) {
        frmLogger::instance().Error(QStringLiteral("Program package refused: ") + problem);
        extractionFailed();
        return;
    }
    if (check == LoadingWindowParts::PackageCheck::WrongKey) {
        setMessage(QStringLiteral("Invalid password entered."));
        loadBox(QStringLiteral("Invalid Password entered.") + LoadCrLf
            + QStringLiteral("Please try again."));
        WriteLoadingJournal(LoadJournal + QStringLiteral("Invalid password entered."));
        return;
    }

    fraEnterTransKey->hide();
    progress(30);
    setMessage(QStringLiteral("Checking version..."));
    const QFileInfo packageList(m_packageListPath);
    if (!packageList.isFile()) {
        loadBox(QStringLiteral("The ") + PackageListName + QStringLiteral(" file does not exist.")
                + LoadCrLf + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(LoadJournal + QStringLiteral("The ") + PackageListName
            + QStringLiteral(" file does not exist."));
        return;
    }
    // An empty list file is told apart from a missing one; a list with content but no version is
    // refused in CheckVersion.
    if (packageList.size() == 0) {
        loadBox(QStringLiteral("The ") + PackageListName + QStringLiteral(" file is invalid.")
                + LoadCrLf + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(LoadJournal + QStringLiteral("The ") + PackageListName
            + QStringLiteral(" file is invalid."));
        return;
    }
    QString currentVersion;
    QString packageVersion;
    QString packageDate;
    if (!CheckVersion(currentVersion, packageVersion, packageDate)) {
        setMessage(QStringLiteral("Program version is ") + LoadCrLf
            + QStringLiteral("either same or older than the existing versions."));
        loadBox(QStringLiteral("Unable to install.") + LoadCrLf
            + QStringLiteral("Please check the program version."));
        WriteLoadingJournal(LoadJournal
            + QStringLiteral(
                "Program version is either same or older than the existing versions."));
        return;
    }

    progress(40);
    setMessage(QStringLiteral("Extracting the content of the zip file..."));
    // The folder of the staged file is passed, not that of m_packagePath, so the extraction does
    // not go back to the CD or the download folder.
    const bool split = m_package->Unzip(QFileInfo(staged).absolutePath(), m_work->path());
    // The header and the staged file go whether or not the extraction worked, which is why its
    // result is kept in split and tested afterwards.
    QFile::remove(m_work->filePath(InstallationPackage::HeaderFileName));
    QFile::remove(staged);
    if (!split) {
        extractionFailed();
        return;
    }

    progress(50);
    setMessage(QStringLiteral("Program loading is in progress..."));
    if (!BackupAndInstall(packageVersion, currentVersion, m_versions.currentFolder())) {
        setMessage(QStringLiteral("Program loading is not completed."));
        loadBox(QStringLiteral("The installation of new version is unable to proceed.") + LoadCrLf
                + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(
            LoadJournal + QStringLiteral("Program loading is not finished successfully."));
        return;
    }

    progress(100);
    setMessage(QStringLiteral("Program loading is finished successfully."));
    WriteLoadingJournal(LoadJournal + QStringLiteral("Program loading is finished successfully."));
    loadBox(QStringLiteral("The installation is finished.") + LoadCrLf
        + QStringLiteral("Press OK to reboot the machine now."));
    setMessage(QStringLiteral("The machine is rebooting now..."));
    WriteLoadingJournal(LoadJournal
        + QStringLiteral("The machine is rebooting for the new version program to take place."));
    // Only this path, after a complete installation, reaches the restart and the clean-up of the
    // download folder. After a refusal the package stays there and can be tried again.
    restartForNewVersion();
    m_work.reset();
    deleteLoadedPackage();
}

void frmPrgLoad::deleteLoadedPackage()
{
    // Only a package loaded from the download folder goes; one loaded from a
    // CD leaves the download folder as it is.
    if (!m_fromDownloadFolder)
        return;
    // The signature file is named after the package with the suffix added. The results are not
    // looked at: for a file that is not there, QFile::remove just returns false.
    for (const QString &name : { InstallationPackage::Program.package,
             InstallationPackage::Program.package + PackageSignature::SignatureSuffix,
             PackageListName, QStringLiteral("Packing.lst") })
        QFile::remove(gSettings.AppDownPath + name);
}

// Accepts a package only when it is newer than the running version and than both kept ones. The
// three output texts are cleared first and filled only when the answer is true.
bool frmPrgLoad::CheckVersion(
    QString &currentVersion, QString &packageVersion, QString &packageDate)
{
    currentVersion.clear();
    packageVersion.clear();
    packageDate.clear();
    const QString programFolder = m_versions.currentFolder();
    // The running version is taken from the list file inside the current program folder, not from
    // Versions.lst or the database.
    const QString installedList
        = programFolder.isEmpty() ? QString() : ApplicationListIn(programFolder);
    if (installedList.isEmpty()) {
        loadBox(QStringLiteral("Path not found.") + LoadCrLf
                + QStringLiteral("Please ensure that a valid installation already existed."),
            Prompter::Icon::Exclamation);
        return false;
    }
    const QString current = applicationKey(installedList, "AppVersion").trimmed();
    if (!QFileInfo(m_packageListPath).isFile()) {
        loadBox(QStringLiteral("The file ") + PackageListName + QStringLiteral(" not found.")
                + LoadCrLf + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation, QStringLiteral("Program Loading CD Error"));
        return false;
    }
    const QString package = applicationKey(m_packageListPath, "AppVersion").trimmed();
    const QString date = applicationKey(m_packageListPath, "AppDate").trimmed();
    if (current.isEmpty()) {
        loadBox(QStringLiteral("No current version available.") + LoadCrLf
            + QStringLiteral("Please check."));
        return false;
    }
    if (!IsValidVersion(current)) {
        loadBox(QStringLiteral("Invalid Current version: ") + current + LoadCrLf
            + QStringLiteral("Please check."));
        return false;
    }
    if (package.isEmpty()) {
        loadBox(QStringLiteral("No CD version available.") + LoadCrLf
            + QStringLiteral("Please check."));
        return false;
    }
    // The version names the new folder and becomes PROGRAM_VER: only a valid
    // version whose number the column takes.
    if (!IsValidVersion(package) || VersionNumber(package) < 0) {
        loadBox(QStringLiteral("Invalid CD version: ") + package + LoadCrLf
            + QStringLiteral("Please check."));
        return false;
    }
    // A kept version counts only while its folder is there.
    const auto keptVersion
        = [this](const QString &value, const QString &invalidText, const QString &pathText) {
              // An empty key is an unused place and gives no warning; a named version whose folder
              // is missing or whose text is invalid is logged. All three give an empty text, which
              // CompareVersions must rank below a valid version for the package to pass.
              if (value.isEmpty())
                  return QString();
              if (!QFileInfo(m_versions.folder() + value).isDir()) {
                  frmLogger::instance().Warn(
                      pathText + m_versions.folder() + value + QStringLiteral(" not found."));
                  return QString();
              }
              if (!IsValidVersion(value)) {
                  frmLogger::instance().Warn(invalidText + value);
                  return QString();
              }
              return value;
          };
    const QString first = keptVersion(m_keys.FirstVersion,
        QStringLiteral("Invalid first version: "), QStringLiteral("First Version Path: "));
    const QString second = keptVersion(m_keys.SecondVersion,
        QStringLiteral("Invalid second version: "), QStringLiteral("Second Version Path: "));
    // All three comparisons must be above 0. A package equal to the running version compares as 0
    // and is refused.
    if (CompareVersions(package, current) > 0 && CompareVersions(package, first) > 0
        && CompareVersions(package, second) > 0) {
        currentVersion = current;
        packageVersion = package;
        packageDate = date;
        return true;
    }
    loadBox(QStringLiteral("Unable to proceed.") + LoadCrLf
        + QStringLiteral("There is an existing version ")
        + QStringLiteral("that is the same or newer than the CD version."));
    return false;
}

// Copies no program files: the running version's own folder serves as its backup, and only its
// file list is verified or written. The database is the part that is copied. Incomplete means the
// folder no longer agrees with its file list; Failed covers the other failures.
frmPrgLoad::RunningBackup frmPrgLoad::backUpRunningVersion(
    const QString &runningVersion, QString *databaseBackup, QString *problem)
{
    const QString folder = m_versions.versionFolder(runningVersion);
    // The version named by the list file must be the one the current folder belongs to; otherwise
    // the file list of a different version would be verified or written.
    if (folder.isEmpty() || QFileInfo(folder).absoluteFilePath() != m_versions.currentFolder()) {
        *problem = QStringLiteral("The running version %1 is not the current link's folder")
                       .arg(runningVersion);
        return RunningBackup::Failed;
    }
    // A version laid out before it was ever backed up gets its file list now.
    if (QFileInfo::exists(QDir(folder).filePath(VersionManifest::FileName))) {
        // An existing file list is verified and not written anew, since a new one would accept
        // changed or missing files as correct.
        if (!VersionManifest::verify(folder, problem))
            return RunningBackup::Incomplete;
    } else if (!VersionManifest::write(folder, problem)) {
        return RunningBackup::Failed;
    }
    *databaseBackup = m_versions.databaseBackup(runningVersion) + QStringLiteral(".new");
    // The copy gets the name of the version's database backup plus ".new", so a backup already
    // kept under the plain name stays as it is until BackupAndInstall calls keepDatabaseBackup.
    return gSettings.database().backupTo(*databaseBackup, problem) ? RunningBackup::Done
                                                                   : RunningBackup::Failed;
}

bool frmPrgLoad::BackupAndInstall(const QString &newVersion,
    const QString &currentVersion, const QString &sourceFolder)
{
    QString source = sourceFolder;
    // Trailing slashes are cut off: "/a/b//" becomes "/a/b". A source of only slashes ends up
    // empty and is refused below.
    while (source.endsWith(QLatin1Char('/')))
        source.chop(1);
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        loadBox(QStringLiteral("The current version of the application does not exist."));
        WriteLoadingJournal(
            LoadJournal + QStringLiteral("The current version of the application does not exist."));
        return false;
    }

    progress(60);
    setMessage(QStringLiteral("Backup of the current running application is in progress..."));
    QString databaseBackup;
    QString problem;
    // Captures by reference, so it sees the name that backUpRunningVersion fills in later. While
    // that is empty there is no copy to remove; otherwise the ".new" copy is deleted, even one
    // that was only partly written.
    const auto failed = [&] {
        if (!databaseBackup.isEmpty())
            QFile::remove(databaseBackup);
        return false;
    };
    const RunningBackup backup = backUpRunningVersion(currentVersion, &databaseBackup, &problem);
    if (backup != RunningBackup::Done) {
        frmLogger::instance().Error(
            QStringLiteral("Backup of the running version failed: ") + problem);
        const QString text = backup == RunningBackup::Incomplete
            ? QStringLiteral(
                "The backup of the current version of the application is not complete.")
            : QStringLiteral("The backup of the current version of the application is not "
                             "successfully completed.");
        loadBox(text);
        WriteLoadingJournal(LoadJournal + text);
        return failed();
    }

    // The payload was put into the work folder by the extraction in LoadProgram, so m_work must
    // still exist here and in installNewVersion.
    const QString setup = m_work->filePath(InstallationPackage::Program.payload);
    if (!QFileInfo(setup).isFile()) {
        loadBox(QStringLiteral("The setup program file is missing.") + LoadCrLf
            + QStringLiteral("Please check."));
        WriteLoadingJournal(LoadJournal + QStringLiteral("The setup program file is missing."));
        return failed();
    }

    progress(70);
    setMessage(QStringLiteral("Executing the update program..."));
    WriteLoadingJournal(LoadJournal + QStringLiteral("installing new version ") + newVersion);
    // Tells the failure, removes the database copy through failed and returns false, so that
    // callers can return its result directly.
    const auto loadingFailed = [&] {
        setMessage(QStringLiteral("Program loading failed."));
        loadBox(
            QStringLiteral("Program loading failed.") + LoadCrLf + QStringLiteral("Please check."));
        WriteLoadingJournal(QStringLiteral(": PROGRAM LOADING FAILED."));
        return failed();
    };
    if (!installNewVersion(newVersion))
        return loadingFailed();

    progress(80);
    setMessage(QStringLiteral("The update program is completing..."));
    // The version list and SYSTEM_PARAM change when the new version does run.
    // Its date is its own: the list beside the package is outside the
    // package's signature.
    PendingSwitch record;
    record.kind = PendingSwitch::Kind::Load;
    record.fromVersion = currentVersion;
    record.toVersion = newVersion;
    // Read from the newly installed folder, so installNewVersion must have succeeded first.
    record.toDate = applicationKey(ApplicationListIn(m_versions.versionFolder(newVersion)), "AppDate").trimmed();
    // The database backup is put in place first and the record written last, because the existence
    // of the record is what makes the change wait. If the backup fails, no record is tried. In
    // both cases problem holds the reason, and the new version's folder is removed.
    if (!m_versions.keepDatabaseBackup(currentVersion, databaseBackup, &problem)
        || !record.write(m_versions.pendingSwitchPath(), &problem)) {
        frmLogger::instance().Error(problem);
        m_versions.removeVersion(newVersion);
        return loadingFailed();
    }
    progress(90);
    setMessage(QStringLiteral("Program loading completed."));
    loadBox(QStringLiteral("Program loading completed successfully."));
    WriteLoadingJournal(QStringLiteral(": PROGRAM LOADING COMPLETED."));
    return true;
}

// Installs into a folder with the suffix ".installing" and gives it the version's name only after
// its contents have been checked. A half-finished installation therefore does not stand under a
// version's name. The reason for a failure goes to the log; the caller shows only a general
// message.
bool frmPrgLoad::installNewVersion(const QString &newVersion)
{
    const QString folder = m_versions.versionFolder(newVersion);
    const QString installing = folder + QStringLiteral(".installing");
    // Clears what an interrupted earlier try may have left, so that old files do not get into the
    // new version's file list.
    QDir(installing).removeRecursively();
    if (!QDir().mkpath(installing))
        return false;
    const QString setup = m_work->filePath(InstallationPackage::Program.payload);
    const int exitCode
        = RunAndWait(setup, { QStringLiteral("--target"), installing }, SetupTimeLimitMs);
    QString problem;
    // Any exit code other than 0 counts as a failure, and the folder is then not examined further.
    bool installed = exitCode == 0;
    if (!installed) {
        problem = QStringLiteral("The installer ended with %1").arg(exitCode);
    } else {
        // The version list of the new folder is what names it from now on.
        const QString list = ApplicationListIn(installing);
        const QString named
            = list.isEmpty() ? QString() : applicationKey(list, "AppVersion").trimmed();
        // The record and the later lookups find the version by this name, so the installed list
        // must carry exactly the version that CheckVersion accepted. A missing list gives an empty
        // name and is refused here too.
        if (named != newVersion) {
            problem = QStringLiteral("The installed version names itself \"%1\"").arg(named);
            installed = false;
        } else if (!VersionManifest::write(installing, &problem)) {
            installed = false;
        } else {
            // A rename onto a folder with files in it would fail, so an old folder of that name
            // goes first. It is not the running version's, as CheckVersion lets only a newer
            // version through.
            QDir(folder).removeRecursively();
            installed = QDir().rename(installing, folder);
            if (!installed) {
                problem = QStringLiteral("Cannot rename ") + installing;
            } else if (!versionRuns(m_versions, newVersion, &problem)) {
                // The applier would refuse it at every start while the old
                // version kept running: it is refused now, before the restart.
                installed = false;
                // The version is checked after the rename because it is looked up by its name. The
                // ".installing" folder is gone by then, so the clean-up below would not find it
                // and the renamed folder is removed here.
                m_versions.removeVersion(newVersion);
            }
        }
    }
    if (!installed) {
        frmLogger::instance().Error(QStringLiteral("Installing version ") + newVersion
            + QStringLiteral(" failed: ") + problem);
        QDir(installing).removeRecursively();
    }
    return installed;
}

// LoadProgram and StartLoad still use this object after the call, for the work folder, the
// downloaded files and the progress bar, so closing the window must not destroy it at once.
void frmPrgLoad::restartForNewVersion()
{
    close();
    RestartMachineFromSupervisorWindows();
}
