#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Folders, file operations, file and drive tests, child processes, registry
// values and advertisement files. No state between calls.

// Creates every missing folder of the path from the left ("\" or "/"); false
// when the path is empty or a folder cannot be created.
bool CreateFolderTree(const QString &path);

// Makes the files' contents and their names in their folders durable: they
// are on the disk, not only in the system's buffers, when this returns true.
// Names of one file (hard links) cost one sync of its contents.
bool SyncToDisk(const QStringList &paths);

// Replaces the file's whole contents in one step: they are written to
// path + ".new" (a name the next call reuses, so that a write cut short
// leaves nothing behind for long), made durable and renamed over the file.
// The file holds either its old contents or the new ones, never a part.
bool ReplaceFile(const QString &path, const QByteArray &contents, QString *error = nullptr);

enum ShellOperation { ShellCopy = 0, ShellMove = 1, ShellRename = 2, ShellDelete = 3 };

// One file operation on a file, folder or wildcard pattern. flags holds six
// "0"/"1" characters (a missing one is "0"): 1 silent, 2 no confirmation
// (replace without asking), 3 give a copy a new name when the target exists,
// 4 create missing target folders without asking, 5 wildcards match files
// only, 6 deleted files go to the trash. Questions go through the Prompter.
// True when every item succeeded.
bool ShellFileOperation(const QString &source, const QString &target, int operation, const QString &flags);
// The question before a copy replaces a file: "Replace the existing
// <target>?" (Yes or No, No by default). True for Yes.
bool ConfirmFileReplace(const QString &target);

// True for an existing, writable file that can be opened for reading and
// writing; patterns with "*" or "?" are false without touching the disk.
bool FileExists(const QString &path);

enum FreeDriveResult { DriveReady = 0, NoSuchDrive = 1, DriveNotReady = 2, DriveTooSmall = 3 };

// Looks at the first drive of the type (RemovableMedia) only: ready with more
// than 1.05 times size bytes free gives DriveReady and its path.
int FindFreeDrive(int driveType, qint64 size, QString *drivePath);

// Exit code of a still-running process after its time limit.
constexpr int ProcessStillActive = 259;

// Starts the program with its arguments (no shell, in the current folder)
// and waits up to timeoutMs (below 1: without limit). Returns its exit code;
// -1 when it cannot start or crashes; ProcessStillActive when the limit
// passed, after stopping it.
int RunAndWait(const QString &program, const QStringList &arguments, int timeoutMs);

// Canonical root name ("HKCU", "HKLM", "HKU", "HKDD", "HKCC", "HKCR") of a
// root name in any case; empty for any other name.
QString RegRootKey(const QString &rootName);

// Writes a value under root\keyPath: typeCode "S" text, "B" boolean (two
// bytes, all bits set for true), "D" 16-bit integer as a 32-bit number; any
// other code writes nothing. 0 on success, 99 for an unknown root, else the
// settings store's error status. Values live in the site's config folder,
// one file per root.
int RegWriteValue(const QString &rootName, const QString &keyPath, const QString &valueName, const QString &typeCode,
                  const QVariant &value);
// Where RegWriteValue keeps a root's values.
QString RegistryFileFor(const QString &rootName);

// File name of the first advertisement name + "K" + .jpg/.jpeg/.gif/.bmp/
// .avi/.mpeg/.mpg in AdsPath; empty when none exists.
QString FindAdFile(const QString &name);
// The extensions FindAdFile looks for, in its order.
const QStringList &AdFileExtensions();

// The program's own unscrambling of a short text (the password line of
// installation packages). Throws ZarnError for 255 characters or more, or a
// character outside Latin-1.
QString UnscrambleString(const QString &text);
constexpr int ScrambleMask = 0x5A;
constexpr int ScrambleAddend = 3;
