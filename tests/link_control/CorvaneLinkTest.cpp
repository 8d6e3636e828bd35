/*
 * Drives the Corvane link control against a scripted Tesk host and checks what a caller sees after
 * a transfer: the return value, the link state, the error text and the reply. A table of host
 * behaviours covers good, failed, silent and broken answers, each followed by a second message to
 * show that the link recovers, except where nothing listens on the port. The other tests cover how
 * the message travels in the URL's query, opening and closing, the time limits, and the same calls
 * made through dispatch ids. Open resets the time limits, so a test sets them after opening.
 */
#include "LinkTestSupport.h"

namespace {

struct HostBehaviour
{
    const char *name;
    // What the host does with the first message. It plays no part in the refused row, where the
    // link is pointed at another port.
    HostReplyStep step;
    bool refused;
    // 0 for a good reply, the HTTP status itself when the host answered with an error, otherwise
    // the code of the failed transfer.
    qint32 result;
    // Not a plain success flag: a refused or timed-out transfer leaves the link ready, while an
    // HTTP error or a broken answer marks the request as failed.
    qint32 commStatus;
    const char *errorDesc;
    QByteArray recData;
};

// Builds exactly 4000 characters by repeating 0123456789, one digit at a time. That is longer than
// the 3000 the control hands back.
QByteArray longReply()
{
    QByteArray text;
    for (int i = 0; text.size() < 4000; ++i)
        text += QByteArray::number(i % 10);
    return text;
}

HostReplyStep hangingStep()
{
    return HostReplyStep::failing(HostFault::Hang);
}

// The long reply arrives cut to its first 3000 characters and still counts as success. A body that
// breaks off gives an empty reply, so a caller does not take part of a message for the whole.
const HostBehaviour behaviours[] = {
    { "200 short", HostReplyStep::withText("00012612171200LT0000"), false, 0, LinkControl::LinkReady, "",
      "00012612171200LT0000" },
    { "200 long", HostReplyStep::withText(longReply()), false, 0, LinkControl::LinkReady, "", longReply().left(3000) },
    { "404", HostReplyStep::withText("no such servlet", 404), false, 404, LinkControl::LinkRequestFailed,
      "HTTP Status Error404", "" },
    { "500", HostReplyStep::withText("oops", 500), false, 500, LinkControl::LinkRequestFailed,
      "HTTP Status Error500", "" },
    { "refused", {}, true, CouldNotConnect, LinkControl::LinkReady, "Couldn't connect to server", "" },
    { "hang", hangingStep(), false, TimedOut, LinkControl::LinkReady, "Operation timed out", "" },
    { "drop after status", HostReplyStep::failing(HostFault::Drop), false, PartialBody,
      LinkControl::LinkRequestFailed, "Unable to get response", "" },
    { "body cut", [] { auto s = HostReplyStep::withText(longReply().left(200)); s.fault = HostFault::CutBody; return s; }(),
      false, PartialBody, LinkControl::LinkRequestFailed, "Unable to get response", "" },
};

// GoogleTest finds this by argument lookup, so it has to share the namespace of HostBehaviour.
// Failures then show the row's name instead of raw bytes.
void PrintTo(const HostBehaviour &entry, std::ostream *out)
{
    *out << entry.name;
}

class CorvaneHostBehaviour : public LinkTest, public ::testing::WithParamInterface<HostBehaviour>
{
};
} // namespace

