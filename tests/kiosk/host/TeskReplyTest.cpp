/*
 * Checks what the agent makes of the replies it gets: which event it raises, what it logs, and
 * which clock, tables and cut-off it changes. Typically a test puts a request in flight with
 * putInFlight(), builds the host's reply from it with TeskHostReplies::replyTo(), alters it where
 * needed and passes it in through answer(), going round the client. The request has to be in
 * flight first, because the agent judges a reply against it. Replies have fixed positions:
 * terminal at 0, date and time at 4, process code at 14 and reject code at 17.
 */
#include "AgentFixture.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/TeskReplyChecks.h"
#include "tests/support/LogRecorder.h"

namespace {

class TeskReplyTest : public AgentFixture
{
protected:
    // Queues the request of the code and hands it to the client.
    QString putInFlight(int code)
    {
        tr.lngacctype = 2;
        tr.straccno = QStringLiteral("123456789012");
        tr.curttlamt = 123450;
        switch (code) {
        case 1: agent->sendCQDC(deposit, QStringLiteral("ACQD")); break;
        case 2: agent->sendCQDC(deposit, QStringLiteral("ACQC"), QStringLiteral("4053")); break;
        case 3: agent->sendCLT(); break;
        case 4: agent->sendRQT(QStringLiteral("TOTALS")); break;
        case 5: agent->sendCQS(QString(110, QLatin1Char('0'))); break;
        case 6: agent->sendAEX(QStringLiteral("2010"), deposit); break;
        case 7: agent->sendOEX(QStringLiteral("2230")); break;
        case 8: agent->sendRAD(); break;
        case 10: agent->sendOEX(QStringLiteral("2037")); break;
        }
        // This tick hands the request to the client, whose timer is not run, so the scripted host
        // does not answer by itself. MivResponse() gives the text the client holds, from which the
        // caller builds the reply.
        agent->Timer1_Timer();
        EXPECT_EQ(agent->inFlightType(), code);
        return agent->mTesk()->MivResponse();
    }
    // Calls the agent's slot directly, so the test decides the exact text that arrives. Clearing
    // events first leaves just what this reply raises.
    void answer(const QString &reply)
    {
        events.clear();
        agent->mTesk_TeskMessageReady(reply);
    }
};

// The order must match the names in replyCaseName(), which uses the value as an index into its
// array.
enum ReplyKind { Accepted, RejectedKnown, RejectedUnknown, Empty, WrongTerminal, Garbage };

struct ReplyCase
{
    int code;
    ReplyKind kind;
    QString event;
};

class TeskReplyTable : public TeskReplyTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(TeskReplyTable, AnswersWithOneEvent)
{
    const ReplyCase &c = GetParam();
    const QString request = putInFlight(c.code);
    QString reply;
    switch (c.kind) {
    case Accepted: reply = TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow()); break;
    // 2010 is an exception code the kiosk knows and 1234 is not. In events that carry a code, the
    // first is therefore passed on as it is, while the second turns into 9990.
    case RejectedKnown: reply = TeskHostReplies::replyTo(request, QStringLiteral("2010"), hostNow()); break;
    case RejectedUnknown: reply = TeskHostReplies::replyTo(request, QStringLiteral("1234"), hostNow()); break;
    // Blanks alone count as no reply, hence 9999, the same code as a time-out, and TeskFailed.
    case Empty: reply = QStringLiteral("   "); break;
    case WrongTerminal:
        reply = TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow(), QStringLiteral("0002"));
        break;
    // The hex escape ends at g because g is no hex digit; a letter from a to f there would become
    // part of it.
    case Garbage: reply = QStringLiteral("\x01garbage&=?%zz"); break;
    }
    answer(reply);
    QString expected = c.event;
    expected.replace(QStringLiteral("<narrative>"), TeskHostReplies::Narrative);
    expected.replace(QStringLiteral("<totals>"), QString(27, QLatin1Char('7')));
    EXPECT_EQ(events, QStringList { expected });
    if (c.kind == Empty) {
        EXPECT_TRUE(agent->TeskFailed);
    }
    EXPECT_EQ(agent->timer1().interval(), 1000);
}

