/*
 * Exercises the dialogue that copies files to a removable medium, partly by calling
 * BackupFileToFloppy directly and partly by clicking the viewer's cmdBackup. A typical test writes
 * source files, sets the state of the drive through insertMedium or media, and queues the
 * operator's replies in prompter.answers. All of that has to be in place before the call, because
 * the dialogue runs to its end inside it. The outcome is then read from the returned value, the
 * order of the box titles, the bytes on the medium and, for the viewer, the journal line.
 */
#include "MediumFixture.h"

#include "kiosk/foundation/Journal.h"
#include "kiosk/supervisor/ChequeImageView.h"
#include "kiosk/reports/DisketteCopy.h"
#include "kiosk/reports/JournalOfDate.h"
#include "kiosk/reports/MediumCopy.h"
#include "sim/scanner/ScannerImageWriter.h"

#include <QListWidget>
#include <QPushButton>

namespace {

using DisketteCopy::BackupFileToFloppy;
using DisketteCopy::GetFilesSize;

// The copy dialogue to the removable medium, on its own and behind the
// viewer's Backup button.
class DisketteCopyTest : public MediumViewerTest
{
protected:
    // Joins folder and name without adding a separator, so gSettings.ReportPath has to end with
    // one.
    QString source(const QString &name = QStringLiteral("Journal 05Mar2026.txt")) const
    {
        return gSettings.ReportPath + name;
    }
};

TEST_F(DisketteCopyTest, SizesCountEveryExistingFileWhateverItsPermissions)
{
    writeFile(source(QStringLiteral("a.txt")), 100);
    writeFile(source(QStringLiteral("empty.txt")), 0);
    writeFile(source(QStringLiteral("locked.txt")), 20);
    // Owner-read is the one permission left, yet the file's 20 bytes still have to count.
    QFile::setPermissions(source(QStringLiteral("locked.txt")), QFileDevice::ReadOwner);

    // The missing gone.txt adds nothing and does not clear found: 100 + 20 = 120.
    const DisketteCopy::FilesSize some = GetFilesSize(
        { source(QStringLiteral("a.txt")), source(QStringLiteral("locked.txt")), source(QStringLiteral("gone.txt")) });
    EXPECT_TRUE(some.found);
    EXPECT_EQ(some.size, 120);
    const DisketteCopy::FilesSize empty = GetFilesSize({ source(QStringLiteral("empty.txt")) });
    EXPECT_TRUE(empty.found) << "a file of length 0 is a file";
    EXPECT_EQ(empty.size, 0);
    // Neither a missing file nor a folder counts as a file. The found flag is what tells this
    // result from an existing file of length 0.
    EXPECT_FALSE(GetFilesSize({ source(QStringLiteral("gone.txt")), gSettings.ReportPath }).found);
}

TEST_F(DisketteCopyTest, AReadyMediumWithRoomTakesTheFile)
{
    writeFile(source(), 500, 'j');
    insertMedium();
    // No answers are queued, so the prompter's defaults carry the dialogue through.
    EXPECT_TRUE(BackupFileToFloppy({ source() }, source()));
    EXPECT_EQ(titles(), QStringList({ "Insert Floppy Disk", "Backup Complete" }));
    EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("Please ensure that a floppy disk is inserted. Ready?"));
    EXPECT_EQ(prompter.boxes.at(0).buttons, Prompter::Buttons::OkCancel);
    // Comparing with 500 'j' bytes checks the content as well as the length.
    EXPECT_EQ(fileBytes(onMedium(QStringLiteral("Journal 05Mar2026.txt"))), QByteArray(500, 'j'));
}

// Each failure of an attempt is named, then the retry question ends the dialogue.
struct FailedAttemptCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char *name;
    // -1: no removable drive; -2: a drive without a writable medium.
    qint64 freeBytes;
    // False leaves the source unwritten, so that the attempt fails on the file and not on the
    // drive.
    bool sourceThere;
    const char *title;
    // Compared as the start of the message; for "File: " the path that follows is checked in
    // TheMissingSourceIsNamed.
    const char *firstLine;
};

