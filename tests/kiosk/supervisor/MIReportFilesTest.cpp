/*
 * Checks the two text files of a day's statistics, from database rows to copies on a medium.
 * fixtureDay() inserts deposits, cheques and events of 4 March 2026. Some tests call
 * GetDailyData() or GetSummaryData() directly and look at the bytes written; others key a start
 * and an end date into function 08 of the viewer, which writes the files, lists them and lets its
 * Backup button copy what is listed. Failed queries, a missing folder and a refused range are
 * covered too.
 */
#include "MediumFixture.h"

#include "kiosk/reports/MIDailyStatistics.h"
#include "kiosk/reports/MIReportFiles.h"
#include "kiosk/reports/MISummaryStatistics.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The literal 2026-03-04 in insert(), cheque() and fixtureDay() is this same day and has to change
// with it.
const QDate MiDay(2026, 3, 4);
// Shown for a range that is refused, and also when the files of an acceptable range cannot be
// written.
const QString RefusedRangeText = QStringLiteral("Invalid date range, please re-enter!\r\n\r\n"
                                                "Please enter a date.\r\nUse the keypad to enter DDMMYY date format.\r\n");

// The files of one day of deposits, cheques and events, and their generation
// for a keyed range on the viewer.
class MIReportFilesTest : public MediumViewerTest
{
protected:
    // One row of TRANS_HEAD. Its times are times of day only; insert() puts the date before them,
    // so 09:00:10 is stored as 2026-03-04 09:00:10.
    struct MiDeposit
    {
        int headId;
        int transNo;
        const char *tm;
        const char *endTm; // nullptr: the deposit never ended
        int cheques;
        qint64 cents;
        int attempts[6]; // first accept, attempt, second accept, attempt, third accept, attempt
        bool card;
        const char *type;
        // May differ from the day of the deposit: deposits 3 and 5 of the fixture are made on 4
        // March with 5 March as their business day.
        const char *businessDay;
        const char *reference;
    };