std::vector<ReplyCase> replyCases()
{
    std::vector<ReplyCase> cases;
    // One row holds the events for one message code; the loop below turns it into six cases, 54 in
    // all. The failedCheck text serves both WrongTerminal and Garbage, as both end as a refused
    // reply.
    struct Row
    {
        int code;
        const char *accepted;
        const char *known;
        const char *unknown;
        const char *empty;
        const char *failedCheck;
    };
    // For codes 3, 8 and 10 a known reject code still counts as success, as the flag 1 shows. Code
    // 4 fails on it but passes on the totals, 27 characters long.
    const Row rows[] = {
        { 1, "CQDready 1 <narrative>", "CQDready 0 2010", "CQDready 0 9990", "CQDready 0 9999", "CQDready 0 9990" },
        { 2, "CQCready 1 Y", "CQCready 0 2010", "CQCready 0 9990", "CQCready 0 9999", "CQCready 0 9990" },
        { 3, "CLTready 1 ", "CLTready 1 ", "CLTready 0 ", "CLTready 0 ", "CLTready 0 " },
        { 4, "RQTready 1 ", "RQTready 0 <totals>", "RQTready 0 ", "RQTready 0 ", "RQTready 0 " },
        { 5, "CQSready 1 0000", "CQSready 0 2010", "CQSready 0 9990", "CQSready 0 9999", "CQSready 0 9990" },
        { 6, "AEXready 1 0000", "AEXready 0 2010", "AEXready 0 9990", "AEXready 0 9999", "AEXready 0 9990" },
        { 7, "OEXready 1 0000", "OEXready 0 2010", "OEXready 0 9990", "OEXready 0 9999", "OEXready 0 9990" },
        { 8, "RADready 1 ", "RADready 1 ", "RADready 0 ", "RADready 0 ", "RADready 0 " },
        { 10, "OEX2037 1 ", "OEX2037 1 ", "OEX2037 0 ", "OEX2037 0 ", "OEX2037 0 " },
    };
    for (const Row &row : rows) {
        cases.push_back({ row.code, Accepted, QString::fromLatin1(row.accepted) });
        cases.push_back({ row.code, RejectedKnown, QString::fromLatin1(row.known) });
        cases.push_back({ row.code, RejectedUnknown, QString::fromLatin1(row.unknown) });
        cases.push_back({ row.code, Empty, QString::fromLatin1(row.empty) });
        cases.push_back({ row.code, WrongTerminal, QString::fromLatin1(row.failedCheck) });
        cases.push_back({ row.code, Garbage, QString::fromLatin1(row.failedCheck) });
    }
    return cases;
}

std::string replyCaseName(const ::testing::TestParamInfo<ReplyCase> &info)
{
    static const char *kinds[] = { "Accepted", "RejectedKnown", "RejectedUnknown", "Empty", "WrongTerminal",
                                   "Garbage" };
    return "Code" + std::to_string(info.param.code) + kinds[info.param.kind];
}

INSTANTIATE_TEST_SUITE_P(ByMessage, TeskReplyTable, ::testing::ValuesIn(replyCases()), replyCaseName);

// The link reads a reply up to 3000 characters, whatever follows the host's
// answer; a reply longer than its format is no answer of the host's.
struct OversizeCase
{
    int code;
    const char *rejectCode;
    int allowed; // the length of the reply's format
    const char *event;
};

class OversizeReplyTable : public TeskReplyTest, public ::testing::WithParamInterface<OversizeCase>
{
};

TEST_P(OversizeReplyTable, IsRefusedAsMalformed)
{
    const OversizeCase &c = GetParam();
    for (const int length : { c.allowed + 1, 3000 }) {
        SCOPED_TRACE(length);
        const QString request = putInFlight(c.code);
        QString reply
            = TeskHostReplies::replyTo(request, QString::fromLatin1(c.rejectCode), hostNow());
        ASSERT_EQ(reply.size(), c.allowed);
        // The padding follows a complete and correct reply, so its length alone causes the
        // refusal.
        reply = reply.leftJustified(length, QLatin1Char('#'));
        LogRecorder log;
        answer(reply);
        EXPECT_EQ(events, QStringList { QString::fromLatin1(c.event) });
        EXPECT_TRUE(log.contains(QStringLiteral("malformed: ") + QString::number(length)
            + QStringLiteral(" characters where its format allows ") + QString::number(c.allowed)))
            << log.lines.join(u'\n').toStdString();
        EXPECT_TRUE(clockSetter.settings.isEmpty());
    }
}