// The source written for these cases has 1000000 bytes, so 1050000 free bytes are exactly 105
// percent of it and are still refused. The missing source gets 1 << 30 free bytes, which rules out
// lack of space as the cause.
const FailedAttemptCase failedAttemptCases[] = {
    { "FreeSpaceOfOnly105PercentIsNotEnough", 1050000, true, "Disk Space Error", "Not enough disk space." },
    { "NoRemovableDrive", -1, true, "Disk Drive Access Error", "Floppy disk error." },
    { "ReadOnlyOrMissingMedium", -2, true, "Disk Drive Access Error", "Floppy disk error." },
    { "MissingSource", qint64(1) << 30, false, "Copy File Error", "File: " },
};

// Takes the medium helpers and source() from the fixture and GetParam() from the parameter
// interface; TEST_P needs both.
class DisketteCopyFailureTest : public DisketteCopyTest, public ::testing::WithParamInterface<FailedAttemptCase>
{
};

TEST_P(DisketteCopyFailureTest, TheAttemptFailsAndCancelEndsIt)
{
    const FailedAttemptCase &c = GetParam();
    if (c.sourceThere)
        writeFile(source(), 1000000);
    // A value of -1 matches neither branch and leaves the drive list as the fixture set it up.
    if (c.freeBytes >= 0)
        insertMedium(c.freeBytes);
    else if (c.freeBytes == -2)
        media.list = { { 1, QString(), false, 0 } };
    // The default answers: OK to the prompt and the message, Cancel to the retry.

    EXPECT_FALSE(BackupFileToFloppy({ source() }, source()));
    // An assertion that stops the test, because the lines below index boxes 1 and 2 and would read
    // past the end of a shorter list.
    ASSERT_EQ(titles(), QStringList({ "Insert Floppy Disk", c.title, "Retry Backup" }));
    EXPECT_TRUE(prompter.boxes.at(1).text.startsWith(QString::fromLatin1(c.firstLine)));
    EXPECT_EQ(prompter.boxes.at(2).buttons, Prompter::Buttons::RetryCancel);
    EXPECT_EQ(prompter.boxes.at(2).text, QStringLiteral("Do you want to retry?"));
    // A failed attempt leaves no file behind on the medium, not even a partial one.
    EXPECT_TRUE(mediumFiles().isEmpty());
}

// Names the cases by their name field instead of by their index in the table.
INSTANTIATE_TEST_SUITE_P(Failures, DisketteCopyFailureTest, ::testing::ValuesIn(failedAttemptCases),
    [](const ::testing::TestParamInfo<FailedAttemptCase> &info) { return info.param.name; });

TEST_F(DisketteCopyTest, TheMissingSourceIsNamed)
{
    insertMedium();
    EXPECT_FALSE(BackupFileToFloppy({ source() }, source()));
    // Box 0 is the readiness prompt, so the error is box 1. The message gives the full source
    // path, not just the file name.
    EXPECT_EQ(prompter.boxes.at(1).text,
        QStringLiteral("File: ") + source()
            + QStringLiteral(" not found.\r\nThe file has not been copied to your floppy disk.\r\nPlease try again."));
}

TEST_F(DisketteCopyTest, CancelAtTheReadinessPromptAsksNothingMore)
{
    writeFile(source());
    insertMedium();
    // Source and medium are both in order, so the Cancel alone is what stops the copy.
    prompter.answers = { Prompter::Cancel };
    EXPECT_FALSE(BackupFileToFloppy({ source() }, source()));
    EXPECT_EQ(titles(), QStringList({ "Insert Floppy Disk" }));
    EXPECT_TRUE(mediumFiles().isEmpty());
}

TEST_F(DisketteCopyTest, AFailedCopySucceedsThroughRetry)
{
    writeFile(source(), 30, 'n');
    insertMedium();
    // The old copy is what brings up the replace question. It differs from the new one in both
    // length and fill byte, so the final check cannot mistake one for the other.
    writeFile(onMedium(QStringLiteral("Journal 05Mar2026.txt")), 5, 'o');
    // Not replaced the first time, replaced after Retry.
    prompter.answers = { Prompter::Ok, Prompter::No, Prompter::Retry, Prompter::Ok, Prompter::Yes };

    // The answers are used up in order: Ok and No fail the first attempt, Retry starts again from
    // the readiness prompt, then Ok and Yes replace the file. Six boxes appear for five answers,
    // so "Backup Complete" gets the default.
    EXPECT_TRUE(BackupFileToFloppy({ source() }, source()));
    EXPECT_EQ(titles(),
        QStringList({ "Insert Floppy Disk", "Confirm File Replace", "Retry Backup", "Insert Floppy Disk",
            "Confirm File Replace", "Backup Complete" }));
    EXPECT_EQ(fileBytes(onMedium(QStringLiteral("Journal 05Mar2026.txt"))), QByteArray(30, 'n'));
}

