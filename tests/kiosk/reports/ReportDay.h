#pragma once

#include "Golden.h"
#include "ReportsSite.h"

#include "kiosk/foundation/NamedValues.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportText.h"

// Rows as the kiosk writes them, and a day of them after the reconcile of
// 4 March 2026 18:00: deposits with and without faults, a jam in a numbered
// and in an unnumbered deposit, cards and cheques retained, unsent image
// batches on both sides of the last cut-off, and another machine's rows.
class ReportDayTest : public ReportsSite
{
protected:
    void SetUp() override
    {
        ReportsSite::SetUp();
        reconciled(QStringLiteral("2026-03-04 18:00:00"));
    }

    // A deposit's image batch state: 0 no images, -1 queued, 1 acknowledged.
    void joxSent(int headId, const QString &dt, int value, const QString &machId = QStringLiteral("0001"))
    {
        exec(QStringLiteral("UPDATE TRANS_HEAD SET JOX_SENT = ? WHERE MACH_ID = ? AND HEAD_ID = ? AND DT = ?"),
             { value, machId, headId, dt });
    }
    // The cheques of a numbered deposit, numbered on from firstSeqNo.
    void cheques(int headId, int transNo, const QString &dt, const QString &sorterGroup, int firstSeqNo, int count,
                 const QString &machId = QStringLiteral("0001"))
    {
        for (int i = 0; i < count; ++i) {
            const QString seq = QString::number(firstSeqNo + i);
            exec(QStringLiteral("INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, SORTER_GROUP, SEQ_NO, BIN_NO, "
                                "FRONT, REAR, MICR) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, '024123456789')"),
                 { machId, headId, transNo, dt, sorterGroup, firstSeqNo + i, dt + QStringLiteral("/F") + seq + ".jpg",
                   dt + QStringLiteral("/R") + seq + ".jpg" });
        }
    }
    // An event logged while a deposit is under way: severity "T" with the
    // deposit's keys and account, a card number masked as the kiosk logs it.
    void depositEvent(const QString &logTm, const QString &code, int headId, const QString &dt, const QString &accNo,
                      const QString &text = QString(), const QString &machId = QStringLiteral("0001"))
    {
        exec(QStringLiteral("INSERT INTO EVENT_LOG (LOG_DT, LOG_TM, MACH_ID, HEAD_ID, DT, SEVE_LEVEL, EXCEP_CODE, "
                            "ACC_NO, CHQ_ID, EVENT) VALUES (?, ?, ?, ?, ?, 'T', ?, ?, '', ?)"),
             { logTm.left(10), logTm, machId, headId, dt, code, maskStoredCardNumber(accNo), text });
    }
    // An event of the machine: no deposit keys, whatever the severity.
    void machineEvent(const QString &logTm, const QString &code, const QString &severity,
                      const QString &machId = QStringLiteral("0001"))
    {
        exec(QStringLiteral("INSERT INTO EVENT_LOG (LOG_DT, LOG_TM, MACH_ID, HEAD_ID, DT, SEVE_LEVEL, EXCEP_CODE, "
                            "ACC_NO, CHQ_ID, EVENT) VALUES (?, ?, ?, 0, NULL, ?, ?, '', '', '')"),
             { logTm.left(10), logTm, machId, severity, code });
    }
    // The business date a deposit's number belongs to: a later day than its
    // DT for a deposit made after the cut-off.
    void businessDate(int headId, const QString &dt, const QString &bussDate,
        const QString &machId = QStringLiteral("0001"))
    {
        exec(
            QStringLiteral(
                "UPDATE TRANS_HEAD SET BUSS_DATE = ? WHERE MACH_ID = ? AND HEAD_ID = ? AND DT = ?"),
            { bussDate, machId, headId, dt });
    }
    // A closed deposit of the business date of its day, with its start
    // marker and, for a numbered one, its cheques.
    void closedDeposit(int headId, const QString &tm, int transNo, const QString &accNo, int chequeCount,
                       qint64 cents, const QString &refNo, const QString &endTm, int jox, int firstSeqNo = 0,
                       const QString &machId = QStringLiteral("0001"))
    {
        const QString dt = tm.left(10);
        deposit(headId, tm, transNo, accNo, chequeCount, cents, refNo, machId, endTm);
        businessDate(headId, dt, dt, machId);
        joxSent(headId, dt, jox, machId);
        depositEvent(tm, QStringLiteral("1"), headId, dt, QString(), QStringLiteral("TRANSACTION START"), machId);
        if (transNo > 0)
            cheques(headId, transNo, dt, QStringLiteral("12"), firstSeqNo, chequeCount, machId);
    }