// The allowed length depends on the reject code: a deposit reply has 96 characters when accepted
// and 60 when rejected. A rejected one of 61 is refused with 9990 and not reported as 2010, though
// 61 would fit the accepted format.
INSTANTIATE_TEST_SUITE_P(ByMessage, OversizeReplyTable,
    ::testing::Values(OversizeCase { 1, "0000", 96, "CQDready 0 9990" },
        OversizeCase { 1, "2010", 60, "CQDready 0 9990" },
        OversizeCase { 2, "0000", 96, "CQCready 0 9990" },
        OversizeCase { 3, "0000", 34, "CLTready 0 " },
        OversizeCase { 4, "0000", 34, "RQTready 0 " },
        OversizeCase { 4, "2010", 68, "RQTready 0 " },
        OversizeCase { 5, "0000", 21, "CQSready 0 9990" },
        OversizeCase { 6, "2010", 21, "AEXready 0 9990" },
        OversizeCase { 7, "0000", 21, "OEXready 0 9990" },
        OversizeCase { 8, "0000", 168, "RADready 0 " },
        OversizeCase { 10, "0000", 21, "OEX2037 0 " }));

TEST_F(TeskReplyTest, OversizeRecoveryReplyIsNoRecovery)
{
    agent->KeepsendCLT();
    agent->TeskFailed = true;
    agent->Timer1_Timer();
    ASSERT_EQ(agent->inFlightType(), 9);
    answer(TeskHostReplies::replyTo(agent->currentMessage().text, QStringLiteral("0000"), hostNow())
               .leftJustified(3000, QLatin1Char('#')));
    EXPECT_TRUE(agent->TeskFailed);
    EXPECT_EQ(agent->currentMessage().code, 9);
}

// A deposit reply that fails a check says why in the log, besides the raw
// reply; no digit of the account is shown.
TEST_F(TeskReplyTest, RefusedDepositReplyTellsWhy)
{
    struct Case
    {
        const char *name;
        const char *rejectCode;
        // Changes one field of a correct reply in place. The replacements keep the length, since a
        // reply over its format's length would be refused for that instead.
        std::function<void(QString &)> change;
        QString reason;
    };
    // The offsets follow the deposit reply: the account covers 30, the amount takes ten digits
    // from 38 and the cut-off date eight from 48, followed by its time. The reasons quote whole
    // fields: 260230 at 4 joins the untouched 1403 to give 2602301403, and 2026XX05 joins 1800.
    const Case cases[] = {
        { "other terminal", "0000", [](QString &r) { r.replace(0, 4, QStringLiteral("0002")); },
            QStringLiteral("it is for terminal 0002, this kiosk is 0001") },
        { "other amount", "0000",
            [](QString &r) { r.replace(38, 10, QStringLiteral("0000999999")); },
            QStringLiteral("its amount 0000999999 is not the request's 0000123450") },
        { "other account", "0000", [](QString &r) { r.replace(30, 1, QStringLiteral("0")); },
            QStringLiteral("its account is not the request's") },
        { "answers another request", "0000",
            [](QString &r) { r.replace(14, 3, QStringLiteral("CQC")); },
            QStringLiteral("it answers CQC, not CQD") },
        { "no date", "0000", [](QString &r) { r.replace(4, 6, QStringLiteral("260230")); },
            QStringLiteral("its date 2602301403 is not a valid date") },
        { "no cut-off", "0000", [](QString &r) { r.replace(48, 8, QStringLiteral("2026XX05")); },
            QStringLiteral("its cut-off 2026XX051800 is not a valid date") },
        { "unknown reject code", "1234", [](QString &) {},
            QStringLiteral("its reject code 1234 is not an exception code") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString request = putInFlight(1);
        QString reply
            = TeskHostReplies::replyTo(request, QString::fromLatin1(c.rejectCode), hostNow());
        c.change(reply);
        LogRecorder log;
        answer(reply);
        EXPECT_EQ(events, QStringList { QStringLiteral("CQDready 0 9990") });
        EXPECT_TRUE(log.contains(QStringLiteral("TESK deposit reply refused: ") + c.reason))
            << log.lines.join(u'\n').toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("56789012"))) << "the account stays masked";
    }
}

