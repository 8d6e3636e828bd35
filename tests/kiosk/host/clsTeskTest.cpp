/*
 * Drives a clsTesk against a scripted link and checks what it sends, what it answers and what it
 * logs. A test hands over a text with setMivResponse and calls tmrTesk_Timer itself, so one call
 * is one pass of the client with no wait for a real timer. The outcome is read from the spy on
 * TeskMessageReady, from the URLs and counts kept in the script, and from the agent's log file.
 * Results queued in the script between two calls steer the next pass.
 */
#include "FakeCorvane.h"
#include "HostSite.h"

#include "kiosk/host/TeskMessageBuilders.h"
#include "kiosk/host/clsTesk.h"

#include "tests/support/LogRecorder.h"
#include "tools/certs/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class clsTeskTest : public HostSite
{
protected:
    void SetUp() override
    {
        HostSite::SetUp();
        // The answer echoes characters 4 to 7 of the request, so a request with 0001 there is
        // answered 00012603051403LT0000.
        script.reply = [](const QString &request) { return request.mid(4, 4) + QStringLiteral("2603051403LT0000"); };
    }

    // The client opens its link while it is constructed, so results for that first open must be
    // queued in the script before this call. The spy is attached afterwards and replaced on each
    // call, which starts the count of replies again at zero.
    std::unique_ptr<clsTesk> makeClient()
    {
        auto client = std::make_unique<clsTesk>(TeskHostSettings { QStringLiteral("127.0.0.1"), QStringLiteral("GET"),
                                                                   8443, QStringLiteral("/tesk") },
                                                FakeCorvane::factory(&script));
        replies = std::make_unique<QSignalSpy>(client.get(), &clsTesk::TeskMessageReady);
        return client;
    }
    // A log that cannot be opened reads as empty text. A check that something is absent therefore
    // proves something only beside a check that an expected line is present.
    QString agentLog() const
    {
        QFile file(AgentLogFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    FakeCorvaneScript script;
    std::unique_ptr<QSignalSpy> replies;
};

TEST_F(clsTeskTest, SendsTheTextAsTheQueryAndRaisesTheReply)
{
    auto client = makeClient();
    EXPECT_TRUE(client->LinkOpen());
    EXPECT_EQ(client->tmrTesk().interval(), 100);
    const QString request = BuildCLTText(TeskTerminal::current());
    client->setMivResponse(request);
    EXPECT_EQ(client->MivResponse(), request);
    client->tmrTesk_Timer();
    EXPECT_EQ(client->MivResponse(), QString());
    ASSERT_EQ(replies->count(), 1);
    EXPECT_EQ(replies->at(0).at(0).toString(), QStringLiteral("00012603051403LT0000"));
    ASSERT_EQ(script.sentUrls.size(), 1);
    EXPECT_EQ(script.sentUrls.at(0), QStringLiteral("/tesk?") + request);
    EXPECT_TRUE(agentLog().contains(QStringLiteral("Message returned - 00012603051403LT0000")));
}

TEST_F(clsTeskTest, ARequestThatFailsValidationIsAnsweredWith9001AndNotSent)
{
    auto client = makeClient();
    tr.lngacctype = 2;
    tr.straccno = QStringLiteral("123456789012");
    // Cutting the text to 143 characters makes it fail validation. Nothing is sent, so the answer
    // with 9001 is built by the client, yet it is raised through the same signal as a host's
    // reply.
    client->setMivResponse(BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current()).left(143));
    client->tmrTesk_Timer();
    ASSERT_EQ(replies->count(), 1);
    EXPECT_EQ(replies->at(0).at(0).toString(), QStringLiteral("00012603051403CQD9001"));
    EXPECT_TRUE(script.sentUrls.isEmpty());

    // A non-digit in a checked position is a refusal too, never an error.
    QString text = BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current());
    text[42] = QLatin1Char('x');
    client->setMivResponse(text);
    client->tmrTesk_Timer();
    ASSERT_EQ(replies->count(), 2);
    EXPECT_TRUE(replies->at(1).at(0).toString().endsWith(QStringLiteral("CQD9001")));
}

TEST_F(clsTeskTest, CommandsAndUnknownTextsRaiseNothing)
{
    auto client = makeClient();
    // Construction has already opened the link once, so the count is compared with this starting
    // point. HTSS then closes the link and opens it once more.
    const int opensBefore = script.opens;
    client->setMivResponse(QStringLiteral("HTSS"));
    client->tmrTesk_Timer();
    EXPECT_EQ(script.opens, opensBefore + 1);
    EXPECT_GE(script.closes, 1);
    client->setMivResponse(QStringLiteral("HTUP"));
    client->tmrTesk_Timer();
    EXPECT_EQ(replies->count(), 0);
    EXPECT_EQ(client->MivResponse(), QString());
    EXPECT_TRUE(agentLog().contains(QStringLiteral("Invalid message - HTUP")));
}

