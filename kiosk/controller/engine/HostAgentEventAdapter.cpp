// What the hosts' answers mean to the engine, by the state it is in:
// the start-up chain in state 0, the re-tests on the out-of-service screens,
// the deposit request in state 4 and the idle states' link answers.

#include "kiosk/controller/engine/HostAgentEventAdapter.h"

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/EngineHost.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/CertificateStores.h"

#include <QTimer>

namespace {

// Certificates that expire sooner than this are reported at start-up.
constexpr qint16 CertificateWarningDays = 90;

void hostException(const Deposit &deposit, const QString &code)
{
    LogException(deposit, QStringLiteral("OEX"), QStringLiteral("S"), code, QString());
}

// The states without a deposit under way in which link answers are acted on: here a failed link
// may bring up the out-of-service screen, while elsewhere mAgent_ImageCD only records the failure.
bool isHostIdleState(CustomerState st)
{
    return st == CustomerState::WelcomeWithCardReader || st == CustomerState::WelcomeNoCardReader
        || st == CustomerState::ReturnToIdle || st == CustomerState::Advertisements;
}

// The deposit request's reject screens: screen code -> state and the
// reason printed on the receipt.
struct RejectScreen
{
    // Compared with the screen code that CustomerScreen::TeskScreenReject gives for the host's
    // reject code.
    const char *code;
    CustomerState state;
    // Null leaves the reason at "Others", which mAgent_CQDReady sets before it searches the table.
    const char *reason;
};
constexpr RejectScreen RejectScreens[] = {
    { "M01", CustomerState::HostRejectProblem, nullptr },
    { "M02", CustomerState::HostRejectCardFeeOverdue, "Annual card fee overdue" },
    { "M03", CustomerState::HostRejectHotCard, nullptr },
    { "M04", CustomerState::HostRejectExpiredCard, "Card expired" },
    { "M05", CustomerState::HostRejectIrregularAccount, nullptr },
    { "M06", CustomerState::HostRejectIrregularCard, nullptr },
    { "M07", CustomerState::HostRejectOverLimit, nullptr },
};

} // namespace

// Asks for the file by the date of the current cut-off. The answer comes back through
// mAgent_Paramready, which carries the start-up or the re-test further.
void HostAgentEventAdapter::askSorterGroupFile()
{
    if (m_engine.mAgent)
        m_engine.mAgent->GetConfigFile(m_engine.site().status.flags.gtmcurrcutoff.date());
}

// First link of the start-up chain: a good answer leads to sendRAD, its answer in mAgent_RADready
// to the configuration file, and that one to mAgent_Paramready. Outside state Initial the answer
// is only logged, so a late one cannot start the chain again.
void HostAgentEventAdapter::mAgent_OEX2037(bool sta)
{
    frmLogger &log = frmLogger::instance();
    log.Info(QStringLiteral("OEX 2037 replied."));
    if (m_engine.machine().state != CustomerState::Initial)
        return;
    if (!sta) {
        log.Info(QStringLiteral("sta is false"));
        // The fault is set before RevEngine, so that it already stands when the engine moves on.
        m_engine.health().setMachineFault(true);
        m_engine.RevEngine();
        return;
    }
    log.Info(QStringLiteral("sta is true"));
    struct StoreCheck
    {
        int location;
        const char *store;
        const char *subject;
    };
    static constexpr StoreCheck checks[]
        = { { 1, "Root", "Sarv" }, { 1, "Root", "Miv" }, { 2, "My", "Miv" } };
    // One flag for the whole table: several certificates near their end still give a single 2259.
    bool expiring = false;
    for (const StoreCheck &check : checks) {
        qint16 days = 0;
        // The days count only when ValidateCert returns true. With the limit of 90, a certificate
        // with 89 days left is reported and one with 90 is not. A report does not hold up the
        // start, as sendRAD follows either way.
        if (ValidateCert(
                check.location, QLatin1String(check.store), QLatin1String(check.subject), days)
            && days < CertificateWarningDays)
            expiring = true;
    }
    if (expiring)
        hostException(m_engine.deposit(), QStringLiteral("2259"));
    LogException(
        m_engine.deposit(), QString(), QStringLiteral("I"), QStringLiteral("2037"), QString());
    if (m_engine.mAgent)
        m_engine.mAgent->sendRAD();
}

