/*
 * Builds the key frame and button row that the loading windows place in their layouts, and runs
 * the steps that decide whether a package loading may go on. The builders hand their widgets back
 * through reference parameters and connect no signals; that is left to the caller. The step
 * functions keep no state between calls. Those that question the supervisor return the outcome as
 * a bool, while checkPackage shows nothing itself and reports through its result and
 * out-parameters.
 */
#include "kiosk/maintenance/LoadingWindowParts.h"

#include "kiosk/maintenance/LoadingSupport.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/packages/InstallationPackage.h"
#include "kiosk/packages/PackageSignature.h"
#include "platform/Prompter.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace LoadingWindowParts {

// The field is a child of the frame and the frame a child of the window, so Qt deletes both with
// the window; field is a borrowed pointer that must not be used after that.
QGroupBox *transactionKeyFrame(QWidget *window, int maxLength, QLineEdit *&field)
{
    auto *frame = new QGroupBox(QStringLiteral("Enter Transaction Key:"), window);
    field = new QLineEdit(frame);
    field->setEchoMode(QLineEdit::Password);
    // Caps typing only at the upper end; a key that is too short is caught later by
    // packageKeyEntered().
    field->setMaxLength(maxLength);
    (new QVBoxLayout(frame))->addWidget(field);
    return frame;
}

// The buttons belong to the window at once, but the returned layout has no parent yet, so the
// caller has to add it to the window's layout.
QHBoxLayout *okCloseButtons(QWidget *window, const QString &okText, QPushButton *&ok, QPushButton *&close)
{
    ok = new QPushButton(okText, window);
    close = new QPushButton(QStringLiteral("Close"), window);
    auto *buttons = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes both buttons to the right.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    return buttons;
}

bool packageKeyEntered(QLineEdit *field, const QString &title, const QString &journalPrefix)
{
    const QString crLf = QStringLiteral("\r\n");
    // Spaces at the ends do not count: " 1234567 " is judged as seven characters and refused. Only
    // the verdict is returned, so a caller that reads the field itself still gets the spaces.
    const QString key = field->text().trimmed();
    if (key.isEmpty()) {
        showMessage(title, QStringLiteral("No password entered.") + crLf + QStringLiteral("Please enter a valid password."),
                    Prompter::Icon::Exclamation);
        WriteLoadingJournal(journalPrefix + QStringLiteral("No password entered."));
        field->setFocus();
        return false;
    }
    // Both bounds are allowed lengths: 8 and 15 pass, 7 and 16 do not. The message spells the
    // numbers out, so it has to change together with the constants. Unlike a missing key, a wrong
    // length is not journaled.
    if (key.size() < MinPackageKeyLength || key.size() > MaxPackageKeyLength) {
        showMessage(title,
                    QStringLiteral("Password length must be between 8 and 15 characters.") + crLf
                        + QStringLiteral("Please try again."),
                    Prompter::Icon::Exclamation);
        field->setFocus();
        return false;
    }
    return true;
}

bool installationCdReady(const QString &drive, const QString &insertText,
                         const std::function<void(const QString &)> &showMessage)
{
    // There is no limit on rounds: an OK while the drive is not ready shows insertText and asks
    // again.
    while (true) {
        showMessage(insertText);
        // Cancel is the default, so that an unattended answer cannot ask forever.
        if (LoadingSupport::Ask(QStringLiteral("Insert Installation CD"),
                                QStringLiteral("Please ensure that the installation CD is inserted. Ready?"),
                                Prompter::Buttons::OkCancel, Prompter::Cancel)
            == Prompter::Cancel)
            return false;
        if (LoadingSupport::DriveIsReady(drive))
            return true;
    }
}

bool hardDiskAgreed()
{
    // The answer is compared with No, so any other answer counts as agreement.
    return LoadingSupport::Ask(QStringLiteral("Install from hard disk"),
                               QStringLiteral("Do you want to try to install from hard disk?"),
                               Prompter::Buttons::YesNo, Prompter::Yes)
        != Prompter::No;
}

// The two checks run in a fixed order, and a refused signature returns before the header is
// extracted or the key tried. This function passes problem on to the signature check alone, so
// WrongKey comes without a text from here. The staged copy is not removed here, whatever the
// result.
PackageCheck checkPackage(const InstallationPackage &package, const QString &packagePath, const QString &workFolder,
                          const QString &key, QString *staged, QString *problem)
{
    // Nothing of a package is used before its signature is checked, on the
    // copy that is used afterwards.
    if (!PackageSignature::stageVerified(packagePath, workFolder, PackageSignature::pinnedKeyPath(), staged, problem))
        return PackageCheck::SignatureRefused;
    // The header is taken from the staged copy, not from packagePath, so the key is tested against
    // the same bytes whose signature was checked.
    QString headerFile = package.GetPassFile(*staged);
    const bool keyMatches = package.ValidatePassword(key, headerFile);
    // The result is held in keyMatches so that the header file can go before returning, for a
    // right key and a wrong one alike.
    QFile::remove(headerFile);
    return keyMatches ? PackageCheck::Passed : PackageCheck::WrongKey;
}

} // namespace LoadingWindowParts
