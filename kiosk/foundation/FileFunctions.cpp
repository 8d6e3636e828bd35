/*
 * Gives the kiosk its file, drive, process and registry-style helpers. ShellFileOperation reads a
 * flag string, expands the source into items and copies, moves, renames or deletes them, asking
 * the operator through Prompter where the flags call for it. SyncToDisk and ReplaceFile make
 * contents and folder entries last through a power cut. RunAndWait runs a program and leaves none
 * of its descendants running, with DescendantReaper's help. The registry functions map root keys
 * to settings files.
 */
#include "kiosk/foundation/FileFunctions.h"

#include "kiosk/foundation/DescendantReaper.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "platform/Prompter.h"
#include "platform/RegistrySettings.h"
#include "platform/RemovableMedia.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ShellFlags
{
    bool noConfirmation = false;
    bool renameOnCollision = false;
    bool createFolders = false;
    bool filesOnly = false;
    bool allowUndo = false;
};

// Position 0 is not read, a missing position counts as off, and any character but "0" counts as
// on. "01010" gives noConfirmation and createFolders; position 5 lies past the end, so allowUndo
// is off. The order of the results must match the order of the fields in ShellFlags.
ShellFlags parseFlags(const QString &flags)
{
    const auto on = [&flags](int position) {
        return position < flags.size() && flags.at(position) != QLatin1Char('0');
    };
    return { on(1), on(2), on(3), on(4), on(5) };
}

bool confirm(const QString &title, const QString &text)
{
    Prompter::Box box;
    box.title = title;
    box.text = text;
    box.icon = Prompter::Icon::Question;
    box.buttons = Prompter::Buttons::YesNo;
    // Only an explicit Yes lets the caller go on; No is preselected.
    box.defaultButton = Prompter::No;
    return Prompter::instance().ask(box) == Prompter::Yes;
}

// The items a source names: one file or folder, or the matches of a wildcard
// in its folder.
QFileInfoList sourceItems(const QString &source, bool filesOnly)
{
    const QFileInfo info(source);
    const QString pattern = info.fileName();
    // Wildcards are looked for in the last part of the path only. A source without one is taken as
    // it is, so filesOnly does not exclude a folder that is named outright.
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
        return info.exists() ? QFileInfoList { info } : QFileInfoList {};
    const QDir::Filters filters = filesOnly ? QDir::Files : QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    return QDir(info.absolutePath()).entryInfoList({ pattern }, filters | QDir::Hidden | QDir::System, QDir::Name);
}

// Copies a file, or a folder with everything below it, by calling itself for each entry. It stops
// at the first failure and leaves what was copied so far in place. QFile::copy does not overwrite,
// so an existing target file also makes it fail.
bool copyTree(const QString &from, const QString &to)
{
    if (QFileInfo(from).isFile())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!copyTree(entry.absoluteFilePath(), to + QLatin1Char('/') + entry.fileName()))
            return false;
    }
    return true;
}

bool removeItem(const QFileInfo &item, bool toTrash)
{
    if (toTrash)
        return QFile::moveToTrash(item.absoluteFilePath());
    return item.isDir() ? QDir(item.absoluteFilePath()).removeRecursively() : QFile::remove(item.absoluteFilePath());
}

// A free name beside an existing target: "Copy of x", "Copy (2) of x", ...
QString collisionName(const QString &target)
{
    const QFileInfo info(target);
    QString candidate = info.absolutePath() + QStringLiteral("/Copy of ") + info.fileName();
    // If "Copy of x.txt" is taken, the next try is "Copy (2) of x.txt", then 3 and so on until a
    // name is free.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = info.absolutePath() + QStringLiteral("/Copy (%1) of ").arg(n) + info.fileName();
    return candidate;
}

// Copies or moves one item to its target path, settling a collision first.
bool transfer(const QFileInfo &item, QString targetPath, bool move, const ShellFlags &flags)
{
    if (QFileInfo::exists(targetPath)) {
        // Renaming on collision applies to copies only; a move with that flag goes on to the
        // replace branch.
        if (flags.renameOnCollision && !move) {
            targetPath = collisionName(targetPath);
        } else {
            if (!flags.noConfirmation && !ConfirmFileReplace(targetPath))
                return false;
            // The old target has to go first, as neither QFile::rename nor QFile::copy writes over
            // an existing name. It is deleted outright, not put in the trash.
            if (!removeItem(QFileInfo(targetPath), false))
                return false;
        }
    }
    // A rename can fail, for example for a folder going to another file system. The move is then
    // done as a copy followed by a delete.
    if (move && QFile::rename(item.absoluteFilePath(), targetPath))
        return true;
    if (!copyTree(item.absoluteFilePath(), targetPath))
        return false;
    // The source is removed only after the whole copy succeeded, so a failed move still has its
    // source.
    return !move || removeItem(item, false);
}