// The same answer serves the start-up and the re-test on the start-fault screen. A refusal sets
// the machine fault in both, but only the start-up goes on to RevEngine; the re-test stays on its
// screen.
void HostAgentEventAdapter::mAgent_RADready(bool sta)
{
    frmLogger::instance().Info(QStringLiteral("RAD replied."));
    if (m_engine.machine().state == CustomerState::Initial) {
        if (sta) {
            askSorterGroupFile();
        } else {
            m_engine.health().setMachineFault(true);
            m_engine.RevEngine();
        }
    } else if (m_engine.machine().state == CustomerState::OutOfServiceStartFault) {
        if (sta)
            askSorterGroupFile();
        else
            m_engine.health().setMachineFault(true);
    }
}

// In state Initial, 902 is the good answer and goes on with RevEngine. The codes 904, 905 and 906
// each record an exception of their own followed by the common 2298; of these, 905 still goes on
// with RevEngine and 906 sets the machine fault.
void HostAgentEventAdapter::mAgent_Paramready(const QString &errcd)
{
    if (m_engine.machine().state == CustomerState::Initial) {
        frmLogger::instance().Info(QStringLiteral("state") + errcd);
        if (errcd == QLatin1String("902")) {
            m_engine.RevEngine();
        } else if (errcd == QLatin1String("904")) {
            hostException(m_engine.deposit(), QStringLiteral("2287"));
            hostException(m_engine.deposit(), QStringLiteral("2298"));
        } else if (errcd == QLatin1String("905")) {
            hostException(m_engine.deposit(), QStringLiteral("2288"));
            hostException(m_engine.deposit(), QStringLiteral("2298"));
            m_engine.RevEngine();
        } else if (errcd == QLatin1String("906")) {
            m_engine.health().setMachineFault(true);
            hostException(m_engine.deposit(), QStringLiteral("2289"));
            hostException(m_engine.deposit(), QStringLiteral("2298"));
        }
    } else if (m_engine.machine().state == CustomerState::OutOfServiceStartFault) {
        if (errcd == QLatin1String("902")) {
            // In the re-test a good file does not run RevEngine: the cut-off handling is done anew
            // and its result stored before the device reply timer starts.
            m_engine.bCutOffHndlOK = m_engine.KelvCutoffHandling();
            m_engine.StartDeviceReplyTimer();
        } else if (errcd == QLatin1String("904") || errcd == QLatin1String("905")
            || errcd == QLatin1String("906")) {
            // The last arm can only mean 906, because the condition above lets just three codes
            // in. A new code added there needs its own arm here.
            const QString code = errcd == QLatin1String("904") ? QStringLiteral("2287")
                : errcd == QLatin1String("905")                ? QStringLiteral("2288")
                                                               : QStringLiteral("2289");
            hostException(m_engine.deposit(), code);
            hostException(m_engine.deposit(), QStringLiteral("2298"));
        }
    }
}

// A link answer means something different in each state: a failure during start-up is a machine
// fault, and a good answer on an out-of-service screen is the way back into service. States not
// named here ignore it.
void HostAgentEventAdapter::mAgent_CLTready(bool sta)
{
    if (m_engine.machine().state == CustomerState::Initial) {
        if (!sta) {
            m_engine.health().setMachineFault(true);
            m_engine.RevEngine();
        }
    } else if (isHostIdleState(m_engine.machine().state)) {
        // In an idle state a failed link takes the kiosk out of service only when IsMachineOK is
        // false as well; otherwise the answer is passed over.
        if (sta) {
            m_engine.StartDeviceReplyTimer();
        } else if (!m_engine.IsMachineOK()) {
            frmLogger::instance().Warn(QStringLiteral("ACLT timeout"));
            LogException(m_engine.deposit(), QString(), QStringLiteral("S"), QStringLiteral("2211"),
                QString());
            m_engine.SendTimeout(CustomerState::OutOfService);
        }
    } else if (sta && m_engine.machine().state == CustomerState::OutOfService) {
        m_engine.bCutOffHndlOK = m_engine.KelvCutoffHandling();
        m_engine.StartDeviceReplyTimer();
    } else if (sta && m_engine.machine().state == CustomerState::OutOfServiceCardHostFailed) {
        // With the card host back, the engine is stopped and started afresh instead of being
        // resumed.
        m_engine.StopEngine();
        m_engine.StartEngine();
    } else if (sta && m_engine.machine().state == CustomerState::OutOfServiceStartFault) {
        // While JoxisOK is false the configuration file is asked for first. The cut-off handling
        // and the timer are then left to mAgent_Paramready, which runs them on 902, so doing them
        // here too would do them twice.
        if (m_engine.mAgent && !m_engine.mAgent->JoxisOK()) {
            askSorterGroupFile();
        } else {
            m_engine.bCutOffHndlOK = m_engine.KelvCutoffHandling();
            m_engine.StartDeviceReplyTimer();
        }
    }
}