TEST_F(clsTeskTest, RetriesTwiceThenGivesUpWith9002WithoutAnEvent)
{
    auto client = makeClient();
    // Each attempt takes one result from the list. The first two fail, the third finds the list
    // used up and succeeds: three RetCode lines, one reply.
    script.sendResults = { 12002, 12002 };
    client->setMivResponse(BuildCLTText(TeskTerminal::current()));
    client->tmrTesk_Timer();
    EXPECT_EQ(replies->count(), 1);
    EXPECT_EQ(agentLog().count(QStringLiteral("RetCode: ")), 3);

    // Now all three attempts fail. The count stays at the 1 left from the first request, and the
    // 9002 answer is found in ReplyText and the log instead.
    script.sendResults = { 7, 7, 7 };
    client->setMivResponse(BuildCLTText(TeskTerminal::current()));
    client->tmrTesk_Timer();
    EXPECT_EQ(replies->count(), 1);
    EXPECT_EQ(client->ReplyText(), QStringLiteral("00012603051403CLT9002"));
    EXPECT_TRUE(agentLog().contains(QStringLiteral("Message was not successfully sent. - 00012603051403CLT9002")));
}

TEST_F(clsTeskTest, ALinkThatDoesNotOpenIsTriedAgainAtTheNextRequest)
{
    // One failure is for the open during construction, the other for the new try made by the first
    // request. With the list used up, the second request gets the link open and is sent.
    script.openResults = { 12029, 12029 };
    auto client = makeClient();
    EXPECT_FALSE(client->LinkOpen());
    client->setMivResponse(BuildCLTText(TeskTerminal::current()));
    client->tmrTesk_Timer();
    EXPECT_EQ(replies->count(), 0);
    EXPECT_TRUE(script.sentUrls.isEmpty());
    EXPECT_TRUE(agentLog().contains(QStringLiteral("No response from server.")));
    // The host is back.
    client->setMivResponse(BuildCLTText(TeskTerminal::current()));
    client->tmrTesk_Timer();
    EXPECT_EQ(replies->count(), 1);
}

TEST_F(clsTeskTest, TheNextRequestCarriesTheSecondsOfThePreviousExchange)
{
    struct Case
    {
        QTime start;
        int seconds;
        const char *expected;
    };
    // 150 seconds do not fit in two digits and are capped at 99; 7 is padded to 07. Starting at
    // 23:59:50, 15 seconds end at 00:00:05, and an exchange that runs over midnight counts as 00.
    const Case cases[] = {
        { QTime(10, 0, 0), 150, "99" },
        { QTime(10, 0, 0), 7, "07" },
        { QTime(23, 59, 50), 15, "00" },
    };
    auto client = makeClient();
    client->setMivResponse(BuildCLTText(TeskTerminal::current()));
    client->tmrTesk_Timer();
    // The URL begins with /tesk?, 6 characters, so 6 + 11 points at offset 11 of the request text,
    // where the two digits stand.
    EXPECT_EQ(script.sentUrls.last().mid(6 + 11, 2), QStringLiteral("00")) << "the first request";
    for (const Case &c : cases) {
        clock.set(QDateTime(QDate(2026, 3, 5), c.start));
        const int seconds = c.seconds;
        // The clock moves on while the send is in progress, which gives this exchange its length;
        // the request after it shows the figure.
        script.duringSend = [this, seconds] { clock.advanceSecs(seconds); };
        client->setMivResponse(BuildCLTText(TeskTerminal::current()));
        client->tmrTesk_Timer();
        script.duringSend = nullptr;
        client->setMivResponse(BuildCLTText(TeskTerminal::current()));
        client->tmrTesk_Timer();
        EXPECT_EQ(script.sentUrls.last().mid(6 + 11, 2), QString::fromLatin1(c.expected)) << c.seconds;
    }
}

TEST_F(clsTeskTest, CardDataNeverReachesTheAgentLogInClear)
{
    auto client = makeClient();
    cardDeposit();
    tr.lngacctype = 3;
    tr.straccno = QStringLiteral("4000128839571012");
    tr.strpancard = tr.straccno;
    tr.strcardbin = tr.straccno.left(6);
    const QString request = BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current());
    script.reply = [](const QString &) {
        // The 16-character field holds 88395710, the 7th to 14th digits of the card, behind eight
        // zeros. The log has to blank the whole field, not just a full card number.
        return QStringLiteral("00012603051403CQD0000") + QStringLiteral("0000000088395710") + QStringLiteral("Y");
    };
    client->setMivResponse(request);
    client->tmrTesk_Timer();
    const QString log = agentLog();
    // Shows that the log was read and holds the request; on an empty log the checks for absent
    // digits would pass as well. Those checks slide a window of four over the number: start 3
    // gives 0128, ending on the 7th digit, and start 11 gives 7101, beginning with the 12th.
    EXPECT_TRUE(log.contains(QStringLiteral("Message sent - ")));
    // No four digits of the card in a row that take in one of its middle
    // digits (7th to 12th), in any field, request or reply.
    for (qsizetype start = 3; start <= 11; ++start)
        EXPECT_FALSE(log.contains(tr.straccno.mid(start, 4))) << tr.straccno.mid(start, 4).toStdString() << "\n"
                                                               << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("ABC12"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("********1012")));
    EXPECT_TRUE(log.contains(QStringLiteral("CQD0000****************Y")));
}

