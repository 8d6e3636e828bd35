/*
 * Exercises the file, drive, process, registry and text helpers against real files and processes
 * on a Unix system. The fixture gives each test its own temporary folder and a recording prompter,
 * so file operations run for real while their questions are captured and answered by the test.
 * Process tests start shell scripts and then inspect /proc to see what outlived the call. Some
 * tests change shared settings, such as the registry root or the ads path, and put them back at
 * their end.
 */
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "tests/support/FakeRemovableMedia.h"
#include "tests/support/RecordingPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class FileFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // Missing parent folders are made first, since opening a file does not create them. The
    // assertion leaves only this helper when it fails, not the test that called it.
    void makeFile(const QString &relative, const QByteArray &content = "data")
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir dir;
    RecordingPrompter prompter;
};

TEST_F(FileFunctionsTest, CreateFolderTreeMakesEveryLevelAndIsRepeatable)
{
    EXPECT_FALSE(CreateFolderTree(QString()));
    // Both kinds of slash count as separators, even mixed in one path.
    EXPECT_TRUE(CreateFolderTree(at(QStringLiteral("one\\two/three"))));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("one/two/three"))).isDir());
    // A tree that already exists is a success, with or without a trailing slash.
    EXPECT_TRUE(CreateFolderTree(at(QStringLiteral("one/two/three/"))));
    makeFile(QStringLiteral("blocker"));
    // A plain file stands where a folder is needed, so the level below it cannot be made. The next
    // call checks that such a failure does not spoil later ones.
    EXPECT_FALSE(CreateFolderTree(at(QStringLiteral("blocker/inside"))));
    EXPECT_TRUE(CreateFolderTree(at(QStringLiteral("after/failure"))));
}

TEST_F(FileFunctionsTest, ShellCopyMoveRenameDelete)
{
    makeFile(QStringLiteral("src/a.log"), "A");
    makeFile(QStringLiteral("src/b.log"), "B");
    makeFile(QStringLiteral("src/sub/c.txt"), "C");

    // "110100": no questions, target folders made.
    EXPECT_TRUE(ShellFileOperation(at(QStringLiteral("src/*")), at(QStringLiteral("backup/day")), ShellCopy,
                                   QStringLiteral("110100")));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("backup/day/a.log"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("backup/day/sub/c.txt"))));

    // "110110": wildcards take files only.
    EXPECT_TRUE(ShellFileOperation(at(QStringLiteral("src/*")), at(QStringLiteral("files")), ShellCopy,
                                   QStringLiteral("110110")));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("files/b.log"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("files/sub"))));

    // Rename on collision keeps both.
    EXPECT_TRUE(ShellFileOperation(at(QStringLiteral("src/a.log")), at(QStringLiteral("files")), ShellCopy,
                                   QStringLiteral("111100")));
    // Here the third digit is on. An a.log is already in files from the copy before, so the second
    // one arrives under a new name instead of replacing it.
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("files/Copy of a.log"))));

    // The trailing slash marks the target as a folder, which is created, and the file keeps its
    // name inside it.
    EXPECT_TRUE(ShellFileOperation(at(QStringLiteral("files/b.log")), at(QStringLiteral("moved/")), ShellMove,
                                   QStringLiteral("110100")));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("files/b.log"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("moved/b.log"))));

    // For a rename the target is the full new path, not a folder to put the file in.
    EXPECT_TRUE(ShellFileOperation(at(QStringLiteral("moved/b.log")), at(QStringLiteral("moved/c.log")), ShellRename,
                                   QStringLiteral("1")));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("moved/c.log"))));

    EXPECT_TRUE(ShellFileOperation(at(QStringLiteral("backup/day/*.log")), QString(), ShellDelete,
                                   QStringLiteral("110")));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("backup/day/a.log"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("backup/day/sub/c.txt"))));

    // 7 is none of the known operations and is refused.
    EXPECT_FALSE(ShellFileOperation(at(QStringLiteral("src/a.log")), at(QStringLiteral("x")), 7, QStringLiteral("1")));
    // A pattern that matches nothing counts as a failure, not as an empty success.
    EXPECT_FALSE(ShellFileOperation(at(QStringLiteral("nothing/*")), at(QStringLiteral("x")), ShellCopy,
                                    QStringLiteral("110100")));
    // Covers every call above: none of them raised a question, not even the failing ones.
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_F(FileFunctionsTest, ShortFlagsTextMeansTheRestAreOffAndQuestionsAreAsked)
{
    makeFile(QStringLiteral("src/a.log"), "new");
    makeFile(QStringLiteral("dst/a.log"), "old");
    prompter.answers = { Prompter::No };
    // Only the first digit is given, so replacing a file has to be confirmed. The answer No makes
    // the call return false and leaves the old content in place.
    EXPECT_FALSE(ShellFileOperation(at(QStringLiteral("src/a.log")), at(QStringLiteral("dst")), ShellCopy,
                                    QStringLiteral("1")));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Confirm File Replace"));
    QFile kept(at(QStringLiteral("dst/a.log")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));

    // "11" stops short of the fourth digit, so the missing folder is asked about instead of being
    // made. Without consent not even the first level, new, may appear.
    EXPECT_FALSE(ShellFileOperation(at(QStringLiteral("src/a.log")), at(QStringLiteral("new/place/")), ShellCopy,
                                    QStringLiteral("11")));
    EXPECT_EQ(prompter.boxes.last().title, QStringLiteral("Confirm Folder Create"));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("new"))));
}

