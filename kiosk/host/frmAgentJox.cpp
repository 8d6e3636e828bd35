// The image host side of the agent: the requests to the Jox client, the Jox
// time-out on Timer2, the answer handler, the stop of the uploader and the
// uploader hand-over.

#include "kiosk/host/frmAgent.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/JoxParameterFiles.h"
#include "kiosk/host/ParseHostDate.h"
#include "kiosk/host/TeskJox.h"
#include "kiosk/host/batch/BatchNames.h"
#include "kiosk/host/queue/KioskUploadQueue.h"

#include <QFile>
#include <QMetaObject>

namespace {

// The good copy of the dated sorter-group file, whatever its date.
const QString SorterGroupGoodCopy = QStringLiteral("_SRT_GP.DAT.BAK");
// Appended to the full bank branch and transaction code paths, so those good copies lie in the
// same folder as the imported files.
const QString GoodCopySuffix = QStringLiteral(".BAK");
// The answers that go to handleParameterFileReply(): 901 to 903 import a fresh download, 904 to
// 906 fall back on the good copy.
const QStringList ParameterFileCodes { QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("903"),
                                       QStringLiteral("904"), QStringLiteral("905"), QStringLiteral("906") };

// A state number in a log line: decimal with one leading blank from 0 up.
QString stateText(int state)
{
    // The blank takes the place of a minus sign: 7 becomes " 7" and -1 becomes "-1".
    return state >= 0 ? QLatin1Char(' ') + QString::number(state) : QString::number(state);
}

// Makes the imported file the good copy: an old copy gives way first.
void keepGoodCopy(const QString &path, const QString &copy)
{
    // QFile::rename() does not overwrite an existing file, so the old copy has to be gone before
    // the new one can take its name.
    if (QFile::exists(copy) && !QFile::remove(copy)) {
        frmLogger::instance().Error(QStringLiteral("The good copy could not be replaced: ") + copy);
        return;
    }
    // A rename, not a copy: after it the imported file no longer exists under its own name, and a
    // later fallback reads the good copy.
    if (!QFile::rename(path, copy))
        frmLogger::instance().Error(QStringLiteral("The imported file could not be kept: ") + path);
}

} // namespace

// ---------------------------------------------------------------------------
// Requests

void frmAgent::requestJox(const QString &command, int state, const QString &logText)
{
    // Count 1 makes the first tick of Timer2 the time-out. The wait and the state are set before
    // the command is handed over, because the answer handler and the time-out both decide by
    // JoxState.
    StartTimer2(m_joxTimings.timeoutPeriodMs, 1);
    JoxState = state;
    frmLogger::instance().Info(logText);
    if (!m_jox) {
        answerWithoutClient(command);
        return;
    }
    m_jox->setDeviceid(SP.strMachID);
    m_jox->setMivResponse(command);
}

// Builds the reply in the layout mJox_JoxMessageReady() reads: three characters of code, then the
// refuse flag, then the retry flag. "906NN" is thus code 906 with neither flag, "913NY" is code
// 913 with retry.
void frmAgent::answerWithoutClient(const QString &command)
{
    // Without settings for the image host there is no client: each request
    // fails as a download that could not be made, so the start-up chain
    // still ends and a deposit's link check is answered.
    QString reply;
    if (command == QLatin1String("HTSG"))
        reply = QStringLiteral("906NN");
    else if (command == QLatin1String("HTBC"))
        reply = QStringLiteral("904NN");
    else if (command == QLatin1String("HTTC"))
        reply = QStringLiteral("905NN");
    else if (command == QLatin1String("HTLT"))
        reply = QStringLiteral("913NY");
    // A command without an entry above gets no answer here, so the wait started by requestJox()
    // runs on until Timer2 ends it.
    if (reply.isEmpty())
        return;
    WriteAgentLog(QStringLiteral("No Jox client for ") + command);
    reply += QString(75, QLatin1Char(' '));
    // Queued, so the answer is handled from the event loop after the requesting method has
    // returned. A direct call would nest the start-up chain, as the 906 answer itself requests the
    // next file.
    QMetaObject::invokeMethod(this, [this, reply] { mJox_JoxMessageReady(reply); }, Qt::QueuedConnection);
}

