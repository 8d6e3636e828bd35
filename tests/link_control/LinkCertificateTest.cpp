/*
 * Checks how the links treat certificates: which hosts they refuse, which TLS versions they
 * accept, and how they select, check and delete the machine certificate. The refusal tests start a
 * host of their own with a chosen certificate set and expect Open() to succeed, since the refusal
 * appears with the first message. The store tests point the links at different folders through
 * useCertFolder(), which takes effect even after a link is open.
 */
#include "LinkTestSupport.h"

#include "tools/certs/TestCertificates.h"

#include <QDir>
#include <QFile>

#include <openssl/conf.h>
#include <openssl/ssl.h>

namespace {

// One refused pairing: the certificate folder of the link, the folder of the host, and a word the
// error text must contain.
struct RefusedPeer
{
    const char *name;
    // Functions rather than paths, because the table is built before main() runs; the folders are
    // then made when a test calls them.
    QString (*clientCerts)();
    QString (*hostCerts)();
    const char *reason; // in libcurl's words
};

// In the first row the host's CA is not in the client's bundle. In the second both sides use one
// folder, so the CA matches and the name is the sole mismatch. In the third the host gets no
// machine certificate from the client.
const RefusedPeer refusedPeers[] = {
    { "untrusted_server", &LinkCertificates::trusted, &LinkCertificates::untrusted, "certificate" },
    { "server_with_another_name", &LinkCertificates::wrongName, &LinkCertificates::wrongName, "host name" },
    // The host hangs up on it: libcurl can only tell of the broken connection.
    { "kiosk_without_machine_certificate", &LinkCertificates::noMachineCert, &LinkCertificates::trusted, "" },
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of RefusedPeer.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const RefusedPeer &entry, std::ostream *out)
{
    *out << entry.name;
}

class RefusedTls : public LinkTest, public ::testing::WithParamInterface<RefusedPeer>
{
};
} // namespace

TEST_P(RefusedTls, NoMessageReachesTheHost)
{
    const RefusedPeer &peer = GetParam();
    TeskSim host;
    QString error;
    ASSERT_TRUE(host.start(peer.hostCerts(), 0, &error)) << error.toStdString();
    // Replaces the trusted folder that SetUp() chose, before the link connects.
    useCertFolder(peer.clientCerts());

    corvane->setHostName(QStringLiteral("localhost"));
    corvane->setPortNo(host.port());
    // Opening succeeds even towards a peer that will be refused; the error comes from sendTesk().
    ASSERT_EQ(corvane->Open(), 0);
    const qint32 result = sendTesk(ClientLinkTest);
    EXPECT_NE(result, 0);
    // What was refused, in words an operator can act on.
    EXPECT_FALSE(corvane->ErrorDesc().isEmpty());
    EXPECT_TRUE(corvane->ErrorDesc().contains(QLatin1String(peer.reason), Qt::CaseInsensitive))
        << corvane->ErrorDesc().toStdString();
    // LinkRequestFailed is the state that an HTTP error status leaves, and here no HTTP answer was
    // received.
    EXPECT_NE(corvane->CommStatus(), LinkControl::LinkRequestFailed);
    EXPECT_EQ(corvane->RecData(), QString());
    EXPECT_TRUE(host.messages().isEmpty());
    corvane->Close();
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Peers, RefusedTls, ::testing::ValuesIn(refusedPeers),
                         [](const ::testing::TestParamInfo<RefusedPeer> &info) { return std::string(info.param.name); });

using LinkTls = LinkTest;

TEST_F(LinkTls, ServerCertificateProblemsAreVerificationFailures)
{
    TeskSim stranger;
    ASSERT_TRUE(stranger.start(LinkCertificates::untrusted()));
    corvane->setHostName(QStringLiteral("127.0.0.1"));
    corvane->setPortNo(stranger.port());
    ASSERT_EQ(corvane->Open(), 0);
    // The client still has the trusted folder from SetUp(), so the stranger's CA is unknown to it
    // and libcurl reports 60.
    EXPECT_EQ(sendTesk(ClientLinkTest), PeerNotVerified);
}