TEST_F(FileFunctionsTest, FileExistsNeedsAWritableFileAndNoPattern)
{
    makeFile(QStringLiteral("plain.txt"));
    makeFile(QStringLiteral("readonly.txt"));
    // Only the read bits remain, so the file is there but cannot be written, and FileExists must
    // say no.
    QFile::setPermissions(at(QStringLiteral("readonly.txt")), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    EXPECT_TRUE(FileExists(at(QStringLiteral("plain.txt"))));
    EXPECT_FALSE(FileExists(at(QStringLiteral("readonly.txt"))));
    // The pattern would match plain.txt, but a name with a wildcard is turned down and not
    // expanded.
    EXPECT_FALSE(FileExists(at(QStringLiteral("*.txt"))));
    EXPECT_FALSE(FileExists(at(QStringLiteral("pl?in.txt"))));
    EXPECT_FALSE(FileExists(at(QStringLiteral("missing.txt"))));
    // Testing for write access by opening a file for writing could create it; this guards against
    // that side effect.
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("missing.txt")))) << "the test must not create the file";
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(FileFunctionsTest, FindFreeDriveLooksOnlyAtTheFirstDriveOfTheType)
{
    FakeRemovableMedia media;
    QString path = QStringLiteral("unchanged");
    EXPECT_EQ(FindFreeDrive(1, 1000, &path), NoSuchDrive);
    // The type 2 drive is skipped. The first type 1 drive is not ready, and that settles the
    // result although a ready one of the same type follows it.
    media.list = { { 2, QStringLiteral("/"), true, 1 << 30 }, { 1, QString(), false, 0 },
                   { 1, QStringLiteral("/media/usb"), true, 1 << 30 } };
    EXPECT_EQ(FindFreeDrive(1, 1000, &path), DriveNotReady);
    media.list.removeAt(1);
    EXPECT_EQ(FindFreeDrive(1, 1000, &path), DriveReady);
    EXPECT_EQ(path, QStringLiteral("/media/usb"));
    // For a need of 1000000, a drive with 1050000 bytes free is still too small and one with
    // 1050001 will do. The free space must exceed the need by more than 50000, here 5 percent.
    media.list = { { 1, QStringLiteral("/media/usb"), true, 1050000 } };
    EXPECT_EQ(FindFreeDrive(1, 1000000, &path), DriveTooSmall);
    media.list[0].availableBytes = 1050001;
    EXPECT_EQ(FindFreeDrive(1, 1000000, &path), DriveReady);
}

TEST_F(FileFunctionsTest, RunAndWaitGivesTheExitCodeOrTheStillActiveCode)
{
    // A limit of 0 does not cut the program off: the shell finishes and its own exit code comes
    // back.
    EXPECT_EQ(RunAndWait(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("exit 3") }, 0), 3);
    EXPECT_EQ(RunAndWait(QStringLiteral("true"), {}, 10000), 0);
    EXPECT_EQ(RunAndWait(QStringLiteral("sleep"), { QStringLiteral("30") }, 50), ProcessStillActive);
    // A program that cannot be started gives -1, which differs from both a normal exit code and
    // ProcessStillActive.
    EXPECT_EQ(RunAndWait(QStringLiteral("/no/such/program"), {}, 1000), -1);
    // Arguments are passed as they are, never through a shell.
    makeFile(QStringLiteral("victim"));
    // The whole text is one argument. A shell would split it at the semicolon and delete victim;
    // ls just looks for a file of that odd name and fails.
    EXPECT_NE(RunAndWait(QStringLiteral("ls"), { at(QStringLiteral("x; rm ")) + at(QStringLiteral("victim")) }, 10000), 0);
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("victim"))));
}