// First step of the start-up chain: HTSG is answered by 903 or 906, which request the bank file;
// 901 or 904 then request the transaction codes, and 902 or 905 end the chain. The clearing date
// is the current cut-off in KioskStatus. The file name built from it is kept in m_sorterGroupFile,
// because the 903 answer needs it to find the download.
void frmAgent::GetConfigFile(const QDate &)
{
    const QDate clearingDate = KioskStatus::instance().flags.gtmcurrcutoff.date();
    m_sorterGroupFile = clsJox::SorterGroupFileName(clearingDate, SP.strMachID);
    if (m_jox)
        m_jox->setClearingDate(clearingDate);
    requestJox(QStringLiteral("HTSG"), 1, QStringLiteral("Requesting SorterGroup File.. "));
}

// Second step of the chain, called from the sorter group answer whether that download succeeded
// (903) or not (906).
void frmAgent::GetBankFile()
{
    requestJox(QStringLiteral("HTBC"), 1, QStringLiteral("Requesting Bank Branch File.. "));
}

// Last step of the chain, called from the bank branch answer, 901 or 904.
void frmAgent::GetTransFile()
{
    requestJox(QStringLiteral("HTTC"), 2, QStringLiteral("Requesting Transaction Code File.. "));
}

// State 9 marks a check that somebody waits for: in this state a 912, 913 or 103 answer is passed
// on through LinkTest.
void frmAgent::CheckJoxAvail()
{
    requestJox(QStringLiteral("HTLT"), 9, QStringLiteral("Checking Jox link availability.. "));
    if (m_jox)
        m_jox->setLTSendFile(QStringLiteral("N"));
}

// Enters state 7, in which a 912 answer lets the client work again. HTLT goes out just when
// sendFile is set and there is a client; otherwise the call merely starts the wait. The result in
// ok is true in both cases.
void frmAgent::CheckLinkTest(bool sendFile, bool &ok)
{
    StartTimer2(m_joxTimings.timeoutPeriodMs, 1);
    JoxState = 7;
    if (sendFile && m_jox) {
        m_jox->setDeviceid(SP.strMachID);
        m_jox->setMivResponse(QStringLiteral("HTLT"));
        m_jox->setLTSendFile(QStringLiteral("Y"));
    }
    ok = true;
}

// Sends nothing: it puts the agent in state 7 for one time-out period, so that a 912 arriving from
// now on is taken as the end of the failure.
void frmAgent::armJoxFailureWait()
{
    bool ok = false;
    CheckLinkTest(false, ok);
}

// The one place that switches the client's permission to work. Without a client the value goes to
// SaveCanWork() directly.
void frmAgent::setJoxClientCanWork(bool canWork)
{
    if (m_jox)
        m_jox->setCanWork(canWork);
    else
        SaveCanWork(canWork);
}

// ---------------------------------------------------------------------------
// The Jox time-out

void frmAgent::StartTimer2(int ms, int count)
{
    // The whole wait is ms times count. Starting a QTimer that already runs restarts it, so a new
    // request replaces the wait of the one before.
    Timer2Count = count;
    m_timer2.setInterval(ms);
    m_timer2.start();
}

void frmAgent::StopTimer2()
{
    m_timer2.stop();
}

void frmAgent::Timer2_Timer()
{
    // Counts the ticks down: with a count of 3 the first two ticks leave 2 and then 1, and the
    // third is the time-out.
    if (Timer2Count >= 2) {
        --Timer2Count;
        return;
    }
    // Stopped before the state is examined, because stophalt() starts the timer again for its own
    // wait.
    StopTimer2();
    frmLogger::instance().Warn(QStringLiteral("clsJox timeout!"));
    // The stop command was not answered in time. The uploader counts as halted all the same and
    // 907 is raised as if it had answered, so whoever waits for the halt is released.
    if (JoxState == 5) {
        UploaderHalted = true;
        DeleteQueueHead();
        emit UploaderEvt(QStringLiteral("907"));
    } else if (JoxState == 6) {
        // The queue was not worked off within the time Halt() allows, so the agent goes on to the
        // stop command with work still queued.
        setJoxClientCanWork(false);
        stophalt();
    }
}

// ---------------------------------------------------------------------------
// Stopping the uploader