// The check before the deposit request. On 912 the request goes out to the card host; on any other
// code the deposit is cancelled as machine out of order, and no ACQD is sent from here.
void HostAgentEventAdapter::mAgent_LinkTest(const QString &errcd)
{
    if (m_engine.machine().state != CustomerState::Authorisation)
        return;
    if (errcd == QLatin1String("912")) {
        // Reads the number without drawing a new one: finishClose has moved the counter on at the
        // end of the last regular close.
        m_engine.deposit().tr.intatsn = GetATSN(CounterStep::Current);
        if (m_engine.site().params.blnSplitDep && m_engine.deposit().tr.lngacctype == 2
            && m_engine.deposit().tr.strrefno.isEmpty()) {
            // The reference ends in the last four digits of the head number, padded with zeros:
            // head 12345 gives 2345 and head 7 gives 0007. Numbers therefore repeat after 10000
            // heads. One that is already filled in is kept.
            m_engine.deposit().tr.strrefno = QStringLiteral("REF:") + m_engine.site().params.strMachID
                + QLatin1Char(' ')
                + QStringLiteral("%1").arg(
                    m_engine.deposit().tr.intheadid % 10000, 4, 10, QLatin1Char('0'));
            m_engine.screen().movie()->SetVariable(
                QStringLiteral("RefNoFieldvar"), m_engine.deposit().tr.strrefno);
        }
        // Raised before the request goes out, since mAgent_CQDReady lowers it when the answer
        // comes.
        m_engine.blnWaitCQD = true;
        // The head keeps what the card host is asked, so that a deposit the
        // kiosk does not live to close can be closed with it at start-up.
        UpdateTransHead(m_engine.deposit().tr);
        if (m_engine.mAgent)
            m_engine.mAgent->sendCQDC(
                m_engine.deposit(), QStringLiteral("ACQD"), QStringLiteral("0000"));
        // Lines up DepositReplyLost as the state for a request that gets no answer.
        m_engine.SetTimeout(CustomerState::DepositReplyLost, 90);
        return;
    }
    frmLogger::instance().Info(QStringLiteral("errcd: ") + errcd);
    frmLogger::instance().Error(QStringLiteral("Check Jox failed."));
    // The head must be recorded before printDepositReceipt, which builds the receipt from the
    // deposit as it stands then. The same goes for the status, the reasons and the exception code
    // set below.
    m_engine.session().PrintFailureReceiptHead();
    m_engine.SendTimeout(CustomerState::OutOfOrder);
    m_engine.deposit().TransResult.strStatus = QStringLiteral("Cancelled");
    m_engine.deposit().TransResult.strReason1 = QStringLiteral("Machine out of order");
    m_engine.deposit().TransResult.strReason2.clear();
    m_engine.deposit().TransResult.strReason3.clear();
    m_engine.deposit().TransExceptionCode = GetTransExceptionCode(m_engine.deposit().tr.strmachid,
        m_engine.deposit().tr.intheadid, m_engine.deposit().tr.strdt);
    m_engine.session().CancelTransactionPrint();
    m_engine.session().printDepositReceipt();
}

// The card host did not check out or did not answer: the deposit ends as
// machine out of order.
void HostAgentEventAdapter::depositHostFailure(const QString &rejcd)
{
    // Uses the agent without a test, because its caller mAgent_CQDReady has already returned when
    // there is none. For 9999 the link test is kept going and OEX 2116 is sent before the
    // completion with 4042; the other failure, 9990, sends only the completion with 4044.
    // CompletionCd keeps the code that went out.
    if (rejcd == QLatin1String("9999")) {
        m_engine.mAgent->KeepsendCLT();
        m_engine.mAgent->sendOEX(QStringLiteral("2116"));
        m_engine.mAgent->sendCQDC(
            m_engine.deposit(), QStringLiteral("ACQC"), QStringLiteral("4042"));
        m_engine.session().CompletionCd = QStringLiteral("4042");
    } else {
        m_engine.mAgent->sendCQDC(
            m_engine.deposit(), QStringLiteral("ACQC"), QStringLiteral("4044"));
        m_engine.session().CompletionCd = QStringLiteral("4044");
    }
}