TEST_F(clsTeskTest, ARefusedHostIsNamedInWordsInTheKiosksLog)
{
    LogRecorder kioskLog;
    auto client = makeClient();
    script.sendResults = { 60, 60, 60 };
    script.errorDesc = QStringLiteral("SSL certificate problem: unable to get local issuer certificate");
    client->setMivResponse(BuildCLTText(TeskTerminal::current()));
    client->tmrTesk_Timer();
    EXPECT_EQ(client->ReplyText(), QStringLiteral("00012603051403CLT9002"));
    EXPECT_EQ(replies->count(), 0) << "the agent's reply time-out raises the failure";
    EXPECT_EQ(kioskLog.count(QStringLiteral("Tesk host not reached (RetCode 60): SSL certificate problem: unable to "
                                            "get local issuer certificate")),
              1);
}

// A certificate the host will refuse shows only as a broken connection at
// the first send: the kiosk tells what is wrong with its own certificate and
// key as soon as it sets the link up.
TEST_F(clsTeskTest, WhatIsWrongWithTheKiosksOwnCertificateIsLogged)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString other = work.filePath(QStringLiteral("other"));
    ASSERT_TRUE(TestCertificates::create(other));
    const QString certs = work.filePath(QStringLiteral("certs"));
    const QString cert = certs + QStringLiteral("/machine-cert.pem");
    const QString key = certs + QStringLiteral("/machine-key.pem");
    qputenv("ZARN_CERT_DIR", QFile::encodeName(certs));
    const auto replace = [](const QString &path, const QByteArray &content) {
        QFile::remove(path);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    struct Case
    {
        const char *name;
        std::function<bool()> change;
        QDateTime when;
        QStringList words; // empty: nothing is wrong
    };
    // The certificate made for each case is valid from one hour before `now` to 825 days after it,
    // so a clock two days back falls before its start and one 900 days ahead falls after its end.
    // A directory in place of the certificate exists but cannot be read as a file, which keeps
    // that case apart from the missing one.
    const Case cases[] = {
        { "all good", [] { return true; }, now, {} },
        { "no certificate", [&] { return QFile::remove(cert); }, now,
            { QStringLiteral("The kiosk's certificate ") + cert + QStringLiteral(" is missing") } },
        { "no key", [&] { return QFile::remove(key); }, now,
            { QStringLiteral("The kiosk's certificate key ") + key
                + QStringLiteral(" is missing") } },
        { "certificate unreadable", [&] { return QFile::remove(cert) && QDir().mkdir(cert); }, now,
            { QStringLiteral("The kiosk's certificate ") + cert
                + QStringLiteral(" cannot be read") } },
        { "certificate not PEM", [&] { return replace(cert, "not a certificate"); }, now,
            { QStringLiteral("The kiosk's certificate ") + cert
                + QStringLiteral(" holds no certificate") } },
        { "key not PEM", [&] { return replace(key, "not a key"); }, now,
            { QStringLiteral("The kiosk's certificate key ") + key
                + QStringLiteral(" holds no private key") } },
        { "key of another certificate",
            [&] {
                return QFile::remove(key)
                    && QFile::copy(other + QStringLiteral("/machine-key.pem"), key);
            },
            now,
            { QStringLiteral("The kiosk's certificate key ") + key
                + QStringLiteral(" does not belong to the certificate") } },
        { "not yet valid", [] { return true; }, now.addDays(-2),
            { QStringLiteral("The kiosk's certificate ") + cert
                + QStringLiteral(" is not valid until ")
                + now.addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd")) } },
        { "expired", [] { return true; }, now.addDays(900),
            { QStringLiteral("The kiosk's certificate ") + cert + QStringLiteral(" expired on ")
                + now.addDays(825).toString(QStringLiteral("yyyy-MM-dd")) } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have removed or replaced files, so each one starts from a fresh
        // pair. The change and the clock must be in place before makeClient, because the
        // certificate is checked during construction.
        QDir(certs).removeRecursively();
        ASSERT_TRUE(TestCertificates::create(certs));
        ASSERT_TRUE(c.change());
        clock.set(c.when.toLocalTime());
        LogRecorder kioskLog;
        auto client = makeClient();
        // The messages about the key begin with the same words, so one count covers both kinds and
        // catches a second complaint beside the expected one.
        EXPECT_EQ(kioskLog.count(QStringLiteral("The kiosk's certificate")), c.words.size())
            << kioskLog.lines.join(u'\n').toStdString();
        for (const QString &words : c.words)
            EXPECT_TRUE(kioskLog.contains(words)) << kioskLog.lines.join(u'\n').toStdString();
    }
    qunsetenv("ZARN_CERT_DIR");
}

TEST_F(clsTeskTest, ReleaseClosesTheLink)
{
    {
        // The client is destroyed at the end of this block, while the script and the log file
        // remain to show what its destructor did.
        auto client = makeClient();
    }
    EXPECT_GE(script.closes, 1);
    EXPECT_TRUE(agentLog().contains(QStringLiteral("class terminate tesk end")));
}

} // namespace