void frmAgent::stophalt()
{
    frmLogger::instance().Info(QStringLiteral("##inside stophalt"));
    WriteAgentLog(QStringLiteral("##inside stophalt"));
    // The stop command gets two periods, twice the wait of a request. State 5 makes the time-out
    // end the halt by itself.
    StartTimer2(m_joxTimings.timeoutPeriodMs, 2);
    JoxState = 5;
    if (m_jox)
        m_jox->setMivResponse(QStringLiteral("HTUP"));
    else
        JoxShutdown(UploadQueue::StopCommand);
    // Comes after the stop command and overrides a false set just before by the callers, such as
    // the time-out in state 6.
    setJoxClientCanWork(true);
}

// Stops in two stages. State 6 first lets queued deposits go out, and the acknowledgement that
// finds the queue empty calls stophalt(); with nothing to send, or with uploads refused,
// stophalt() follows at once. JOX_WAIT4SEND is the number of time-out periods allowed for the
// first stage.
void frmAgent::Halt()
{
    StartTimer2(m_joxTimings.timeoutPeriodMs, m_settings.Limits.JOX_WAIT4SEND);
    JoxState = 6;
    UploaderHalted = false;
    if (queueHoldsWork() && !UploadsRefused) {
        setJoxClientCanWork(true);
        return;
    }
    stophalt();
}

// A queue that could not be checked counts as holding work, so a failed check never passes for an
// empty queue and ends a wait or a failure too early.
bool frmAgent::queueHoldsWork() const
{
    bool failed = false;
    const bool work = CheckQueue(&failed);
    return work || failed;
}

// ---------------------------------------------------------------------------
// The uploader hand-over

bool frmAgent::JoxShutdown(const QString &cmd)
{
    return m_upload.JoxShutdown(cmd);
}

bool frmAgent::JoxStartup()
{
    return m_upload.JoxStartup();
}

void frmAgent::TotalChequeProcess(int noOfCheque)
{
    m_upload.TotalChequeProcess(noOfCheque);
}

void frmAgent::ResetChequeProcess()
{
    m_upload.ResetChequeProcess();
}

void frmAgent::JoxUploadAlive(int first, int second, bool &alive)
{
    m_upload.JoxUploadAlive(first, second, alive);
}

// ---------------------------------------------------------------------------
// Answers

