/*
 * Pins down the rules for version texts and for the list of installed versions built on them. The
 * first group runs tables of cases through validation, comparison, the program number and sorting.
 * The second follows a VersionList through loading a new version, switching to a kept one,
 * choosing the version to delete, and a round trip through its file. The list tests lean on the
 * order the first group fixes, since the kept versions are ranked by it.
 */
#include "kiosk/foundation/versions/VersionText.h"
#include "ini_component/IniFile.h"
#include "kiosk/foundation/versions/VersionList.h"
#include "tests/support/LogRecorder.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(VersionTextTable, OnlyThreeDigitRunsJoinedByTwoDotsAreVersions)
{
    // Outer spaces are accepted but inner ones are not. A sign, an empty part as in 1..3, and a
    // slash all fail, so a valid text cannot be used as a path such as ../1.2.
    const std::pair<const char *, bool> cases[] = {
        { "1.2.3", true },
        { " 1.2.3 ", true },
        { "10.0.12", true },
        { "1.2", false },
        { "1.2.3.4", false },
        { "1.a.3", false },
        { "", false },
        { "1..3", false },
        { "+1.2.3", false },
        { "1.2.3 4", false },
        { "../1.2", false },
        { "1.2./", false },
    };
    // The text is added to the message so that a failing row can be told from the others.
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(IsValidVersion(QString::fromLatin1(text)), valid) << text;
}

