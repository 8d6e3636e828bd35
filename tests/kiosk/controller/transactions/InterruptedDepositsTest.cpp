// What engine start does with the deposits a kill or a power cut left
// unfinished: open ones are closed as failures, closed ones whose batch was
// never queued get their batch.

#include "tests/kiosk/controller/transactions/ChequeStageFixture.h"

#include "kiosk/host/batch/BatchNames.h"
#include "kiosk/reports/HardwareFailureReport.h"
#include "kiosk/reports/ReportPeriod.h"

#include <QFileInfo>

namespace {

const QString Batch = QStringLiteral("12081007000042");

} // namespace

class InterruptedDepositsTest : public ChequeStageFixture
{
protected:
    void SetUp() override
    {
        ChequeStageFixture::SetUp();
        batchFolder = main->businessDateFolder(BussDate);
        QDir().mkpath(batchFolder);
        QDir().mkpath(gSettings.JoxReadyPath);
    }

    // The open deposit of the fixture after the request of this audit
    // number (0: no request went out), with n recorded cheques whose images
    // are in the batch folder; authorised or not.
    void depositWithCheques(int n, bool authorised, int atsn = 17)
    {
        main->deposit().tr.inttransno = 42;
        main->deposit().tr.intatsn = atsn;
        if (authorised)
            main->deposit().tr.strnar1 = QStringLiteral("DEPOSIT ACCEPTED");
        ASSERT_TRUE(UpdateTransHead(main->deposit().tr));
        for (int i = 1; i <= n; ++i) {
            const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            TransDetRow row;
            row.MACH_ID = main->deposit().tr.strmachid;
            row.HEAD_ID = main->deposit().tr.intheadid;
            row.TRANS_NO = 42;
            row.DT = BussDate;
            row.SORTER_GROUP = QStringLiteral("12");
            row.SEQ_NO = 100000 + i;
            row.FRONT = DayFolder + QLatin1Char('\\') + Batch + QLatin1Char('F') + nn + QStringLiteral(".jpg");
            row.REAR = DayFolder + QLatin1Char('\\') + Batch + QLatin1Char('R') + nn + QStringLiteral(".jpg");
            row.CHQ_BANK = QStringLiteral("024");
            row.MICR = QStringLiteral("o00010%1o024d001t1234567890o01").arg(i);
            ASSERT_TRUE(InsertTransDet(row));
            for (const QString &name : { QLatin1Char('F') + nn + QStringLiteral(".jpg"), QLatin1Char('F') + nn + QStringLiteral(".tif"),
                                         QLatin1Char('R') + nn + QStringLiteral(".tif") })
                writeFile(batchFolder + Batch + name);
        }
        ClearTrans(main->deposit());
    }

    static void writeFile(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("image");
    }

    QStringList queuedFiles() const
    {
        QStringList files;
        Recordset rows = gSettings.DBConn->query(QStringLiteral("SELECT DATA FROM MSGQUEUE_BAK ORDER BY QUEUE_POS"));
        for (; rows.hasRows() && !rows.atEnd(); rows.MoveNext())
            files << rows.field(0).toString();
        return files;
    }

    QVariantList head(const QString &columns, int headId) const
    {
        Recordset rows = gSettings.DBConn->query(QStringLiteral("SELECT ") + columns
                                                     + QStringLiteral(" FROM TRANS_HEAD WHERE HEAD_ID = ?"),
                                                 { headId });
        return rows.hasRows() ? rows.rows().first() : QVariantList();
    }

    QString batchFolder;
};

