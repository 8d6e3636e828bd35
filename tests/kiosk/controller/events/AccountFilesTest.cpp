/*
 * Checks which account files the handler of tmrAccInfoFile files away, masks or leaves in place.
 * The tests drop files with deliver, set the clock and call the handler through tickAt, then list
 * the folder and its Processed and Error subfolders. The clock decides whether the handler imports
 * at all, so the tests outside the window test use times between 6:31 and 6:40. The timer is off
 * during an import and on again afterwards, unless the run itself fails.
 */
#include "tests/kiosk/controller/events/EventsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

class AccountFilesTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        EventsFixture::SetUp();
        gSettings.WakeUpHour = 6;
        gSettings.WakeUpMinute = 30;
        folder = site.path() + QStringLiteral("AccInfo/");
        QDir().mkpath(folder);
        main->EngineIsRunning = true;
        // With a minute's interval the timer counts as active, which the tests check, while the
        // runs themselves come from tickAt.
        main->tmrAccInfoFile->setInterval(60000);
        main->tmrAccInfoFile->start();
    }
    // WriteOnly empties a file that already exists. The file is closed on return, so its content
    // is on disk before the next tick.
    void deliver(const QString &name, const QByteArray &content = QByteArray())
    {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList filesIn(const QString &path) const
    {
        // QDir::Files leaves out the Processed and Error subfolders, so the folder counts as empty
        // once its files are filed.
        return QDir(path).entryList(QDir::Files, QDir::Name);
    }
    void tickAt(int hour, int minute)
    {
        clock.set(QDateTime(QDate(2026, 3, 2), QTime(hour, minute, 15)));
        main->tmrAccInfoFile_Timer();
    }

    // Ends in a slash, since file names are appended to it directly.
    QString folder;
};

