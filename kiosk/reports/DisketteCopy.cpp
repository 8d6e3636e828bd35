/*
 * Runs the operator's dialogue for copying files to a removable drive, and offers its steps as
 * functions of their own. BackupFileToFloppy() repeats the prompt, the size check, the drive
 * search and the copy until a copy succeeds or the operator gives up. It then compares the copies
 * with their sources before it reports completion. The steps share no state: the drive path found
 * in one is passed on to the next.
 */
#include "kiosk/reports/DisketteCopy.h"

#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/MediumCopy.h"
#include "platform/Prompter.h"
#include "platform/RemovableMedia.h"

#include <QFileInfo>

namespace {

const QString InsertTitle = QStringLiteral("Insert Floppy Disk");
const QString AnotherDiskLine = QStringLiteral("Please get another blank floppy disk and try again.");

bool askOkCancel(const QString &title, const QString &text)
{
    Prompter::Box box;
    box.title = title;
    box.text = text;
    box.buttons = Prompter::Buttons::OkCancel;
    box.defaultButton = Prompter::Ok;
    // Any answer other than OK counts as a refusal.
    return Prompter::instance().ask(box) == Prompter::Ok;
}

} // namespace

namespace DisketteCopy {

FilesSize GetFilesSize(const QStringList &files)
{
    FilesSize total;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile())
            continue;
        // The size alone could not tell an empty file from a missing one, since both add 0; found
        // keeps them apart.
        total.size += info.size();
        total.found = true;
    }
    return total;
}

bool askMediumInserted(const QString &text)
{
    return askOkCancel(InsertTitle, text);
}

QString findMedium(qint64 size)
{
    QString drive;
    const int result = FindFreeDrive(RemovableDrive, size, &drive);
    if (result == DriveReady)
        return drive;
    // The log keeps the drive result and the size asked for, which the operator's messages below
    // leave out.
    frmLogger::instance().Warn(QStringLiteral("No removable medium with room for ") + QString::number(size)
        + QStringLiteral(" bytes (drive result ") + QString::number(result) + QStringLiteral(")."));
    if (result == DriveTooSmall) {
        showMessage(QStringLiteral("Disk Space Error"),
            QStringLiteral("Not enough disk space.\r\n") + AnotherDiskLine, Prompter::Icon::Critical);
    } else {
        showMessage(QStringLiteral("Disk Drive Access Error"),
            QStringLiteral("Floppy disk error.\r\n") + AnotherDiskLine, Prompter::Icon::Critical);
    }
    // The message has been shown by now, so a caller only needs to test for the empty path.
    return QString();
}

bool askRetry()
{
    Prompter::Box box;
    box.title = QStringLiteral("Retry Backup");
    box.text = QStringLiteral("Do you want to retry?");
    box.icon = Prompter::Icon::Exclamation;
    box.buttons = Prompter::Buttons::RetryCancel;
    // An unattended answer must end the dialogue, not go round it for ever.
    box.defaultButton = Prompter::Cancel;
    return Prompter::instance().ask(box) == Prompter::Retry;
}

bool copyToMedium(const QStringList &files, const QString &drivePath, bool askBeforeReplacing)
{
    bool copied = true;
    for (const QString &file : files) {
        const QString target = MediumCopy::onMedium(drivePath, file);
        // The question comes up only for a file that is already there. A refusal counts as a
        // failed copy, so the result is false although nothing went wrong with the medium.
        if (askBeforeReplacing && QFileInfo::exists(target) && !ConfirmFileReplace(target)) {
            copied = false;
            continue;
        }
        QString why;
        if (!MediumCopy::copyFile(file, drivePath, &why)) {
            frmLogger::instance().Warn(QStringLiteral("Copy of ") + file + QStringLiteral(" to ") + drivePath
                + QStringLiteral(" failed: ") + why + QLatin1Char('.'));
            copied = false;
        }
    }
    return copied;
}

void showBackupComplete()
{
    showMessage(QStringLiteral("Backup Complete"), QStringLiteral("Backup is successfully completed."),
        Prompter::Icon::Information);
}

bool BackupFileToFloppy(const QStringList &files, const QString &source)
{
    QString drive;
    QStringList copied;
    // Each round begins with the prompt, so the operator can change the disk, and measures the
    // files again. The loop is left by a complete copy, or with false when the operator declines
    // the prompt or the retry.
    for (;;) {
        if (!askMediumInserted(QStringLiteral("Please ensure that a floppy disk is inserted. Ready?")))
            return false;
        const FilesSize size = GetFilesSize(files);
        if (!size.found) {
            showMessage(QStringLiteral("Copy File Error"),
                QStringLiteral("File: ") + source
                    + QStringLiteral(" not found.\r\nThe file has not been copied to your floppy disk.\r\n"
                                     "Please try again."),
                Prompter::Icon::Exclamation);
        } else {
            drive = findMedium(size.size);
            if (!drive.isEmpty()) {
                // An earlier round may have filled the list before its copy failed.
                copied.clear();
                for (const QString &file : files) {
                    // Files that do not exist are passed over, as in GetFilesSize(), so one that
                    // is missing beside others does not fail the backup.
                    if (QFileInfo(file).isFile())
                        copied << file;
                }
                // After a partial failure the next round copies the whole list again and asks
                // about those files already on the disk.
                if (copyToMedium(copied, drive, true))
                    break;
            }
        }
        if (!askRetry())
            return false;
    }

    for (const QString &file : std::as_const(copied)) {
        // The mount is checked before each comparison, so a medium taken out after the copy counts
        // as a failure without its path being read.
        const bool whole = RemovableMedia::isMountedRemovable(drive)
            && MediumCopy::sameContent(file, MediumCopy::onMedium(drive, file));
        if (!whole) {
            showMessage(QStringLiteral("Backup Failed"),
                QStringLiteral("Backup is not successfully completed.\r\nPlease check your floppy disk"),
                Prompter::Icon::Exclamation);
            // The first file that does not match ends the backup; no retry is offered at this
            // stage.
            return false;
        }
    }
    showBackupComplete();
    return true;
}

} // namespace DisketteCopy
