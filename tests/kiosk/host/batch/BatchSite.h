/*
 * Sets up a temporary site with one known deposit for the batch tests, and gives them helpers to
 * fill it and to look at the outcome. SetUp fixes the time, starts the site, collects log lines
 * and fills in the deposit record; the database stays without that deposit until a test calls
 * insertDeposit. The constants, the record, the table rows and the image names all describe the
 * same transaction, so they must be changed together. The read helpers return plain strings and
 * numbers that a test can compare directly.
 */
#pragma once

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"
#include "tests/support/TempSite.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

// A started site with a still clock, the log lines of the test, and the
// deposit of machine 07, transaction 42 on business date 5 March 2026.
class BatchSite : public ::testing::Test
{
protected:
    static inline const QString MachId = QStringLiteral("07");
    static inline const QString Day = QStringLiteral("2026-03-05");
    static constexpr int TransNo = 42;
    static constexpr int HeadId = 1;
    // Day, month, year, machine and six-digit transaction number run together: 05 03 26 07 000042.
    // It is a literal, so it does not follow a change to Day, MachId or TransNo.
    static inline const QString Batch = QStringLiteral("05032607000042");

    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        // Installed before the site starts, so the start already sees the still time. The logger
        // is connected only afterwards, which keeps the lines of the start itself out of logLines.
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.start());
        QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent, &frmLogger::instance(),
            [this](const QString &line) { logLines << line; });
        SP.strMachID = MachId;
        tr.strmachid = MachId;
        tr.intheadid = HeadId;
        tr.strdt = Day;
        tr.strbussdate = Day;
        tr.inttransno = TransNo;
        // Ends in a slash because file names are appended to it directly.
        deposit.BussDateFolder = site.path() + QStringLiteral("TempRecon/05Mar26/");
        ASSERT_TRUE(QDir().mkpath(deposit.BussDateFolder));
    }
    void TearDown() override
    {
        // The logger outlives the fixture and is also the receiver of the connection, so Qt would
        // not drop it when the fixture goes. The lambda would then write to a logLines that no
        // longer exists.
        QObject::disconnect(
            &frmLogger::instance(), &frmLogger::NotifyEvent, &frmLogger::instance(), nullptr);
        // The clock is a member of this fixture and must not stay installed after it.
        Clock::setInstance(nullptr);
    }

    Database &db() { return *gSettings.DBConn; }

    // The deposit head and one TRANS_DET row per cheque, images named as the
    // scanner handling names them.
    void insertDeposit(int ttlChq, int cheques, const QString &ref = QStringLiteral("REF01"),
        const QString &acc = QStringLiteral("12345678901"))
    {
        // ttlChq is only the total stated in the head, while cheques is the number of rows added
        // below, so a test can make the two differ.
        ASSERT_TRUE(
            db().execute(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, "
                                        "TRANS_NO, ACC_NO, TTL_CHQ, TTL_AMT, "
                                        "BUSS_DATE, REF_NO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                { MachId, HeadId, Day, QStringLiteral("2026-03-05 09:05:07"), TransNo, acc, ttlChq, 1250,
                    Day, ref }));
        for (int i = 1; i <= cheques; ++i)
            insertCheque(i, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    // i sets the sequence number and the default cheque number, nn only the image names. With i =
    // 1 and nn = "01" the row gets SEQ_NO 1001 and the front image 05Mar26/05032607000042F01.jpg,
    // a path relative to TempRecon.
    void insertCheque(int i, const QString &nn, const QString &chqNo = QString())
    {
        TransDetRow row;
        row.MACH_ID = MachId;
        row.HEAD_ID = HeadId;
        row.TRANS_NO = TransNo;
        row.DT = Day;
        row.SEQ_NO = 1000 + i;
        row.FRONT = QStringLiteral("05Mar26/") + Batch + QStringLiteral("F") + nn
            + QStringLiteral(".jpg");
        row.REAR = QStringLiteral("05Mar26/") + Batch + QStringLiteral("R") + nn
            + QStringLiteral(".jpg");
        // An empty chqNo selects a default: eight digits for odd i, six for even, so two cheques
        // already cover both lengths.
        row.CHQ_NO = chqNo.isEmpty()
            ? (i % 2 ? QStringLiteral("12345678") : QStringLiteral("654321"))
            : chqNo;
        row.CHQ_BANK = QStringLiteral("024");
        row.CHQ_BRANCH = QStringLiteral("123");
        row.CHQ_ACC = QStringLiteral("1234567");
        row.CHQ_CHECK_DIGIT = QStringLiteral("5");
        row.CHQ_TYPE = QStringLiteral("1");
        ASSERT_TRUE(InsertTransDet(row));
    }

    // The deposit credits a card: its head keeps the number masked, and
    // sealed with the site's card key.
    void creditCard(const QString &number)
    {
        // There is no WHERE, so every head in the table is changed; insertDeposit has to come
        // first, or there is no row to update.
        ASSERT_TRUE(db().execute(QStringLiteral("UPDATE TRANS_HEAD SET ACC_NO = ?, ACC_NO_SEALED = ?"),
                                 { MaskCardNumber(number), CardKeys::seal(number) }));
    }

    // The files a cheque leaves in the business-date folder.
    QStringList writeChequeImages(int cheques)
    {
        // Three files per cheque, returned in the order written: two cheques give six names. Each
        // file holds its own name, so a test can tell from the content which image ended up where.
        QStringList names;
        for (int i = 1; i <= cheques; ++i) {
            const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            for (const QString &suffix : { QStringLiteral("F%1.jpg"), QStringLiteral("F%1.tif"),
                     QStringLiteral("R%1.tif") }) {
                const QString name = Batch + suffix.arg(nn);
                writeFile(deposit.BussDateFolder + name, QByteArray("image ") + name.toLatin1());
                names << name;
            }
        }
        return names;
    }
    static void writeFile(const QString &path, const QByteArray &data)
    {
        // An existing file is replaced, and the data is on disk for other readers once file is
        // closed on return.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(data);
    }
    static QByteArray readFile(const QString &path)
    {
        // A file that cannot be opened reads as empty, just like one with no content.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Queue rows as "POS|SESSION_ID|DATA|IND", by position.
    QStringList queueRows(const QString &table = QStringLiteral("MSGQUEUE"))
    {
        QStringList rows;
        // A null PROCESS_IND becomes an empty string, so such a row ends in a bar. Rows that share
        // a position are ordered by rowid, which keeps the result stable.
        Recordset r = db().query(
            QStringLiteral("SELECT QUEUE_POS, SESSION_ID, DATA, IFNULL(PROCESS_IND, '') FROM ")
            + table + QStringLiteral(" ORDER BY QUEUE_POS, rowid"));
        for (; !r.atEnd(); r.MoveNext())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(r.field(0).toString(), r.field(1).toString(), r.field(2).toString(),
                            r.field(3).toString());
        return rows;
    }
    int keySeq(const QString &key)
    {
        // Reads the stored number without advancing it.
        return db()
            .query(QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = ?"), { key })
            .field(0)
            .toInt();
    }
    int linesContaining(const QString &text) const
    {
        // Counts lines, not occurrences: a line holding the text twice adds 1.
        int n = 0;
        for (const QString &line : logLines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }

    TempSite site;
    // The deposit whose batch is built.
    Deposit deposit;
    // Refers into deposit, which must therefore be declared before it; a change through either
    // name is seen through both.
    TransHeadRecord &tr = deposit.tr;
    FakeClock clock { QDateTime(QDate(2026, 3, 5), QTime(18, 30, 0)) };
    QStringList logLines;
};