TEST_F(TeskReplyTest, DepositReplyChecksTheRequestInFlightNotTheLastBuilt)
{
    const QString request = putInFlight(1);
    // The shared transaction now says 999900 while the request in flight says 123450. The reply
    // carries 123450, so it passes only if it is compared with the message sent and not with tr or
    // the last one built.
    tr.curttlamt = 999900;
    agent->sendCQDC(deposit, QStringLiteral("ACQD")); // built while the first is in flight
    answer(TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow()));
    EXPECT_EQ(events, QStringList { QStringLiteral("CQDready 1 ") + TeskHostReplies::Narrative });
    EXPECT_EQ(KioskStatus::instance().flags.gtmcurrcutoff, QDateTime(QDate(2026, 3, 5), QTime(18, 0)));
}

TEST_F(TeskReplyTest, DepositReplyFailuresKeepTheirDescription)
{
    QString request = putInFlight(1);
    // Changed after the request was built, so the reply for terminal 0001 no longer fits the
    // kiosk's own number.
    SP.strMachID = QStringLiteral("01");
    answer(TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow()));
    EXPECT_EQ(events, QStringList { QStringLiteral("CQDready 0 9990") });
    EXPECT_EQ(agent->CQDCRejStr, QStringLiteral("UNMATCH MIV NUMBER OR DATE"));
    // Put back before the next request is built; with 01 left in place, the replies below would
    // fail on the terminal instead.
    SP.strMachID = QStringLiteral("0001");

    request = putInFlight(1);
    QString reply = TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow());
    // Position 42 is the fifth digit of the amount, so 0000123450 becomes 0000923450.
    reply.replace(42, 1, QStringLiteral("9")); // the amount differs
    answer(reply);
    EXPECT_EQ(events, QStringList { QStringLiteral("CQDready 0 9990") });
    EXPECT_EQ(agent->CQDCRejStr, QStringLiteral("UNMATCH ACCOUNT NUMBER"));
    EXPECT_EQ(agent->CQDCRejMsg, reply);

    // A reply of the other process code does not answer the request.
    request = putInFlight(1);
    reply = TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow());
    reply.replace(14, 3, QStringLiteral("CQC"));
    answer(reply);
    EXPECT_EQ(events, QStringList { QStringLiteral("CQDready 0 9990") });
}

TEST_F(TeskReplyTest, ARequestRefusedByTheClientComesBackAsItsLocalReply)
{
    tr.lngacctype = 2;
    tr.straccno = QStringLiteral("123456789012");
    // With a reference of 21 characters the client refuses the request and answers it itself. The
    // agent treats that as a failed check, 9990, and nothing reaches the host.
    tr.strrefno = QString(21, QLatin1Char('R'));
    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    step();
    EXPECT_EQ(events, QStringList { QStringLiteral("CQDready 0 9990") });
    EXPECT_TRUE(received.isEmpty());

    SP.strMachID = QStringLiteral("01"); // too short for the link test
    events.clear();
    agent->sendCLT();
    step();
    EXPECT_EQ(events, QStringList { QStringLiteral("CLTready 0 ") });
    EXPECT_TRUE(agent->TeskFailed);
    EXPECT_EQ(agent->teskState(), frmAgent::StateInternalQ);
}

TEST_F(TeskReplyTest, RecoveryLinkTestOnlyEndsOnTheHostsOwnAnswer)
{
    agent->KeepsendCLT();
    agent->TeskFailed = true;
    agent->Timer1_Timer();
    ASSERT_EQ(agent->inFlightType(), 9);
    // A reply without a cut-off (as the kiosk's own refusal has) is no recovery.
    answer(hostNow().prepend(QStringLiteral("0001")) + QStringLiteral("CLT9001"));
    EXPECT_TRUE(agent->TeskFailed);
    EXPECT_EQ(agent->currentMessage().code, 9);

    // Sends the link test that was parked again. The first reply stopped after the reject code, at
    // 21 characters, where a full link test reply has 34 and includes the cut-off.
    agent->Timer1_Timer();
    answer(TeskHostReplies::replyTo(agent->currentMessage().text, QStringLiteral("0000"), hostNow()));
    // The recovery ends silently: no event, but TeskFailed is cleared, CanWork is stored as True
    // and the AOEX 2011, code 11, becomes the current message with a 10000 ms tick.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(agent->TeskFailed);
    EXPECT_EQ(agent->currentMessage().code, 11);
    EXPECT_EQ(agent->timer1().interval(), 10000);
    EXPECT_EQ(GetNVR(QStringLiteral("CanWork")), QStringLiteral("True"));
}