// The machine's OpenSSL settings may allow TLS versions before 1.2; this
// fixture's process allows them (the OpenSSL configuration every new TLS
// context takes its defaults from), so that only the link's own floor
// refuses them.
class LinkTlsFloor : public LinkTest
{
protected:
    void SetUp() override
    {
        QFile config(work.filePath(QStringLiteral("openssl-old-versions.cnf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // Lowering MinProtocol alone is not enough: at higher security levels recent OpenSSL turns
        // TLS 1.1 down by itself, and the test would pass without the link's own floor.
        config.write("openssl_conf = openssl_init\n"
                     "[openssl_init]\nssl_conf = ssl_section\n"
                     "[ssl_section]\nsystem_default = system_default_section\n"
                     "[system_default_section]\nMinProtocol = TLSv1\nCipherString = DEFAULT@SECLEVEL=0\n");
        // Closing flushes the text, so OpenSSL reads the whole file on the next line.
        config.close();
        // With no application name given, OpenSSL starts from the openssl_conf entry. It returns 1
        // on success.
        ASSERT_EQ(CONF_modules_load_file(QFile::encodeName(config.fileName()).constData(), nullptr, 0), 1);
        // Comes last because the base SetUp() starts the hosts and creates the links, whose TLS
        // contexts must already see the settings above.
        LinkTest::SetUp();
    }
};

TEST_F(LinkTlsFloor, AHostOfTls11IsRefusedWithAReadableReason)
{
    TeskSim oldHost;
    oldHost.setHighestTlsVersion(TLS1_1_VERSION);
    QString error;
    ASSERT_TRUE(oldHost.start(LinkCertificates::trusted(), 0, &error)) << error.toStdString();
    corvane->setHostName(QStringLiteral("127.0.0.1"));
    corvane->setPortNo(oldHost.port());
    ASSERT_EQ(corvane->Open(), 0);
    EXPECT_EQ(sendTesk(ClientLinkTest), TlsHandshakeFailed);
    // The wording depends on the TLS library, so either word is accepted.
    EXPECT_TRUE(corvane->ErrorDesc().contains(QLatin1String("version"), Qt::CaseInsensitive)
                || corvane->ErrorDesc().contains(QLatin1String("protocol"), Qt::CaseInsensitive))
        << corvane->ErrorDesc().toStdString();
    EXPECT_TRUE(oldHost.messages().isEmpty());
    corvane->Close();

    // The same host speaking TLS 1.2 is served.
    TeskSim currentHost;
    // This is the counter-check: with the same certificates and client, and just the port and TLS
    // version changed, the message gets through. The refusal above was therefore about the
    // version.
    currentHost.setHighestTlsVersion(TLS1_2_VERSION);
    ASSERT_TRUE(currentHost.start(LinkCertificates::trusted(), 0, &error)) << error.toStdString();
    corvane->setPortNo(currentHost.port());
    ASSERT_EQ(corvane->Open(), 0);
    EXPECT_EQ(sendTesk(ClientLinkTest), 0) << corvane->ErrorDesc().toStdString();
    EXPECT_EQ(currentHost.messages().size(), 1);
    corvane->Close();
}

using LinkCertStore = LinkTest;

TEST_F(LinkCertStore, SelectsTheMachineCertificateAndWarnsNearItsExpiry)
{
    EXPECT_FALSE(corvane->CertWarning()); // nothing selected yet
    ASSERT_EQ(openCorvane(tesk.port()), 0);
    ASSERT_EQ(corvane->SelectCert(), 0) << corvane->ErrorDesc().toStdString();
    EXPECT_EQ(corvane->ErrorDesc(), QString());

    // The test machine certificate runs for 825 days.
    corvane->setCertWarnInterval(30);
    EXPECT_FALSE(corvane->CertWarning());
    corvane->setCertWarnInterval(826);
    EXPECT_TRUE(corvane->CertWarning());

    // The selected certificate still gets through.
    EXPECT_EQ(sendTesk(ClientLinkTest), 0);
}

TEST_F(LinkCertStore, StoreWithoutMachineCertificate)
{
    useCertFolder(LinkCertificates::noMachineCert());
    ASSERT_EQ(openDuskel(jox.port()), 0);
    // The folder exists but holds just the CA bundle, which gives a different text from a folder
    // that cannot be opened, as tested below.
    EXPECT_NE(duskel->SelectCert(), 0);
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("No MIV Certificate Installed!"));
    EXPECT_FALSE(duskel->CertWarning());

    useCertFolder(work.filePath(QStringLiteral("no-such-folder")));
    EXPECT_NE(duskel->SelectCert(), 0);
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("Unable to open certificate store!"));
}

TEST_F(LinkCertStore, DeleteCertRemovesTheMachineCertificateOnce)
{
    // DeleteCert() removes the file from disk, so it needs a set of its own; the shared trusted
    // folder serves other tests.
    const QString folder = LinkCertificates::freshCopy(QStringLiteral("to-delete"));
    useCertFolder(folder);
    ASSERT_EQ(openCorvane(tesk.port()), 0);

    // Success is 12345 here, not 0 as with the other calls. A caller that tests for 0 would
    // misread it.
    EXPECT_EQ(corvane->DeleteCert(), 12345);
    EXPECT_EQ(corvane->ErrorDesc(), QStringLiteral("Certificate Store Remove Successfully!"));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("machine-cert.pem"))));

    EXPECT_NE(corvane->DeleteCert(), 12345);
    EXPECT_EQ(corvane->ErrorDesc(), QStringLiteral("Certificate Not Found!"));

    EXPECT_NE(corvane->SelectCert(), 0);
    EXPECT_EQ(corvane->ErrorDesc(), QStringLiteral("No MIV Certificate Installed!"));

    useCertFolder(work.filePath(QStringLiteral("no-such-folder")));
    // The text for a folder that cannot be opened differs from the one SelectCert() gives for the
    // same cause.
    EXPECT_NE(duskel->DeleteCert(), 12345);
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("Failed to Open Certificate Store!"));
}