// A program past its limit ends with every process it started: none of them
// goes on writing once its caller has given up on it.
TEST_F(FileFunctionsTest, RunAndWaitEndsTheChildrenOfAProgramPastItsLimit)
{
    const QString pidFile = at(QStringLiteral("child.pid"));
    const QString written = at(QStringLiteral("late"));
    // The loop runs in the background and $! is its process id, saved for the check below. The
    // exec turns the shell itself into sleep, so no shell is left that could clean up the loop.
    const QString script = QStringLiteral("( while :; do echo x >> '%1'; sleep 0.05; done ) & echo $! > '%2'; exec sleep 30")
                               .arg(written, pidFile);
    EXPECT_EQ(RunAndWait(QStringLiteral("sh"), { QStringLiteral("-c"), script }, 300), ProcessStillActive);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pid.readAll().trimmed().toInt());
    ASSERT_GT(child, 0);
    // Gone, or a zombie waiting for its new parent: either way it writes nothing more.
    const auto ended = [child] {
        // The stat file disappears with the process. For a zombie it stays, with Z as the state
        // right after the name in parentheses.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    const bool childEnded = waitUntil(ended, 3000);
    // Kills the endless loop by hand if the code under test did not, so a failing run leaves
    // nothing behind.
    if (!childEnded)
        ::kill(child, SIGKILL);
    EXPECT_TRUE(childEnded) << "the program's child still runs";
}

// A descendant that left the program's process group and session (setsid),
// orphaned at once, ends with the program past its limit: what it writes
// stops growing, and no process of it is left, not even one waiting to be
// reaped.
TEST_F(FileFunctionsTest, RunAndWaitEndsADescendantThatLeftTheProcessGroup)
{
    const QString pidFile = at(QStringLiteral("grandchild.pid"));
    const QString written = at(QStringLiteral("late"));
    // The backslashes keep $$ from the outer shell, which would put in its own process id. The
    // inner shell expands it instead and writes the id of the process that setsid started.
    const QString grandchild
        = QStringLiteral("echo \\$\\$ > '%1'; while :; do echo x >> '%2'; sleep 0.02; done")
              .arg(pidFile, written);
    // The subshell in parentheses ends as soon as it has started setsid in the background, so the
    // grandchild loses its parent at once.
    const QString script
        = QStringLiteral("( setsid sh -c \"%1\" & ); exec sleep 30").arg(grandchild);
    EXPECT_EQ(RunAndWait(QStringLiteral("sh"), { QStringLiteral("-c"), script }, 1000),
        ProcessStillActive);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    // The process that setsid starts leads its new session, so its process id is also the session
    // id searched for below.
    const pid_t session = pid_t(pid.readAll().trimmed().toInt());
    ASSERT_GT(session, 0);
    // Every process of the grandchild's session: itself and its sleeps.
    const auto sessionMembers = [session] {
        QList<pid_t> members;
        for (const QString &name :
            QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
            // Entries that are not processes have no stat file, and a process may end between the
            // listing and the open; both are passed over.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // The name may itself contain blanks or parentheses, so splitting starts after the
            // last one. From "12 (sh) S 1 12 12" remains "S 1 12 12", where index 3 is the
            // session.
            const QByteArray line = stat.readAll();
            // pid (name) state ppid pgrp session ...
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 3 && fields.at(3).toInt() == session)
                members << pid_t(name.toInt());
        }
        return members;
    };
    // Zombies still have a stat file and count as members here, so this wait is stricter than the
    // one in the test before.
    const bool gone = waitUntil([&] { return sessionMembers().isEmpty(); }, 3000);
    const qint64 size = QFileInfo(written).size();
    // The loop writes about every 20 ms, so a survivor would add several lines during this pause
    // and change the size.
    QTest::qWait(200);
    EXPECT_EQ(QFileInfo(written).size(), size) << "the grandchild still writes";
    EXPECT_TRUE(gone) << "processes left: " << sessionMembers().size();
    for (const pid_t member : sessionMembers())
        ::kill(member, SIGKILL);
}

