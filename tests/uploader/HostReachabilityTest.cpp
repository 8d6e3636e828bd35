/*
 * Checks the uploader's ping test by what it writes to the log, with a scripted pinger in place of
 * the network, and then the real ICMP pinger on the loopback address. The fixture gives each test
 * its own log folder, a fixed clock and a fresh HostReachability. A test sets the script, calls
 * PerformPing() and compares newLines(), which returns only what that call added.
 */
#include "FakePinger.h"

#include "platform/Clock.h"
#include "uploader/HostReachability.h"
#include "uploader/IcmpPinger.h"
#include "uploader/UploaderLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class Reachability : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        UploaderLog::instance().setProgramFolder(folder.path() + QLatin1Char('/'));
        UploaderLog::instance().reset();
        Clock::setInstance(&clock);
        test.setHost(QStringLiteral("jox.example"));
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    // The texts of the lines logged since the last call.
    QStringList newLines()
    {
        // The whole file is read each time and m_seen skips the lines already returned.
        QFile file(UploaderLog::instance().currentFileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Drops the part before the first " - " and the carriage return at the end:
            // "02/03/2026 09:00:00 - Request Timeout\r" gives "Request Timeout". A line logged
            // with an empty text gives an empty string, which the tests count too.
            if (!line.isEmpty())
                lines << QString::fromUtf8(line).section(QStringLiteral(" - "), 1, -1).chopped(1);
        }
        const QStringList fresh = lines.mid(m_seen);
        m_seen = int(lines.size());
        return fresh;
    }

    QTemporaryDir folder;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(9, 0)) };
    FakePinger pinger;
    int yields = 0;
    // Declared after pinger and yields because it uses both; members are built in this order and
    // destroyed in reverse.
    HostReachability test { pinger, [this] { ++yields; }, 10 };

private:
    int m_seen = 0;
};

// The values are those of FakePinger::success(), with 0x7F000001 written as 127.0.0.1.
const QString ReplyLine = QStringLiteral(" Reply from 127.0.0.1: Bytes = 32 RTT = 1ms TTL = 64");

} // namespace

TEST_F(Reachability, FourRepliesAreLoggedThenTheStatusText)
{
    test.PerformPing();
    // The empty fifth line is the status text, which stays empty as long as no test has failed.
    EXPECT_EQ(newLines(), QStringList({ ReplyLine, ReplyLine, ReplyLine, ReplyLine, QString() }));
    EXPECT_EQ(pinger.echoes, 4);
    EXPECT_EQ(pinger.lastData, QByteArray(32, ' '));
    EXPECT_EQ(pinger.lastTimeToLive, 255);
    EXPECT_EQ(pinger.resolvedHosts, QStringList({ QStringLiteral("jox.example") }));
    EXPECT_EQ(yields, 8); // before each echo and after each reply
}

TEST_F(Reachability, NoReplyLogsRequestTimeoutAndTheTextStaysForTheNextTest)
{
    // With an empty script each echo gets a reply that was not replied to. The four silent echoes
    // leave one line, not four.
    pinger.replies.clear();
    test.PerformPing();
    EXPECT_EQ(newLines(), QStringList({ QStringLiteral("Request Timeout") }));
    EXPECT_EQ(pinger.echoes, 4);

    pinger.replies = { FakePinger::success() };
    test.PerformPing();
    EXPECT_EQ(newLines(), QStringList({ ReplyLine, ReplyLine, ReplyLine, ReplyLine, QStringLiteral("Request Timeout") }));
}

TEST_F(Reachability, FailedNameResolutionSendsNoEcho)
{
    pinger.resolveWorks = false;
    test.PerformPing();
    EXPECT_EQ(newLines(), QStringList({ QStringLiteral("Winsock Error 11001") }));
    EXPECT_EQ(pinger.echoes, 0);
}

