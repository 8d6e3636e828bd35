#include "kiosk/host/queue/KioskUploadQueue.h"
#include "tests/kiosk/host/batch/BatchSite.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

// The kiosk and the uploader write the queue at the same time, each through
// its own connection. The uploader's side runs here as a child process (this
// test program again, in the role below) with the uploader's statements; its
// answer to a row goes into both tables in one transaction, or the kiosk could
// take the row between the two updates and the copy would keep 'KV'.

namespace {

const char *const ChildDatabase = "ZARN_QUEUE_UPLOADER_DB";
const char *const ChildRows = "ZARN_QUEUE_UPLOADER_ROWS";
constexpr int Deposits = 60;
constexpr int LimitMs = 60000; // a bound on a hung run, not a timing goal

// The uploader's read loop: takes the row at its read position as soon as it
// exists, advances the position, answers the row in both tables.
int runUploaderRole(const QString &file, int rows)
{
    Database db;
    QString error;
    if (!db.open(file, &error)) {
        fprintf(stderr, "open: %s\n", qPrintable(error));
        return 2;
    }
    QDeadlineTimer deadline(LimitMs);
    int answered = 0;
    while (answered < rows && !deadline.hasExpired()) {
        const Recordset seq
            = db.query(QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = 'MSGQUEUE'"));
        if (seq.isFailed()) {
            fprintf(stderr, "read position: %s\n", qPrintable(seq.error()));
            return 3;
        }
        const int pos = seq.field(0).toInt();
        const Recordset row = db.query(
            QStringLiteral("SELECT QUEUE_POS, DATA FROM MSGQUEUE WHERE QUEUE_POS = ?"), { pos });
        if (row.isFailed()) {
            fprintf(stderr, "read row: %s\n", qPrintable(row.error()));
            return 3;
        }
        if (!row.hasRows() || row.field(1).toString().trimmed().isEmpty())
            continue;
        const QString when
            = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString status = QStringLiteral("000NN") + row.field(1).toString();
        bool ok = db.execute(
            QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = ? WHERE SEQ_KEY = 'MSGQUEUE'"),
            { pos + 1 });
        Database::Transaction answer(db);
        ok = ok && answer.isActive();
        for (const QString &table : { QStringLiteral("MSGQUEUE"), QStringLiteral("MSGQUEUE_BAK") })
            ok = ok
                && db.execute(QStringLiteral("UPDATE ") + table
                        + QStringLiteral(" SET PROCESS_DT = ?, PROCESS_TM = ?, PROCESS_STATUS = ?, "
                                         "PROCESS_IND = 'KV' WHERE QUEUE_POS = ?"),
                    { when, when, status, pos });
        ok = ok
            && db.query(
                     QStringLiteral(
                         "INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('LASTQUEUEDID', '0') "
                         "ON CONFLICT (VAR_NM) DO UPDATE SET VAR_VALUE = '0'"))
                    .status()
                != Recordset::Status::Failed;
        ok = ok && answer.commit();
        if (!ok) {
            fprintf(stderr, "answer %d failed\n", pos);
            return 4;
        }
        ++answered;
    }
    return answered == rows ? 0 : 5;
}

TEST(QueueUploaderRole, Run)
{
    if (!qEnvironmentVariableIsSet(ChildDatabase))
        GTEST_SKIP() << "runs only as the uploader's side of QueueConcurrencyTest";
    EXPECT_EQ(runUploaderRole(
                  qEnvironmentVariable(ChildDatabase), qEnvironmentVariableIntValue(ChildRows)),
        0);
}

class QueueConcurrencyTest : public BatchSite
{
};

TEST_F(QueueConcurrencyTest, KioskAndUploaderWritingTogetherLoseNothing)
{
    QProcess uploader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildDatabase), site.databaseFile());
    env.insert(QString::fromLatin1(ChildRows), QString::number(Deposits));
    uploader.setProcessEnvironment(env);
    uploader.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=QueueUploaderRole.Run") });
    ASSERT_TRUE(uploader.waitForStarted());

    QStringList taken;
    int queued = 0;
    QDeadlineTimer deadline(LimitMs);
    while (taken.size() < Deposits && !deadline.hasExpired()) {
        if (queued < Deposits) {
            ++queued;
            ASSERT_TRUE(INSERTMSGQUEUE(
                QStringLiteral("S%1").arg(queued), QStringLiteral("/ready/%1.ZIP").arg(queued)));
        }
        const QString status = SCANMSGQUEUE();
        if (!status.isEmpty())
            taken << status;
    }
    ASSERT_TRUE(uploader.waitForFinished(LimitMs));
    const QByteArray childOutput
        = uploader.readAllStandardOutput() + uploader.readAllStandardError();
    EXPECT_EQ(uploader.exitCode(), 0) << childOutput.constData();
    EXPECT_FALSE(childOutput.contains("locked")) << childOutput.constData();

    // Every deposit got its own position, was answered once and taken once, in order.
    ASSERT_EQ(taken.size(), Deposits);
    for (int i = 1; i <= Deposits; ++i)
        EXPECT_EQ(taken.at(i - 1), QStringLiteral("000NN/ready/%1.ZIP").arg(i));
    for (const QString &table : { QStringLiteral("MSGQUEUE"), QStringLiteral("MSGQUEUE_BAK") }) {
        const QStringList rows = queueRows(table);
        ASSERT_EQ(rows.size(), Deposits) << table.toStdString();
        for (int i = 1; i <= Deposits; ++i)
            EXPECT_EQ(rows.at(i - 1), QStringLiteral("%1|S%1|/ready/%1.ZIP|DQ").arg(i))
                << table.toStdString();
    }
    EXPECT_EQ(keySeq(QStringLiteral("QUEUE_POS")), Deposits + 1);
    EXPECT_EQ(keySeq(QStringLiteral("MSGQUEUE")), Deposits + 1);
    EXPECT_FALSE(CheckQueue());
    EXPECT_EQ(linesContaining(QStringLiteral("locked")), 0);
    EXPECT_EQ(linesContaining(QStringLiteral("Error Number")), 0);
}

} // namespace
