// The card host's replies: checks, what an accepted reply changes, and the
// event that answers each request.

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/ParseHostDate.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/TeskFields.h"
#include "kiosk/host/TeskLogMask.h"
#include "kiosk/host/TeskParsers.h"
#include "kiosk/host/TeskReplyChecks.h"
#include "kiosk/host/frmAgent.h"
#include "platform/Clock.h"

#include <QStringList>

namespace {

// Blanks alone count as no reply, so a padded but empty answer takes the same path as none at all.
bool isEmptyReply(const QString &reply)
{
    return reply.trimmed().isEmpty();
}

// Accepted: the reject code is four digits of value 0. Anything else in its
// place (blanks, letters, a reply too short to hold it) is a rejection, which
// the exception code check then refuses.
bool isAccepted(const QString &reply)
{
    return TeskField(reply, teskField(TeskFields::ReplyHead, "RejCd")) == QLatin1String("0000");
}

// Relies on ParseHostDate() returning an empty text for a date it cannot read.
bool isValidCutoff(const QString &cutoff)
{
    return !ParseHostDate(cutoff, QStringLiteral("YYYYMMDD")).isEmpty();
}

// The longest reply allowed where the host answers with the head alone: statistics, exceptions,
// start-up and rejected parameter requests.
constexpr int HeadLength = teskLength(TeskFields::ReplyHead);

// Every reply's format fixes its length. The link reads a reply up to its
// 3000 characters whatever follows the host's answer, so a longer reply
// carries something else after an answer and is not taken as one.
QString lengthFault(const QString &reply, int length)
{
    // Too short is no fault here; the field checks have to catch that. With a format of 80
    // characters, 80 pass and 81 are refused.
    if (reply.size() <= length)
        return QString();
    return QStringLiteral("malformed: ") + QString::number(reply.size())
        + QStringLiteral(" characters where its format allows ") + QString::number(length);
}

// For handlers that need just a yes or no. The deposit handler calls lengthFault() itself, to add
// the text to its list of faults.
bool fitsItsFormat(const QString &reply, int length)
{
    const QString fault = lengthFault(reply, length);
    if (fault.isEmpty())
        return true;
    frmLogger::instance().Error(QStringLiteral("TESK reply refused as ") + fault);
    return false;
}

} // namespace

// Takes the reply for the one message in flight, frees the queue and hands the reply to the
// handler for m_inFlightType. The handlers check it, update the shared records and flags and raise
// the event that answers the request; afterwards the timer is started again so that the next
// message can go out.
void frmAgent::mTesk_TeskMessageReady(const QString &MsgStr)
{
    StopTimer1();
    frmLogger &log = frmLogger::instance();
    // The full text reaches the log in its masked form; of the raw reply only the process and the
    // reject code are written.
    const QString masked = MaskTeskText(MsgStr);
    log.Info(QStringLiteral("MsgStr: ") + masked);
    log.Info(QStringLiteral("trp: ") + TeskField(MsgStr, teskField(TeskFields::ReplyHead, "TrxProc")));
    log.Info(QStringLiteral("rej: ") + TeskField(MsgStr, teskField(TeskFields::ReplyHead, "RejCd")));
    log.Info(QStringLiteral("TESK Message reply: ") + masked);
    log.Info(QStringLiteral("msg_state: ") + QString::number(m_inFlightType));

    if (m_teskState != StateTimeout) {
        // Its request has been answered by its time-out already.
        log.Warn(QStringLiteral("TESK reply without a message in flight dropped."));
        // StopTimer1() above has already stopped the pump, so it must be started again even for a
        // dropped reply.
        StartTimer1(m_timings.afterReplyMs);
        return;
    }
    m_lastReplyTime = Clock::instance().now();
    // Set before the handlers run, because some cases below and the handlers they call may move on
    // to another state.
    m_teskState = StateQueue;

    // Stays true if a handler throws, so an exception does not stop the pump.
    bool restartPump = true;
    try {
        switch (m_inFlightType) {
        case QueueCQD:
        case QueueCQC:
            handleDepositReply(MsgStr);
            break;
        case QueueCLT:
            handleLinkTestReply(MsgStr);
            break;
        case QueueRQT:
            handleTotalsReply(MsgStr);
            break;
        case QueueCQS:
            handleStatisticsReply(MsgStr);
            break;
        case QueueAEX:
        case QueueOEX:
            handleExceptionReply(MsgStr, m_inFlightType);
            break;
        case QueueRAD:
            handleParameterReply(MsgStr);
            break;
        case QueueRecoveryCLT:
            // A finished recovery returns true and has already sent the next message through
            // sendOEX2011(), so the timer is then left alone.
            restartPump = !handleRecoveryReply(MsgStr);
            break;
        case QueueOEX2037:
            handleStartupReply(MsgStr);
            break;
        case QueueOEX2011:
        case QueueOEX2116:
            // With a reply, both messages are handled as an ordinary OEX and the agent then enters
            // StateCqcTimeMode. The state comes after the handler so that nothing done there
            // replaces it. Without a reply no event is raised: link tests go on, and for 2116 the
            // internal queue is set up anew first and the completion is sent again last.
            if (!isEmptyReply(MsgStr)) {
                handleExceptionReply(MsgStr, QueueOEX);
                m_teskState = StateCqcTimeMode;
            } else if (m_inFlightType == QueueOEX2116) {
                InitInternalQueue();
                KeepsendCLT();
                ResendCQC();
            } else {
                KeepsendCLT();
            }
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("TeskMessageReady"));
    }
    // The handlers of the events may have set the timer; the pump's pace after a reply wins.
    if (restartPump)
        StartTimer1(m_timings.afterReplyMs);
}

