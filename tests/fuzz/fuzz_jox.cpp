// Answers of the image host as the agent receives them: the link test's
// answer file downloaded through the Jox client, and the answer texts the
// agent handles (parameter file results, upload acknowledgements naming a
// batch, refusals, the uploader's events) in whichever Jox state the first
// byte picks. The second byte's low bit picks the path; the rest is the
// answer.

#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/host/frmAgent.h"
#include "platform/Clock.h"
#include "tests/fuzz/FakeDuskel.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/kiosk/host/FakeCorvane.h"
#include "tests/support/TempSite.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TempSite &site = FuzzSupport::startedSite();
    SP.strMachID = QStringLiteral("0001");
    SP.strBankCode = QStringLiteral("024");
    SP.intProgramVer = 100;
    KioskStatus::instance().flags.HostOnline = true;
    // The agent's traffic log would grow by megabytes a second; its writes
    // fail quietly instead.
    gSettings.LogPath = site.path() + QStringLiteral("no-such-folder/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    FuzzSupport::clock().set(QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)));
    const QByteArray answer = FuzzSupport::bytesOf(data + 2, size - 2);

    FakeCorvaneScript teskScript;
    frmAgent agent;
    agent.setTeskLinkFactory(FakeCorvane::factory(&teskScript));
    agent.setJoxLinkFactory([&answer] { return std::unique_ptr<DuskelCtl>(new FakeDuskel(&answer)); });
    frmAgent::JoxTimings quiet;
    quiet.clientTickMs = 3600000;
    agent.setJoxTimings(quiet);
    agent.init();
    if (!agent.mJox())
        return 0;
    agent.JoxState = data[0] % 10;
    if (data[1] & 1) {
        agent.mJox()->setMivResponse(QStringLiteral("HTLT"));
        agent.mJox()->tmrJox_Timer();
    } else {
        agent.mJox_JoxMessageReady(QString::fromLatin1(answer));
    }
    return 0;
}