TEST_F(FileFunctionsTest, RegWriteValueByTypeCodeInAnyCase)
{
    // Sends registry writes to a file under the temporary folder. The root is shared state, so the
    // last line of the test sets it again.
    RegistrySettings::setRoot(at(QStringLiteral("config")));
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
    EXPECT_EQ(RegWriteValue(QStringLiteral("hklm"), key, QStringLiteral("Setup"), QStringLiteral("s"),
                            QStringLiteral("setup.exe /q")), 0);
    EXPECT_EQ(RegWriteValue(QStringLiteral("HKLM"), key, QStringLiteral("Flag"), QStringLiteral("B"), true), 0);
    EXPECT_EQ(RegWriteValue(QStringLiteral("HKLM"), key, QStringLiteral("Count"), QStringLiteral("d"), -2), 0);
    // An unknown type code returns 0 like a success but stores nothing, as the check for Other
    // below confirms. An unknown root key, in contrast, returns 99.
    EXPECT_EQ(RegWriteValue(QStringLiteral("HKLM"), key, QStringLiteral("Other"), QStringLiteral("X"), 1), 0);
    EXPECT_EQ(RegWriteValue(QStringLiteral("HKXX"), key, QStringLiteral("Setup"), QStringLiteral("S"), 1), 99);

    QSettings stored(RegistryFileFor(QStringLiteral("HKLM")), QSettings::NativeFormat);
    // Key paths come in with backslashes and are stored as QSettings groups, which are divided by
    // forward slashes.
    const QString group = QStringLiteral("Software/Microsoft/Windows/CurrentVersion/RunOnce/");
    EXPECT_EQ(stored.value(group + QStringLiteral("Setup")).toString(), QStringLiteral("setup.exe /q"));
    // True under type B is stored as two bytes with all bits set, not as 1.
    EXPECT_EQ(stored.value(group + QStringLiteral("Flag")).toByteArray(), QByteArray("\xFF\xFF", 2));
    EXPECT_EQ(stored.value(group + QStringLiteral("Count")).toInt(), -2);
    EXPECT_FALSE(stored.contains(group + QStringLiteral("Other")));
    EXPECT_EQ(RegRootKey(QStringLiteral("hkcu")), QStringLiteral("HKCU"));
    EXPECT_EQ(RegRootKey(QStringLiteral("HKEY")), QString());
    RegistrySettings::setRoot(QDir::homePath() + QStringLiteral("/.config/zarn"));
}

TEST_F(FileFunctionsTest, FindAdFilePrefersTheExtensionOrder)
{
    gSettings.AdsPath = dir.path() + QLatin1Char('/');
    EXPECT_EQ(FindAdFile(QStringLiteral("01")), QString());
    makeFile(QStringLiteral("01K.bmp"));
    EXPECT_EQ(FindAdFile(QStringLiteral("01")), QStringLiteral("01K.bmp"));
    makeFile(QStringLiteral("01K.jpg"));
    // The jpg wins although the bmp was there first, so the order of extensions decides. The
    // result is the bare file name without AdsPath.
    EXPECT_EQ(FindAdFile(QStringLiteral("01")), QStringLiteral("01K.jpg"));
    gSettings.AdsPath.clear();
}

TEST_F(FileFunctionsTest, UnscrambleReversesThePackageScramble)
{
    const QString password = QStringLiteral("Kelv-2026!");
    QString scrambled;
    for (qsizetype i = 0; i < password.size(); ++i) {
        // Even positions add the number and odd ones subtract it, and the mask is applied last.
        // Unscrambling must therefore undo the mask first and then reverse the sign for each
        // position.
        const int code = password.at(i).unicode() + (i % 2 == 0 ? ScrambleAddend : -ScrambleAddend);
        scrambled += QChar(code ^ ScrambleMask);
    }
    EXPECT_NE(scrambled, password);
    EXPECT_EQ(UnscrambleString(scrambled), password);
    EXPECT_THROW(UnscrambleString(QString(255, QLatin1Char('a'))), ZarnError);
    // U+0100 is 256, the first code that does not fit in one byte, and it is refused with an
    // exception, as is the text of 255 characters above.
    EXPECT_THROW(UnscrambleString(QStringLiteral("\u0100")), ZarnError);
}

} // namespace