// Takes over the cut-off from a checked reply. blnPassCutOff is read after CheckCutoffDate(), so
// that a change made there counts.
void frmAgent::updateCutoff(const QString &cutoff, const QString &flag)
{
    CheckCutoffDate(cutoff, flag);
    if (!KioskStatus::instance().flags.blnPassCutOff)
        fntCutOffTime(KioskStatus::instance().flags.gtmcurrcutoff);
}

// Answers a CQD or CQC with exactly one event: the host's acceptance, the host's rejection with
// its code, LocalNoReply, or LocalCheckFailed when the reply cannot be trusted to belong to the
// request.
void frmAgent::handleDepositReply(const QString &reply)
{
    // Type and request are copied, so the checks and the event go by the message being answered
    // even if the members change on the way.
    const int type = m_inFlightType;
    const QString request = m_currentMessage.text;
    auto raise = [this, type](bool sta, const QString &code) {
        if (type == QueueCQD)
            emit CQDready(sta, code);
        else
            emit CQCready(sta, code);
    };
    // Returns before m_unansweredCqc is cleared: without a reply it is not known whether the host
    // has the completion, so it stays on record.
    if (isEmptyReply(reply)) {
        TeskFailed = true;
        raise(false, LocalNoReply);
        return;
    }
    // The host has the completion now, whatever it answered.
    if (type == QueueCQC)
        m_unansweredCqc.clear();

    // Why the reply is refused, for the log: the raw reply alone does not say.
    QStringList faults;
    // The reply must answer the request in flight.
    const QString expectedProcess = type == QueueCQD ? QStringLiteral("CQD") : QStringLiteral("CQC");
    const QString process = TeskField(reply, teskField(TeskFields::ReplyHead, "TrxProc"));
    // A mismatch does not end the checks. All faults are collected, so that the log line names
    // them together.
    if (process != expectedProcess)
        faults << QStringLiteral("it answers ") + process + QStringLiteral(", not ")
                + expectedProcess;
    // The fields are unwrapped from a copy, as the untouched reply is still needed for the length
    // check and for CQDCRejMsg.
    QString text = reply;
    // A rejection has a shorter format than an acceptance, with its own record and length. Reading
    // it in the long format would look for account and amount that it does not carry.
    if (!isAccepted(reply)) {
        CqdcShortReplyRecord &record = m_teskMessages.CqdcShort;
        UnwrapCqdcShort(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm, record.CutOff))
            faults << TermDTFaults(record.Head.TermNo, record.Head.DtTm, record.CutOff);
        // Judged only while there is no other fault, because the code of a reply that failed the
        // earlier checks means nothing.
        if (faults.isEmpty() && !IsExceptionCode(record.Head.RejCd))
            faults << QStringLiteral("its reject code ") + record.Head.RejCd
                    + QStringLiteral(" is not an exception code");
        const QString fault = lengthFault(reply, teskLength(TeskFields::CqdcShortReply));
        if (!fault.isEmpty())
            faults << QStringLiteral("it is ") + fault;
        CQDCRejStr = record.Head.RejCd + QStringLiteral(" - UNIDENTIFIED RESPONSE FROM TESK");
        // A proper rejection is a valid answer: it updates the cut-off and reports the host's own
        // code, unlike the LocalCheckFailed of a refused reply.
        if (faults.isEmpty()) {
            updateCutoff(record.CutOff, record.PassCutOff);
            raise(false, record.Head.RejCd);
            return;
        }
    } else {
        CqdcReplyRecord &record = m_teskMessages.Cqdc;
        UnwrapCqdc(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm, record.CutOff)) {
            faults << TermDTFaults(record.Head.TermNo, record.Head.DtTm, record.CutOff);
            CQDCRejStr = QStringLiteral("UNMATCH MIV NUMBER OR DATE");
        }
        // Compares the reply with the request that was sent. It runs even after a failed terminal
        // check, and if both fail the account text is the one left in CQDCRejStr.
        if (!CheckAccountMatch(request, record.Account, record.Amount)) {
            faults << AccountMatchFaults(request, record.Account, record.Amount);
            CQDCRejStr = QStringLiteral("UNMATCH ACCOUNT NUMBER");
        }
        const QString fault = lengthFault(reply, teskLength(TeskFields::CqdcReply));
        if (!fault.isEmpty())
            faults << QStringLiteral("it is ") + fault;
        if (faults.isEmpty()) {
            // The cut-off is updated before the event, so that its handlers already work with the
            // new date.
            updateCutoff(record.CutOff, record.PassCutOff);
            // The text of the event depends on the request: the narrative for a CQD, the flag for
            // a CQC.
            raise(true, type == QueueCQD ? record.Narrative : record.Flag);
            return;
        }
    }
    frmLogger::instance().Error(
        QStringLiteral("TESK deposit reply refused: ") + faults.join(QStringLiteral("; ")));
    // Keeps the whole reply beside the short reason in CQDCRejStr. Both are set before the event,
    // so its handlers can read them.
    CQDCRejMsg = reply;
    raise(false, LocalCheckFailed);
}