void frmAgent::mJox_JoxMessageReady(const QString &MsgStr)
{
    try {
        // In state 6 the timer limits the whole emptying of the queue, not one answer; stopping it
        // at the first acknowledgement would leave the halt without a time limit.
        if (JoxState != 6)
            StopTimer2();
        const QString code = MsgStr.left(3);
        // The answer may be the image host's own text: only printable, cut.
        frmLogger::instance().Info(QStringLiteral("Jox Message reply: ") + PrintableText(MsgStr, LoggedAnswerLength));
        // mid() past the end gives an empty text, so an answer too short to hold the flags reads
        // as neither refuse nor retry.
        const bool refuse = MsgStr.mid(3, 1) == QLatin1String("Y");
        const bool retry = MsgStr.mid(4, 1) == QLatin1String("Y");

        if (ParameterFileCodes.contains(code)) {
            handleParameterFileReply(code);
        } else if (code == QLatin1String("912")) {
            // The link is back after a failure. With nothing to send the failure is over;
            // otherwise state 8 keeps JoxFailed set until the acknowledgements have emptied the
            // queue.
            if (JoxState == 7) {
                setJoxClientCanWork(true);
                if (!queueHoldsWork() || UploadsRefused) {
                    JoxFailed = false;
                    JoxState = 0;
                } else {
                    JoxState = 8;
                }
            } else if (JoxState == 9) {
                // Cleared before the signal, so a request started by a directly connected handler
                // keeps the state it sets.
                JoxState = 0;
                emit LinkTest(QStringLiteral("912"));
            }
        } else if (code == UploadQueue::AcknowledgedCode) {
            int cheques = 0;
            if (JoxState == 6) {
                // During a halt the deposit is recorded but ImageCD is not raised. The queue is
                // looked at again after each acknowledgement, and the last one leads to the stop
                // command.
                processImageTrx(MsgStr, cheques);
                iJoxUploadcheq = cheques;
                if (!queueHoldsWork() || UploadsRefused)
                    stophalt();
            } else if (JoxState == 8) {
                processImageTrx(MsgStr, cheques);
                iJoxUploadcheq = cheques;
                emit ImageCD(code);
                // While catching up after a failure, one acknowledgement is not enough: the
                // failure flags and counts stay until the queue is empty.
                if (!queueHoldsWork()) {
                    UploadFailed = false;
                    FailedCheques = 0;
                    FailedDeposits = 0;
                    UploadsFailing = false;
                    UploadsRefused = false;
                    JoxFailed = false;
                    JoxState = 0;
                }
            } else {
                // In the other states a single acknowledgement proves that uploads work, so the
                // counts and flags go at once. JoxFailed is left as it is.
                FailedCheques = 0;
                FailedDeposits = 0;
                UploadsFailing = false;
                UploadFailed = false;
                UploadsRefused = false;
                processImageTrx(MsgStr, cheques);
                iJoxUploadcheq = cheques;
                emit ImageCD(code);
            }
        } else if (code == QLatin1String("907") || code == QLatin1String("908")) {
            UploaderHalted = true;
            DeleteQueueHead();
            setJoxClientCanWork(false);
            emit UploaderEvt(code);
        } else if (code == QLatin1String("103") || code == QLatin1String("913")) {
            frmLogger::instance().Info(QStringLiteral("jox_state: ") + stateText(JoxState));
            // Must be tested before armJoxFailureWait() below changes the state to 7. Code 103 is
            // reported as 913 too, so listeners see one code for a missing link.
            if (JoxState == 9)
                emit LinkTest(QStringLiteral("913"));
            setJoxClientCanWork(false);
            JoxFailed = true;
            armJoxFailureWait();
        } else if (code == QLatin1String("909") || code == QLatin1String("101") || code == QLatin1String("102")) {
            UploadFailed = true;
            // What a failed upload leads to depends on the state: a halt gives up waiting for the
            // queue, and catching up either stops at a refusal or waits for the link again. Refuse
            // is tested before retry, so "909YY" counts as refused; with neither flag just
            // UploadFailed is set, except in a halt.
            if (JoxState == 6) {
                setJoxClientCanWork(false);
                stophalt();
            } else if (JoxState == 8) {
                if (refuse) {
                    UploadsRefused = true;
                    JoxFailed = true;
                } else if (retry) {
                    armJoxFailureWait();
                }
            } else if (refuse) {
                UploadsRefused = true;
                setJoxClientCanWork(false);
                JoxFailed = true;
                emit ImageCD(code);
            } else if (retry) {
                UploadsFailing = true;
                setJoxClientCanWork(false);
                JoxFailed = true;
                armJoxFailureWait();
                emit ImageCD(code);
            }
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("JoxMessageReady"));
    }
}

// Imports one parameter file, or its good copy when there is no usable download, and requests the
// next file of the chain.
void frmAgent::handleParameterFileReply(const QString &code)
{
    // Only the files this agent's client downloaded are imported, under
    // their fixed names in the Jox Params folder: the path in the answer is
    // the host's text and never names a file to open, rename or delete.
    const QString folder = gSettings.JoxParamsPath;
    const QString bankBranch = folder + clsJox::BankBranchFileName;
    const QString transCode = folder + clsJox::TransCodeFileName;
    const QString sorterCopy = folder + SorterGroupGoodCopy;
    bool ok = false;

    if (code == QLatin1String("901")) {
        // Requested before the import, so the chain goes on even if the import throws; the
        // exception is caught in mJox_JoxMessageReady().
        GetTransFile();
        ImportBankBranchFile(bankBranch, ok);
        if (ok)
            keepGoodCopy(bankBranch, bankBranch + GoodCopySuffix);
        else
            ImportBankBranchFile(bankBranch + GoodCopySuffix, ok);
    } else if (code == QLatin1String("902")) {
        ImportTransCodeFile(transCode, ok);
        if (ok)
            keepGoodCopy(transCode, transCode + GoodCopySuffix);
        else
            ImportTransCodeFile(transCode + GoodCopySuffix, ok);
    } else if (code == QLatin1String("903")) {
        GetBankFile();
        // The name is empty until GetConfigFile() has made a request. ok then stays false and the
        // good copy is imported instead.
        const QString sorterGroup = m_sorterGroupFile.isEmpty() ? QString() : folder + m_sorterGroupFile;
        if (!sorterGroup.isEmpty())
            ImportSorterGroupFile(sorterGroup, false, ok);
        else
            frmLogger::instance().Warn(QStringLiteral("Jox: a sorter group answer without a request of ours"));
        if (ok)
            keepGoodCopy(sorterGroup, sorterCopy);
        else
            ImportSorterGroupFile(sorterCopy, true, ok);
    } else if (code == QLatin1String("904")) {
        ImportBankBranchFile(bankBranch + GoodCopySuffix, ok);
        GetTransFile();
    } else if (code == QLatin1String("905")) {
        ImportTransCodeFile(transCode + GoodCopySuffix, ok);
    } else if (code == QLatin1String("906")) {
        GetBankFile();
        JoxFailed = true;
        ImportSorterGroupFile(sorterCopy, true, ok);
    }
    // Raised for failed downloads and failed imports as well; the code tells which answer came,
    // not whether the import worked.
    emit Paramready(code);
    // These two answers end the chain, so the client may start its work once the parameter files
    // have been dealt with.
    if (code == QLatin1String("902") || code == QLatin1String("905"))
        setJoxClientCanWork(true);
}