TEST_F(TeskReplyTest, AcceptedParameterDownloadSetsClockRangesAndScreens)
{
    exec(QStringLiteral("INSERT INTO BIN (BANK_CODE, CARD_IDENTIFIER, ACC_IDENTIFIER) VALUES ('024', '999999', 1)"));
    const QString request = putInFlight(8);
    // Has to be set before the reply arrives, because the new seconds depend on the kiosk's own
    // time: at 15:32:10 a host time of 15:30 gives 15:30:58.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(15, 32, 10)));
    QString reply = TeskHostReplies::replyTo(request, QStringLiteral("0000"), QStringLiteral("2603051530"));
    answer(reply);
    EXPECT_EQ(events, QStringList { QStringLiteral("RADready 1 ") });
    ASSERT_EQ(clockSetter.settings.size(), 1);
    EXPECT_EQ(clockSetter.settings.at(0), QDateTime(QDate(2026, 3, 5), QTime(15, 30, 58)));
    EXPECT_EQ(GetATSN(CounterStep::New), 43);

    const Recordset bins = GetRst(db(), QStringLiteral("SELECT BANK_CODE, CARD_IDENTIFIER, ACC_IDENTIFIER FROM BIN "
                                                       "ORDER BY CARD_IDENTIFIER"));
    ASSERT_EQ(bins.rowCount(), 2) << "the host's list replaces the old one";
    EXPECT_EQ(bins.rows().at(0), QVariantList({ QStringLiteral("024"), QStringLiteral("412345"), 1 }));
    EXPECT_EQ(bins.rows().at(1), QVariantList({ QStringLiteral("004"), QStringLiteral("523456"), 3 }));
    // INDEX is an SQL keyword, so the column name needs its quotes.
    const Recordset screens =
        GetRst(db(), QStringLiteral("SELECT SCREEN_NO FROM PROMO_SEQ ORDER BY \"INDEX\""));
    ASSERT_EQ(screens.rowCount(), 15);
    EXPECT_EQ(screens.rows().at(0).at(0).toString(), QStringLiteral("01"));
    EXPECT_EQ(screens.rows().at(1).at(0).toString(), QStringLiteral("02"));
    EXPECT_EQ(screens.rows().at(2).at(0).toString(), QStringLiteral("00"));

    // Again at the next start: still the two rows.
    putInFlight(8);
    // The same reply goes in twice; the count would be 4 if the rows were added instead of
    // replaced.
    answer(reply);
    EXPECT_EQ(GetRst(db(), QStringLiteral("SELECT COUNT(*) FROM BIN")).field(0).toInt(), 2);
}

TEST_F(TeskReplyTest, CardRangeListWithoutAValidRangeKeepsTheTable)
{
    const struct
    {
        const char *name;
        QString ranges; // the 80 characters of the ten entries
    } cases[] = {
        { "empty list", QString(80, QLatin1Char('0')) },
        { "no valid entry", QStringLiteral("4123X511") + QStringLiteral("        ") + QString(64, QLatin1Char('0')) },
        { "blanks", QString(80, QLatin1Char(' ')) },
    };
    exec(QStringLiteral("INSERT INTO BIN (BANK_CODE, CARD_IDENTIFIER, ACC_IDENTIFIER) VALUES ('024', '999999', 1)"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const QString request = putInFlight(8);
        QString reply = TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow());
        // The list starts right after the reject code and has ten entries of eight characters. The
        // second case holds one entry with a letter, one blank entry and eight of zeros: 8 + 8 +
        // 64 = 80.
        reply.replace(21, 80, c.ranges);
        answer(reply);
        // The download still succeeds; without a usable range just the BIN table is left as it
        // was.
        EXPECT_EQ(events, QStringList { QStringLiteral("RADready 1 ") });
        const Recordset bins = GetRst(db(), QStringLiteral("SELECT CARD_IDENTIFIER FROM BIN"));
        ASSERT_EQ(bins.rowCount(), 1);
        EXPECT_EQ(bins.field(0).toString(), QStringLiteral("999999"));
    }
}

