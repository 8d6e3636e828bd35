#pragma once

#include "link_control/CorvaneCtl.h"
#include "link_control/DuskelCtl.h"
#include "sim/hosts/JoxSim.h"
#include "sim/hosts/TeskSim.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

// A Tesk client link test request, the smallest message the host answers.
inline const QByteArray ClientLinkTest = "ACLT0001100000000000000";

// libcurl results the links return for failed steps.
enum ExpectedTransferError {
    CouldNotConnect = 7,
    PartialBody = 18,
    TimedOut = 28,
    TlsHandshakeFailed = 35,
    PeerNotVerified = 60,
};

// Certificate folders shared by the link tests, made once per test program.
class LinkCertificates
{
public:
    static QString trusted();       // CA, host certificate for 127.0.0.1/localhost, machine certificate
    static QString untrusted();     // the same, from another CA
    static QString wrongName();     // host certificate for another name, trusted CA of its own
    static QString noMachineCert(); // the trusted CA bundle alone

    // A fresh trusted set that a test may change.
    static QString freshCopy(const QString &name);
};

std::unique_ptr<CorvaneCtl> createCorvane();
std::unique_ptr<DuskelCtl> createDuskel();

// A port on 127.0.0.1 where nothing listens while the object lives.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

// Both hosts running on free ports with the trusted certificates, and both
// links created; every test leaves the links closed, since their connection
// state outlives one object.
class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void useCertFolder(const QString &folder);
    qint32 openCorvane(quint16 port, const QString &objectUrl = QStringLiteral("/tesk/"));
    qint32 openDuskel(quint16 port, const QString &objectUrl = QStringLiteral("/jox/"));
    // Sends one Tesk message the way the Tesk client does.
    qint32 sendTesk(const QByteArray &message);

    TeskSim tesk;
    JoxSim jox;
    std::unique_ptr<CorvaneCtl> corvane;
    std::unique_ptr<DuskelCtl> duskel;
    QTemporaryDir work;
};
