/*
 * Brings the content of a temporary folder into the cheque-mark folder in two stages: clear and
 * refill the target, then clear the source. run controls both, with ClearFolder for the clearing
 * and copyTree for the filling. blnChqMarkCopied and blnTempReconCleared keep their values between
 * calls and record the finished stages, so a repeat after a failure resumes at the stage that
 * failed. The source is cleared only once the copy is complete.
 */
#include "kiosk/reports/ReconcileFolders.h"

#include "kiosk/foundation/frmLogger.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString RetryAdvice = QStringLiteral("Close any programs that might be using the folder/file and try again");

// Lets a read-only tree be deleted.
void makeWritable(const QString &path)
{
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // Rights are added to the existing ones, not set in their place. Removing an entry needs
        // write and execute rights on the folder that holds it; files get the same rights because
        // the loop does not tell them apart.
        QFile::setPermissions(entry, QFile::permissions(entry) | QFileDevice::WriteOwner | QFileDevice::ReadOwner
                                         | QFileDevice::ExeOwner);
    }
    // The iterator yields only what lies below the path, so the top folder needs its own call.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool hasSubfolder(const QString &path)
{
    // Only folders count here, so run treats a temporary folder holding nothing but loose files as
    // having no work.
    return !QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

// Copies the folder's content into the target, replacing files of the same name.
bool copyTree(const QString &source, const QString &target, QString *failed)
{
    QDir().mkpath(target);
    const QDir from(source);
    const QFileInfoList entries = from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QString destination = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // The first failure ends the whole copy, and *failed then names the file that caused
            // it at whatever depth.
            if (!copyTree(entry.filePath(), destination, failed))
                return false;
            continue;
        }
        // QFile::copy does not replace an existing file, so the old one is made writable and
        // removed first.
        if (QFileInfo::exists(destination)) {
            QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::WriteOwner);
            QFile::remove(destination);
        }
        // A failed removal above also ends up here, since the copy refuses a name that is still
        // taken.
        if (!QFile::copy(entry.filePath(), destination)) {
            *failed = destination;
            return false;
        }
    }
    return true;
}

QString withoutOneTrailingSeparator(QString path)
{
    // Exactly one separator goes, of either kind: "marks/" becomes "marks" and "marks//" becomes
    // "marks/".
    if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

bool ReconcileFolders::ClearFolder(const QString &path, const QString &name)
{
    QDir dir(path);
    // A folder that does not exist has nothing to clear, so it is created and the call succeeds.
    if (!dir.exists()) {
        QDir().mkpath(path);
        return true;
    }
    // Only subfolders are deleted; files lying directly in the folder stay, and copyTree later
    // replaces those whose names match.
    const QFileInfoList subfolders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &subfolder : subfolders) {
        makeWritable(subfolder.filePath());
        QDir victim(subfolder.filePath());
        if (victim.removeRecursively())
            continue;
        // Deleting a subfolder needs write access to its parent, so the parent decides which of
        // the two errors is reported.
        const bool denied = !QFileInfo(path).isWritable();
        const QString error = denied ? QStringLiteral("Error 70 - Permission denied")
                                     : QStringLiteral("Error 75 - Path/File access error");
        if (denied) {
            frmLogger::instance().Error(QStringLiteral("Delete Failed ") + error + QLatin1Char('\n')
                                        + QStringLiteral("Cannot overwrite ") + name
                                        + QStringLiteral(" : It is being used by another person or program. ")
                                        + RetryAdvice + QLatin1Char('.'));
            showMessage(QStringLiteral("Delete Failed"),
                        error + QLatin1Char('\n') + QStringLiteral("Cannot overwrite ") + name
                            + QStringLiteral(" : It is being used by another person or program. ") + RetryAdvice
                            + QLatin1Char('.'),
                        Prompter::Icon::Exclamation);
        } else {
            frmLogger::instance().Error(QStringLiteral(" Delete Failed ") + error + QLatin1Char('\n')
                                        + QStringLiteral("Failed to overwrite ") + name + QStringLiteral(" : ")
                                        + RetryAdvice);
            showMessage(QStringLiteral("Delete Failed"),
                        error + QLatin1Char('\n') + QStringLiteral("Failed to overwrite ") + name
                            + QStringLiteral(" : ") + RetryAdvice,
                        Prompter::Icon::Exclamation);
        }
        // The first subfolder that resists ends the clearing. Those before it are already gone,
        // and a new call continues with what is left.
        return false;
    }
    return true;
}

bool ReconcileFolders::run(const QString &chequeMarkPath, const QString &tempReconPath)
{
    const QString chequeMark = withoutOneTrailingSeparator(chequeMarkPath);
    const QString tempRecon = withoutOneTrailingSeparator(tempReconPath);

    // With no temporary folder, or no subfolder in it, there is nothing to transfer: this counts
    // as success and leaves the flags as they are.
    if (!QFileInfo(tempRecon).isDir() || !hasSubfolder(tempRecon))
        return true;

    if (!blnChqMarkCopied) {
        if (!ClearFolder(chequeMark, QStringLiteral("VellChequeMark folder")))
            return false;
        blnChqMarkCopied = true;
        QString failed;
        if (!copyTree(tempRecon, chequeMark, &failed)) {
            const QString error = QStringLiteral("75 - Path/File access error: ") + failed;
            const QString advice = QStringLiteral("Failed to overwrite VellChequeMark folder. ") + RetryAdvice;
            frmLogger::instance().Error(QStringLiteral("Copy Failed Error ") + error + QLatin1Char('\n') + advice);
            showMessage(QStringLiteral("Copy Failed"), QStringLiteral("Error ") + error + QLatin1Char('\n') + advice,
                        Prompter::Icon::Exclamation);
            // Taking the flag back makes the next call clear and copy again. If it stayed set,
            // that call would skip the copy and delete a source that was only partly copied.
            blnChqMarkCopied = false;
            return false;
        }
    }
    // This stage also runs when the copy was finished by an earlier call and only the clearing had
    // failed.
    if (blnChqMarkCopied && !blnTempReconCleared) {
        if (!ClearFolder(tempRecon, QStringLiteral("VellChequeMark tempfolder")))
            return false;
        blnTempReconCleared = true;
    }
    return true;
}
