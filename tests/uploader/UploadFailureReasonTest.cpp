#include "UploaderFixture.h"

#include "link_control/DuskelCtl.h"
#include "tools/certs/TestCertificates.h"

#include <QTemporaryDir>

using UploadFailureReason = UploaderFixture;

// A Jox host whose certificate the site does not trust: the send fails
// before the host answers, and the log says why in words (the link's own
// reason), not only as the link's number.
TEST_F(UploadFailureReason, ARefusedCertificateIsLoggedWithTheLinksReason)
{
    QTemporaryDir otherCa;
    const QString otherCerts = otherCa.filePath(QStringLiteral("certs"));
    QString error;
    ASSERT_TRUE(TestCertificates::create(otherCerts, &error)) << error.toStdString();
    jox.stop();
    ASSERT_TRUE(jox.start(otherCerts, 0, &error)) << error.toStdString();
    site.setIni(QStringLiteral("JOXPARAMSKELV"), QStringLiteral("PortNo"), QString::number(jox.port()));
    ASSERT_TRUE(start());
    const QString file = readyFile(QStringLiteral("02032601000008.ZIP"));
    queueRow(1, file);

    tick();

    EXPECT_TRUE(jox.uploads().isEmpty());
    const QString reason = window->upload().link()->ErrorDesc();
    EXPECT_TRUE(reason.contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << reason.toStdString();
    const QString log = logText();
    for (const QString &line : { QStringLiteral("File not uploaded ... ") + file + QStringLiteral(" , Retry: 1, Return code: 60, Reason: ") + reason + QStringLiteral("\r\n"),
                                 QStringLiteral("File not uploaded ... ") + file + QStringLiteral(" , Return code: 60, Reason: ") + reason + QStringLiteral("\r\n") })
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\nin\n" << log.toStdString();
}
