/*
 * Loads the CA and client certificates from a diskette under a transportation key and then
 * restarts the machine. StartLoad() checks the key and the drive while the operator can still try
 * again, then turns busy and calls loadFromDiskette(). That method returns false when the operator
 * has already been told of a failure, and throws when StartLoad() has yet to tell. Once the
 * loading has begun, each outcome closes the window. The certificate store is written only after
 * the files were read, the CA's signature verified and the contents prepared.
 */
#include "kiosk/maintenance/frmCertLoad.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/CertificateDiskette.h"
#include "kiosk/maintenance/CertificatePreparation.h"
#include "kiosk/host/CertificateStores.h"
#include "kiosk/maintenance/LoadingWindowParts.h"
#include "kiosk/maintenance/MachineRestart.h"
#include "kiosk/maintenance/OnScreenKeypad.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/packages/PackageSignature.h"
#include "link_control/CertStore.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <openssl/crypto.h>

namespace {

const QString LoadingTitle = QStringLiteral("Certificate Loading");
// Begins with ": " because WriteLoadingJournal() puts the time directly before it, as in
// "05Mar2026 14:03:27: CERTIFICATE LOADING - INVALID TRANSPORTATION KEY."
const QString JournalPrefix = QStringLiteral(": CERTIFICATE LOADING - ");
const QString CrLf = QStringLiteral("\r\n");

void loadingMessage(const QString &text, Prompter::Icon icon = Prompter::Icon::Exclamation)
{
    showMessage(LoadingTitle, text, icon);
}

void loadingJournal(const QString &text)
{
    WriteLoadingJournal(JournalPrefix + text);
}

// Overwrites the bytes before letting go of them. OPENSSL_cleanse() is used because a compiler may
// drop a plain memset() on memory that is not read again. data() detaches a shared array first, so
// the wipe reaches this array's own bytes and not those of a copy.
void forget(QByteArray &secret)
{
    if (!secret.isEmpty())
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    secret.clear();
}

// Turns the error text into an exception, which StartLoad() shows and journals, so the callers
// need no failure branch for each file.
QByteArray readCertificateFileOrThrow(const QString &path)
{
    QByteArray contents;
    QString error;
    if (!ReadCertificateFile(path, &contents, &error))
        throw ZarnError(0, QStringLiteral("frmCertLoad"), error);
    return contents;
}

// The CA bundle in place, which keeps the CAs the loading does not replace.
QByteArray currentCaBundle()
{
    QFile file(CertStore::caBundlePath());
    // Having no bundle yet is a normal state and gives an empty array. One that exists but cannot
    // be opened throws, since taking it for empty would lose the CAs it holds.
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        throw ZarnError(0, QStringLiteral("CertStore"), file.fileName() + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

} // namespace

frmCertLoad::frmCertLoad(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(LoadingTitle);
    auto *heading = new QLabel(LoadingTitle, this);

    fraTransKey = LoadingWindowParts::transactionKeyFrame(this, MaxKeyLength, txtTransKey);

    fraKeyPad = new OnScreenKeypad(OnScreenKeypad::Layout::ZeroFirst, OnScreenKeypad::transportKeyKeys(), this);
    fraKeyPad->addTarget(txtTransKey);
    // The keypad's enter key and the Ok button share one handler, so both start the same checks.
    connect(fraKeyPad, &OnScreenKeypad::enterPressed, this, &frmCertLoad::cmdOk_Click);

    pgbStatus = new QProgressBar(this);
    // Stays hidden until setBusy(true) shows it.
    pgbStatus->hide();
    lblMsg = new QLabel(this);
    lblMsg->setWordWrap(true);

    QHBoxLayout *buttons = LoadingWindowParts::okCloseButtons(this, QStringLiteral("Ok"), cmdOk, cmdClose);
    connect(cmdOk, &QPushButton::clicked, this, &frmCertLoad::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCertLoad::cmdClose_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(fraTransKey);
    layout->addWidget(fraKeyPad);
    layout->addWidget(pgbStatus);
    layout->addWidget(lblMsg);
    layout->addLayout(buttons);
    Form_Load();
}

void frmCertLoad::Form_Load()
{
    // Runs inside the constructor: an exception let out here would undo the whole window, so it is
    // logged and the window still opens.
    try {
        lblMsg->setText(QStringLiteral("Please enter a valid transportation key to start certificate loading."));
        fraKeyPad->show();
        fraTransKey->show();
        WriteLoadingJournal(QStringLiteral(": PERFORM CERTIFICATE LOADING"));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("frmCertLoad_Form_Load"));
    }
}

void frmCertLoad::cmdNumPad_Click(int Index)
{
    fraKeyPad->press(Index);
}

void frmCertLoad::cmdOk_Click()
{
    StartLoad();
}

void frmCertLoad::cmdClose_Click()
{
    close();
}

void frmCertLoad::progress(int value)
{
    pgbStatus->setValue(value);
}

// Hides the key frame at the start and does not bring it back at the end, because the paths that
// end the busy state go on to close the window. A path that kept the window open would have to
// show the frame again.
void frmCertLoad::setBusy(bool busy)
{
    if (busy) {
        m_busy.emplace(this);
        pgbStatus->setRange(1, 100);
        pgbStatus->setValue(1);
        pgbStatus->show();
        fraTransKey->hide();
    } else {
        m_busy.reset();
        pgbStatus->setValue(1);
        pgbStatus->hide();
    }
}

void frmCertLoad::endFailedLoad()
{
    setBusy(false);
    close();
}

void frmCertLoad::StartLoad()
{
    QString key = txtTransKey->text().trimmed();
    // The key's text is overwritten once this handler is done with it.
    const auto forgetKey = qScopeGuard([&key] {
        key.fill(QChar(0));
        key.clear();
    });
    // The text was trimmed above, so a key of blanks counts as none. This refusal and the next two
    // return with the window open and the field untouched.
    if (key.isEmpty()) {
        loadingMessage(QStringLiteral("No transportation key entered.") + CrLf
                       + QStringLiteral("Please enter a valid transportation key."));
        loadingJournal(QStringLiteral("No transportation key entered."));
        txtTransKey->setFocus();
        return;
    }
    // Both limits are themselves allowed, and blanks around the key do not count towards its
    // length.
    if (key.size() < MinKeyLength || key.size() > MaxKeyLength) {
        loadingMessage(QStringLiteral("Transportation key length must be between 8 and 16 characters.") + CrLf
                       + QStringLiteral("Please try again."));
        loadingJournal(QStringLiteral("Transportation key length must be between 8 and 16 characters."));
        txtTransKey->setFocus();
        return;
    }
    // Checked while the key is still in the field, so the operator can insert the diskette and
    // press Ok again without retyping it.
    if (LoadingSupport::FindReadyDrive(LoadingSupport::RemovableDrive).isEmpty()) {
        loadingMessage(QStringLiteral("No certificate loading floppy diskette found.") + CrLf
                       + QStringLiteral("Please ensure that the certificate loading floppy diskette is inserted."));
        loadingJournal(QStringLiteral("No certificate loading floppy diskette found."));
        return;
    }
    // Taken: the field lets go of it.
    txtTransKey->setText(QString());

    // From here on the window is closed whatever the outcome, so the checks that allow another try
    // have to come before this line.
    setBusy(true);
    try {
        // False means that the reason was already shown and journaled; only the tidying up is
        // left. After true the window is closed and the restart requested, so nothing more is
        // done.
        if (!loadFromDiskette(key))
            endFailedLoad();
    } catch (const TransportKeyRefused &) {
        // A refused key has its own handler ahead of the general one: the operator is told to
        // check the key, and logException() is not called.
        setBusy(false);
        lblMsg->setText(QStringLiteral("Invalid transportation key."));
        showMessage(ApplicationTitle, QStringLiteral("Invalid transportation key, please check."));
        loadingJournal(QStringLiteral("INVALID TRANSPORTATION KEY."));
        close();
    } catch (const std::exception &e) {
        // The busy state ends before the message box opens, so the progress bar does not suggest
        // work going on while the box waits for an answer.
        setBusy(false);
        const QString description = QString::fromUtf8(e.what());
        loadingMessage(QStringLiteral("The certificate loading was not successful.") + CrLf
                           + QStringLiteral("Error Description: ") + description + CrLf
                           + QStringLiteral("Please consult with your System Administrator for further action."),
                       Prompter::Icon::Critical);
        loadingJournal(QStringLiteral("The certificate loading was not successful.") + CrLf
                       + QStringLiteral("Error Description: ") + description);
        logException(e, QStringLiteral("StartLoad"));
        close();
    }
}

// Takes the loading through its steps: confirm the diskette, find the files, read and verify them,
// install, validate, restart. The progress values 20, 40, 60, 80 and 100 mark these stages, not
// the share of data handled.
bool frmCertLoad::loadFromDiskette(const QString &key)
{
    lblMsg->setText(QStringLiteral("Please insert the certificate diskette into floppy drive."));
    progress(20);
    if (LoadingSupport::Ask(LoadingTitle, QStringLiteral("Please ensure that the certificate diskette is inserted. Ready?"),
                            Prompter::Buttons::OkCancel, Prompter::Ok)
        != Prompter::Ok) {
        lblMsg->setText(QStringLiteral("Certificate loading has been aborted."));
        loadingMessage(QStringLiteral("Certificate loading has been aborted."), Prompter::Icon::Information);
        loadingJournal(QStringLiteral("Certificate loading has been aborted."));
        return false;
    }
    // Looked up again although StartLoad() found a drive: the diskette may have been removed or
    // changed while the question was open.
    const QString drive = LoadingSupport::FindReadyDrive(LoadingSupport::RemovableDrive);
    if (drive.isEmpty()) {
        lblMsg->setText(QStringLiteral("Invalid certificate diskette or floppy drive not ready."));
        loadingMessage(QStringLiteral("Invalid certificate diskette or floppy drive not ready, please check.") + CrLf
                       + QStringLiteral("Use another certificate diskette if any."));
        loadingJournal(QStringLiteral("Invalid certificate diskette or floppy drive not ready."));
        return false;
    }

    lblMsg->setText(QStringLiteral("Start certificate loading..."));
    progress(40);
    const CertificateDiskette diskette = FindCertificateFiles(drive, SP.strMachID);
    // A refused file is only logged here; whether the loading goes on depends on isComplete()
    // below.
    for (const QString &refused : diskette.refused)
        frmLogger::instance().Warn(QStringLiteral("Certificate loading: not a plain file, refused: ") + refused);
    if (!diskette.isComplete()) {
        lblMsg->setText(QStringLiteral("Invalid files in the certificate diskette."));
        loadingMessage(QStringLiteral("Invalid files in the certificate diskette.") + CrLf
                       + QStringLiteral("Please check."));
        loadingJournal(QStringLiteral("Invalid files in the certificate diskette."));
        return false;
    }

    lblMsg->setText(QStringLiteral("Verifying certificate files..."));
    progress(60);
    // The CA file is checked first, and the first file missing ends the loading, so the operator
    // hears of one at a time.
    for (const QString &path : { diskette.caFile, diskette.clientFile }) {
        if (!QFileInfo::exists(path)) {
            const QString missing = QStringLiteral("The ") + path
                + QStringLiteral(" file does not exist in the certificate diskette.");
            loadingMessage(missing + CrLf + QStringLiteral("Please check."));
            loadingJournal(missing);
            return false;
        }
    }
    CertificateFiles files;
    files.caCertificate = readCertificateFileOrThrow(diskette.caFile);
    files.clientPackage = readCertificateFileOrThrow(diskette.clientFile);
    // The new CA becomes the trust anchor of both hosts: the diskette cannot
    // vouch for it, the bank's signature (the package signing key) must.
    QString unsignedReason;
    // Checks the bytes already read, the same ones that PrepareCertificates() gets below, so a
    // diskette changed in between cannot slip in another CA. A failed check throws before the key
    // is used or the store is written.
    if (!PackageSignature::verifyBytes(
            files.caCertificate, diskette.caFile, PackageSignature::pinnedKeyPath(), &unsignedReason))
        throw ZarnError(0, QStringLiteral("frmCertLoad"),
            QStringLiteral("The CA certificate file is not signed by the bank: ") + unsignedReason);
    QByteArray keyBytes = key.toUtf8();
    // Covers the case that PrepareCertificates() throws, as it may on a refused key. On the normal
    // path the bytes are wiped right after that call, and the guard then finds an empty array.
    const auto forgetKeyBytes = qScopeGuard([&keyBytes] { forget(keyBytes); });
    // Everything is checked before the store is touched.
    CertStore::Contents contents
        = PrepareCertificates(files, keyBytes, SP.strMachID, Clock::instance().now(), currentCaBundle());
    forget(keyBytes);
    // Declared after the contents it refers to, so it runs before they are destroyed. It wipes the
    // machine key when the install below fails and throws.
    const auto forgetMachineKey = qScopeGuard([&contents] { forget(contents.machineKey); });

    lblMsg->setText(QStringLiteral("Installing CA certificate..."));
    progress(80);
    lblMsg->setText(QStringLiteral("Installing client certificate..."));
    QString error;
    if (!CertStore::install(contents, &error))
        throw ZarnError(0, QStringLiteral("CertStore"), error);
    // The key is not needed after the install and is wiped now, not at the end, because the
    // message boxes below may stay open for long.
    forget(contents.machineKey);

    qint16 days = 0;
    // Comes after the install, so a failure here leaves the newly installed contents in the store
    // and skips the restart. Only the result decides; the days are not looked at.
    if (!ValidateCert(2, QStringLiteral("My"), QStringLiteral("MIV"), days)) {
        lblMsg->setText(QStringLiteral("Client Certificate loading failed."));
        loadingMessage(QStringLiteral("Client Certificate loading failed.") + CrLf + QStringLiteral("Please check."));
        loadingJournal(QStringLiteral("Client Certificate loading failed."));
        return false;
    }

    progress(100);
    lblMsg->setText(QStringLiteral("Certificate loading was finished successfully."));
    loadingJournal(QStringLiteral("Certificate loading was finished successfully."));
    // The box holds back the restart until it is answered, which gives the operator time to take
    // the diskette out.
    loadingMessage(QStringLiteral("The certificate loading compeleted.") + CrLf
                       + QStringLiteral("Please remove the certificate diskette from the floppy drive.") + CrLf
                       + QStringLiteral("Press OK to restart the system now."),
                   Prompter::Icon::Information);
    lblMsg->setText(QStringLiteral("The machine is rebooting now..."));
    loadingJournal(QStringLiteral("The machine is rebooting for the new certificates to take effect."));
    // The order matters: the busy state is ended and the window closed before the restart is
    // requested, and no member of the window is used after close().
    setBusy(false);
    close();
    RestartMachineFromSupervisorWindows();
    return true;
}