// Finds out whether the host can be reached. An accepted reply that passes the checks clears
// TeskFailed; no reply or an invalid cut-off sets it and keeps the link tests going.
void frmAgent::handleLinkTestReply(const QString &reply)
{
    bool error = false;
    if (isEmptyReply(reply)) {
        TeskFailed = true;
        KeepsendCLT();
        error = true;
    } else {
        QString text = reply;
        CltReplyRecord &record = m_teskMessages.Clt;
        UnwrapClt(text, record);
        // No early return here: the cut-off check below must run for every reply that is not
        // empty, since it decides whether link tests go on.
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm, record.CutOff))
            error = true;
        if (!fitsItsFormat(reply, teskLength(TeskFields::CltReply)))
            error = true;
        const bool validCutoff = isValidCutoff(record.CutOff);
        if (!validCutoff) {
            TeskFailed = true;
            KeepsendCLT();
            error = true;
        }
        // A rejection with a known exception code still shows that the host answers, so CLTready
        // reports success. The cut-off and TeskFailed are left unchanged then.
        if (!isAccepted(reply)) {
            if (!error && !IsExceptionCode(record.Head.RejCd))
                error = true;
        } else if (!error) {
            updateCutoff(record.CutOff, record.PassCutOff);
            TeskFailed = false;
        } else {
            TeskFailed = true;
        }
    }
    emit CLTready(!error);
}

