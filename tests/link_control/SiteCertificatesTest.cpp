/*
 * Checks that the certificates in a newly made site's Certs folder serve both ends: the simulator
 * starts with them, and a link finds its machine certificate there and delivers a message.
 */
#include "LinkTestSupport.h"

#include "tests/support/TempSite.h"

#include <QFile>

#include <QDir>

// A site laid out by `zarn-site init` talks to its simulators out of the box.
TEST(SiteCertificates, NewSiteLinksReachItsSimulators)
{
    TempSite site;
    ASSERT_TRUE(site.isValid()) << site.error().toStdString();
    const QString certs = QDir(site.path()).filePath(QStringLiteral("Certs"));
    TeskSim tesk;
    ASSERT_TRUE(tesk.start(certs));
    // There is no LinkTest fixture here, so the test sets the folder itself before creating the
    // link and removes the variable at the end.
    qputenv("ZARN_CERT_DIR", QFile::encodeName(certs));

    std::unique_ptr<CorvaneCtl> link = createCorvane();
    ASSERT_TRUE(link);
    link->setHostName(QStringLiteral("127.0.0.1"));
    link->setPortNo(tesk.port());
    link->setMethod(QStringLiteral("GET"));
    link->setObjectURL(QStringLiteral("/tesk?ACLT0001100000000000000"));
    ASSERT_EQ(link->Open(), 0);
    EXPECT_EQ(link->SelectCert(), 0) << link->ErrorDesc().toStdString();
    EXPECT_EQ(link->SendMessage(QString(), 0), 0) << link->ErrorDesc().toStdString();
    link->Close();
    qunsetenv("ZARN_CERT_DIR");
    // An empty list gives an empty value, so a lost message fails cleanly.
    EXPECT_EQ(tesk.messages().value(0), QByteArray("ACLT0001100000000000000"));
}