bool copyOrMove(const QString &source, const QString &target, bool move, const ShellFlags &flags)
{
    const QFileInfoList items = sourceItems(source, flags.filesOnly);
    if (items.isEmpty() || target.isEmpty())
        return false;
    const bool several = items.size() > 1 || QFileInfo(source).fileName().contains(QLatin1Char('*'))
        || QFileInfo(source).fileName().contains(QLatin1Char('?'));
    QString cleanTarget = target;
    // Stops at one character so that the root "/" is not cut down to nothing.
    while (cleanTarget.size() > 1 && (cleanTarget.endsWith(QLatin1Char('/')) || cleanTarget.endsWith(QLatin1Char('\\'))))
        cleanTarget.chop(1);
    // Several items, or a target that is a folder already, go into the folder.
    const bool intoFolder = several || QFileInfo(cleanTarget).isDir() || target.endsWith(QLatin1Char('/'))
        || target.endsWith(QLatin1Char('\\'));
    // For the target "/b/c.txt", when that is no folder, the folder is "/b" and the item takes the
    // name c.txt. For "/b/" the folder is "/b" and the item keeps its own name.
    const QString folder = intoFolder ? cleanTarget : QFileInfo(cleanTarget).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!flags.createFolders
            && !confirm(QStringLiteral("Confirm Folder Create"),
                        QStringLiteral("The folder ") + folder + QStringLiteral(" does not exist. Create it?")))
            return false;
        if (!QDir().mkpath(folder))
            return false;
    }
    bool ok = true;
    for (const QFileInfo &item : items) {
        const QString targetPath = intoFolder ? folder + QLatin1Char('/') + item.fileName() : cleanTarget;
        // transfer stands before "&& ok" so that the remaining items are still tried after a
        // failure, while the result stays false.
        ok = transfer(item, targetPath, move, flags) && ok;
    }
    return ok;
}

} // namespace

namespace {

// One file's contents to sync: each file once, however many names it has.
struct FileToSync
{
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

// Syncing a file does not make its name last; the folder that holds the entry must be synced as
// well.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

// Works in three passes: open the files and start their writing, wait for each file, then sync
// each folder once. True means that all of it succeeded.
bool SyncToDisk(const QStringList &paths)
{
    QList<FileToSync> files;
    QStringList folders;
    bool ok = true;
    for (const QString &path : paths) {
        FileToSync file;
        file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
            if (file.fd >= 0)
                ::close(file.fd);
            ok = false;
            // Goes on to the loops below rather than returning, because the files opened so far
            // must still be closed. With ok false, no further sync is made.
            break;
        }
        file.device = info.st_dev;
        file.inode = info.st_ino;
        // Device and inode together identify a file, so a second hard link or a symbolic link to
        // one already listed is not synced twice. Its folder is still added below.
        const bool known = std::any_of(files.cbegin(), files.cend(), [&file](const FileToSync &other) {
            return other.device == file.device && other.inode == file.inode;
        });
        if (known) {
            ::close(file.fd);
        } else {
            // Every file's writing starts before the first wait, so that the
            // waits overlap and the file system commits them together.
            ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            files << file;
        }
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const FileToSync &file : files) {
        // After a failure the fsync is skipped, but the close is a statement of its own and runs
        // for every file.
        ok = ok && ::fsync(file.fd) == 0;
        ::close(file.fd);
    }
    for (const QString &folder : folders)
        ok = ok && syncFolder(folder);
    return ok;
}

// Writes the contents to a ".new" file beside the target, syncs it and renames it over the target,
// so a reader finds either the old contents or the new, not a mixture. The sync must come before
// the rename, or a power cut could leave the name pointing at incomplete data. On failure the
// ".new" file is removed and the old file stays.
bool ReplaceFile(const QString &path, const QByteArray &contents, QString *error)
{
    const QString fresh = path + QStringLiteral(".new");
    const auto failed = [&](const QString &text) {
        QFile::remove(fresh);
        if (error)
            *error = text;
        return false;
    };
    // A leftover from an interrupted run would make the NewOnly open below fail.
    QFile::remove(fresh);
    QFile out(fresh);
    // flush hands Qt's own buffer to the system; without it, fsync would not cover those bytes.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(contents) != contents.size()
        || !out.flush() || ::fsync(out.handle()) != 0)
        return failed(QStringLiteral("Cannot write ") + fresh);
    out.close();
    // rename(2) replaces the old file in one step; QFile::rename does not
    // replace an existing name.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
        return failed(QStringLiteral("Cannot replace ") + path);
    // The result does not change the answer: the new contents already stand under the path.
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

// Walks the path from the left and creates each missing folder. "/data/a" splits into "", "data"
// and "a": the empty part is passed over, then "/data/" and "/data/a" are made if missing.
// Backslashes count as separators, and a trailing separator only adds an empty part.
bool CreateFolderTree(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    QString prefix;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const bool last = i == parts.size() - 1;
        prefix += part;
        if (!last)
            prefix += QLatin1Char('/');
        // The root ("/") and drive names are never created.
        if (part.isEmpty() || part.contains(QLatin1Char(':')) || QFileInfo::exists(prefix))
            continue;
        if (!QDir().mkdir(prefix))
            return false;
    }
    // A path that already exists as a file passes the loop, so this check turns it into a failure.
    return QFileInfo(prefix).isDir();
}

