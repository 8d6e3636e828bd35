// What the hosts' answers mean to the engine, by the state it is in:
// the start-up chain in state 0, the re-tests on the out-of-service screens,
// the deposit request in state 4 and the idle states' link answers.

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/host/CertificateStores.h"

#include <QTimer>

namespace {

// Certificates that expire sooner than this are reported at start-up.
constexpr qint16 CertificateWarningDays = 90;

void hostException(const Deposit &deposit, const QString &code)
{
    LogException(deposit, QStringLiteral("OEX"), QStringLiteral("S"), code, QString());
}

// The states with no customer at the kiosk, where mAgent_CLTready and mAgent_ImageCD may take it
// out of service at once. The out-of-service screens are not among them.
bool isHostIdleState(qint32 st)
{
    return st == State::WelcomeWithCardReader || st == State::WelcomeNoCardReader || st == State::ReturnToIdle
           || st == State::Advertisements;
}

// The deposit request's reject screens: screen code -> state and the
// reason printed on the receipt.
struct RejectScreen
{
    // Compared with the screen code that CustomerScreen::TeskScreenReject makes of the host's
    // reject code, never with the raw code.
    const char *code;
    qint32 state;
    // Null keeps the reason "Others" that mAgent_CQDReady sets before it searches the table.
    const char *reason;
};
// M01 leads to the same state as a code that is not in the table, but its row makes it a known
// code, so no warning is logged for it.
constexpr RejectScreen RejectScreens[] = {
    { "M01", State::HostRejectProblem, nullptr },
    { "M02", State::HostRejectCardFeeOverdue, "Annual card fee overdue" },
    { "M03", State::HostRejectHotCard, nullptr },
    { "M04", State::HostRejectExpiredCard, "Card expired" },
    { "M05", State::HostRejectIrregularAccount, nullptr },
    { "M06", State::HostRejectIrregularCard, nullptr },
    { "M07", State::HostRejectOverLimit, nullptr },
};

} // namespace

void CustomerEngine::askSorterGroupFile()
{
    if (mAgent)
        mAgent->GetConfigFile(gFlags.gtmcurrcutoff.date());
}

// First link of the start-up chain: a good answer leads through the certificate checks to sendRAD,
// a bad one raises the fault flag and hands over to RevEngine. An answer that comes after state
// Initial has been left is dropped, so it cannot start the chain twice.
void CustomerEngine::mAgent_OEX2037(bool sta)
{
    frmLogger &log = frmLogger::instance();
    log.Info(QStringLiteral("OEX 2037 replied."));
    if (state != State::Initial)
        return;
    if (!sta) {
        log.Info(QStringLiteral("sta is false"));
        // Raised before RevEngine runs, so that RevEngine already finds the fault.
        bMachineFault = true;
        RevEngine();
        return;
    }
    log.Info(QStringLiteral("sta is true"));
    struct StoreCheck
    {
        int location;
        const char *store;
        const char *subject;
    };
    static constexpr StoreCheck checks[] = { { 1, "Root", "Sarv" }, { 1, "Root", "Miv" }, { 2, "My", "Miv" } };
    // One flag for the three checks: 2259 is logged once, however many certificates are about to
    // expire.
    bool expiring = false;
    for (const StoreCheck &check : checks) {
        qint16 days = 0;
        // The days count only when ValidateCert returns true. With the limit of 90, 89 days left
        // set the flag and 90 do not.
        if (ValidateCert(check.location, QLatin1String(check.store), QLatin1String(check.subject), days)
            && days < CertificateWarningDays)
            expiring = true;
    }
    // A warning only; the chain goes on to sendRAD either way.
    if (expiring)
        hostException(m_deposit, QStringLiteral("2259"));
    LogException(m_deposit, QString(), QStringLiteral("I"), QStringLiteral("2037"), QString());
    if (mAgent)
        mAgent->sendRAD();
}

// Serves the start-up chain and the re-test on the start-fault screen. A failure at start-up has
// to leave the Initial state through RevEngine; on the start-fault screen the kiosk is already out
// of service, so raising the flag is enough.
void CustomerEngine::mAgent_RADready(bool sta)
{
    frmLogger::instance().Info(QStringLiteral("RAD replied."));
    if (state == State::Initial) {
        if (sta) {
            askSorterGroupFile();
        } else {
            bMachineFault = true;
            RevEngine();
        }
    } else if (state == State::OutOfServiceStartFault) {
        if (sta)
            askSorterGroupFile();
        else
            bMachineFault = true;
    }
}

