/*
 * Checks which files a log backup picks for a keyed day, how it names the zip, and which temporary
 * folders are cleared away. The name checks work on plain strings, while the clearing test builds
 * real folders in a temporary directory of its own.
 */
#include "kiosk/reports/LogBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Which names of the log folder are logs of the keyed day.
struct LogNameCase
{
    const char *name;
    const char *keyed;
    bool taken;
};

// The keyed day is six digits, ddMMyy. The Ev names carry it in that form and the MivAgent and Jox
// names with a four-digit year, so 150105 also matches 15012005. Upper and lower case count, and a
// key of four or eight digits takes nothing.
const LogNameCase logNameCases[] = {
    { "Ev1501051030.log", "150105", true },
    { "MivAgent15012005_0.Log", "150105", true },
    { "Jox15012005_12.Log", "150105", true },
    { "Jn15010501.log", "150105", false },
    { "JOX15012005_0.Log", "150105", false },
    { "ev1501051030.log", "150105", false },
    { "Ev1501061030.log", "150105", false },
    { "MivAgent15012006_0.Log", "150105", false },
    { "Ev1501051030.txt", "150105", false },
    { "Ev1501051030.log", "1501", false },
    { "MivAgent15012005_0.Log", "15012005", false },
};

TEST(LogBackupNames, OnlyTheDaysEventAgentAndUploaderLogsAreTaken)
{
    for (const LogNameCase &c : logNameCases) {
        EXPECT_EQ(LogBackup::isLogOfDay(QString::fromLatin1(c.name), QString::fromLatin1(c.keyed)), c.taken)
            << c.name << " keyed " << c.keyed;
    }
    EXPECT_EQ(LogBackup::zipName(QStringLiteral("01"), QStringLiteral("150105")), QStringLiteral("MIV01150105.zip"));
}

// What a backup killed part way leaves in the temporary folder goes at the
// next start; a backup still running keeps its folder.
TEST(LogBackupLeftovers, OnlyTheFoldersOfBackupsThatEndedGo)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The placeholder is filled in by hand to get a folder name as this process would create it.
    // The name holds its process id, which marks the backup as still running.
    const QString running = QFileInfo(LogBackup::stagingTemplate(temp.path())).fileName().replace(
        QStringLiteral("XXXXXX"), QStringLiteral("Zx9Yv8"));
    EXPECT_TRUE(running.startsWith(QStringLiteral("zarn-log-backup-%1-").arg(QCoreApplication::applicationPid())));
    for (const QString &name : { QStringLiteral("zarn-log-backup-AbC123"), QStringLiteral("zarn-log-backup-2147483646-Qw3Er5"),
                                 running, QStringLiteral("zarn-other-folder") }) {
        // Each folder holds a file, so clearing has to remove contents as well; an empty folder
        // would not show that.
        ASSERT_TRUE(QDir(temp.path()).mkpath(name));
        QFile zip(temp.filePath(name + QStringLiteral("/MIV0001150105.zip")));
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        zip.write("logs");
    }
    LogBackup::removeLeftovers(temp.path());
    // The listing is sorted by name, and the expected names stand in that order. The folder
    // without a process id and the one whose id belongs to no running process are gone.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({ running, QStringLiteral("zarn-other-folder") }));
}

} // namespace