void frmAgent::processImageTrx(const QString &MsgStr, int &cheques)
{
    try {
        // The batch name carries the machine id as the batch was named
        // ("0001" becomes "01"); the deposit is found under the real id.
        const QString machinePart = FormatDigits(SP.strMachID, 2);
        // The batch name starts after the code and the two flags and holds date, machine and
        // number. For machine part "01" it has 14 characters: "05032401000123" is 5 March 2024,
        // machine 01, deposit 123.
        const QString batch = MsgStr.mid(5, 6 + machinePart.size() + 6);
        const QDate bussDate = HostDate(batch.left(6), QStringLiteral("DDMMYY"));
        const QString machine = batch.mid(6, machinePart.size());
        const QString transText = batch.mid(6 + machinePart.size(), 6);
        const int transNo = IsAsciiDigits(transText) ? transText.toInt() : 0;
        frmLogger &log = frmLogger::instance();
        log.Info(QStringLiteral("FILE: ") + MsgStr);
        log.Info(QStringLiteral("filestr: ") + batch);
        log.Info(QStringLiteral("cleardt: ") + bussDate.toString(QStringLiteral("dd/MM/yyyy")));
        log.Info(QStringLiteral("deviceid: ") + machine);
        log.Info(QStringLiteral("SeqNo: ") + QString::number(transNo));
        cheques = 0;
        // All parts must fit before the database is touched. A cut-off answer leaves fewer than
        // six digits and is refused here, with cheques at 0.
        if (!bussDate.isValid() || machine != machinePart || transText.size() != 6 || !IsAsciiDigits(transText)) {
            log.Warn(QStringLiteral("processImageTrx: the acknowledgement names no deposit of this machine: ") + batch);
            return;
        }
        Database *db = gSettings.DBConn.get();
        if (!db)
            return;
        // One key for both statements, in the order of their placeholders; the date is written as
        // 2024-03-05.
        const QVariantList key { SP.strMachID, transNo, bussDate.toString(Qt::ISODate) };
        const QString update = QStringLiteral(
            "UPDATE TRANS_HEAD SET JOX_SENT = 1 WHERE MACH_ID = ? AND TRANS_NO = ? AND BUSS_DATE = ?");
        db->execute(update, key, QStringLiteral("processImageTrx"));
        log.Info(update);
        const QString select
            = QStringLiteral("SELECT TTL_CHQ FROM TRANS_HEAD WHERE MACH_ID = ? AND TRANS_NO = ? AND BUSS_DATE = ?");
        const Recordset row = GetRst(*db, select, key);
        log.Info(select);
        // Without a matching row the count stays 0, and the caller stores that 0 in
        // iJoxUploadcheq.
        if (row.hasRows())
            cheques = row.field(0).toInt();
        log.Info(QStringLiteral("processImageTrx: ") + QString::number(cheques));
    } catch (const std::exception &e) {
        // Caught here and not in the caller, so that a database error does not keep the answer
        // handler from checking the queue and moving on.
        logException(e, QStringLiteral("processImageTrx"));
    }
}