void CustomerEngine::mAgent_Paramready(const QString &errcd)
{
    if (state == State::Initial) {
        frmLogger::instance().Info(QStringLiteral("state") + errcd);
        if (errcd == QLatin1String("902")) {
            RevEngine();
        } else if (errcd == QLatin1String("904")) {
            // Each failure logs its own code and then the common 2298: 904 gives 2287, 905 gives
            // 2288 and 906 gives 2289. The start-fault branch below uses the same pairs.
            hostException(m_deposit, QStringLiteral("2287"));
            hostException(m_deposit, QStringLiteral("2298"));
        } else if (errcd == QLatin1String("905")) {
            hostException(m_deposit, QStringLiteral("2288"));
            hostException(m_deposit, QStringLiteral("2298"));
            RevEngine();
        } else if (errcd == QLatin1String("906")) {
            bMachineFault = true;
            hostException(m_deposit, QStringLiteral("2289"));
            hostException(m_deposit, QStringLiteral("2298"));
        }
    } else if (state == State::OutOfServiceStartFault) {
        if (errcd == QLatin1String("902")) {
            // The cut-off result is one of the stored facts IsMachineOK reads, so it is renewed
            // along with the device query. StartDeviceReplyTimer then gives the scanner three
            // seconds to answer; if they run out in this state, Timer2_Timer marks the scanner as
            // faulty.
            bCutOffHndlOK = KelvCutoffHandling();
            StartDeviceReplyTimer();
        } else if (errcd == QLatin1String("904") || errcd == QLatin1String("905") || errcd == QLatin1String("906")) {
            const QString code = errcd == QLatin1String("904")   ? QStringLiteral("2287")
                                 : errcd == QLatin1String("905") ? QStringLiteral("2288")
                                                                 : QStringLiteral("2289");
            hostException(m_deposit, code);
            hostException(m_deposit, QStringLiteral("2298"));
        }
    }
}

// A good link answer is the occasion to re-test the rest of the machine, and how much is repeated
// depends on the screen. States not named here, such as those of a running deposit, ignore the
// answer.
void CustomerEngine::mAgent_CLTready(bool sta)
{
    if (state == State::Initial) {
        if (!sta) {
            bMachineFault = true;
            RevEngine();
        }
    } else if (isHostIdleState(state)) {
        if (sta) {
            // A failed answer alone does not close an idle kiosk: IsMachineOK must also find a
            // stored fact that rules out service.
            StartDeviceReplyTimer();
        } else if (!IsMachineOK()) {
            frmLogger::instance().Warn(QStringLiteral("ACLT timeout"));
            LogException(m_deposit, QString(), QStringLiteral("S"), QStringLiteral("2211"), QString());
            SendTimeout(State::OutOfService);
        }
    } else if (sta && state == State::OutOfService) {
        bCutOffHndlOK = KelvCutoffHandling();
        StartDeviceReplyTimer();
    } else if (sta && state == State::OutOfServiceCardHostFailed) {
        // This screen is left by a full restart of the engine, not by a device query as on the
        // other out-of-service screens.
        StopEngine();
        StartEngine();
    } else if (sta && state == State::OutOfServiceStartFault) {
        // While JoxisOK says no, the configuration file is requested again before any device
        // query. The two steps in the else branch are also what mAgent_Paramready does on 902.
        if (mAgent && !mAgent->JoxisOK()) {
            askSorterGroupFile();
        } else {
            bCutOffHndlOK = KelvCutoffHandling();
            StartDeviceReplyTimer();
        }
    }
}