// The order of the cases matters. A request to repeat (3074) is dealt with first in all three
// states, then the two special states, then acceptance, host failure and finally the ordinary
// rejects. The second argument has two meanings: a reject code when sta is false, the host's
// narrative when it is true.
void HostAgentEventAdapter::mAgent_CQDReady(bool sta, const QString &rejcd)
{
    // Lowered before the state is tested, so an answer that comes too late for its state also ends
    // the wait.
    m_engine.blnWaitCQD = false;
    if (!m_engine.mAgent
        || (m_engine.machine().state != CustomerState::Authorisation
            && m_engine.machine().state != CustomerState::ReenteredAmountReply
            && m_engine.machine().state != CustomerState::DepositRequestAgain))
        return;
    const bool again = !sta && rejcd == QLatin1String("3074");
    const bool hostFailed
        = !sta && (rejcd == QLatin1String("9990") || rejcd == QLatin1String("9999"));
    if (again) {
        // The host asks for the request once more, with a new audit number.
        LogException(
            m_engine.deposit(), QString(), QStringLiteral("T"), QStringLiteral("3074"), QString());
        // The new number is saved in the head before the request is repeated. The start-up close
        // reads ATSN there to tell whether the host may hold an authorisation. The answer to the
        // repeated request comes back to this same method.
        m_engine.deposit().tr.intatsn = GetATSN(CounterStep::New);
        UpdateTransHead(m_engine.deposit().tr);
        m_engine.mAgent->sendCQDC(
            m_engine.deposit(), QStringLiteral("ACQD"), QStringLiteral("0000"));
        return;
    }

    // Answers the request for the amount entered again, which mAgent_CQCready sent. Acceptance
    // leads to the print choice; 9990 and 9999 complete the deposit as a host failure and offer
    // the failure choice.
    if (m_engine.machine().state == CustomerState::ReenteredAmountReply) {
        if (sta) {
            m_engine.SendTimeout(CustomerState::PrintChoiceDecision);
        } else if (hostFailed) {
            depositHostFailure(rejcd);
            m_engine.SendTimeout(CustomerState::JamOrFailureChoice);
        }
        return;
    }
    // The request repeated after the cut-off has been accepted. It must be caught before the
    // general acceptance below, which would open the cheque stage at once.
    if (m_engine.machine().state == CustomerState::DepositRequestAgain && sta) {
        m_engine.SendTimeout(CustomerState::NextBusinessDateDuringAuthorisation);
        return;
    }
    if (sta) {
        // True only when the deposit was not marked as past the cut-off but the kiosk now is. The
        // answer is then not used to open the cheque stage: the deposit is left, NextTransaction
        // is called, and DepositRequestAgain follows, whose answer is handled above.
        if (!m_engine.blnTrxPassCutOff && m_engine.site().status.flags.blnPassCutOff) {
            // The cut-off passed while the request was out.
            m_engine.ExitTransaction();
            m_engine.NextTransaction(true);
            m_engine.SendTimeout(CustomerState::DepositRequestAgain);
        } else {
            // A written narrative (blank or not) marks the deposit as one
            // the card host authorised: a deposit left open is then
            // completed at the host when the kiosk starts again.
            m_engine.deposit().tr.strnar1 = rejcd.trimmed();
            // Only a null string is replaced. depositHeads tests NAR1 for NULL, so a null
            // narrative would not show the authorisation.
            if (m_engine.deposit().tr.strnar1.isNull())
                m_engine.deposit().tr.strnar1 = QStringLiteral("");
            // Written before OpenTransaction opens the scanner gate, so the authorisation is on
            // record before the first cheque can be fed.
            UpdateTransHead(m_engine.deposit().tr);
            m_engine.session().OpenTransaction();
            m_engine.SetTimeout(
                CustomerState::ScannerSilent, qint16(m_engine.site().timers[QStringLiteral("100B")] + 4));
        }
        return;
    }
    if (hostFailed) {
        // The completion goes out first, then the receipt head is recorded, and only then does the
        // out-of-order handling run.
        depositHostFailure(rejcd);
        m_engine.session().PrintFailureReceiptHead();
        m_engine.session().TESKOUTOFORDER(true);
        return;
    }
    if (m_engine.machine().state == CustomerState::DepositRequestAgain) {
        frmLogger::instance().Error(
            QStringLiteral("Fatal Error having this rejcd on this state!  - ") + rejcd);
        return;
    }
    m_engine.deposit().TransResult.strStatus = QStringLiteral("Cancelled");
    m_engine.deposit().TransResult.strReason1 = QStringLiteral("Others");
    // Turns the host's code into a screen code and looks that up in RejectScreens. M02 gives
    // HostRejectCardFeeOverdue with the reason "Annual card fee overdue"; M03 gives
    // HostRejectHotCard and keeps "Others".
    const QString screenCode = CustomerScreen::TeskScreenReject(m_engine.site().settings, rejcd);
    CustomerState next = CustomerState::HostRejectProblem;
    bool known = false;
    for (const RejectScreen &reject : RejectScreens) {
        if (screenCode == QLatin1String(reject.code)) {
            next = reject.state;
            if (reject.reason)
                m_engine.deposit().TransResult.strReason1 = QLatin1String(reject.reason);
            known = true;
        }
    }
    // A screen code that is not in the table still gets a screen: next keeps its first value,
    // HostRejectProblem, the same as for M01.
    if (!known)
        frmLogger::instance().Warn(QStringLiteral("Invalid Screen reject code from CQD"));
    m_engine.SetTimeout(next, 1);
    LogException(m_engine.deposit(), QString(), QStringLiteral("T"), rejcd, QString());
    // These rejects keep the audit number; every other one uses it up.
    if (rejcd != QLatin1String("3025") && rejcd != QLatin1String("3030")
        && rejcd != QLatin1String("3081"))
        GetATSN(CounterStep::New);
}

