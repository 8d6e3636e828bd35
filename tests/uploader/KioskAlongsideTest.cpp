/*
 * Runs the uploader while a second process writes queue rows into the same SQLite database file,
 * and checks that 20 rows arrive at the simulated host in order, each with its answer stored. The
 * test queues one row per pass through a pipe to the sqlite3 shell, ticks the uploader, and
 * repeats until the queue has been read to its end. The two sides share nothing but that file, so
 * they meet real database locks.
 */
#include "UploaderFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The kiosk's side of the queue, written by another process (the sqlite3
// shell) on its own connection to the same database file, in the kiosk's
// order: counter first, then the row, then its copy, each a statement of its
// own; every fifth row inside a transaction that holds the write lock for a
// moment; and the kiosk taking answered rows ("DQ") meanwhile.
class KioskProcess
{
public:
    bool start(const QString &databaseFile)
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            return false;
        m_process.start(shell, { QStringLiteral("-batch"), databaseFile });
        if (!m_process.waitForStarted(5000))
            return false;
        // The shell waits up to 20 s for a lock instead of failing at once, and goes on with later
        // statements if one fails.
        send(".timeout 20000\n.bail off\n");
        return true;
    }

    void queue(qint64 position, const QString &file, bool holdLock)
    {
        QByteArray sql;
        // IMMEDIATE takes the write lock at once, so with the 0.2 s sleep before COMMIT the
        // uploader's ticks run against a locked database.
        if (holdLock)
            sql += "BEGIN IMMEDIATE;\n";
        // This is the writer's counter, QUEUE_POS; the uploader's read position is the separate
        // KEYSEQ row MSGQUEUE.
        sql += "UPDATE KEYSEQ SET NEXT_SEQ = " + QByteArray::number(position + 1) + " WHERE SEQ_KEY = 'QUEUE_POS';\n";
        for (const char *table : { "MSGQUEUE", "MSGQUEUE_BAK" }) {
            sql += "INSERT INTO " + QByteArray(table)
                + " (ENTRY_DT, ENTRY_TM, DATA, SESSION_ID, QUEUE_POS) VALUES (datetime('now'), datetime('now'), '"
                + file.toUtf8() + "', 'S" + QByteArray::number(position) + "', " + QByteArray::number(position)
                + ");\n";
        }
        if (holdLock)
            sql += ".shell sleep 0.2\nCOMMIT;\n";
        sql += "UPDATE MSGQUEUE SET PROCESS_IND = 'DQ' WHERE PROCESS_IND = 'KV';\n";
        send(sql);
    }

    bool finish()
    {
        send(".quit\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(20000) && m_process.exitCode() == 0;
    }

    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    void send(const QByteArray &text) { m_process.write(text); }

    QProcess m_process;
};

using UploaderWithKiosk = UploaderFixture;

} // namespace

TEST_F(UploaderWithKiosk, RowsQueuedByTheKioskFromAnotherProcessAreAllUploadedInOrder)
{
    constexpr int RowCount = 20;
    ASSERT_TRUE(start());
    KioskProcess kioskProcess;
    if (!kioskProcess.start(site.databaseFile()))
        GTEST_SKIP() << "the sqlite3 shell is not installed";

    QStringList files;
    for (int i = 1; i <= RowCount; ++i)
        files << readyFile(QStringLiteral("CQ20260302_01_%1.ZIP").arg(i, 6, 10, QLatin1Char('0')));

    int queued = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 60000) {
        if (queued < RowCount) {
            ++queued;
            kioskProcess.queue(queued, files.at(queued - 1), queued % 5 == 0);
        }
        tick();
        QCoreApplication::processEvents();
        // The read position is 21 once row 20 has been taken, but it moves before the answer is
        // recorded, so the loop also waits until the upload is no longer busy.
        if (readPosition() == RowCount + 1 && !window->upload().busy())
            break;
    }
    ASSERT_TRUE(kioskProcess.finish()) << kioskProcess.errors().toStdString();

    const QList<JoxSim::Upload> uploads = jox.uploads();
    ASSERT_EQ(uploads.size(), RowCount);
    for (int i = 0; i < RowCount; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(uploads.at(i).fileName, files.at(i).section(QLatin1Char('/'), -1));
        for (const QString &table : { QStringLiteral("MSGQUEUE"), QStringLiteral("MSGQUEUE_BAK") }) {
            const Answer row = answer(table, i + 1);
            EXPECT_TRUE(row.status.startsWith(QLatin1String("000NN"))) << table.toStdString();
            // Either value is right: an answered row carries KV until the kiosk's next update
            // turns it into DQ, and that update touches MSGQUEUE only.
            EXPECT_TRUE(row.indicator == QLatin1String("KV") || row.indicator == QLatin1String("DQ"));
        }
        EXPECT_FALSE(QFile::exists(files.at(i)));
        EXPECT_TRUE(QFile::exists(doneFolder() + files.at(i).section(QLatin1Char('/'), -1)));
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("Error Number")));
}