// Compares totals with the host. The text of RQTready is filled just for a valid rejection, which
// brings the host's own totals; an acceptance and a refused reply carry an empty text.
void frmAgent::handleTotalsReply(const QString &reply)
{
    if (isEmptyReply(reply)) {
        TeskFailed = true;
        emit RQTready(false, QString());
        return;
    }
    bool error = false;
    QString text = reply;
    if (!isAccepted(reply)) {
        RqtReplyRecord &record = m_teskMessages.Rqt;
        UnwrapRqt(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm, record.CutOff))
            error = true;
        if (!fitsItsFormat(reply, teskLength(TeskFields::RqtReply)))
            error = true;
        if (!isValidCutoff(record.CutOff))
            TeskFailed = true;
        if (!error && !IsExceptionCode(record.Head.RejCd))
            error = true;
        if (!error) {
            // Calls CheckCutoffDate() directly and not updateCutoff(), so fntCutOffTime() is not
            // run from here.
            CheckCutoffDate(record.CutOff, record.PassCutOff);
            emit RQTready(false, record.HostTotals);
            return;
        }
    } else {
        // An accepted totals reply is stored in the link test's record and measured by its format,
        // so it replaces the fields of the last link test.
        CltReplyRecord &record = m_teskMessages.Clt;
        UnwrapARQT(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm, record.CutOff))
            error = true;
        if (!fitsItsFormat(reply, teskLength(TeskFields::CltReply)))
            error = true;
        if (!isValidCutoff(record.CutOff))
            TeskFailed = true;
        if (!error) {
            CheckCutoffDate(record.CutOff, record.PassCutOff);
            emit RQTready(true, QString());
            return;
        }
    }
    emit RQTready(false, QString());
}

// Unlike the exception handler, it does not start link tests when the reply is missing; it just
// marks the failure and raises the event.
void frmAgent::handleStatisticsReply(const QString &reply)
{
    frmLogger &log = frmLogger::instance();
    log.Info(QStringLiteral("inside cqs block"));
    if (isEmptyReply(reply)) {
        TeskFailed = true;
        emit CQSready(false, LocalNoReply);
        return;
    }
    bool error = false;
    QString text = reply;
    HeadReplyRecord &record = m_teskMessages.HeadOnly;
    if (isAccepted(reply)) {
        log.Info(QStringLiteral("val(rej) = 0"));
        UnwrapACQSAEXOEX(text, record);
        // The reply is a head without a cut-off, so the terminal and time are checked by the form
        // with two arguments.
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm))
            error = true;
        if (!fitsItsFormat(reply, HeadLength))
            error = true;
        log.Info(QStringLiteral("errst: ") + TrueFalse(error));
        if (!error) {
            emit CQSready(true, record.Head.RejCd);
            return;
        }
    } else {
        log.Info(QStringLiteral("else"));
        UnwrapHead(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm)) {
            log.Info(QStringLiteral("else_not checktermdt"));
            error = true;
        }
        if (!fitsItsFormat(reply, HeadLength))
            error = true;
        // Tested last and only without an earlier error: a reject code outside the exception codes
        // turns the rejection into LocalCheckFailed.
        if (!error && !IsExceptionCode(record.Head.RejCd))
            error = true;
        if (!error) {
            emit CQSready(false, record.Head.RejCd);
            return;
        }
    }
    emit CQSready(false, LocalCheckFailed);
}

// The code argument chooses between AEXready and OEXready and has no part in the checks. The 2011
// and 2116 messages pass QueueOEX, so they are answered as an OEX.
void frmAgent::handleExceptionReply(const QString &reply, int code)
{
    auto raise = [this, code](bool sta, const QString &excCode) {
        if (code == QueueAEX)
            emit AEXready(sta, excCode);
        else
            emit OEXready(sta, excCode);
    };
    if (isEmptyReply(reply)) {
        TeskFailed = true;
        KeepsendCLT();
        raise(false, LocalNoReply);
        return;
    }
    bool error = false;
    QString text = reply;
    HeadReplyRecord &record = m_teskMessages.HeadOnly;
    if (!isAccepted(reply)) {
        UnwrapHead(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm))
            error = true;
        if (!fitsItsFormat(reply, HeadLength))
            error = true;
        if (!error && !IsExceptionCode(record.Head.RejCd))
            error = true;
        if (!error) {
            // The host's refusal is passed on with its own code, so a listener can tell it from
            // LocalNoReply and LocalCheckFailed.
            raise(false, record.Head.RejCd);
            return;
        }
    } else {
        UnwrapACQSAEXOEX(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm))
            error = true;
        if (!fitsItsFormat(reply, HeadLength))
            error = true;
        if (!error) {
            raise(true, record.Head.RejCd);
            return;
        }
    }
    raise(false, LocalCheckFailed);
}