TEST_F(Reachability, SocketThatCannotBeMadeIsLoggedAndNothingElseHappens)
{
    pinger.openWorks = false;
    test.PerformPing();
    EXPECT_EQ(newLines(), QStringList({ QStringLiteral("WSock32.dll is Not responding!") }));
    EXPECT_EQ(pinger.echoes, 0);
    EXPECT_TRUE(pinger.resolvedHosts.isEmpty());
}

TEST_F(Reachability, AnErrorReplyIsLoggedAndTheReplyAfterItIsPassedOverEvenInTheNextTest)
{
    // Five replies for two tests. The first logs echo 1 (error), passes over echo 2, logs echo 3
    // and echo 4 (error). The fifth reply is then the last of the script and repeats: echo 1 of
    // the second test is passed over because of the error before it, which leaves three reply
    // lines.
    pinger.replies = { FakePinger::withStatus(11003), FakePinger::success(), FakePinger::success(),
                       FakePinger::withStatus(11003), FakePinger::success() };
    test.PerformPing();
    EXPECT_EQ(newLines(),
              QStringList({ QStringLiteral("Dest Host Not Reachable"), ReplyLine, QStringLiteral("Dest Host Not Reachable"),
                            QString() }));
    test.PerformPing();
    EXPECT_EQ(newLines(), QStringList({ ReplyLine, ReplyLine, ReplyLine, QString() }));
}

TEST_F(Reachability, StatusWithoutATextLogsAnEmptyLine)
{
    // The single reply repeats: echoes 1 and 3 each log an empty line, and the status text adds
    // the third.
    pinger.replies = { FakePinger::withStatus(11013) };
    test.PerformPing();
    // Every other reply follows an error reply, so only two are looked at.
    EXPECT_EQ(newLines(), QStringList({ QString(), QString(), QString() }));
}

TEST(ReachabilityTexts, StatusTable)
{
    // Texts are compared exactly, spelling included; a status missing from the uploader's table
    // gives an empty text.
    const QList<QPair<int, QString>> table {
        { 0, QStringLiteral("Success") },
        { 11002, QStringLiteral("Destination Unreahable") },
        { 11010, QStringLiteral("Reqested Timed Out") },
        { 11014, QStringLiteral("TTL Exprd Reassemb") },
        { 11050, QStringLiteral("General Failure") },
        { 11013, QString() },
        { 42, QString() },
    };
    for (const auto &[status, text] : table)
        EXPECT_EQ(HostReachability::replyStatusText(status), text) << status;
}

TEST(IcmpPingerLoopback, EchoFromTheLoopbackAddressComesBack)
{
    IcmpPinger pinger;
    int error = 0;
    if (!pinger.open(&error)) {
        // These errors mean that the system does not permit or offer such sockets, so the test is
        // skipped; another error is a failure.
        if (error == EACCES || error == EPERM || error == EPROTONOSUPPORT)
            GTEST_SKIP() << "ICMP datagram sockets are not allowed here (net.ipv4.ping_group_range)";
        FAIL() << "socket error " << error;
    }
    quint32 address = 0;
    ASSERT_TRUE(pinger.resolve(QStringLiteral("127.0.0.1"), &address, &error));
    EXPECT_EQ(address, 0x7F000001u);
    const Pinger::EchoReply reply = pinger.echo(address, QByteArray(32, ' '), 255, 2700);
    ASSERT_TRUE(reply.replied);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.address, 0x7F000001u);
    EXPECT_EQ(reply.dataSize, 32);
    EXPECT_GT(reply.timeToLive, 0);
    pinger.close();
}

TEST(IcmpPingerLoopback, UnknownHostNameFailsWithAResolverNumber)
{
    IcmpPinger pinger;
    int error = 0;
    quint32 address = 0;
    // Names under .invalid are reserved and do not resolve. The call also shows that resolve() can
    // report its failure without open() before it.
    EXPECT_FALSE(pinger.resolve(QStringLiteral("no-such-host.invalid"), &address, &error));
    EXPECT_GT(error, 0);
}
