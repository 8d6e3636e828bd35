#pragma once

#include "platform/Prompter.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// What the loading windows share: the CD or diskette drive, their private
// working folder and their questions.
namespace LoadingSupport {

constexpr int RemovableDrive = 1;
constexpr int CdRomDrive = 4;

// The mount point of the first drive of the type that is ready; "" when none.
QString FindReadyDrive(int driveType);
// Whether the drive mounted there is (still) ready.
bool DriveIsReady(const QString &drivePath);

// A private working folder (mode 0700) for one loading, made under the
// system's temporary folder; null when it cannot be made.
std::unique_ptr<QTemporaryDir> MakeWorkFolder();

// A question box; the answer.
Prompter::Button Ask(const QString &title, const QString &text, Prompter::Buttons buttons,
    Prompter::Button defaultButton, Prompter::Icon icon = Prompter::Icon::Question);

} // namespace LoadingSupport