    void kioskDay()
    {
        // The last cut-off the host gave was yesterday's: every deposit of
        // today belongs to the next business date.
        SetNVR(QStringLiteral("CurrCutOffDt"), QStringLiteral("04/03/2026 17:00"));
        ForgetCutOffTime();

        // Before the reconcile: out of every report, events included, but for
        // the unsent cheque details, which list it while Jox has not
        // acknowledged its images.
        closedDeposit(6, "2026-03-04 17:00:00", 11, "123456789012", 1, 100, "", "2026-03-04 17:01:00", -1, 4400);
        depositEvent("2026-03-04 17:00:50", "13", 6, "2026-03-04", "123456789012", "CHEQUE RETAINED = 1");
        // The evening after it, an unsent batch of the closed business date;
        // made after the cut-off, its number is one of the next business date.
        closedDeposit(7, "2026-03-04 19:30:00", 12, "123456789012", 2, 250000, "AB", "2026-03-04 19:31:40", -1, 4501);
        businessDate(7, "2026-03-04", "2026-03-05");

        const QString day = QStringLiteral("2026-03-05");
        machineEvent("2026-03-05 08:40:00", "2002", "I");
        machineEvent("2026-03-05 08:45:00", "2127", "T");
        machineEvent("2026-03-05 08:50:00", "2024", "I");
        machineEvent("2026-03-05 08:55:00", "2041", "I");
        closedDeposit(1, "2026-03-05 09:15:00", 1, "123456789012", 3, 125000, "881", "2026-03-05 09:16:35", 1, 4503);
        closedDeposit(2, "2026-03-05 10:20:30", 2, "4123456789012345", 1, 50, "", "2026-03-05 10:21:30", -1, 42);
        exec(QStringLiteral("UPDATE TRANS_DET SET SORTER_GROUP = '7' WHERE SEQ_NO = 42"));
        // A jam before any code line was read: no transaction number.
        closedDeposit(3, "2026-03-05 11:00:00", 0, "123456789012", 0, 0, "", "2026-03-05 11:02:00", 0);
        depositEvent("2026-03-05 11:01:10", "2156", 3, day, "123456789012");
        // Every cheque returned, and the card kept at the time-out.
        closedDeposit(4, "2026-03-05 11:30:00", 3, "4123456789019999", 0, 0, "", "2026-03-05 11:32:00", 0);
        depositEvent("2026-03-05 11:31:30", "2054", 4, day, "4123456789019999");
        // A jam in a numbered deposit; the scanner flushed two cheques and
        // the deposit kept two back.
        closedDeposit(5, "2026-03-05 12:45:00", 4, "123456789013", 4, 1234567, "2291", "2026-03-05 12:58:00", -1, 4506);
        depositEvent("2026-03-05 12:50:00", "2156", 5, day, "123456789013");
        machineEvent("2026-03-05 12:51:00", "2249", "I");
        machineEvent("2026-03-05 12:52:00", "2247", "I");
        depositEvent("2026-03-05 12:57:00", "13", 5, day, "123456789013", "CHEQUE RETAINED = 2");
        // An endorsement printer failure, and the card kept at the time-out.
        closedDeposit(6, "2026-03-05 13:10:00", 5, "987654321098", 2, 9900001, "123456", "2026-03-05 13:14:30", 1, 4510);
        depositEvent("2026-03-05 13:12:00", "2266", 6, day, "987654321098");
        depositEvent("2026-03-05 13:14:00", "2128", 6, day, "987654321098", "412345******2345");

        // Another machine in the same database.
        closedDeposit(1, "2026-03-05 10:00:00", 1, "123456789012", 5, 500000, "X", "2026-03-05 10:02:00", -1, 9001,
                      QStringLiteral("0002"));
        depositEvent("2026-03-05 10:01:00", "2156", 1, day, "123456789012", QString(), QStringLiteral("0002"));
        machineEvent("2026-03-05 10:05:00", "2041", "I", QStringLiteral("0002"));
        machineEvent("2026-03-05 10:06:00", "2249", "I", QStringLiteral("0002"));

        // The pockets hold the day's cheques.
        exec(QStringLiteral("UPDATE CHQBIN SET CHQ_NO = CASE BIN_NO WHEN 1 THEN 5 WHEN 2 THEN 3 WHEN 4 THEN 2 ELSE 0 END"));
    }

    ReportPeriod period() { return CurrentReportPeriod(db(), clock.now()); }
    QString outputFile() const { return gSettings.ReportPath + QStringLiteral("output.txt"); }
    QByteArray written(const ReportText &report)
    {
        WriteReportFile(outputFile(), report);
        return fileBytes(outputFile());
    }
};