// Answers to a completion (ACQC). In state ReenteredAmountReply it is the turning point between
// the two amounts; in the others only a completion that failed with 9999 needs action, and is sent
// again.
void HostAgentEventAdapter::mAgent_CQCready(bool sta, const QString &rej_code)
{
    if (!m_engine.mAgent)
        return;
    if (m_engine.machine().state == CustomerState::ReenteredAmountReply) {
        // The completion of the first amount is followed by the request for
        // the amount the customer entered again.
        if (m_engine.deposit().reenteredCents)
            m_engine.deposit().tr.curttlamt = *m_engine.deposit().reenteredCents;
        else
            frmLogger::instance().Error(
                QStringLiteral("Re-entered amount unreadable; the amount stays."));
        // The head takes the new amount before the request with 4052 goes out, so the record and
        // the request agree. The answer arrives in mAgent_CQDReady in this same state.
        UpdateTransHead(m_engine.deposit().tr);
        m_engine.mAgent->sendCQDC(
            m_engine.deposit(), QStringLiteral("ACQD"), QStringLiteral("4052"));
        if (rej_code == QLatin1String("9999")) {
            m_engine.mAgent->KeepsendCLT();
            m_engine.mAgent->ResendCQC();
            m_engine.SendTimeout(CustomerState::JamOrFailureChoice);
        }
    } else if (!sta && rej_code == QLatin1String("9999")) {
        // The link test is kept going beside the repeated completion. Failures with other codes
        // are not repeated.
        m_engine.mAgent->KeepsendCLT();
        m_engine.mAgent->ResendCQC();
    }
}

// Image link failures never change the screen outside the idle states: there they are only
// recorded, so a customer's deposit goes on. In an idle state the kiosk goes out of service, but
// only when IsMachineOK is false; with a working machine nothing is recorded either.
void HostAgentEventAdapter::mAgent_ImageCD(const QString &errcd)
{
    const bool idle = isHostIdleState(m_engine.machine().state);
    if (errcd == QLatin1String("909")) {
        if (!idle)
            hostException(m_engine.deposit(), QStringLiteral("2293"));
        else if (!m_engine.IsMachineOK())
            m_engine.SendTimeout(CustomerState::OutOfService);
    } else if (errcd == QLatin1String("101") || errcd == QLatin1String("102")) {
        if (!idle) {
            hostException(m_engine.deposit(), QStringLiteral("2299"));
        } else if (!m_engine.IsMachineOK()) {
            hostException(m_engine.deposit(), QStringLiteral("2299"));
            // The same code that mAgent_CLTready records when a failed link takes the idle kiosk
            // out of service.
            hostException(m_engine.deposit(), QStringLiteral("2211"));
            m_engine.SendTimeout(CustomerState::OutOfService);
        }
    }
}

// The uploader's code is not looked at: any answer opens the supervisor's menu, provided the
// supervisor state is current or about to be entered.
void HostAgentEventAdapter::mAgent_UploaderEvt(const QString &)
{
    // The supervisor state may still be pending (entered a second after the
    // card was read) when the uploader already answers.
    if (m_engine.machine().state != CustomerState::SupervisorCard
        && !(m_engine.machine().NextState == CustomerState::SupervisorCard
            && m_engine.machine().Timer1->isActive()))
        return;
    // The engine is stopped before the menu shows. The test lets a further answer show the menu
    // without stopping an engine that has already stopped.
    if (m_engine.EngineIsRunning)
        m_engine.StopEngine();
    m_engine.host().showSupervisorMenu();
}
