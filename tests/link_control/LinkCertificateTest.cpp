#include "LinkTestSupport.h"

#include "sim/certs/TestCertificates.h"

#include <QDir>
#include <QFile>

namespace {

struct RefusedPeer
{
    const char *name;
    QString (*clientCerts)();
    QString (*hostCerts)();
};

const RefusedPeer refusedPeers[] = {
    { "untrusted_server", &LinkCertificates::trusted, &LinkCertificates::untrusted },
    { "server_with_another_name", &LinkCertificates::wrongName, &LinkCertificates::wrongName },
    { "kiosk_without_machine_certificate", &LinkCertificates::noMachineCert, &LinkCertificates::trusted },
};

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
    useCertFolder(peer.clientCerts());

    corvane->setHostName(QStringLiteral("localhost"));
    corvane->setPortNo(host.port());
    ASSERT_EQ(corvane->Open(), 0);
    const qint32 result = sendTesk(ClientLinkTest);
    EXPECT_NE(result, 0);
    EXPECT_NE(corvane->CommStatus(), LinkControl::LinkRequestFailed);
    EXPECT_EQ(corvane->RecData(), QString());
    EXPECT_TRUE(host.messages().isEmpty());
    corvane->Close();
}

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
    EXPECT_EQ(sendTesk(ClientLinkTest), PeerNotVerified);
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
    EXPECT_NE(duskel->SelectCert(), 0);
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("No MIV Certificate Installed!"));
    EXPECT_FALSE(duskel->CertWarning());

    useCertFolder(work.filePath(QStringLiteral("no-such-folder")));
    EXPECT_NE(duskel->SelectCert(), 0);
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("Unable to open certificate store!"));
}

TEST_F(LinkCertStore, DeleteCertRemovesTheMachineCertificateOnce)
{
    const QString folder = LinkCertificates::freshCopy(QStringLiteral("to-delete"));
    useCertFolder(folder);
    ASSERT_EQ(openCorvane(tesk.port()), 0);

    EXPECT_EQ(corvane->DeleteCert(), 12345);
    EXPECT_EQ(corvane->ErrorDesc(), QStringLiteral("Certificate Store Remove Successfully!"));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("machine-cert.pem"))));

    EXPECT_NE(corvane->DeleteCert(), 12345);
    EXPECT_EQ(corvane->ErrorDesc(), QStringLiteral("Certificate Not Found!"));

    EXPECT_NE(corvane->SelectCert(), 0);
    EXPECT_EQ(corvane->ErrorDesc(), QStringLiteral("No MIV Certificate Installed!"));

    useCertFolder(work.filePath(QStringLiteral("no-such-folder")));
    EXPECT_NE(duskel->DeleteCert(), 12345);
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("Failed to Open Certificate Store!"));
}