TEST(VersionTextTable, VersionsCompareComponentByComponent)
{
    struct Case
    {
        const char *a;
        const char *b;
        int order;
    };
    // Parts compare as numbers: 1.10.0 is above 1.9.9, and 01 equals 1. An empty or invalid text
    // ranks level with 0.0.0. The last row has 21 digits, more than a 64-bit integer holds, and
    // still has to be told apart in the final digit.
    const Case cases[] = {
        { "2.0.0", "1.10.0", 1 },
        { "1.10.0", "1.9.9", 1 },
        { "1.2.3", "1.2.3", 0 },
        { "01.2.3", "1.2.3", 0 },
        { "99999.0.0", "1.0.0", 1 },
        { "1.2.3", "", 1 },
        { "", "0.0.0", 0 },
        { "1.2", "", 0 },
        { "123456789012345678901.0.0", "123456789012345678900.9.9", 1 },
    };
    for (const Case &c : cases) {
        const QString a = QString::fromLatin1(c.a);
        const QString b = QString::fromLatin1(c.b);
        EXPECT_EQ(CompareVersions(a, b), c.order) << c.a << " vs " << c.b;
        // Swapping the sides must flip the sign exactly, so results are 1, 0 or -1 and not just
        // positive or negative.
        EXPECT_EQ(CompareVersions(b, a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(VersionTextTable, AnInvalidVersionRanksLowestWithAWarning)
{
    // Has to exist before the comparison, whose warning it records.
    LogRecorder log;
    EXPECT_LT(CompareVersions(QStringLiteral("1.a.3"), QStringLiteral("0.0.1")), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid version: 1.a.3")));
    // One warning for the pair: the valid side adds none.
    EXPECT_EQ(log.count(QStringLiteral("Invalid version")), 1);
}

TEST(VersionTextTable, TheProgramNumberIsTheDotlessTextWithinTheColumnsRange)
{
    // The dots are dropped and the digits read as one number: 3.27.67 gives 32767, the top of a
    // signed 16-bit column, and 3.27.68 goes one past it and gives -1. The numbers do not follow
    // version order, as 1.10.0 gives 1100 but 2.0.0 gives 200.
    const std::pair<const char *, int> cases[] = {
        { "1.2.3", 123 },
        { "1.10.0", 1100 },
        { "2.0.0", 200 },
        { "3.27.67", 32767 },
        { "3.27.68", -1 },
        { "1.2", -1 },
        { "", -1 },
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(VersionNumber(QString::fromLatin1(text)), number) << text;
}

TEST(VersionTextTable, SortingPutsTheNewestFirst)
{
    // Empty entries go to the end and are kept, even when there are two.
    const QList<std::pair<QStringList, QStringList>> cases = {
        { { "1.2.3", "1.2.2", "1.2.1" }, { "1.2.3", "1.2.2", "1.2.1" } },
        { { "1.2.1", "1.2.3", "1.2.2" }, { "1.2.3", "1.2.2", "1.2.1" } },
        { { "1.9.0", "1.10.0", "2.0.0" }, { "2.0.0", "1.10.0", "1.9.0" } },
        { { "", "1.0.0", "" }, { "1.0.0", "", "" } },
    };
    for (const auto &[input, sorted] : cases) {
        // SortVersions works in place, so a copy is sorted and the input stays for the message.
        QStringList versions = input;
        SortVersions(versions);
        EXPECT_EQ(versions, sorted) << input.join(QLatin1Char(',')).toStdString();
    }
}

TEST(VersionListRecord, ALoadingSortsTheThreeKnownVersionsBehindTheNewOne)
{
    // The values are, in order, current, first, second, removed and start.
    VersionList list { QStringLiteral("1.2.3"), QStringLiteral("1.2.2"), QStringLiteral("1.2.1"),
        QString(), QString() };
    list.recordLoad(QStringLiteral("1.3.0"));
    EXPECT_EQ(list.CurrentVersion, QStringLiteral("1.3.0"));
    EXPECT_EQ(list.FirstVersion, QStringLiteral("1.2.3"));
    EXPECT_EQ(list.SecondVersion, QStringLiteral("1.2.2"));
    EXPECT_EQ(list.RemovedVersion, QStringLiteral("1.2.1"));

    // After a switch back the running version is not the newest.
    VersionList back { QStringLiteral("1.1.0"), QStringLiteral("1.10.0"), QString(), QString(),
        QString() };
    // The old current 1.1.0 ranks below 1.10.0 and takes second place; the third place is empty,
    // so nothing is marked as removed.
    back.recordLoad(QStringLiteral("2.0.0"));
    EXPECT_EQ(back.FirstVersion, QStringLiteral("1.10.0"));
    EXPECT_EQ(back.SecondVersion, QStringLiteral("1.1.0"));
    EXPECT_EQ(back.RemovedVersion, QString());
}

TEST(VersionListRecord, ASwitchKeepsTheKeptPairNewerFirst)
{
    struct Case
    {
        QString current, first, second, selected;
        QString newFirst, newSecond;
    };
    // The selected version leaves the three known ones and the other two are ranked: from 1.1.0,
    // 1.3.0 and 1.2.0, selecting 1.3.0 leaves 1.2.0, then 1.1.0.
    const Case cases[] = {
        { "1.3.0", "1.2.0", "1.1.0", "1.2.0", "1.3.0", "1.1.0" },
        { "1.3.0", "1.2.0", "1.1.0", "1.1.0", "1.3.0", "1.2.0" },
        // Back on an older version, the newer one that ran stays first.
        { "1.1.0", "1.3.0", "1.2.0", "1.3.0", "1.2.0", "1.1.0" },
        { "1.1.0", "1.3.0", "1.2.0", "1.2.0", "1.3.0", "1.1.0" },
    };
    for (const Case &c : cases) {
        VersionList list { c.current, c.first, c.second, QStringLiteral("1.0.5"),
            QStringLiteral("1.0.0") };
        list.recordSwitch(c.selected);
        const std::string name = (c.current + QStringLiteral("->") + c.selected).toStdString();
        EXPECT_EQ(list.CurrentVersion, c.selected) << name;
        EXPECT_EQ(list.FirstVersion, c.newFirst) << name;
        EXPECT_EQ(list.SecondVersion, c.newSecond) << name;
        // A switch only reorders the known versions, so none drops out and the removed one stays.
        EXPECT_EQ(list.RemovedVersion, QStringLiteral("1.0.5")) << name;
    }
}

TEST(VersionListRecord, TheStartVersionIsNeverTheOneToDelete)
{
    VersionList list;
    list.RemovedVersion = QStringLiteral("1.0.0");
    list.StartVersion = QStringLiteral("1.0.0");
    // The removed version is also the start version, so there is nothing to delete.
    EXPECT_EQ(list.versionToDelete(), QString());
    list.StartVersion = QStringLiteral("0.9.0");
    EXPECT_EQ(list.versionToDelete(), QStringLiteral("1.0.0"));
    list.RemovedVersion.clear();
    EXPECT_EQ(list.versionToDelete(), QString());
}

TEST(VersionListRecord, TheListIsReadTrimmedAndWrittenUnderItsKeys)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Versions.lst"));
    IniFile ini;
    // The spaces around the value are there to be trimmed by the read.
    ini.WriteINI(QStringLiteral("Versions"), QStringLiteral("CurrentVersion"),
        QStringLiteral(" 1.2.0 "), file);
    ini.WriteINI(
        QStringLiteral("Versions"), QStringLiteral("StartVersion"), QStringLiteral("1.0.0"), file);
    VersionList list = VersionList::read(ini, file);
    EXPECT_EQ(list.CurrentVersion, QStringLiteral("1.2.0"));
    EXPECT_EQ(list.StartVersion, QStringLiteral("1.0.0"));
    list.recordLoad(QStringLiteral("1.3.0"));
    ASSERT_TRUE(list.write(file));
    // No file with the .new ending may be left beside the list after a successful write.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".new")));
    const VersionList again = VersionList::read(ini, file);
    EXPECT_EQ(again.CurrentVersion, QStringLiteral("1.3.0"));
    EXPECT_EQ(again.FirstVersion, QStringLiteral("1.2.0"));
    // Neither the loading nor the round trip touches the start version.
    EXPECT_EQ(again.StartVersion, QStringLiteral("1.0.0"));
}

} // namespace