    // The defaults give a deposit of machine 0001 on MiDay; the other two arguments make rows that
    // the reports must leave out. An end time of nullptr is bound as a null column, not as a date
    // without a time.
    void insert(const MiDeposit &d, const QString &machId = QStringLiteral("0001"),
        const QString &day = QStringLiteral("2026-03-04"))
    {
        exec(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, END_TM, TRANS_NO, TTL_CHQ, TTL_AMT, "
                            "FST_ACCEPT, FST_ATTEMPT, SND_ACCEPT, SND_ATTEMPT, TRD_ACCEPT, TRD_ATTEMPT, "
                            "CARD_ACCESS, TRANS_TYPE, BUSS_DATE, REF_NO, ACC_NO) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '123456789012')"),
            { machId, d.headId, day, day + QLatin1Char(' ') + QString::fromLatin1(d.tm),
                d.endTm ? QVariant(day + QLatin1Char(' ') + QString::fromLatin1(d.endTm)) : QVariant(), d.transNo,
                d.cheques, d.cents, d.attempts[0], d.attempts[1], d.attempts[2], d.attempts[3], d.attempts[4],
                d.attempts[5], d.card ? 1 : 0, QString::fromLatin1(d.type), QString::fromLatin1(d.businessDay),
                QString::fromLatin1(d.reference) });
    }
    // The head, transaction and sequence numbers are the same in each row, so the rows do not add
    // up to the cheque counts in TRANS_HEAD; only bank, MICR and machine vary. The QVariant
    // parameters let bank and MICR be null.
    void cheque(const QVariant &bank, const QVariant &micr, const QString &machId = QStringLiteral("0001"))
    {
        exec(QStringLiteral("INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, SEQ_NO, CHQ_BANK, MICR) "
                            "VALUES (?, 1, 1, '2026-03-04', 1, ?, ?)"),
            { machId, bank, micr });
    }

    // Five numbered deposits of 4 March 2026 among others that do not count.
    void fixtureDay()
    {
        // Deposit 2 lasts one second but crosses into the next minute, 10:00:59 to 10:01:00, and
        // counts as 1 minute; deposit 5 counts as 5. The average of 3.0000 in the daily file rests
        // on these two, so changing their times changes it.
        const MiDeposit deposits[] = {
            { 1, 1, "09:00:10", "09:02:05", 1, 100000, { 1, 1, 0, 0, 0, 0 }, true, "D", "2026-03-04", "" },
            { 2, 2, "10:00:59", "10:01:00", 3, 100001, { 2, 3, 1, 1, 0, 0 }, false, "P", "2026-03-04", "123" },
            { 3, 3, "11:00:00", nullptr, 12, 200000000, { 10, 10, 2, 3, 0, 1 }, true, "D", "2026-03-05", "9" },
            { 4, 4, "12:00:00", "12:10:30", 0, 0, { 0, 2, 0, 0, 0, 0 }, false, "D", "2026-03-04", "" },
            { 5, 5, "13:00:00", "13:05:00", 25, 200000001, { 20, 22, 5, 5, 0, 0 }, true, "P", "2026-03-05", "" },
        };
        for (const MiDeposit &d : deposits)
            insert(d);
        // Not numbered, another machine's, another day's.
        insert({ 6, 0, "14:00:00", "14:01:00", 0, 0, { 0, 1, 0, 0, 0, 0 }, true, "D", "2026-03-04", "1" });
        insert({ 1, 1, "09:00:00", "09:30:00", 2, 500, { 2, 2, 0, 0, 0, 0 }, true, "P", "2026-03-04", "1" },
            QStringLiteral("0002"));
        insert({ 1, 1, "09:00:00", "09:30:00", 2, 500, { 2, 2, 0, 0, 0, 0 }, true, "P", "2026-03-03", "1" },
            QStringLiteral("0001"), QStringLiteral("2026-03-03"));

        cheque(QStringLiteral("024"), QStringLiteral("123"));
        cheque(QStringLiteral("024"), QStringLiteral("12?4"));
        cheque(QStringLiteral("004"), QStringLiteral("??"));
        cheque(QStringLiteral("123"), QStringLiteral("000"));
        cheque(QVariant(), QVariant());
        cheque(QStringLiteral("024"), QStringLiteral("?"), QStringLiteral("0002"));

        event("2026-03-04 10:01:00", "2156", 2, "2026-03-04");
        event("2026-03-04 11:30:00", "2160", 3, "2026-03-04");
        event("2026-03-04 12:05:00", "2010", 4, "2026-03-04");
        // Its time is on 4 March, but the date passed with it is 3 March.
        event("2026-03-04 08:00:00", "2156", 9, "2026-03-03");
        event("2026-03-04 06:30:00", "999");
        event("2026-03-04 08:00:00", "2037");
        event("2026-03-04 08:30:00", "990");
        event("2026-03-04 18:00:00", "2038");
        event("2026-03-04 19:00:00", "999");
        event("2026-03-04 20:15:00", "2039");
        event("2026-03-05 01:00:00", "999");
    }

    // The first ENTER takes the start date; the second takes the end date and writes the files at
    // once, with no further key. A refused range still returns the viewer, as null means only that
    // it did not open.
    reportView *generate(const QString &start, const QString &end)
    {
        reportView *viewer = openViewer(QStringLiteral("08"));
        if (!viewer)
            return nullptr;
        type(viewer, start);
        press(viewer, QStringLiteral("ENTER"));
        type(viewer, end);
        press(viewer, QStringLiteral("ENTER"));
        return viewer;
    }
    static QStringList listed(reportView *viewer)
    {
        QStringList names;
        for (int row = 0; row < viewer->List1->count(); ++row)
            names << viewer->List1->item(row)->text();
        return names;
    }
};

TEST_F(MIReportFilesTest, TheDailyStatisticsFileOfADay)
{
    fixtureDay();
    const QString name = gSettings.ReportPath + QStringLiteral("Transaction 04Mar2026.txt");
    ASSERT_TRUE(GetDailyData(QStringLiteral("0001"), MiDay, name));
    const QByteArray file = fileBytes(name);
    EXPECT_EQ(file, goldenFile(QStringLiteral("mi-daily-statistics.txt"), file));
    // The deposit that never ended stays out of the bulk average: (1 + 5) / 2.
    EXPECT_TRUE(file.contains("@ Average transaction time (in minutes)                 : 3.0000\r\n"));
    // Every \r\n holds one \n, so equal counts mean that no line ends in a bare \n.
    EXPECT_EQ(file.count('\n'), file.count("\r\n"));
}

TEST_F(MIReportFilesTest, TheSummaryFileOfADay)
{
    fixtureDay();
    const QString name = gSettings.ReportPath + QStringLiteral("Summary 04Mar2026.txt");
    ASSERT_TRUE(GetSummaryData(QStringLiteral("0001"), MiDay, name));
    const QByteArray file = fileBytes(name);
    EXPECT_EQ(file, goldenFile(QStringLiteral("mi-summary.txt"), file));
    EXPECT_TRUE(file.contains("@ Number of card payment                                : 2\r\n"));
    // Deposits 2 and 3 have a reference number, which makes 2. The unnumbered deposit, machine
    // 0002's and 3 March's each have one as well, so a lost filter would raise the count, up to 5.
    EXPECT_TRUE(file.endsWith("@ Number of transactions with user reference number     : 2\r\n"));
}

