/*
 * Replaces the advertising graphics with those of a package from a CD or the download folder,
 * opened with a transaction key. LoadAdvertising runs the steps in order: find the package, check
 * signature and key, unpack it in a working folder, move the current graphics aside, and extract
 * the new ones. KeepNewAdvertisements then drops the old graphics, or RollBack puts them back. The
 * members for the package path, its origin and the working folder are set on the way and read by
 * CleanUp, which therefore needs a working folder. It all runs inside the OK click, and the window
 * closes after one attempt.
 */
#include "kiosk/maintenance/frmLoadMiv.h"

#include "kiosk/foundation/AdvertisementBackup.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/LoadingSupport.h"
#include "kiosk/maintenance/LoadingWindowParts.h"
#include "kiosk/maintenance/OnScreenKeypad.h"
#include "kiosk/maintenance/PromoSequenceStore.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/packages/AdvertisementArchive.h"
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
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

const QString AdsTitle = QStringLiteral("Advertising Graphics Loading");
const QString AdsCrLf = QStringLiteral("\r\n");
const QString AdsJournalPrefix = QStringLiteral(": ADVERTISING GRAPHICS LOADING - ");

void adsBox(const QString &text, Prompter::Icon icon)
{
    showMessage(AdsTitle, text, icon);
}

} // namespace

frmLoadMiv::frmLoadMiv(QWidget *parent)
    : QWidget(parent)
{
    createControls();
    Form_Load();
}

// Defined where InstallationPackage is a complete type, which the smart pointer needs to delete
// its object.
frmLoadMiv::~frmLoadMiv() = default;