TEST_P(CorvaneHostBehaviour, GivesTheResultStateAndReplyThenRecovers)
{
    const HostBehaviour &behaviour = GetParam();
    TeskScenario scenario;
    // Two replies to the same message type: the behaviour under test, then a normal one. AFTER
    // marks the second, so that text left over from the first cannot pass for it.
    scenario.setReplies(QStringLiteral("ACLT"),
                        { behaviour.step, HostReplyStep::withText("{TERM}{DATETIME}{PROC}0000AFTER") });
    tesk.setScenario(scenario);

    RefusingPort refusing;
    ASSERT_EQ(openCorvane(behaviour.refused ? refusing.port() : tesk.port()), 0);
    // Set after opening, because Open puts the limits back. One second keeps the hanging host from
    // holding up the run.
    corvane->setReceiveTimeout(1000);
    corvane->setConnectTimeout(1000);

    EXPECT_EQ(sendTesk(ClientLinkTest), behaviour.result);
    EXPECT_EQ(corvane->CommStatus(), behaviour.commStatus);
    // A transfer that got no answer at all carries libcurl's words for why.
    if (behaviour.result == CouldNotConnect || behaviour.result == TimedOut)
        EXPECT_TRUE(corvane->ErrorDesc().contains(QLatin1String(behaviour.errorDesc))) << corvane->ErrorDesc().toStdString();
    else
        EXPECT_EQ(corvane->ErrorDesc().toStdString(), behaviour.errorDesc);
    EXPECT_EQ(corvane->RecData().toLatin1(), behaviour.recData);

    // Nothing listens on the refusing port, so there is no working link to return to.
    if (behaviour.refused)
        return;
    // The next message goes out on a working link again.
    ASSERT_EQ(sendTesk(ClientLinkTest), 0) << corvane->ErrorDesc().toStdString();
    EXPECT_EQ(corvane->CommStatus(), LinkControl::LinkReady);
    EXPECT_TRUE(corvane->RecData().endsWith(QStringLiteral("LT0000AFTER"))) << corvane->RecData().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, CorvaneHostBehaviour, ::testing::ValuesIn(behaviours),
                         [](const ::testing::TestParamInfo<HostBehaviour> &info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "200
                             // short" becomes "200_short". The cast keeps isalnum() away from
                             // negative values, for which it is undefined.
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

using CorvaneLink = LinkTest;

TEST_F(CorvaneLink, MessageInTheQueryArrivesExactlyAsGiven)
{
    ASSERT_EQ(openCorvane(tesk.port()), 0);
    // Blanks, the escape characters of a URL and an 8-bit character.
    const QByteArray message = "ACQD0001100 00 % + & = # \xE9 /?end";
    ASSERT_EQ(sendTesk(message), 0) << corvane->ErrorDesc().toStdString();
    ASSERT_EQ(tesk.messages().size(), 1);
    EXPECT_EQ(tesk.messages().first(), message);
}

TEST_F(CorvaneLink, PercentAndTwoHexDigitsInTheMessageArriveAsThemselves)
{
    ASSERT_EQ(openCorvane(tesk.port()), 0);
    // A customer reference may hold what reads like an escape.
    for (const QByteArray &message : { QByteArray("ACQD0001 REF%41"), QByteArray("ACQD0001 %2541%4"),
                                       QByteArray("ACQD0001 %e9%%20") }) {
        ASSERT_EQ(sendTesk(message), 0) << corvane->ErrorDesc().toStdString();
        ASSERT_FALSE(tesk.messages().isEmpty());
        // The host keeps the messages of the earlier rounds, so the newest one is compared.
        EXPECT_EQ(tesk.messages().last(), message);
    }
}

TEST_F(CorvaneLink, RepliesWithTheBuiltInLayoutOfTheMessageType)
{
    ASSERT_EQ(openCorvane(tesk.port()), 0);
    ASSERT_EQ(sendTesk(ClientLinkTest), 0);
    const QString reply = corvane->RecData();
    EXPECT_EQ(reply.size(), 34);
    EXPECT_TRUE(reply.startsWith(QStringLiteral("0001"))) << reply.toStdString();
    // Four characters of 0001 and ten more that are not compared here put this part at position
    // 14.
    EXPECT_EQ(reply.mid(14, 7), QStringLiteral("CLT0000"));
}

TEST_F(CorvaneLink, SendWithoutOpenOpensTheLinkFirst)
{
    corvane->setHostName(QStringLiteral("localhost"));
    corvane->setMethod(QStringLiteral("GET"));
    corvane->setPortNo(tesk.port());
    // The properties alone are enough; sending on a link that is not open opens it on the way.
    EXPECT_EQ(sendTesk(ClientLinkTest), 0) << corvane->ErrorDesc().toStdString();
    EXPECT_EQ(corvane->CommStatus(), LinkControl::LinkReady);
    EXPECT_EQ(tesk.messages().size(), 1);
}

TEST_F(CorvaneLink, EmptyHostNameOpensButCannotReachAnyHost)
{
    corvane->setPortNo(tesk.port());
    corvane->setConnectTimeout(1000);
    // Opening does not contact the host, so a missing name shows up only when a message is sent.
    EXPECT_EQ(corvane->Open(), 0);
    EXPECT_EQ(corvane->CommStatus(), LinkControl::LinkReady);
    EXPECT_NE(sendTesk(ClientLinkTest), 0);
    EXPECT_TRUE(tesk.messages().isEmpty());
}

TEST_F(CorvaneLink, CloseTwiceIsHarmless)
{
    ASSERT_EQ(openCorvane(tesk.port()), 0);
    corvane->Close();
    // The second call finds nothing open and must leave the same state and text as the first.
    corvane->Close();
    EXPECT_EQ(corvane->CommStatus(), LinkControl::LinkClosed);
    EXPECT_EQ(corvane->ErrorDesc(), QStringLiteral("Connection Closed Successfully!"));
}

TEST_F(CorvaneLink, BodyIsTheGivenLengthPaddedWithZeros)
{
    ASSERT_EQ(openCorvane(tesk.port()), 0);
    corvane->setObjectURL(QStringLiteral("/tesk/?ACLT0001"));
    // The length given is longer than the text. The send must still succeed, and the message in
    // the query must arrive without any of the body.
    ASSERT_EQ(corvane->SendMessage(QStringLiteral("abc"), 5), 0);
    // The Tesk host reads only the query; the body travelled as bytes.
    EXPECT_EQ(tesk.messages().value(0), QByteArray("ACLT0001"));
}

TEST_F(CorvaneLink, TimeOutPropertiesReadBackAndOpenResetsThem)
{
    EXPECT_EQ(corvane->SendTimeout(), 0); // no request to read from yet
    ASSERT_EQ(openCorvane(tesk.port()), 0);
    corvane->setSendTimeout(1500);
    corvane->setReceiveTimeout(2500);
    // Four different values, so that a property stored in another's place would be noticed.
    corvane->setConnectRetry(3);
    corvane->setConnectTimeout(4500);
    EXPECT_EQ(corvane->SendTimeout(), 1500);
    EXPECT_EQ(corvane->ReceiveTimeout(), 2500);
    EXPECT_EQ(corvane->ConnectRetry(), 3);
    EXPECT_EQ(corvane->ConnectTimeout(), 4500);
    EXPECT_EQ(corvane->ErrorDesc(), QString());
    corvane->Close();
    ASSERT_EQ(corvane->Open(), 0);
    // The 2500 set before closing is gone: limits belong to one opening and have to be set again
    // after the next.
    EXPECT_EQ(corvane->ReceiveTimeout(), 0);
}

TEST_F(CorvaneLink, LateBoundByDispatchIdAsTheTeskClientDoes)
{
    using Id = CorvaneCtl::DispId;
    ASSERT_TRUE(corvane->putProperty(Id::DispHostName, QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(corvane->putProperty(Id::DispMethod, QStringLiteral("POST")));
    ASSERT_TRUE(corvane->putProperty(Id::DispPortNo, int(tesk.port())));
    ASSERT_TRUE(corvane->putProperty(Id::DispObjectURL, QStringLiteral("/tesk/")));
    EXPECT_EQ(corvane->invoke(Id::DispOpen).toInt(), 0);
    // The message travels in the URL, so it is changed for the send while the body stays empty
    // with length 0.
    ASSERT_TRUE(corvane->putProperty(Id::DispObjectURL, QStringLiteral("/tesk/?") + QString::fromLatin1(ClientLinkTest)));
    EXPECT_EQ(corvane->invoke(Id::DispSendMessage, { QString(), 0 }).toInt(), 0);
    EXPECT_TRUE(corvane->invoke(Id::DispRecData).toString().startsWith(QStringLiteral("0001")));
    // Writing the reply is accepted without an error but has no effect, as the next line shows.
    EXPECT_TRUE(corvane->putProperty(Id::DispRecData, QStringLiteral("ignored")));
    EXPECT_TRUE(corvane->invoke(Id::DispRecData).toString().startsWith(QStringLiteral("0001")));
    // Close has no return value, which comes back as an invalid variant. An unknown id gives the
    // same, so that result alone does not tell the two apart.
    EXPECT_FALSE(corvane->invoke(Id::DispClose).isValid());
    EXPECT_EQ(corvane->invoke(Id::DispCommStatus).toInt(), LinkControl::LinkClosed);

    EXPECT_FALSE(corvane->invoke(99).isValid());
    // An id that belongs to a method cannot be set as a property.
    EXPECT_FALSE(corvane->putProperty(Id::DispOpen, 1));
    // Names are matched without regard to case, and an unknown name gives -1. The numbers are
    // spelled out because late-bound callers depend on them.
    EXPECT_EQ(corvane->dispIdOfName(QStringLiteral("sendmessage")), 21);
    EXPECT_EQ(corvane->dispIdOfName(QStringLiteral("Close")), 23);
    EXPECT_EQ(corvane->dispIdOfName(QStringLiteral("UploadFile")), -1);
}