// The check that precedes the deposit request. 912 lets the request go out; any other code cancels
// the deposit before the card host has been asked, so no ACQC completion is sent here.
void CustomerEngine::mAgent_LinkTest(const QString &errcd)
{
    if (state != State::Authorisation)
        return;
    if (errcd == QLatin1String("912")) {
        // The request goes out under the current number. Moving on to a new one is left to
        // mAgent_CQDReady, when the host wants a repeat or a reject uses the number up.
        m_deposit.tr.intatsn = GetATSN(CounterStep::Current);
        // A reference already present is kept. Otherwise it is built from the machine and the last
        // four digits of the head id, padded with zeros: machine K1 and head 120005 give "REF:K1
        // 0005".
        if (SP.blnSplitDep && m_deposit.tr.lngacctype == 2 && m_deposit.tr.strrefno.isEmpty()) {
            m_deposit.tr.strrefno = QStringLiteral("REF:") + SP.strMachID + QLatin1Char(' ')
                          + QStringLiteral("%1").arg(m_deposit.tr.intheadid % 10000, 4, 10, QLatin1Char('0'));
            screen().movie()->SetVariable(QStringLiteral("RefNoFieldvar"), m_deposit.tr.strrefno);
        }
        // Set before the request is sent; mAgent_CQDReady clears it as its first act.
        blnWaitCQD = true;
        // The head keeps what the card host is asked, so that a deposit the
        // kiosk does not live to close can be closed with it at start-up.
        UpdateTransHead(m_deposit.tr);
        if (mAgent)
            mAgent->sendCQDC(m_deposit, QStringLiteral("ACQD"), QStringLiteral("0000"));
        // Without an answer in 90 seconds the engine moves to DepositReplyLost.
        SetTimeout(State::DepositReplyLost, 90);
        return;
    }
    frmLogger::instance().Info(QStringLiteral("errcd: ") + errcd);
    frmLogger::instance().Error(QStringLiteral("Check Jox failed."));
    PrintFailureReceiptHead();
    SendTimeout(State::OutOfOrder);
    // The result is filled in before the cancellation and the receipt are printed below.
    m_deposit.TransResult.strStatus = QStringLiteral("Cancelled");
    m_deposit.TransResult.strReason1 = QStringLiteral("Machine out of order");
    m_deposit.TransResult.strReason2.clear();
    m_deposit.TransResult.strReason3.clear();
    m_deposit.TransExceptionCode = GetTransExceptionCode(m_deposit.tr.strmachid, m_deposit.tr.intheadid, m_deposit.tr.strdt);
    CancelTransactionPrint();
    printDepositReceipt();
}

// The card host did not check out or did not answer: the deposit ends as
// machine out of order.
void CustomerEngine::depositHostFailure(const QString &rejcd)
{
    // Needs a non-null mAgent, which mAgent_CQDReady has checked before calling. 9999 also keeps
    // the link test going and reports 2116. CompletionCd must match the code sent in the ACQC:
    // 4042 for 9999, 4044 for 9990.
    if (rejcd == QLatin1String("9999")) {
        mAgent->KeepsendCLT();
        mAgent->sendOEX(QStringLiteral("2116"));
        mAgent->sendCQDC(m_deposit, QStringLiteral("ACQC"), QStringLiteral("4042"));
        CompletionCd = QStringLiteral("4042");
    } else {
        mAgent->sendCQDC(m_deposit, QStringLiteral("ACQC"), QStringLiteral("4044"));
        CompletionCd = QStringLiteral("4044");
    }
}

void CustomerEngine::mAgent_CQDReady(bool sta, const QString &rejcd)
{
    // Cleared before the state is checked, so an answer that arrives too late to be used still
    // ends the wait.
    blnWaitCQD = false;
    if (!mAgent
        || (state != State::Authorisation && state != State::ReenteredAmountReply
            && state != State::DepositRequestAgain))
        return;
    const bool again = !sta && rejcd == QLatin1String("3074");
    const bool hostFailed = !sta && (rejcd == QLatin1String("9990") || rejcd == QLatin1String("9999"));
    if (again) {
        // The host asks for the request once more, with a new audit number.
        LogException(m_deposit, QString(), QStringLiteral("T"), QStringLiteral("3074"), QString());
        m_deposit.tr.intatsn = GetATSN(CounterStep::New);
        // Stored before the request is repeated, so the head on record carries the number the host
        // is about to see.
        UpdateTransHead(m_deposit.tr);
        mAgent->sendCQDC(m_deposit, QStringLiteral("ACQD"), QStringLiteral("0000"));
        return;
    }

    // Answers the second request, which mAgent_CQCready sends for the re-entered amount.
    if (state == State::ReenteredAmountReply) {
        if (sta) {
            SendTimeout(State::PrintChoiceDecision);
        } else if (hostFailed) {
            depositHostFailure(rejcd);
            SendTimeout(State::JamOrFailureChoice);
        }
        return;
    }
    // Success of the request made after the cut-off passed: the customer is told of the next
    // business date.
    if (state == State::DepositRequestAgain && sta) {
        SendTimeout(State::NextBusinessDateDuringAuthorisation);
        return;
    }
    if (sta) {
        // Holds when the transaction began before the cut-off and the cut-off has passed since.
        // The old transaction is closed before the next one is opened.
        if (!blnTrxPassCutOff && gFlags.blnPassCutOff) {
            // The cut-off passed while the request was out.
            ExitTransaction();
            NextTransaction(true);
            SendTimeout(State::DepositRequestAgain);
        } else {
            // A written narrative (blank or not) marks the deposit as one
            // the card host authorised: a deposit left open is then
            // completed at the host when the kiosk starts again.
            m_deposit.tr.strnar1 = rejcd.trimmed();
            // Trimming a null rejcd gives null again, which would look like a narrative never
            // written.
            if (m_deposit.tr.strnar1.isNull())
                m_deposit.tr.strnar1 = QStringLiteral("");
            // The authorised mark is on record before the transaction opens.
            UpdateTransHead(m_deposit.tr);
            OpenTransaction();
            // Four seconds on top of the 100B setting: a value of 30 would wait 34.
            SetTimeout(State::ScannerSilent, qint16(TimerSeconds[QStringLiteral("100B")] + 4));
        }
        return;
    }
    if (hostFailed) {
        // Runs first so that CompletionCd is set before the failure receipt is begun.
        depositHostFailure(rejcd);
        PrintFailureReceiptHead();
        TESKOUTOFORDER(true);
        return;
    }
    if (state == State::DepositRequestAgain) {
        frmLogger::instance().Error(QStringLiteral("Fatal Error having this rejcd on this state!  - ") + rejcd);
        return;
    }
    m_deposit.TransResult.strStatus = QStringLiteral("Cancelled");
    m_deposit.TransResult.strReason1 = QStringLiteral("Others");
    const QString screenCode = CustomerScreen::TeskScreenReject(rejcd);
    qint32 next = State::HostRejectProblem;
    bool known = false;
    for (const RejectScreen &screen : RejectScreens) {
        if (screenCode == QLatin1String(screen.code)) {
            next = screen.state;
            if (screen.reason)
                m_deposit.TransResult.strReason1 = QLatin1String(screen.reason);
            known = true;
        }
    }
    if (!known)
        frmLogger::instance().Warn(QStringLiteral("Invalid Screen reject code from CQD"));
    SetTimeout(next, 1);
    LogException(m_deposit, QString(), QStringLiteral("T"), rejcd, QString());
    // These rejects keep the audit number; every other one uses it up.
    if (rejcd != QLatin1String("3025") && rejcd != QLatin1String("3030") && rejcd != QLatin1String("3081"))
        GetATSN(CounterStep::New);
}