void frmAgent::handleParameterReply(const QString &reply)
{
    bool error = false;
    if (isEmptyReply(reply)) {
        TeskFailed = true;
        // Without a reply the download is parked, and the request is still answered with
        // RADready(false) below.
        parkParameterDownload();
        error = true;
    } else if (!isAccepted(reply)) {
        QString text = reply;
        HeadReplyRecord &record = m_teskMessages.HeadOnly;
        UnwrapHead(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm))
            error = true;
        if (!fitsItsFormat(reply, HeadLength))
            error = true;
        if (!error && !IsExceptionCode(record.Head.RejCd))
            error = true;
        // 3025 is reported as a failure even when it passes the exception code check; other
        // exception codes leave the error unset.
        if (record.Head.RejCd == QLatin1String("3025"))
            error = true;
    } else {
        QString text = reply;
        RadReplyRecord &record = m_teskMessages.Rad;
        UnwrapRad(text, record);
        if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm, record.CutOff))
            error = true;
        if (!fitsItsFormat(reply, teskLength(TeskFields::RadReply)))
            error = true;
        // An invalid cut-off is treated like a missing reply: the link is marked as failed and the
        // download is parked.
        if (!isValidCutoff(record.CutOff)) {
            TeskFailed = true;
            parkParameterDownload();
            error = true;
        }
        // Only a reply that passed every check may set the clock.
        if (!error) {
            SetSysDt(record.Head.DtTm);
            ImportRadParams(record);
        }
    }
    // True does not prove that parameters were imported: a valid rejection with an exception code
    // other than 3025 ends here with true as well.
    emit RADready(!error);
}

// Returns true once the recovery is over, which tells the caller to leave the timer alone; false
// means that link tests go on and the pump is restarted as usual.
bool frmAgent::handleRecoveryReply(const QString &reply)
{
    if (isEmptyReply(reply)) {
        TeskFailed = true;
        KeepsendCLT();
        return false;
    }
    QString text = reply;
    CltReplyRecord &record = m_teskMessages.Clt;
    UnwrapClt(text, record);
    // Only the host's own answer with a valid cut-off ends the recovery; a
    // reply made inside the kiosk carries none.
    if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm, record.CutOff)
        || !isValidCutoff(record.CutOff)
        || !fitsItsFormat(reply, teskLength(TeskFields::CltReply))) {
        // TeskFailed is not touched here, so the agent stays in the condition that led to the
        // recovery while the next link test is awaited.
        KeepsendCLT();
        return false;
    }
    // The reject code is not looked at: a rejection that passes the checks above proves the link
    // just as well.
    updateCutoff(record.CutOff, record.PassCutOff);
    sendOEX2011();
    TeskFailed = false;
    // Also lets the image host client work again, so that uploads resume together with the card
    // host.
    setJoxClientCanWork(true);
    return true;
}

// Same checks as for an exception reply, but OEX2037 carries just one flag: the host's code is not
// passed on.
void frmAgent::handleStartupReply(const QString &reply)
{
    bool error = false;
    if (isEmptyReply(reply)) {
        TeskFailed = true;
        KeepsendCLT();
        error = true;
    } else {
        QString text = reply;
        HeadReplyRecord &record = m_teskMessages.HeadOnly;
        if (!isAccepted(reply)) {
            UnwrapHead(text, record);
            if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm))
                error = true;
            if (!fitsItsFormat(reply, HeadLength))
                error = true;
            // A rejection with a known exception code is no error, so the start-up message then
            // counts as answered.
            if (!error && !IsExceptionCode(record.Head.RejCd))
                error = true;
        } else {
            UnwrapACQSAEXOEX(text, record);
            if (!CheckTermDT(record.Head.TermNo, record.Head.DtTm))
                error = true;
            if (!fitsItsFormat(reply, HeadLength))
                error = true;
        }
    }
    emit OEX2037(!error);
}
