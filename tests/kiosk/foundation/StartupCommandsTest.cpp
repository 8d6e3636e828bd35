/*
 * Exercises the command file a site runs when it starts, whose lines hold a type, a body and an
 * optional result mark, separated by bars. The fixture writes UpSync.sys into a temporary site,
 * and the commands run either through site.start() or through a direct call of zarnRunCommand. The
 * tests then compare the database, the disk and UpSync.bak with what those lines should have left.
 * Direct calls come after site.start(), because SQL lines and the nvr() lookup need the connection
 * in gSettings.DBConn.
 */
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/StartupCommands.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/WaitUntil.h"
#include "tests/support/TempSite.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class StartupCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(site.isValid()) << site.error().toStdString(); }

    // The name is appended without a separator, so site.path() has to end in one.
    QString commandFile() const { return site.path() + QStringLiteral("UpSync.sys"); }
    QString archiveFile() const { return site.path() + QStringLiteral("UpSync.bak"); }
    // The file closes when the local QFile is destroyed, so the text is completely written before
    // a test runs the commands.
    void writeCommands(const QByteArray &text)
    {
        QFile file(commandFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The "<missing>" text keeps an absent archive apart from an empty one, which is a valid
    // result when no line was pending.
    QByteArray archive() const
    {
        QFile file(archiveFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A name without a row gives an empty text, which the tests take as proof that the INSERT did
    // not run.
    QString nvr(const QString &name)
    {
        return gSettings.DBConn->query(QStringLiteral("SELECT VAR_VALUE FROM TEMP_TABLE WHERE VAR_NM = ?"), { name })
            .field(0)
            .toString();
    }

    TempSite site;
};

TEST_F(StartupCommandsTest, StartupRunsPendingLinesOnceAndArchivesThemExactly)
{
    // Of these nine lines five reach the archive. The two marked DONE, the blank one and the one
    // with a single field drop out. Blanks around the type and around the mark do not count, so
    // "SQL " runs and " DONE " is skipped.
    writeCommands("SQL | INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('A', '1') \r\n"
                  "SQL|INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('B', '1')|DONE\r\n"
                  "\r\n"
                  "SQL|INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('C', '1')|done\r\n"
                  "SQL|INSERT INTO NO_SUCH_TABLE VALUES (1)|\r\n"
                  "sql|INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('D', '1')\r\n"
                  "SQL|UPDATE TEMP_TABLE SET VAR_VALUE = '2' WHERE VAR_NM = 'A'| DONE \r\n"
                  "just one field\r\n"
                  "CMD|touch %apath%/cmd-ran.txt\n");
    // The spy has to exist before the start, because the failing line is logged while the site
    // starts.
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    ASSERT_TRUE(site.start());

    EXPECT_FALSE(QFileInfo::exists(commandFile()));
    EXPECT_FALSE(QFileInfo::exists(commandFile() + QStringLiteral(".TMP")));
    // The value would be 2 if the UPDATE marked " DONE " had run.
    EXPECT_EQ(nvr(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(nvr(QStringLiteral("B")), QString()) << "a DONE line does not run";
    EXPECT_EQ(nvr(QStringLiteral("C")), QStringLiteral("1")) << "only DONE in capitals marks a line done";
    EXPECT_EQ(nvr(QStringLiteral("D")), QString()) << "a type in small letters runs nothing";
    // The started program may still be running when start() returns, so the test waits for its
    // file instead of looking once.
    EXPECT_TRUE(waitUntil([this] { return QFileInfo::exists(site.path() + QStringLiteral("cmd-ran.txt")); }, 5000));

    // Bodies are archived as written: the blank after the first one stays in front of the bar, and
    // %apath% is not replaced. The old third field gives way to the result, and the last line ends
    // in CRLF although it was read with a bare LF.
    EXPECT_EQ(archive(),
              QByteArray("SQL | INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('A', '1') |DONE\r\n"
                         "SQL|INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('C', '1')|DONE\r\n"
                         "SQL|INSERT INTO NO_SUCH_TABLE VALUES (1)|FAILED\r\n"
                         "sql|INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('D', '1')|DONE\r\n"
                         "CMD|touch %apath%/cmd-ran.txt|DONE\r\n"));

    bool logged = false;
    // One single entry must hold both the table name and the procedure ending; two entries with
    // one each would not do.
    for (const QList<QVariant> &line : lines)
        logged = logged || (line.at(0).toString().contains(QStringLiteral("NO_SUCH_TABLE"))
                            && line.at(0).toString().endsWith(QStringLiteral("Procedure: zarnRunCommand")));
    EXPECT_TRUE(logged);
}

TEST_F(StartupCommandsTest, AllDoneFileLeavesAnEmptyArchiveAndReplacesTheOldOne)
{
    // Old content is put in place first, so an empty archive at the end shows that the file was
    // replaced and not appended to.
    QFile old(archiveFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old archive\r\n");
    old.close();
    writeCommands("SQL|DELETE FROM SYSTEM_PARAM|DONE\r\n");
    ASSERT_TRUE(site.start());
    EXPECT_EQ(archive(), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(commandFile()));
}

TEST_F(StartupCommandsTest, CommandThatCannotStartIsNotArchivedAsDone)
{
    // The site starts without a command file, so the lines written next are run by the direct call
    // alone.
    ASSERT_TRUE(site.start());
    writeCommands("CMD|/no/such/program-xyz %APATH%\r\n");
    zarnRunCommand(commandFile());
    EXPECT_EQ(archive(), QByteArray("CMD|/no/such/program-xyz %APATH%|FAILED\r\n"));
}

TEST_F(StartupCommandsTest, EightBitLinesRunAsTheBanksTextAndAreArchivedByteForByte)
{
    ASSERT_TRUE(site.start());
    // "สมชาย" in the bank's code page, and a byte it leaves undefined.
    const QByteArray thai = QByteArray::fromHex("CAC1AAD2C2");
    // The second line's last field is not DONE, so the line is pending, and that field is replaced
    // by the result. Its type matches no command, so nothing runs, yet its bytes must come through
    // unchanged.
    writeCommands("SQL | INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('T', '" + thai + "') \r\n"
                  "\xFF|" + thai + " \xDB|" + thai + "\r\n");
    zarnRunCommand(commandFile());
    EXPECT_EQ(nvr(QStringLiteral("T")), QStringLiteral("สมชาย"));
    EXPECT_EQ(archive(), "SQL | INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('T', '" + thai + "') |DONE\r\n"
                         "\xFF|" + thai + " \xDB|DONE\r\n");
}

} // namespace