// No row exists for 1 March, so the rates have nothing to divide by; the call still succeeds and
// prints zeros.
TEST_F(MIReportFilesTest, AnEmptyDayIsAllZerosAndEndsWithTheServicingHoursLine)
{
    const QString name = gSettings.ReportPath + QStringLiteral("Transaction 01Mar2026.txt");
    ASSERT_TRUE(GetDailyData(QStringLiteral("0001"), QDate(2026, 3, 1), name));
    const QByteArray file = fileBytes(name);
    EXPECT_TRUE(file.contains("@ Cheque acceptance rate at 1st attempt                 : 0.0000\r\n"));
    EXPECT_TRUE(file.contains("@ Total deposit amount                                  : 0.00\r\n"));
    EXPECT_TRUE(file.endsWith("\r\nServicing Hours\r\n"));
}

// Without TRANS_DET the queries fail. The 12 bytes written beforehand must survive and no new
// daily file may appear, so neither function may touch its file before its data is complete.
TEST_F(MIReportFilesTest, AFailedQueryLeavesTheEarlierFileAndListsNothing)
{
    const QString summary = gSettings.ReportPath + QStringLiteral("Summary 04Mar2026.txt");
    const QString daily = gSettings.ReportPath + QStringLiteral("Transaction 04Mar2026.txt");
    writeFile(summary, 12, 's');
    exec(QStringLiteral("DROP TABLE TRANS_DET"));
    EXPECT_FALSE(GetSummaryData(QStringLiteral("0001"), MiDay, summary));
    EXPECT_EQ(fileBytes(summary), QByteArray(12, 's'));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: GetSummaryData")));
    EXPECT_FALSE(GetDailyData(QStringLiteral("0001"), MiDay, daily));
    EXPECT_FALSE(QFile::exists(daily));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: GetDailyData")));
}

TEST_F(MIReportFilesTest, ARangeWritesBothFilesOfEachDayThenTheBackupCopiesThem)
{
    // A keep period of 1 admits 4 to 5 March here; ARefusedRangeAsksForTheStartAgain shows 3 to 5
    // March refused under the same setting.
    SP.intKeepPeriod = 1;
    fixtureDay();
    reportView *viewer = openViewer(QStringLiteral("08"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("S08 Upload Machine MI Report"));
    EXPECT_EQ(viewer->fraSearchDate->title(), QStringLiteral("Enter Start Date:"));
    EXPECT_TRUE(viewer->cmdBackup->isVisible());
    EXPECT_FALSE(viewer->cmdBackup->isEnabled());
    EXPECT_FALSE(viewer->fraPreview->isVisible());
    type(viewer, QStringLiteral("040326"));
    press(viewer, QStringLiteral("ENTER"));
    EXPECT_EQ(viewer->fraSearchDate->title(), QStringLiteral("Enter End Date:"));
    // The field is emptied after the start date, so the end date does not run on from its digits.
    EXPECT_EQ(viewer->txtDate->text(), QString());
    type(viewer, QStringLiteral("050326"));
    press(viewer, QStringLiteral("ENTER"));

    const QString reports = gSettings.ReportPath;
    // Day by day, with each day's transaction file before its summary. 5 March has no deposits and
    // still gets both. The medium's list further down is sorted by name and so has another order.
    EXPECT_EQ(listed(viewer),
        QStringList({ reports + "Transaction 04Mar2026.txt", reports + "Summary 04Mar2026.txt",
            reports + "Transaction 05Mar2026.txt", reports + "Summary 05Mar2026.txt" }));
    EXPECT_EQ(viewer->lblInstruction->text(),
        QStringLiteral("MI REPORT GENERATED SUCCESSFULLY. \r\nPLEASE PRESS 'BACKUP' TO COPY INTO DISKETTES"));
    EXPECT_TRUE(viewer->cmdBackup->isEnabled());
    EXPECT_FALSE(viewer->txtDate->isVisible());
    EXPECT_FALSE(viewer->fraSearchDate->isVisible());
    EXPECT_TRUE(journal().contains("MIV 0001 MI REPORT GENERATED\r\n"));
    EXPECT_TRUE(prompter.boxes.isEmpty());

    insertMedium();
    viewer->cmdBackup->click();
    EXPECT_EQ(mediumFiles(),
        QStringList({ "Summary 04Mar2026.txt", "Summary 05Mar2026.txt", "Transaction 04Mar2026.txt",
            "Transaction 05Mar2026.txt" }));
    EXPECT_EQ(titles(), QStringList({ "Insert Floppy Disk", "Backup Complete" }));
    EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("Please Ensure that Floppy Disk Is Inserted."));
    EXPECT_TRUE(journal().contains("MIV 0001 UPLOAD MACHINE MI REPORT\r\n"));
    EXPECT_EQ(fileBytes(onMedium(QStringLiteral("Summary 04Mar2026.txt"))),
        fileBytes(reports + QStringLiteral("Summary 04Mar2026.txt")));
}