// A copy counts when it reads back as its source, byte for byte.
TEST_F(DisketteCopyTest, ACopyIsWholeOnlyWhenItReadsBackAsItsSource)
{
    writeFile(source(QStringLiteral("a.txt")), 4000, 'a');
    const QString copy = source(QStringLiteral("copy.txt"));
    // The changed case has 3999 + 1 = 4000 bytes, the same length as the source, so comparing
    // sizes is not enough. The longer case matches the source for its first 4000 bytes, so
    // stopping at the end of the source is not enough either.
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        { "the same bytes", QByteArray(4000, 'a'), true },
        { "one byte changed", QByteArray(3999, 'a') + 'b', false },
        { "cut short", QByteArray(3000, 'a'), false },
        { "longer", QByteArray(4001, 'a'), false },
    };
    for (const auto &c : cases) {
        QFile file(copy);
        // The cases share one file, which has to be emptied first: the 3000-byte case would
        // otherwise keep 1000 bytes of the case before it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the buffered bytes before sameContent opens the file by its path.
        file.close();
        EXPECT_EQ(MediumCopy::sameContent(source(QStringLiteral("a.txt")), copy), c.whole) << c.name;
    }
    // Two files that cannot be opened do not count as equal, even under the same name.
    EXPECT_FALSE(MediumCopy::sameContent(source(QStringLiteral("gone.txt")), source(QStringLiteral("gone.txt"))));
}

// The drive check found the medium, then it was taken out: its mount point
// is a bare folder of the kiosk's own disk, which gets nothing.
TEST_F(DisketteCopyTest, AMediumGoneAfterTheDriveCheckGetsNothingAndNoSuccessIsShown)
{
    writeFile(source(), 500, 'j');
    insertMedium();
    media.unmountAfter = 1;
    prompter.answers = { Prompter::Ok, Prompter::Cancel };
    EXPECT_FALSE(BackupFileToFloppy({ source() }, source()));
    EXPECT_TRUE(mediumFiles().isEmpty()) << mediumFiles().join(QLatin1Char(' ')).toStdString();
    // No error box comes between the prompt and the retry question; the reason goes to the log,
    // which the next line checks.
    EXPECT_EQ(titles(), QStringList({ "Insert Floppy Disk", "Retry Backup" }));
    EXPECT_TRUE(log.contains(QStringLiteral("is no longer a mounted removable medium")));
}

// The new copy cannot be read whole from its source: the one already on the
// medium stays as it was instead of going first.
TEST_F(DisketteCopyTest, AFailedReplacementKeepsTheOldCopy)
{
    insertMedium();
    // A file the system reports as a plain file but fails to read.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    // The copy takes the source's file name, "mem", so this old file is the one the dialogue asks
    // to replace.
    writeFile(onMedium(QStringLiteral("mem")), 7, 'o');
    prompter.answers = { Prompter::Ok, Prompter::Yes, Prompter::Cancel };
    EXPECT_FALSE(BackupFileToFloppy({ unreadable }, unreadable));
    EXPECT_EQ(titles(), QStringList({ "Insert Floppy Disk", "Confirm File Replace", "Retry Backup" }));
    EXPECT_EQ(fileBytes(onMedium(QStringLiteral("mem"))), QByteArray(7, 'o'));
    EXPECT_EQ(mediumFiles(), QStringList({ "mem" })) << "no half copy left beside it";
}

