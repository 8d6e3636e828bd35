/*
 * Sets up the surroundings the uploader tests share: a temporary site folder, a simulated Jox
 * host, a clock under the test's control and a database connection that plays the kiosk. SetUp
 * builds the uploader window but does not start it, so a test can still change settings before it
 * calls start(). The helpers then write rows and counters as the kiosk would, and read back
 * answers, counters and log text from the database and the log files.
 */
#include "UploaderFixture.h"

#include "tools/certs/TestCertificates.h"
#include "uploader/UploaderLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

// The folder is static, so the certificates are made once per test process and shared by its
// tests. A failure to create them is recorded, but the path is still returned.
QString uploaderCertFolder()
{
    static QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("certs"));
    if (!QDir(folder).exists()) {
        QString error;
        if (!TestCertificates::create(folder, &error))
            ADD_FAILURE() << error.toStdString();
    }
    return folder;
}

void UploaderFixture::SetUp()
{
    ASSERT_TRUE(site.isValid()) << site.error().toStdString();
    Clock::setInstance(&clock);
    qputenv("ZARN_CERT_DIR", QFile::encodeName(uploaderCertFolder()));
    QString error;
    ASSERT_TRUE(jox.start(uploaderCertFolder(), 0, &error)) << error.toStdString();
    // Port 0 lets the system choose a free port, so the real number is known only now and must be
    // in the ini before start().
    site.setIni(QStringLiteral("JOXPARAMSKELV"), QStringLiteral("PortNo"), QString::number(jox.port()));
    ASSERT_TRUE(kiosk.open(site.databaseFile(), &error)) << error.toStdString();
    setNamed(QStringLiteral("CanWork"), QStringLiteral("True"));

    UploaderLog::instance().reset();
    auto fake = std::make_unique<FakePinger>();
    // The window takes ownership of the pinger; this plain pointer stays valid only as long as the
    // window does.
    pinger = fake.get();
    timings.tickMs = 50;
    timings.echoTimeoutMs = 10;
    window = std::make_unique<frmUpload>(std::make_unique<modUpload>(site.path(), std::move(fake), timings));
}

// The window goes first, while the clock, database and host it works with still exist. The clock
// is a member of the fixture, so the global pointer to it must be cleared before the fixture is
// destroyed.
void UploaderFixture::TearDown()
{
    window.reset();
    kiosk.close();
    jox.stop();
    Clock::setInstance(nullptr);
    qunsetenv("ZARN_CERT_DIR");
}

bool UploaderFixture::start(const QStringList &arguments)
{
    return window->Form_Load(arguments) && window->started();
}

// Writes the row and its copy under the same position, without moving the kiosk's own counter. A
// failed ASSERT here ends only this helper, not the test that called it.
void UploaderFixture::queueRow(qint64 position, const QString &data, const QString &sessionId)
{
    const QString now = clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const char *table : { "MSGQUEUE", "MSGQUEUE_BAK" }) {
        ASSERT_TRUE(kiosk.execute(QStringLiteral("INSERT INTO %1 (ENTRY_DT, ENTRY_TM, DATA, SESSION_ID, QUEUE_POS) "
                                                 "VALUES (?, ?, ?, ?, ?)")
                                      .arg(QString::fromLatin1(table)),
                                  { now, now, data, sessionId, position }));
    }
}

void UploaderFixture::setNamed(const QString &name, const QString &value)
{
    // Inserts the name or overwrites its value, so callers need not know whether it is already
    // there.
    ASSERT_TRUE(kiosk.execute(QStringLiteral("INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES (?, ?) "
                                             "ON CONFLICT (VAR_NM) DO UPDATE SET VAR_VALUE = excluded.VAR_VALUE"),
                              { name, value }));
}

QString UploaderFixture::named(const QString &name)
{
    const Recordset rows = kiosk.query(QStringLiteral("SELECT VAR_VALUE FROM TEMP_TABLE WHERE VAR_NM = ?"), { name });
    return rows.hasRows() ? rows.field(0).toString() : QString();
}

void UploaderFixture::setReadPosition(qint64 position)
{
    // Changes an existing counter only; it does not bring back a deleted one.
    ASSERT_TRUE(kiosk.execute(QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = ? WHERE SEQ_KEY = 'MSGQUEUE'"), { position }));
}

// Gives -1 when the counter row is missing, which differs from a stored 0.
qint64 UploaderFixture::readPosition()
{
    const Recordset rows = kiosk.query(QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = 'MSGQUEUE'"));
    return rows.hasRows() ? rows.field(0).toLongLong() : -1;
}

// Positions can repeat in MSGQUEUE_BAK, so the row inserted last is read. Without a row, the
// default Answer is returned and found is not set. The table name is put into the text because SQL
// cannot bind it as a parameter.
UploaderFixture::Answer UploaderFixture::answer(const QString &table, qint64 position)
{
    Answer result;
    const Recordset rows = kiosk.query(
        QStringLiteral("SELECT PROCESS_STATUS, PROCESS_IND, PROCESS_DT, PROCESS_TM FROM %1 WHERE QUEUE_POS = ? "
                       "ORDER BY rowid DESC LIMIT 1")
            .arg(table),
        { position });
    if (!rows.hasRows())
        return result;
    result.found = true;
    result.status = rows.field(0).toString();
    result.indicator = rows.field(1).toString();
    result.processDt = rows.field(2).toString();
    result.processTm = rows.field(3).toString();
    return result;
}

QString UploaderFixture::readyFolder() const
{
    return site.path() + QStringLiteral("Jox/Ready/");
}

QString UploaderFixture::doneFolder() const
{
    return site.path() + QStringLiteral("Jox/Done/");
}

// Creates or overwrites the file and returns its full path, ready to be used as a row's data.
QString UploaderFixture::readyFile(const QString &name, const QByteArray &content)
{
    const QString path = readyFolder() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(content);
    return path;
}

QString UploaderFixture::logText() const
{
    QString text;
    QDirIterator logs(site.path() + QStringLiteral("Logs"), { QStringLiteral("Jox*.Log") }, QDir::Files);
    QStringList names;
    while (logs.hasNext())
        names << logs.next();
    // Directory order is not guaranteed, so the names are sorted to join the logs in the same
    // order each time.
    names.sort();
    for (const QString &name : names) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Prepares the site for the program run as a whole: certificates go into the site's own Certs
// folder and the host restarts with them. The restart may bring another port, so the ini is
// written again; call this before the program starts.
void UploaderFixture::serveTheRealProgram()
{
    Clock::setInstance(nullptr); // the program runs on real time
    const QString certs = site.path() + QStringLiteral("Certs");
    QString error;
    ASSERT_TRUE(TestCertificates::create(certs, &error)) << error.toStdString();
    jox.stop();
    ASSERT_TRUE(jox.start(certs, 0, &error)) << error.toStdString();
    site.setIni(QStringLiteral("JOXPARAMSKELV"), QStringLiteral("PortNo"), QString::number(jox.port()));
}
