#include "kiosk/maintenance/LoadingSupport.h"

#include "platform/RemovableMedia.h"

#include <QDir>
#include <QFile>

namespace LoadingSupport {

QString FindReadyDrive(int driveType)
{
    for (const RemovableMedia::Drive &drive : RemovableMedia::instance().drives()) {
        if (drive.type == driveType && drive.ready && !drive.path.isEmpty())
            return drive.path;
    }
    return QString();
}

bool DriveIsReady(const QString &drivePath)
{
    for (const RemovableMedia::Drive &drive : RemovableMedia::instance().drives()) {
        if (drive.path == drivePath)
            return drive.ready;
    }
    return false;
}

std::unique_ptr<QTemporaryDir> MakeWorkFolder()
{
    // mkdtemp makes the folder for its owner only.
    auto folder = std::make_unique<QTemporaryDir>(
        QDir::tempPath() + QStringLiteral("/zarn-loading-XXXXXX"));
    if (!folder->isValid())
        return {};
    QFile::setPermissions(
        folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

Prompter::Button Ask(const QString &title, const QString &text, Prompter::Buttons buttons,
    Prompter::Button defaultButton, Prompter::Icon icon)
{
    Prompter::Box box;
    box.title = title;
    box.text = text;
    box.icon = icon;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return Prompter::instance().ask(box);
}

} // namespace LoadingSupport