TEST_F(DisketteCopyTest, TheJournalOfADateIsBackedUpWhole)
{
    // The viewer refuses a date outside the retention period, so this has to be set before the
    // date is keyed.
    SP.intJournalRetention = 90;
    QFile part(gSettings.LogPath + JournalFileName(QDate(2026, 3, 5), 1));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("MIV 0001 first line\r\n");
    part.close();
    reportView *viewer = openViewer(QStringLiteral("11"));
    ASSERT_TRUE(viewer);
    type(viewer, QStringLiteral("050326"));
    press(viewer, QStringLiteral("ENTER"));
    ASSERT_TRUE(viewer->cmdBackup->isVisible());
    EXPECT_EQ(viewer->cmdBackup->text(), QStringLiteral("Backup"));
    const QString journalFile = JournalOfDate::fileName(gSettings.ReportPath, QDate(2026, 3, 5));

    // Without a medium first (and Cancel to the retry): the attempt is
    // journaled as it ended.
    viewer->cmdBackup->click();
    // The click returns after the dialogue has ended, so the journal line is already there to
    // check.
    EXPECT_TRUE(journal().contains(
        ("MIV 0001 Backup Journal " + journalFile + " unsuccessfully.\r\n").toUtf8()));

    insertMedium();
    viewer->cmdBackup->click();
    EXPECT_EQ(fileBytes(onMedium(QStringLiteral("Journal 05Mar2026.txt"))), fileBytes(journalFile));
    // Equality with the copy would also hold if both were cut short; the end line shows that the
    // joined journal was complete.
    EXPECT_TRUE(fileBytes(journalFile).endsWith("END******************\r\n"));
    EXPECT_TRUE(journal().contains(("MIV 0001 Backup Journal " + journalFile + " successfully.\r\n").toUtf8()));
    // The viewer has to take input again once the dialogue is over.
    EXPECT_TRUE(viewer->isEnabled());
}

TEST_F(DisketteCopyTest, TheChequeOnShowIsCopiedWithBothSidesAndNoOtherCheque)
{
    SP.intKeepPeriod = 30;
    // The same folder name as in the FRONT and REAR columns below, which use a backslash after it.
    const QString day = gSettings.ChqImgPath + QStringLiteral("04Mar26/");
    ASSERT_TRUE(QDir().mkpath(day));
    // Cheque 1 of the deposit: front JPEG and TIFF, rear kept only as a
    // TIFF. Cheque 2's files differ from cheque 1's only in the last digit.
    ASSERT_TRUE(ScannerImageWriter::write(ScannerImageWriter::front("c", 1), day + "04032601000001F01.jpg"));
    for (const char *name : { "04032601000001F01.tif", "04032601000001R01.tif", "04032601000001F02.jpg",
             "04032601000001F02.tif", "04032601000001R02.tif" })
        writeFile(day + QString::fromLatin1(name));
    // The account number given here is the one keyed after mode key B further down.
    deposit(1, "2026-03-04 09:15:00", 1, "123456789012", 2, 200000);
    // REAR names a .jpg that does not exist on disk. The backup still has to find the rear side,
    // through the .tif with the same base name.
    for (const int n : { 1, 2 }) {
        exec(QStringLiteral("INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, SORTER_GROUP, SEQ_NO, FRONT, REAR) "
                            "VALUES ('0001', 1, 1, '2026-03-04', '1', ?, ?, ?)"),
            { n, QStringLiteral("04Mar26\\04032601000001F0%1.jpg").arg(n),
                QStringLiteral("04Mar26\\04032601000001R0%1.jpg").arg(n) });
    }

    reportView *viewer = openViewer(QStringLiteral("12"));
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->cmdBackup->isVisible());
    viewer->cmdBackup->click();
    EXPECT_TRUE(prompter.boxes.isEmpty()) << "nothing on show: the button does nothing";

    press(viewer, QStringLiteral("B"));
    type(viewer, QStringLiteral("123456789012"));
    press(viewer, QStringLiteral("ENTER"));
    // Both cheques of the deposit are listed, so a copy of one cheque's files comes from what is
    // on show and not from a list of one.
    ASSERT_EQ(viewer->List1->count(), 2);
    ASSERT_FALSE(viewer->ImgEdit1->file().isEmpty());
    insertMedium();
    viewer->cmdBackup->click();

    // The exact list proves two things at once: the rear TIFF is included, and no file ending in
    // 02 came along.
    EXPECT_EQ(mediumFiles(),
        QStringList({ "04032601000001F01.jpg", "04032601000001F01.tif", "04032601000001R01.tif" }));
    EXPECT_EQ(titles().last(), QStringLiteral("Backup Complete"));
    // The journal names the source paths, not those on the medium, joined by a comma and a space.
    const QString copied = day + "04032601000001F01.jpg, " + day + "04032601000001F01.tif, " + day
        + "04032601000001R01.tif";
    EXPECT_TRUE(journal().contains(("MIV 0001 Backup Images " + copied + " successfully.\r\n").toUtf8()));
}

} // namespace
