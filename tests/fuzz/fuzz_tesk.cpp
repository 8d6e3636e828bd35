// Replies of the card host: the agent's reply handling for every kind of
// request (the reply layouts, the terminal, date and cut-off checks, the
// exception codes, the account match, the clock setting and the parameter
// import), reached through the card host client as a real reply is. The
// first byte picks the request in flight; the rest holds up to eight replies,
// one a line, each answering whatever the agent sends next.

#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/host/frmAgent.h"
#include "platform/Clock.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/kiosk/host/FakeCorvane.h"
#include "tests/support/TempSite.h"

namespace {

constexpr int MaxReplies = 8;

void putRequest(frmAgent &agent, const Deposit &deposit, int which)
{
    switch (which) {
    case 0: agent.sendCQDC(deposit, QStringLiteral("ACQD")); break;
    case 1: agent.sendCQDC(deposit, QStringLiteral("ACQC"), QStringLiteral("4053")); break;
    case 2: agent.sendCLT(); break;
    case 3: agent.sendRQT(QStringLiteral("TOTALS")); break;
    case 4: agent.sendCQS(QString(110, QLatin1Char('0'))); break;
    case 5: agent.sendAEX(QStringLiteral("2010"), deposit); break;
    case 6: agent.sendOEX(QStringLiteral("2230")); break;
    case 7: agent.sendRAD(); break;
    case 8: agent.KeepsendCLT(); break;
    case 9: agent.sendOEX(QStringLiteral("2037")); break;
    default: agent.sendOEX(QStringLiteral("2116")); break;
    }
}

// The deposit that the deposit requests are built from.
Deposit depositToSend()
{
    Deposit deposit;
    ClearTrans(deposit);
    deposit.tr.lngacctype = 2;
    deposit.tr.straccno = QStringLiteral("123456789012");
    deposit.tr.curttlamt = 123450;
    deposit.tr.intatsn = 7;
    deposit.tr.strrefno = QStringLiteral("REF");
    return deposit;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::startedSite();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TempSite &site = FuzzSupport::startedSite();
    if (size < 1)
        return 0;
    static const bool prepared = [&site] {
        SP.strMachID = QStringLiteral("0001");
        SP.strBankCode = QStringLiteral("024");
        SP.intProgramVer = 100;
        KioskStatus::instance().flags.HostOnline = true;
        // The agent's traffic log would grow by megabytes a second; its
        // writes fail quietly instead.
        gSettings.LogPath = site.path() + QStringLiteral("no-such-folder/");
        return true;
    }();
    (void)prepared;
    FuzzSupport::clock().set(QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)));
    const Deposit deposit = depositToSend();

    QList<QByteArray> replies = FuzzSupport::bytesOf(data + 1, size - 1).split('\n');
    if (replies.size() > MaxReplies)
        replies.resize(MaxReplies);
    FakeCorvaneScript script;
    script.reply = [&replies](const QString &) {
        return replies.isEmpty() ? QString() : QString::fromUtf8(replies.takeFirst());
    };

    frmAgent agent;
    agent.setTeskLinkFactory(FakeCorvane::factory(&script));
    agent.init();
    if (!agent.mTesk())
        return 0;
    putRequest(agent, deposit, data[0] % 11);
    while (!replies.isEmpty()) {
        const qsizetype before = replies.size();
        agent.Timer1_Timer();
        agent.mTesk()->tmrTesk_Timer();
        if (replies.size() == before)
            break; // nothing more was sent
    }
    return 0;
}