TEST_F(MIReportFilesTest, ARefusedRangeAsksForTheStartAgain)
{
    SP.intKeepPeriod = 1;
    reportView *viewer = generate(QStringLiteral("030326"), QStringLiteral("050326"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->lblInstruction->text(), RefusedRangeText);
    EXPECT_EQ(viewer->fraSearchDate->title(), QStringLiteral("Enter Start Date:"));
    EXPECT_TRUE(viewer->txtDate->isVisible());
    EXPECT_EQ(viewer->txtDate->text(), QString());
    EXPECT_EQ(viewer->keypadTarget(), 1);
    EXPECT_FALSE(viewer->cmdBackup->isEnabled());
    EXPECT_EQ(viewer->List1->count(), 0);
    EXPECT_TRUE(QDir(gSettings.ReportPath).entryList({ QStringLiteral("*Mar2026.txt") }).isEmpty());
    EXPECT_FALSE(journal().contains("MI REPORT GENERATED"));

    // An empty first entry keeps the start empty: the next entry is the start again.
    press(viewer, QStringLiteral("ENTER"));
    type(viewer, QStringLiteral("050326"));
    press(viewer, QStringLiteral("ENTER"));
    type(viewer, QStringLiteral("050326"));
    press(viewer, QStringLiteral("ENTER"));
    // Two files are one day's pair: 050326 was taken first as the start and then as the end, which
    // could not be if the empty entry had counted as a start.
    EXPECT_EQ(viewer->List1->count(), 2);
}

TEST_F(MIReportFilesTest, AMissingReportFolderWritesNothingAndRefusesTheRange)
{
    const QString reports = gSettings.ReportPath;
    ASSERT_TRUE(QDir(reports).removeRecursively());
    reportView *viewer = generate(QStringLiteral("050326"), QStringLiteral("050326"));
    // The folder comes back before the assertions, since a fatal one would end the test without
    // it.
    QDir().mkpath(reports);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->lblInstruction->text(), RefusedRangeText);
    EXPECT_EQ(viewer->List1->count(), 0);
    // One entry each: the summary is still tried after the daily file has failed, and neither is
    // tried twice.
    EXPECT_EQ(log.count(QStringLiteral("Procedure: GetDailyData")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Procedure: GetSummaryData")), 1);
}

TEST_F(MIReportFilesTest, TheBackupOfTheFilesRetriesUntilEveryCopySucceeds)
{
    const QString reports = gSettings.ReportPath;
    // A listed file that has gone, then one that is there: the first copy
    // fails and the second succeeds, which is no complete backup.
    reportView *viewer = generate(QStringLiteral("050326"), QStringLiteral("050326"));
    ASSERT_TRUE(viewer);
    ASSERT_EQ(viewer->List1->count(), 2);
    // The list keeps the name after the file is gone, so the backup meets a file it cannot copy.
    // It goes on to the next one, but the retry question then takes the place of the success
    // message, and the journal line stays out.
    QFile::remove(reports + QStringLiteral("Transaction 05Mar2026.txt"));
    insertMedium();
    viewer->cmdBackup->click();
    EXPECT_EQ(titles(), QStringList({ "Insert Floppy Disk", "Retry Backup" }));
    EXPECT_EQ(mediumFiles(), QStringList({ "Summary 05Mar2026.txt" }));
    EXPECT_FALSE(journal().contains("UPLOAD MACHINE MI REPORT"));

    // Neither files nor a medium: both messages before the retry question.
    prompter.boxes.clear();
    QFile::remove(reports + QStringLiteral("Summary 05Mar2026.txt"));
    // One missing file of two brought no Copy File Error above; with no file left and no medium,
    // both errors are shown, the files' first.
    media.list.clear();
    viewer->cmdBackup->click();
    EXPECT_EQ(titles(),
        QStringList({ "Insert Floppy Disk", "Copy File Error", "Disk Drive Access Error", "Retry Backup" }));
    EXPECT_EQ(prompter.boxes.at(1).text,
        QStringLiteral("Files not found.\r\nThe files has not been copied to your floppy disk.\r\nPlease try again."));
}

} // namespace