TEST_F(TeskReplyTest, ParameterDownloadWithAnInvalidCutOffChangesNothing)
{
    const QString request = putInFlight(8);
    QString reply = TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow());
    reply.replace(142, 8, QStringLiteral("20260230"));
    answer(reply);
    EXPECT_EQ(events, QStringList { QStringLiteral("RADready 0 ") });
    EXPECT_TRUE(agent->TeskFailed);
    // One bad field, here 30 February as the cut-off date, refuses the reply as a whole, so the
    // clock is not set either. The request is parked unchanged to be sent again.
    EXPECT_TRUE(clockSetter.settings.isEmpty());
    ASSERT_EQ(agent->internalQueue().count(), 1);
    EXPECT_EQ(agent->internalQueue().entries().at(0), (QueueEntry { 8, request }));
}

TEST_F(TeskReplyTest, HostCutOffMovingOnIsAnException)
{
    // The stored cut-off is earlier than the host's new one, 4 March 18:00 against 5 March 17:00,
    // so the host has moved on. That sets blnPassCutOff, stores the new time, logs 2297 and queues
    // a code 7 message for the host.
    KioskStatus::instance().flags.gtmcurrcutoff = QDateTime(QDate(2026, 3, 4), QTime(18, 0));
    EXPECT_TRUE(CheckCutoffDate(QStringLiteral("202603051700"), QStringLiteral("Y")));
    EXPECT_TRUE(KioskStatus::instance().flags.blnPassCutOff);
    EXPECT_EQ(KioskStatus::instance().flags.gtmcurrcutoff, QDateTime(QDate(2026, 3, 5), QTime(17, 0)));
    const Recordset event = GetRst(db(), QStringLiteral("SELECT SEVE_LEVEL, EXCEP_CODE FROM EVENT_LOG WHERE EXCEP_CODE = '2297'"));
    ASSERT_EQ(event.rowCount(), 1);
    EXPECT_EQ(event.rows().at(0), QVariantList({ QStringLiteral("S"), QStringLiteral("2297") }));
    EXPECT_EQ(codesOf(agent->sendQueue()), QList<int>({ 7 }));

    // Ten digits lack the minutes, so the value is refused and the flag set by the first call
    // stays.
    EXPECT_FALSE(CheckCutoffDate(QStringLiteral("2026030517"), QStringLiteral("N")));
    EXPECT_TRUE(KioskStatus::instance().flags.blnPassCutOff) << "an invalid cut-off changes nothing";
}

TEST_F(TeskReplyTest, ClockIsSetOnlyFromAValidHostTime)
{
    struct Case
    {
        QTime kiosk;
        const char *host;
        QTime expected; // invalid: not set
    };
    // The host gives no seconds, so they are derived from the kiosk's: with the kiosk two minutes
    // ahead, 10 becomes 58, 50 becomes 1 and 30 stays. Within the same minute 40 is kept. The last
    // three are refused for hour 25 and minute 61, for 30 February and for being two digits short.
    const Case cases[] = {
        { QTime(15, 32, 10), "2603051530", QTime(15, 30, 58) },
        { QTime(15, 32, 50), "2603051530", QTime(15, 30, 1) },
        { QTime(15, 32, 30), "2603051530", QTime(15, 30, 30) },
        { QTime(15, 30, 40), "2603051530", QTime(15, 30, 40) },
        { QTime(15, 30, 40), "2603052561", QTime() },
        { QTime(15, 30, 40), "2602301530", QTime() },
        { QTime(15, 30, 40), "26030515", QTime() },
    };
    for (const Case &c : cases) {
        clockSetter.settings.clear();
        clock.set(QDateTime(QDate(2026, 3, 5), c.kiosk));
        const bool set = SetSysDt(QString::fromLatin1(c.host));
        EXPECT_EQ(set, c.expected.isValid()) << c.host;
        if (c.expected.isValid()) {
            ASSERT_EQ(clockSetter.settings.size(), 1);
            EXPECT_EQ(clockSetter.settings.at(0).time(), c.expected) << c.host;
        } else {
            EXPECT_TRUE(clockSetter.settings.isEmpty()) << c.host;
        }
    }
}

} // namespace
