/*
 * Provides what the link tests share: certificate folders, links created through the class
 * registry, a port that refuses connections, and the LinkTest fixture. Certificate sets are made
 * on first request under one temporary folder and reused by name afterwards. The fixture points
 * ZARN_CERT_DIR at the trusted set, starts both hosts and then creates both links; teardown runs
 * the other way round.
 */
#include "LinkTestSupport.h"

#include "platform/ClassRegistry.h"
#include "tools/certs/TestCertificates.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Made on first use and removed when the program ends, so the sets outlive the single tests and
// their work folders.
QTemporaryDir &certRoot()
{
    static QTemporaryDir root;
    return root;
}

// The name is the key: if the folder exists it is returned as it is and the options are ignored.
// Different options therefore need a different name. A failed creation is recorded as a test
// failure, and the path is still returned.
QString makeSet(const QString &name, const TestCertificateOptions &options = {})
{
    const QString folder = certRoot().filePath(name);
    if (!QDir(folder).exists()) {
        QString error;
        if (!TestCertificates::create(folder, &error, options))
            ADD_FAILURE() << error.toStdString();
    }
    return folder;
}
} // namespace

QString LinkCertificates::trusted()
{
    return makeSet(QStringLiteral("trusted"));
}

QString LinkCertificates::untrusted()
{
    TestCertificateOptions options;
    options.caName = QStringLiteral("Stranger CA");
    return makeSet(QStringLiteral("untrusted"), options);
}

QString LinkCertificates::wrongName()
{
    TestCertificateOptions options;
    options.hostNames = { QStringLiteral("jox.elsewhere.example") };
    options.hostAddresses = {};
    return makeSet(QStringLiteral("wrong-name"), options);
}

QString LinkCertificates::noMachineCert()
{
    const QString folder = certRoot().filePath(QStringLiteral("no-machine-cert"));
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        // Copying the bundle alone leaves out machine-cert.pem. trusted() creates its set first if
        // no test has asked for it yet.
        QFile::copy(QDir(trusted()).filePath(QStringLiteral("ca-bundle.pem")),
                    QDir(folder).filePath(QStringLiteral("ca-bundle.pem")));
    }
    return folder;
}

QString LinkCertificates::freshCopy(const QString &name)
{
    // Fresh only for a name not used before, because makeSet() returns an existing folder
    // unchanged.
    return makeSet(name);
}

std::unique_ptr<CorvaneCtl> createCorvane()
{
    QString error;
    std::unique_ptr<CorvaneCtl> link(ClassRegistry::createAs<CorvaneCtl>(QString::fromLatin1(CorvaneCtl::ClassId), &error));
    // ASSERT cannot be used in a function that returns a value, so a failure gives a null pointer
    // that the caller must check.
    EXPECT_TRUE(link) << error.toStdString();
    return link;
}

std::unique_ptr<DuskelCtl> createDuskel()
{
    QString error;
    std::unique_ptr<DuskelCtl> link(ClassRegistry::createAs<DuskelCtl>(QString::fromLatin1(DuskelCtl::ClassId), &error));
    EXPECT_TRUE(link) << error.toStdString();
    return link;
}

RefusingPort::RefusingPort()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() then reads back. If either call
    // fails, m_port stays 0.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Bound but not listening: a connection is refused at once.
    if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

void LinkTest::SetUp()
{
    ASSERT_TRUE(work.isValid());
    useCertFolder(LinkCertificates::trusted());
    QString error;
    ASSERT_TRUE(tesk.start(LinkCertificates::trusted(), 0, &error)) << error.toStdString();
    ASSERT_TRUE(jox.start(LinkCertificates::trusted(), 0, &error)) << error.toStdString();
    corvane = createCorvane();
    duskel = createDuskel();
    ASSERT_TRUE(corvane && duskel);
}

void LinkTest::TearDown()
{
    // GoogleTest runs this even when SetUp() stopped early, so the links may be null. They are
    // closed while their hosts still run.
    if (corvane)
        corvane->Close();
    if (duskel)
        duskel->Close();
    tesk.stop();
    jox.stop();
    qunsetenv("ZARN_CERT_DIR");
}

void LinkTest::useCertFolder(const QString &folder)
{
    // The variable belongs to the whole process, which is why TearDown() removes it.
    qputenv("ZARN_CERT_DIR", QFile::encodeName(folder));
}

qint32 LinkTest::openCorvane(quint16 port, const QString &objectUrl)
{
    corvane->setHostName(QStringLiteral("127.0.0.1"));
    corvane->setMethod(QStringLiteral("POST"));
    corvane->setPortNo(port);
    corvane->setObjectURL(objectUrl);
    return corvane->Open();
}

qint32 LinkTest::openDuskel(quint16 port, const QString &objectUrl)
{
    duskel->setHostName(QStringLiteral("localhost"));
    duskel->setMethod(QStringLiteral("POST"));
    duskel->setPortNo(port);
    duskel->setObjectURL(objectUrl);
    return duskel->Open();
}

qint32 LinkTest::sendTesk(const QByteArray &message)
{
    // The message travels in the URL, for example /tesk/?ACLT0001100000000000000, and
    // SendMessage() gets an empty text. The link must already be open.
    corvane->setObjectURL(QStringLiteral("/tesk/?") + QString::fromLatin1(message));
    return corvane->SendMessage(QString(), 0);
}