void frmLoadMiv::createControls()
{
    setWindowTitle(QStringLiteral("Load MIV Advertising Graphics"));
    auto *heading = new QLabel(QStringLiteral("Load MIV Advertising Graphics"), this);
    fraEnterTransKey
        = LoadingWindowParts::transactionKeyFrame(this, LoadingWindowParts::MaxPackageKeyLength, txtTransKey);

    fraKeyPad = new OnScreenKeypad(OnScreenKeypad::Layout::ZeroFirst, OnScreenKeypad::transportKeyKeys(), this);
    fraKeyPad->addTarget(txtTransKey);
    // Enter on the keypad and the OK button lead to the same slot, so both check the key in the
    // same way.
    connect(fraKeyPad, &OnScreenKeypad::enterPressed, this, &frmLoadMiv::cmdOk_Click);

    lblMsg = new QLabel(this);
    lblMsg->setWordWrap(true);
    QHBoxLayout *buttons = LoadingWindowParts::okCloseButtons(this, QStringLiteral("OK"), cmdOk, cmdClose);
    connect(cmdOk, &QPushButton::clicked, this, &frmLoadMiv::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmLoadMiv::cmdClose_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(fraEnterTransKey);
    layout->addWidget(fraKeyPad);
    layout->addWidget(lblMsg);
    layout->addLayout(buttons);
}

// A journal that cannot be written does not keep the window from opening; the error is only
// logged.
void frmLoadMiv::Form_Load()
{
    try {
        setMessage(QStringLiteral("Please enter transaction key."));
        WriteLoadingJournal(QStringLiteral(": PERFORM LOAD MIV ADVERTISING GRAPHICS"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("frmLoadMiv_Form_Load"));
    }
}

void frmLoadMiv::setMessage(const QString &text)
{
    lblMsg->setText(text);
    // Painted at once, because the loading occupies the event loop's thread: an ordinary update
    // would wait until the loading returns, and the progress texts would never be seen.
    lblMsg->repaint();
}

void frmLoadMiv::cmdNumPad_Click(int Index)
{
    fraKeyPad->press(Index);
}

void frmLoadMiv::cmdClose_Click()
{
    close();
}

// Empty until LoadAdvertising has made the package object.
QString frmLoadMiv::GetPassFile(const QString &ZFile)
{
    return m_package ? m_package->GetPassFile(ZFile) : QString();
}

// A key that packageKeyEntered turns down leaves the window open. After that the window closes
// whatever the outcome, so trying again after a wrong key means opening it anew.
void frmLoadMiv::cmdOk_Click()
{
    if (!LoadingWindowParts::packageKeyEntered(txtTransKey, AdsTitle, AdsJournalPrefix))
        return;
    try {
        {
            // The inner braces end the busy cursor before the window closes. When the loading
            // throws, it has also ended before the error box below appears.
            BusyCursor busy(this);
            LoadAdvertising(txtTransKey->text());
        }
        close();
    } catch (const std::exception &e) {
        showMessage(QStringLiteral("Load Advertising Graphics"),
            QStringLiteral("The loading of advertising graphics is not successful.") + AdsCrLf
                + QStringLiteral("Error Description: ") + QString::fromUtf8(e.what()) + AdsCrLf
                + QStringLiteral(
                    "Please consult with your System Administrator for further action."),
            Prompter::Icon::Critical);
        logException(e, QStringLiteral("frmLoadMiv_cmdOK_Click"));
        // The key's header and the payload never stay behind; advertisements
        // moved aside go back (or stay, and are told, when they cannot).
        if (m_work) {
            // The working folder is missing when the exception came before it was made, hence the
            // check. CleanUp is not called on this path, so a package in the download folder stays
            // there.
            QFile::remove(m_work->filePath(InstallationPackage::HeaderFileName));
            QFile::remove(m_work->filePath(InstallationPackage::Advertisements.payload));
        }
        // An exception from before the backup has moved nothing, and then there is nothing to put
        // back.
        if (AdvertisementBackup::isPending(gSettings.AdsPath))
            RollBack();
        close();
    }
}

// Tries the CD first and the download folder only after the supervisor has agreed. An empty result
// means the supervisor has already been told why, so the caller just returns. Whether the package
// file itself exists is left to the caller to check.
QString frmLoadMiv::findPackage()
{
    // Reset on each search, so that CleanUp deletes from the download folder only when the package
    // came from there.
    m_fromDownloadFolder = false;
    const QString drive = LoadingSupport::FindReadyDrive(LoadingSupport::CdRomDrive);
    if (!drive.isEmpty()
        && LoadingWindowParts::installationCdReady(
            drive, QStringLiteral("Please insert MIV advertising graphics CD into CD-ROM drive."),
            [this](const QString &text) { setMessage(text); }))
        return QDir(drive).filePath(InstallationPackage::Advertisements.package);
    if (!LoadingWindowParts::hardDiskAgreed()) {
        setMessage(QStringLiteral("Advertising graphics loading is aborted."));
        adsBox(QStringLiteral("Advertising graphics loading is aborted."),
            Prompter::Icon::Information);
        WriteLoadingJournal(
            AdsJournalPrefix + QStringLiteral("Advertising graphics loading is aborted."));
        return QString();
    }
    if (gSettings.AdvDownPath.isEmpty() || !QFileInfo(gSettings.AdvDownPath).isDir()) {
        adsBox(QStringLiteral("No advertising graphics loading file found.") + AdsCrLf
                + QStringLiteral(
                    "Please ensure that the advertising graphics loading file is ready."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(
            AdsJournalPrefix + QStringLiteral("No advertising graphics loading CD found."));
        return QString();
    }
    m_fromDownloadFolder = true;
    // The name is appended without a separator, unlike filePath for the drive above, so the
    // setting has to end with one.
    return gSettings.AdvDownPath + InstallationPackage::Advertisements.package;
}

// Expected failures are told, journalled and returned from; others leave as exceptions for
// cmdOk_Click. Up to the key check a return leaves the package where it was found. From the
// unpacking on, the returns go through CleanUp, which also removes a package taken from the
// download folder.
void frmLoadMiv::LoadAdvertising(const QString &key)
{
    m_packagePath = findPackage();
    if (m_packagePath.isEmpty())
        return;
    if (!QFileInfo(m_packagePath).isFile()) {
        setMessage(QStringLiteral("The zip file does not exist."));
        adsBox(QStringLiteral("The zip file does not exist.") + AdsCrLf
                + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(AdsJournalPrefix + QStringLiteral("The zip file does not exist."));
        return;
    }

    m_work = LoadingSupport::MakeWorkFolder();
    if (!m_work)
        throw ZarnError(75, QStringLiteral("frmLoadMiv"),
            QStringLiteral("Cannot make a private working folder"));
    m_package = std::make_unique<InstallationPackage>(
        InstallationPackage::Advertisements, m_work->path());
    // Shared by a refused signature and a failed unpacking: the supervisor sees the same text for
    // both, and the reason for a refusal goes to the log alone.
    const auto extractionFailed = [this] {
        setMessage(QStringLiteral("The extraction of the content of the zip file failed."));
        adsBox(QStringLiteral("Unable to extract the content of the zip file.") + AdsCrLf
                + QStringLiteral("Please check."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(
            AdsJournalPrefix + QStringLiteral("Unable to extract the content of the zip file."));
    };

    setMessage(QStringLiteral("Validating password..."));
    QString staged;
    QString problem;
    const LoadingWindowParts::PackageCheck check
        = LoadingWindowParts::checkPackage(*m_package, m_packagePath, m_work->path(), key, &staged, &problem);
    if (check == LoadingWindowParts::PackageCheck::SignatureRefused) {
        frmLogger::instance().Error(QStringLiteral("Advertisement package refused: ") + problem);
        extractionFailed();
        return;
    }
    // Nothing has been unpacked or moved yet, so the current graphics are untouched and the
    // package remains for another try with the right key.
    if (check == LoadingWindowParts::PackageCheck::WrongKey) {
        setMessage(QStringLiteral("Invalid password entered."));
        adsBox(QStringLiteral("Invalid Password entered.") + AdsCrLf
                + QStringLiteral("Please try again."),
            Prompter::Icon::Information);
        WriteLoadingJournal(AdsJournalPrefix + QStringLiteral("Invalid Password entered."));
        return;
    }

    fraEnterTransKey->hide();
    setMessage(QStringLiteral("Extracting the content of the zip file..."));
    // Unpacks from the folder of the staged file that checkPackage handed back, not from the place
    // where the package was found.
    const bool split = m_package->Unzip(QFileInfo(staged).absolutePath(), m_work->path());
    // The header and the staged package go before the result is looked at, so that they are
    // removed after a failed unpacking as well.
    QFile::remove(m_work->filePath(InstallationPackage::HeaderFileName));
    QFile::remove(staged);
    if (!split) {
        extractionFailed();
        CleanUp();
        return;
    }

    // Once this has succeeded the old graphics are out of their folder, and each way out has to
    // settle them: RollBack puts them back, or KeepNewAdvertisements drops them.
    if (!BackupAdvertisements()) {
        setMessage(QStringLiteral("Backup of the current advertisement graphics failed."));
        WriteLoadingJournal(AdsJournalPrefix
            + QStringLiteral("Backup of the current advertisement graphics failed."));
        adsBox(QStringLiteral("Unable to proceed.") + AdsCrLf
                + QStringLiteral(
                    "Please consult with your System Administrator for further action."),
            Prompter::Icon::Exclamation);
        CleanUp();
        return;
    }

    const QString payload = m_work->filePath(InstallationPackage::Advertisements.payload);
    // Checked after the backup, so this return has to roll back before it cleans up.
    if (!QFileInfo(payload).isFile()) {
        setMessage(QStringLiteral("The setup program file is missing."));
        WriteLoadingJournal(
            AdsJournalPrefix + QStringLiteral("The setup program file is missing."));
        adsBox(QStringLiteral("The setup program file is missing.") + AdsCrLf
                + QStringLiteral("Please check."),
            Prompter::Icon::Information);
        RollBack();
        CleanUp();
        return;
    }
    setMessage(QStringLiteral("Advertising graphics loading is in progress..."));
    // The old graphics are still set aside here, so an archive that fails halfway can be undone by
    // loadingFailed.
    if (AdvertisementArchive::extract(payload, gSettings.AdsPath, &problem)) {
        KeepNewAdvertisements();
    } else {
        frmLogger::instance().Error(QStringLiteral("Advertisement archive refused: ") + problem);
        loadingFailed();
    }
    CleanUp();
}

// Completes the change after the new files are in place. An exception in here reaches cmdOk_Click,
// which still puts the old graphics back if they are pending.
void frmLoadMiv::KeepNewAdvertisements()
{
    // Every position becomes empty: the supervisor defines the sequence of
    // the new files. It empties before the old files go, so that no cut
    // leaves it naming a file the folder no longer has.
    PromoSequenceStore sequence(gSettings.database());
    // Read before the clear, as the only copy from which the sequence can be restored when the old
    // graphics return.
    const QList<PromoSequenceStore::Row> sequenceBefore = sequence.rows();
    sequence.clear();
    QString problem;
    switch (AdvertisementBackup::drop(gSettings.AdsPath, &problem)) {
    case AdvertisementBackup::Drop::Dropped:
        setMessage(QStringLiteral("Advertising graphics loading completed."));
        adsBox(QStringLiteral("Advertising graphics loading completed successfully."),
            Prompter::Icon::Information);
        WriteLoadingJournal(QStringLiteral(": ADVERTISING GRAPHICS LOADING COMPLETED."));
        return;
    case AdvertisementBackup::Drop::NotDropped:
        // The old advertisements still wait to be put back: the loading has
        // not happened.
        frmLogger::instance().Error(problem);
        loadingFailed();
        // Comes after loadingFailed, whose RollBack has by then tried to return the old files: the
        // sequence should name them again only once they are back.
        sequence.restore(sequenceBefore);
        return;
    case AdvertisementBackup::Drop::LeftBehind:
        // Here the new graphics stay in use and the sequence stays empty. There is no roll back,
        // because only the removal of the old files is unfinished.
        frmLogger::instance().Error(problem);
        frmLogger::instance().Error(
            QStringLiteral("The advertisements before the loading are left in ")
            + AdvertisementBackup::removalFolderFor(gSettings.AdsPath)
            + QStringLiteral(" and are removed at the next start"));
        setMessage(QStringLiteral("Advertising graphics loading is not complete."));
        adsBox(
            QStringLiteral(
                "The new advertising graphics are loaded, but the old ones could not be removed.")
                + AdsCrLf
                + QStringLiteral(
                    "Please consult with your System Administrator for further action."),
            Prompter::Icon::Exclamation);
        WriteLoadingJournal(AdsJournalPrefix
            + QStringLiteral("The old advertising graphics could not be removed."));
        return;
    }
}

// Tells and journals the failure before the old graphics are put back; if that fails too, RollBack
// shows a second box of its own.
void frmLoadMiv::loadingFailed()
{
    setMessage(QStringLiteral("Advertising graphics loading failed."));
    adsBox(QStringLiteral("Advertising graphics loading failed.") + AdsCrLf
            + QStringLiteral("Please check."),
        Prompter::Icon::Information);
    WriteLoadingJournal(QStringLiteral(": ADVERTISING GRAPHICS LOADING FAILED."));
    RollBack();
}

bool frmLoadMiv::BackupAdvertisements()
{
    const QString adsPath = gSettings.AdsPath;
    if (!QFileInfo(adsPath).isDir()) {
        CreateFolderTree(adsPath);
        return false;
    }
    QString problem;
    if (AdvertisementBackup::moveAside(adsPath, &problem))
        return true;
    // The reason goes to the log only; LoadAdvertising tells the supervisor and writes the
    // journal.
    frmLogger::instance().Error(problem);
    return false;
}

// Says nothing when the old graphics are back, since the caller has already reported the failed
// loading. When they cannot be put back, the supervisor gets a critical box and the place of the
// backup is recorded.
void frmLoadMiv::RollBack()
{
    QString problem;
    if (AdvertisementBackup::putBack(gSettings.AdsPath, &problem))
        return;
    showMessage(AdsTitle,
        QStringLiteral("Advertising graphic files are rolled back unsuccessfully.") + AdsCrLf
            + QStringLiteral("Please consult with your System Administrator for further action."),
        Prompter::Icon::Critical);
    tellBackupKept(problem);
}

void frmLoadMiv::tellBackupKept(const QString &problem)
{
    // The only copy of the old advertisements: never deleted, and told where
    // it is. The next start tries to put it back again.
    const QString kept = QStringLiteral("The advertisements before the loading are kept in ")
        + AdvertisementBackup::folderFor(gSettings.AdsPath);
    // The reason may be empty, but the folder is written in any case, to the log and to the
    // journal, because the box shown by RollBack does not name it.
    if (!problem.isEmpty())
        frmLogger::instance().Error(problem);
    frmLogger::instance().Error(kept);
    WriteLoadingJournal(AdsJournalPrefix + kept);
}

// Called only after LoadAdvertising has made the working folder, as m_work is used unchecked. A
// file that is already gone, such as the header removed after unpacking, does no harm:
// QFile::remove just returns false.
void frmLoadMiv::CleanUp()
{
    QFile::remove(m_work->filePath(InstallationPackage::Advertisements.payload));
    QFile::remove(m_work->filePath(InstallationPackage::HeaderFileName));
    // Only the package that was loaded goes: one loaded from a CD leaves the
    // download folder as it is.
    if (m_fromDownloadFolder) {
        QFile::remove(m_packagePath);
        // The signature lies beside the package under the same name plus a suffix, and would have
        // nothing to belong to once the package is gone.
        QFile::remove(m_packagePath + PackageSignature::SignatureSuffix);
    }
}