void CustomerEngine::mAgent_CQCready(bool sta, const QString &rej_code)
{
    if (!mAgent)
        return;
    // The new request goes out whatever sta says. Its answer comes to mAgent_CQDReady, still in
    // this state.
    if (state == State::ReenteredAmountReply) {
        // The completion of the first amount is followed by the request for
        // the amount the customer entered again.
        if (m_deposit.reenteredCents)
            m_deposit.tr.curttlamt = *m_deposit.reenteredCents;
        else
            frmLogger::instance().Error(QStringLiteral("Re-entered amount unreadable; the amount stays."));
        UpdateTransHead(m_deposit.tr);
        // 4052 sets this request apart from a first one, which carries 0000.
        mAgent->sendCQDC(m_deposit, QStringLiteral("ACQD"), QStringLiteral("4052"));
        if (rej_code == QLatin1String("9999")) {
            mAgent->KeepsendCLT();
            mAgent->ResendCQC();
            SendTimeout(State::JamOrFailureChoice);
        }
    } else if (!sta && rej_code == QLatin1String("9999")) {
        mAgent->KeepsendCLT();
        mAgent->ResendCQC();
    }
}

// During a transaction an image fault is only logged, so the customer is not interrupted; GoIdle
// runs the machine test afterwards. In an idle state IsMachineOK decides at once, and a machine
// still fit for service stays open.
void CustomerEngine::mAgent_ImageCD(const QString &errcd)
{
    const bool idle = isHostIdleState(state);
    if (errcd == QLatin1String("909")) {
        if (!idle)
            hostException(m_deposit, QStringLiteral("2293"));
        else if (!IsMachineOK())
            SendTimeout(State::OutOfService);
    } else if (errcd == QLatin1String("101") || errcd == QLatin1String("102")) {
        if (!idle) {
            hostException(m_deposit, QStringLiteral("2299"));
        } else if (!IsMachineOK()) {
            hostException(m_deposit, QStringLiteral("2299"));
            hostException(m_deposit, QStringLiteral("2211"));
            SendTimeout(State::OutOfService);
        }
    }
}

void CustomerEngine::mAgent_UploaderEvt(const QString &)
{
    // The supervisor state may still be pending (entered a second after the
    // card was read) when the uploader already answers.
    if (state != State::SupervisorCard && !(NextState == State::SupervisorCard && Timer1->isActive()))
        return;
    if (EngineIsRunning)
        StopEngine();
    showSupervisorMenu();
}