TEST_F(AccountFilesTest, RunsOnlyFromTheWakeUpTimeToTheEndOfItsHour)
{
    struct Case
    {
        int hour;
        int minute;
        bool runs;
    };
    // With the wake-up time at 6:30, the window is 6:30 to 6:59. The 5:45 case shows that a minute
    // past 30 is not enough: the hour must match as well.
    const Case cases[] = { { 6, 29, false }, { 6, 30, true }, { 6, 59, true }, { 7, 0, false }, { 5, 45, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        deliver(QStringLiteral("ACF0302.DAT"));
        tickAt(c.hour, c.minute);
        EXPECT_EQ(filesIn(folder).isEmpty(), c.runs);
        // A case that does not run leaves its file behind, and it must not reach the next case.
        // After a run there is nothing left to remove.
        QFile::remove(folder + QStringLiteral("ACF0302.DAT"));
        EXPECT_TRUE(main->tmrAccInfoFile->isActive());
    }
}

TEST_F(AccountFilesTest, FilesAreFiledByTheImportResult)
{
    deliver(QStringLiteral("ACF0302.DAT"));
    deliver(QStringLiteral("CCD0302.DAT"));
    QByteArray unreadable = "789012340007BAD \xff\xfeNE";
    unreadable += QByteArray(66, ' ') + "THA0720240611 \r\n";
    // One file that fails to import goes to Error without holding back the others; the two empty
    // files count as imported.
    deliver(QStringLiteral("ACD0302.DAT"), unreadable);
    // The lower-case name is not picked up. The test needs a file system that tells case apart, or
    // this would overwrite ACF0302.DAT.
    deliver(QStringLiteral("acf0302.dat"));
    deliver(QStringLiteral("README.txt"));
    tickAt(6, 40);
    EXPECT_EQ(filesIn(folder), QStringList({ QStringLiteral("README.txt"), QStringLiteral("acf0302.dat") }));
    EXPECT_EQ(filesIn(folder + QStringLiteral("Processed/")),
              QStringList({ QStringLiteral("ACF0302.DAT"), QStringLiteral("CCD0302.DAT") }));
    EXPECT_EQ(filesIn(folder + QStringLiteral("Error/")), QStringList { QStringLiteral("ACD0302.DAT") });
    EXPECT_TRUE(main->tmrAccInfoFile->isActive());
}

TEST_F(AccountFilesTest, AFileOfTheSameNameReplacesTheOneFiledBefore)
{
    deliver(QStringLiteral("ACF20260302_LONG_NAME.DAT"));
    tickAt(6, 31);
    const QByteArray record = "123456782001" + QByteArray("SOMCHAI JAIDEE").leftJustified(70) + "THA0120240601 \r\n";
    deliver(QStringLiteral("ACF20260302_LONG_NAME.DAT"), record);
    tickAt(6, 32);
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_EQ(filesIn(folder + QStringLiteral("Processed/")), QStringList { QStringLiteral("ACF20260302_LONG_NAME.DAT") });
    // The size tells the two deliveries apart: the first was empty, the second holds 12 + 70 + 16
    // = 98 bytes.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("Processed/ACF20260302_LONG_NAME.DAT")).size(), record.size());
    EXPECT_TRUE(main->tmrAccInfoFile->isActive());
}

TEST_F(AccountFilesTest, CardFilesAreKeptOnlyWithTheirNumbersMasked)
{
    const QByteArray good = "4921873571460987" + QByteArray("SOMSRI CARDHOLDER").leftJustified(70) + "20240601\r\n";
    // A record that breaks off after part of the name, with no date or line end. It sends the file
    // to Error, yet its number must be masked too.
    const QByteArray cutOff = "5500001111222233D'ARCY CA";
    deliver(QStringLiteral("CCF0302.DAT"), good);
    deliver(QStringLiteral("CCD0302.DAT"), good + cutOff);
    tickAt(6, 40);
    EXPECT_TRUE(filesIn(folder).isEmpty());

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto filed = [this](const QString &name) {
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // Takes away the owner's and current user's read and write bits; nothing may remain, so
        // access for group or others fails the test.
        EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                         | QFileDevice::WriteUser),
                  QFileDevice::Permissions())
            << name.toStdString();
        return file.readAll();
    };
    // The first six and last four digits stay and six stars replace the rest, so 4921873571460987
    // becomes 492187******0987 and the record keeps its length.
    const QByteArray masked = "492187******0987" + QByteArray("SOMSRI CARDHOLDER").leftJustified(70) + "20240601\r\n";
    EXPECT_EQ(filed(QStringLiteral("Processed/CCF0302.DAT")), masked);
    EXPECT_EQ(filed(QStringLiteral("Error/CCD0302.DAT")), masked + "550000******2233D'ARCY CA");
}

// Unlike a single file that fails to import, a failed run leaves the timer stopped and the file
// where it was.
TEST_F(AccountFilesTest, AFailedRunStopsTheTimer)
{
    site.setIni(QStringLiteral("PATH"), QStringLiteral("accInfoFolder"), QString());
    gSettings.site() = site.layout();
    deliver(QStringLiteral("ACF0302.DAT"));
    tickAt(6, 31);
    EXPECT_FALSE(main->tmrAccInfoFile->isActive());
    EXPECT_TRUE(log.contains(QStringLiteral("Error exists in the timer(TMRACCINFOFILE) event. The timer will STOP now.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: TMRACCINFOFILE")));
    EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("ACF0302.DAT") });
}

TEST_F(AccountFilesTest, TheTimerIsOffWhileItImports)
{
    deliver(QStringLiteral("ACF0302.DAT"));
    // Starts as true, so the test also fails if the import never lets the queued check run.
    bool activeDuringImport = true;
    // The import yields to the event loop; watch the timer from there.
    QTimer::singleShot(0, main.get(), [&] { activeDuringImport = main->tmrAccInfoFile->isActive(); });
    QByteArray lines;
    // 5000 line ends give the import a long file to work through, during which the queued check
    // can get its turn.
    for (int n = 0; n < 5000; ++n)
        lines += "\r\n";
    deliver(QStringLiteral("ACF0303.DAT"), lines);
    tickAt(6, 31);
    EXPECT_FALSE(activeDuringImport);
    EXPECT_TRUE(main->tmrAccInfoFile->isActive());
}

} // namespace