// Killed at the receipt choice: two cheques recorded, Tesk had authorised
// the deposit, the third cheque's copy was being written.
TEST_F(InterruptedDepositsTest, AnOpenDepositClosesAsAFailureAndItsBatchIsQueued)
{
    const int headId = main->deposit().tr.intheadid;
    depositWithCheques(2, true);
    writeFile(batchFolder + Batch + QStringLiteral("F03.jpg"));
    KioskStatus::instance().flags.HostOnline = true;

    main->session().closeInterruptedDeposits();
    EXPECT_EQ(head(QStringLiteral("TTL_CHQ, TTL_AMT, CAS_PRINT, JOX_SENT, END_TM"), headId),
              QVariantList({ 2, 123456, 0, -1, QStringLiteral("2010-08-12 10:05:00") }));
    // The card host is told the machine failed, with what it was asked.
    ASSERT_EQ(completionsSent(), QStringList({ QStringLiteral("4054") }));
    const QString completion = agent.sendQueue().entries().last().text;
    // Card flag, audit number of the request and amount.
    EXPECT_TRUE(completion.contains(QStringLiteral("T0170000123456"))) << completion.toStdString();
    // The event log tells what happened, no scanner fault: the hardware
    // failure report does not list the deposit. The journal tells the close.
    ReportPeriod day;
    day.cutOff = day.start = QDateTime(QDate(2010, 8, 12), QTime(0, 0));
    day.end = QDateTime(QDate(2010, 8, 12), QTime(23, 59, 59));
    const QString report = HardwareFailureReport::build(*gSettings.DBConn, SP.strMachID, day).content;
    EXPECT_FALSE(report.contains(QStringLiteral("H/W Failure Trx count"))) << report.toStdString();
    Recordset fault = gSettings.DBConn->query(
        QStringLiteral("SELECT HEAD_ID, DT, SEVE_LEVEL FROM EVENT_LOG WHERE EXCEP_CODE = '2302'"));
    ASSERT_TRUE(fault.hasRows());
    EXPECT_EQ(fault.field(0).toInt(), headId);
    EXPECT_EQ(fault.field(2).toString(), QStringLiteral("T"));
    EXPECT_TRUE(eventCodes().filter(QStringLiteral("2291")).isEmpty()) << eventCodes().join(u' ').toStdString();
    EXPECT_EQ(eventCodes().last(), QStringLiteral("16"));
    const QString journal = journalSince();
    EXPECT_TRUE(journal.startsWith(QStringLiteral("TOTAL NO OF CHEQUE\r\n  ACCEPTED =  002  REJECTED =  000\r\n"
                                                  "CAS PRINTED: N\r\nCAS INFO: 12Aug2010 10:00:00    07\r\n")))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("REF1\r\nAccepted\r\n")));
    EXPECT_TRUE(journal.contains(QStringLiteral("TOTAL THB1,234.56              4054")));
    EXPECT_TRUE(journal.contains(QStringLiteral("2302 - Deposit interrupted by a restart,\r\nclosed at start-up\r\n")))
        << journal.toStdString();
    EXPECT_TRUE(main->deposit().tr.strdt.isEmpty()) << "nothing of it stays in the record of the next deposit";

    main->session().queueUnqueuedBatches();
    const QString zip = gSettings.JoxReadyPath + Batch + QStringLiteral(".ZIP");
    EXPECT_EQ(queuedFiles(), QStringList({ zip }));
    EXPECT_TRUE(QFileInfo::exists(zip));
    EXPECT_FALSE(QFileInfo::exists(batchFolder + Batch + QStringLiteral("F03.jpg")))
        << "the copy of an unrecorded cheque stays out of the batch";
    EXPECT_TRUE(QFileInfo::exists(batchFolder + Batch + QStringLiteral(".xml")));

    // A second start finds everything done.
    main->session().closeInterruptedDeposits();
    main->session().queueUnqueuedBatches();
    EXPECT_EQ(queuedFiles().size(), 1);
    EXPECT_EQ(completionsSent().size(), 1);
}

// A cut-off at 09:30: the deposit of 09:15 was number 42 of business date 12
// August, the one killed at 10:05 number 42 of 13 August; both of DT 12 August.
TEST_F(InterruptedDepositsTest, AnOpenDepositCountsOnlyItsOwnCheques)
{
    const int killed = main->deposit().tr.intheadid;
    const int earlier = killed + 1;
    Database &db = *gSettings.DBConn;
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, TRANS_NO, TTL_CHQ, "
                                          "TTL_AMT, BUSS_DATE, END_TM, JOX_SENT) VALUES (?, ?, ?, ?, 42, 3, 300, ?, ?, 1)"),
                           { SP.strMachID, earlier, BussDate, BussDate + QStringLiteral(" 09:15:00"), BussDate,
                             BussDate + QStringLiteral(" 09:16:00") }));
    main->deposit().tr.inttransno = 42;
    main->deposit().tr.strbussdate = QStringLiteral("2010-08-13");
    ASSERT_TRUE(UpdateTransHead(main->deposit().tr));
    const struct
    {
        int headId;
        const char *front;
    } cheques[] = {
        { earlier, "12Aug10\\12081007000042F01.jpg" },
        { earlier, "12Aug10\\12081007000042F02.jpg" },
        { earlier, "12Aug10\\12081007000042F03.jpg" },
        { killed, "13Aug10\\13081007000042F01.jpg" },
        { killed, "13Aug10\\13081007000042F02.jpg" },
    };
    for (const auto &cheque : cheques)
        ASSERT_TRUE(db.execute(
            QStringLiteral("INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, FRONT) VALUES (?, ?, 42, ?, ?)"),
            { SP.strMachID, cheque.headId, BussDate, QString::fromLatin1(cheque.front) }));
    ClearTrans(main->deposit());

    main->session().closeInterruptedDeposits();
    EXPECT_EQ(head(QStringLiteral("TTL_CHQ, JOX_SENT"), killed), QVariantList({ 2, -1 }));
    EXPECT_TRUE(journalSince().startsWith(QStringLiteral("TOTAL NO OF CHEQUE\r\n  ACCEPTED =  002  REJECTED =  000\r\n")))
        << journalSince().toStdString();
    EXPECT_EQ(head(QStringLiteral("TTL_CHQ, JOX_SENT"), earlier), QVariantList({ 3, 1 })) << "the earlier deposit as it was";
}

