/*
 * Checks that ValidateCert finds a certificate by store and name and returns the days it has left
 * through its last argument. ZARN_CERT_DIR and the fake clock must be set before the first call,
 * and both are undone at the end because they would outlive the test.
 */
#include "kiosk/host/CertificateStores.h"

#include "platform/Clock.h"
#include "tests/support/TempSite.h"
#include "tools/certs/TestCertificates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The certificate stores are the site's PEM files: "Root" the CA bundle, "My"
// the machine certificate.
TEST(CertificateStoresTest, StoresAreTheSitePemFiles)
{
    TempSite site;
    ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
    // The certificates start now, by the real clock.
    FakeClock clock { QDateTime::currentDateTime() };
    Clock::setInstance(&clock);
    QTemporaryDir certs;
    ASSERT_TRUE(certs.isValid());
    TestCertificateOptions options;
    options.machineValidDays = 30;
    QString error;
    ASSERT_TRUE(TestCertificates::create(certs.path(), &error, options)) << error.toStdString();
    qputenv("ZARN_CERT_DIR", certs.path().toUtf8());

    qint16 days = 0;
    EXPECT_TRUE(ValidateCert(2, QStringLiteral("My"), QStringLiteral("Miv"), days));
    // Two values pass for a 30-day certificate, as its start and the fake clock are read at
    // different moments.
    EXPECT_GE(days, 29);
    EXPECT_LE(days, 30);
    EXPECT_FALSE(ValidateCert(1, QStringLiteral("Root"), QStringLiteral("Sarv"), days));
    EXPECT_TRUE(ValidateCert(1, QStringLiteral("Root"), QStringLiteral("Zarn Test CA"), days));
    EXPECT_FALSE(ValidateCert(1, QStringLiteral("Other"), QStringLiteral("Miv"), days));

    qunsetenv("ZARN_CERT_DIR");
    Clock::setInstance(nullptr);
}

} // namespace
