#pragma once

#include <QString>

#include <functional>

class InstallationPackage;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the loading windows (programs, advertisements, certificates)
// are built of, and the steps of the package loaders that read the same.
namespace LoadingWindowParts {

// The "Enter Transaction Key:" frame of the window, with the masked field
// (made into field) that takes at most maxLength characters.
QGroupBox *transactionKeyFrame(QWidget *window, int maxLength, QLineEdit *&field);
// The right-aligned OK (titled okText) and Close buttons, made into ok and
// close.
QHBoxLayout *okCloseButtons(QWidget *window, const QString &okText, QPushButton *&ok, QPushButton *&close);

// The shortest and the longest transaction key of a package.
constexpr int MinPackageKeyLength = 8;
constexpr int MaxPackageKeyLength = 15;
// Whether the field holds a package's transaction key of an allowed length;
// when not, the supervisor is told in a box of that title, a missing key is
// journaled after journalPrefix, and the field takes the focus.
bool packageKeyEntered(QLineEdit *field, const QString &title, const QString &journalPrefix);

// Asks for the installation CD in the drive until it is ready (true) or the
// supervisor cancels (false); each round first shows insertText in the
// window's message line (showMessage).
bool installationCdReady(const QString &drive, const QString &insertText,
                         const std::function<void(const QString &)> &showMessage);
// Whether the supervisor agrees to install from the hard disk instead.
bool hardDiskAgreed();

// The first checks of a package: its signature, on a copy staged in the
// work folder (made into staged; what is wrong into problem), then the typed
// key against the package's header, which does not stay behind.
enum class PackageCheck { SignatureRefused, WrongKey, Passed };
PackageCheck checkPackage(const InstallationPackage &package, const QString &packagePath, const QString &workFolder,
                          const QString &key, QString *staged, QString *problem);

} // namespace LoadingWindowParts