// Killed after the deposit request went out and before its answer was
// recorded: the card host may hold an authorisation, so it gets the
// machine's failure for the request's audit number and amount, as an
// authorised deposit does.
TEST_F(InterruptedDepositsTest, ADepositRequestWithoutARecordedAnswerIsCompleted)
{
    KioskStatus::instance().flags.HostOnline = true;
    const int headId = main->deposit().tr.intheadid;
    depositWithCheques(0, false);
    main->session().closeInterruptedDeposits();
    EXPECT_EQ(head(QStringLiteral("TTL_CHQ, JOX_SENT, END_TM"), headId),
        QVariantList({ 0, 0, QStringLiteral("2010-08-12 10:05:00") }));
    ASSERT_EQ(completionsSent(), QStringList({ QStringLiteral("4054") }));
    const QString completion = agent.sendQueue().entries().last().text;
    EXPECT_TRUE(completion.contains(QStringLiteral("T0170000123456"))) << completion.toStdString();
    const QString journal = journalSince();
    EXPECT_TRUE(journal.contains(QStringLiteral("TRANSACTION CANCELLED\r\nCAS PRINTED: N\r\n")));
    EXPECT_TRUE(journal.contains(QStringLiteral("TOTAL THB1,234.56              4054")))
        << journal.toStdString();

    // A second start finds it closed.
    main->session().closeInterruptedDeposits();
    EXPECT_EQ(completionsSent().size(), 1);
}

// Killed before the deposit request went out, or working offline: no
// completion; without cheques nothing is handed to the upload.
TEST_F(InterruptedDepositsTest, WithoutAnAuthorisationNoCompletionIsSent)
{
    for (const bool online : { true, false }) {
        SCOPED_TRACE(online);
        KioskStatus::instance().flags.HostOnline = online;
        const int headId = main->deposit().tr.intheadid;
        depositWithCheques(0, !online, online ? 0 : 17);
        main->session().closeInterruptedDeposits();
        EXPECT_EQ(head(QStringLiteral("TTL_CHQ, JOX_SENT, END_TM"), headId),
                  QVariantList({ 0, 0, QStringLiteral("2010-08-12 10:05:00") }));
        EXPECT_TRUE(completionsSent().isEmpty());
        EXPECT_TRUE(journalSince().contains(QStringLiteral("TRANSACTION CANCELLED\r\nCAS PRINTED: N\r\n")));
        main->session().queueUnqueuedBatches();
        EXPECT_TRUE(queuedFiles().isEmpty());
        startDeposit();
    }
}

// Killed between the close and the queue row: the deposit is closed and
// unsent, its zip may be there, but no queue row names it.
TEST_F(InterruptedDepositsTest, AClosedDepositWithoutAQueueRowGetsItsBatch)
{
    depositWithCheques(1, true);
    Database &db = *gSettings.DBConn;
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE TRANS_HEAD SET TTL_CHQ = 1, JOX_SENT = -1, END_TM = ?"),
                           { QStringLiteral("2010-08-12 10:04:00") }));
    writeFile(gSettings.JoxReadyPath + Batch + QStringLiteral(".ZIP"));
    main->session().closeInterruptedDeposits();
    EXPECT_TRUE(completionsSent().isEmpty());
    main->session().queueUnqueuedBatches();
    EXPECT_EQ(queuedFiles(), QStringList({ gSettings.JoxReadyPath + Batch + QStringLiteral(".ZIP") }));
    EXPECT_GT(QFileInfo(gSettings.JoxReadyPath + Batch + QStringLiteral(".ZIP")).size(), 5);
    main->session().queueUnqueuedBatches();
    EXPECT_EQ(queuedFiles().size(), 1);
}