bool ShellFileOperation(const QString &source, const QString &target, int operation, const QString &flags)
{
    const ShellFlags options = parseFlags(flags);
    switch (operation) {
    case ShellCopy:
        return copyOrMove(source, target, false, options);
    case ShellMove:
        return copyOrMove(source, target, true, options);
    case ShellRename:
        // Takes no wildcards and never replaces: an existing target makes it fail without a
        // question.
        return !target.isEmpty() && QFileInfo::exists(source) && !QFileInfo::exists(target)
            && QFile::rename(source, target);
    case ShellDelete: {
        const QFileInfoList items = sourceItems(source, options.filesOnly);
        // A source that matches nothing is a failure, not an empty success.
        bool ok = !items.isEmpty();
        for (const QFileInfo &item : items)
            ok = removeItem(item, options.allowUndo) && ok;
        return ok;
    }
    default:
        return false;
    }
}

bool ConfirmFileReplace(const QString &target)
{
    return confirm(QStringLiteral("Confirm File Replace"), QStringLiteral("Replace the existing ") + target + QStringLiteral("?"));
}

bool FileExists(const QString &path)
{
    // A wildcard is refused, as this answers for one named file only.
    if (path.isEmpty() || path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?')))
        return false;
    const QFileInfo info(path);
    // A read-only file counts as absent, whoever the program runs as.
    if (!info.isFile() || !(info.permissions() & QFileDevice::WriteOwner))
        return false;
    QFile file(path);
    // ExistingOnly keeps the test from creating the file, and opening for both reading and writing
    // does not shorten it.
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

// The first drive of the wanted type decides the answer; later ones of that type are not tried.
// drivePath is written only with DriveReady.
int FindFreeDrive(int driveType, qint64 size, QString *drivePath)
{
    for (const RemovableMedia::Drive &drive : RemovableMedia::instance().drives()) {
        if (drive.type != driveType)
            continue;
        if (!drive.ready || drive.path.isEmpty())
            return DriveNotReady;
        // Asks for 5 percent more than the size: 100,000,000 bytes need more than 105,000,000
        // available. The product is taken in floating point.
        if (double(size) * 1.05 < double(drive.availableBytes)) {
            if (drivePath)
                *drivePath = drive.path;
            return DriveReady;
        }
        return DriveTooSmall;
    }
    return NoSuchDrive;
}

// Gives the program's exit code, ProcessStillActive after a timeout, or -1 when it did not start
// or ended by a crash. A timeout below 1 waits without limit. On each path after a start, the
// program's group is killed and its adopted orphans are ended before the return.
int RunAndWait(const QString &program, const QStringList &arguments, int timeoutMs)
{
    // What leaves the process group (a new session, a daemon) is adopted
    // when its parent ends, and ended with the rest.
    DescendantReaper reaper;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // A process group of its own: whatever the program starts belongs to it.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(-1))
        return -1;
    // Read while the process is known as started, since QProcess gives 0 once it has finished. The
    // program leads its own group, so its process id is also the group id.
    const pid_t group = pid_t(process.processId());
    // Nothing of it goes on running, so that none of it holds or writes files
    // the caller goes on to use (or has given up and removed).
    const auto endGroup = [group] {
        // With 0, the signal would go to this program's own group.
        if (group > 0)
            ::kill(-group, SIGKILL);
    };
    if (!process.waitForFinished(timeoutMs >= 1 ? timeoutMs : -1)) {
        endGroup();
        // QProcess must reap its child before endAdopted runs, which would otherwise treat that
        // child as adopted and reap it itself.
        process.waitForFinished(-1);
        reaper.endAdopted();
        return ProcessStillActive;
    }
    // A program that ended normally may have left helpers in its group, so they are ended here
    // too.
    endGroup();
    reaper.endAdopted();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Ignores case and outer blanks: " hklm " gives "HKLM". A name outside the list gives empty text,
// which RegWriteValue uses as its test for an unknown root.
QString RegRootKey(const QString &rootName)
{
    static const QStringList roots = { QStringLiteral("HKCU"), QStringLiteral("HKLM"), QStringLiteral("HKU"),
                                       QStringLiteral("HKDD"), QStringLiteral("HKCC"), QStringLiteral("HKCR") };
    const QString upper = rootName.trimmed().toUpper();
    return roots.contains(upper) ? upper : QString();
}

QString RegistryFileFor(const QString &rootName)
{
    return RegistrySettings::fileFor(QStringLiteral("registry-") + RegRootKey(rootName));
}

// Gives 99 for an unknown root, else the QSettings status, where 0 means no error.
int RegWriteValue(const QString &rootName, const QString &keyPath, const QString &valueName, const QString &typeCode,
                  const QVariant &value)
{
    if (RegRootKey(rootName).isEmpty())
        return 99;
    QDir().mkpath(RegistrySettings::root());
    QSettings settings(RegistryFileFor(rootName), QSettings::NativeFormat);
    // QSettings separates groups with "/", so the key path "Software\App" and the value "X" become
    // "Software/App/X".
    const QString key = QString(keyPath).replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/') + valueName;
    // "S" stores text, "B" two bytes, both FF for true and both 0 for false, and "D" a number. "D"
    // keeps the low 16 bits as a signed value before widening it: 40000 is stored as -25536.
    const QString type = typeCode.toUpper();
    if (type == QLatin1String("S"))
        settings.setValue(key, value.toString());
    else if (type == QLatin1String("B"))
        settings.setValue(key, value.toBool() ? QByteArray("\xFF\xFF", 2) : QByteArray(2, '\0'));
    else if (type == QLatin1String("D"))
        settings.setValue(key, qint32(qint16(value.toInt())));
    // Writes the change out now, so that the status below covers a failed write.
    settings.sync();
    return int(settings.status());
}

const QStringList &AdFileExtensions()
{
    static const QStringList extensions = { QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".gif"),
                                            QStringLiteral(".bmp"), QStringLiteral(".avi"), QStringLiteral(".mpeg"),
                                            QStringLiteral(".mpg") };
    return extensions;
}

// Gives the file name without the folder. When several files fit, the order of AdFileExtensions
// decides: with both "xK.jpg" and "xK.gif" present, "x" gives "xK.jpg".
QString FindAdFile(const QString &name)
{
    for (const QString &extension : AdFileExtensions()) {
        const QString file = name + QLatin1Char('K') + extension;
        if (QFileInfo::exists(gSettings.AdsPath + file))
            return file;
    }
    return QString();
}

// Decodes one character at a time: XOR with the mask, then subtract the addend at the first, third
// and further odd positions and add it at the even ones. The matching encoder must apply the
// opposite addition first and the XOR second. Text of 255 characters or more is refused with error
// 5.
QString UnscrambleString(const QString &text)
{
    if (text.size() >= 255)
        throw ZarnError(5, QStringLiteral("UnscrambleString"), QStringLiteral("Invalid procedure call or argument"));
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        int code = text.at(i).unicode();
        // Only codes of one byte are accepted; a wider character cannot come from this scheme.
        if (code > 255)
            throw ZarnError(5, QStringLiteral("UnscrambleString"), QStringLiteral("Invalid procedure call or argument"));
        code ^= ScrambleMask;
        code += (i % 2 == 0) ? -ScrambleAddend : ScrambleAddend; // positions count from 1: odd subtracts
        // The addend can push a code out of the one-byte range, so the result is tested again.
        if (code < 0 || code > 255)
            throw ZarnError(5, QStringLiteral("UnscrambleString"), QStringLiteral("Invalid procedure call or argument"));
        result += QChar(code);
    }
    return result;
}
