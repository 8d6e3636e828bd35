// What the dispatcher does on entering the cheque, closing and fault states,
// besides showing the state's own screen.

#include "kiosk/controller/CloseJournalBlocks.h"
#include "kiosk/controller/CustomerMovie.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/frmAgent.h"

namespace {

frmLogger &stateLog()
{
    return frmLogger::instance();
}

// Adds the extra seconds to the configured time and narrows the sum to the 16 bits SetTimeout
// takes, so both together must stay within 32767.
qint16 seconds(const QString &code, int extra = 0)
{
    return qint16(TimerSeconds[code] + extra);
}

void raiseAex(const Deposit &deposit, const QString &code)
{
    LogException(deposit, QStringLiteral("AEX"), QStringLiteral("T"), code, QString());
}

// Lets one state show another's screen, as states 98 to 100 do with 53's. Without a movie or a
// label nothing happens and the old screen stays.
void showScreenOf(qint32 other)
{
    const QString label = frmBScreen::FlashLName(other);
    if (CustomerMovie *movie = frmBScreen::instance().FlashStart; movie && !label.isEmpty())
        movie->TGotoLabel(QStringLiteral("/"), label);
}

QString trueFalse(bool flag)
{
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void frmMain::logStateFlags()
{
    // With no agent there is nothing to ask, so the flag reads True when the host is offline,
    // where none is needed, and False when the host is meant to be online.
    const bool agentOk = mAgent ? mAgent->IsAgentOK() : !gFlags.HostOnline;
    const QString crLf = QStringLiteral("\r\n");
    stateLog().Info(crLf + QStringLiteral(" blnAllBinFull=") + trueFalse(blnAllBinFull) + crLf
                    + QStringLiteral(" blnRetBinFull=") + trueFalse(blnRetBinFull) + crLf
                    + QStringLiteral(" IsImageNotArrive=") + trueFalse(IsImageNotArrive) + crLf
                    + QStringLiteral(" mAgent.IsAgentOK=") + trueFalse(agentOk) + crLf + QStringLiteral(" bScannerOK=")
                    + trueFalse(bScannerOK) + crLf + QStringLiteral(" bDBValueOK=") + trueFalse(bDBValueOK) + crLf
                    + QStringLiteral(" bCutOffHndlOK=") + trueFalse(bCutOffHndlOK));
}

// Does the entry work for the state and returns whether the state is known here. States without a
// case of their own fall through to internalChequeStageState, which handles the steps numbered
// from 1005 up. For a row that also arms a time-out, the dispatcher has armed it before this runs.
bool frmMain::ChequeStageState(qint32 st)
{
    switch (st) {
    // These states set no time-out here and their table rows arm none, so something other than the
    // panel timer has to move the customer on.
    case 25:
    case 26:
    case 27:
    case 28:
    case 35:
    case 58:
    case 68:
        return true;
    case 29:
        SetTimeout(1014, seconds(QStringLiteral("100B")));
        return true;
    case 30:
    case 69:
        SetTimeout(1014, seconds(QStringLiteral("100K")));
        return true;
    case 11: {
        frmBScreen &screen = frmBScreen::instance();
        // The formatted amount loses its thousands separators before it reaches the movie's
        // variable: 1,234.50 would be passed as 1234.50.
        screen.strTypedRealAmt = FormatAmount(QString(), m_deposit.tr.curttlamt).remove(QLatin1Char(','));
        if (screen.FlashStart)
            screen.FlashStart->SetVariable(QStringLiteral("realAdjAmtvar"), screen.strTypedRealAmt);
        SetTimeout(1013, seconds(QStringLiteral("100E")));
        return true;
    }
    case 57:
        frmCardReader::instance().transactionEnd();
        SetTimeout(1001, seconds(QStringLiteral("100K")));
        return true;
    case 59:
    case 60:
        SetTimeout(1015, seconds(QStringLiteral("100I")));
        return true;
    case 61:
    case 62:
    case 63:
    case 64:
    case 32:
    case 34:
        SetTimeout(1006, seconds(QStringLiteral("100I")));
        return true;
    case 65:
    case 66:
        SetTimeout(1012, seconds(QStringLiteral("100I")));
        return true;
    case 36:
        SetTimeout(1018, seconds(QStringLiteral("100K")));
        return true;
    case 37:
        frmCardReader::instance().transactionEnd();
        SetTimeout(1001, seconds(QStringLiteral("100K")));
        return true;
    case 70:
        // Five seconds more than the plain 100K time, matching the table's row for 70: if 100K
        // were 30, state 1020 would follow after 35 seconds.
        SetTimeout(1020, seconds(QStringLiteral("100K"), 5));
        return true;
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
        SetTimeout(1009, seconds(QStringLiteral("100K")));
        return true;
    case 38:
        endState();
        return true;
    case 51:
        SetTimeout(53, seconds(QStringLiteral("100K")));
        return true;
    case 53:
        // The stop went into the event log before the screen.
        logStateFlags();
        return true;
    case 98:
        showScreenOf(53);
        stateLog().Info(QStringLiteral("Preparing to schedule shutdown.."));
        return true;
    case 99:
    case 100:
        showScreenOf(53);
        logStateFlags();
        return true;
    default:
        return internalChequeStageState(st);
    }
}

// Decides at state 38 whether the kiosk returns to idle or goes out of service. A fault leads to
// state 99 or 100 after one second; otherwise the card transaction ends, idle follows after the
// 200C time and the transaction is cleared.
void frmMain::endState()
{
    GetBinStatus();
    // The bins are read afresh first, so a full bin 4 turns an otherwise normal end into a machine
    // fault in the test below.
    if (isBinFull(4)) {
        bMachineFault = true;
        stateLog().Error(QStringLiteral("Bin 4 is full (Software @ PanelTimeout)."));
    }
    if (bMachineFault) {
        // The cutoff result stored by state 1018 picks the code: 2211 when the cutoff went well,
        // 2296 when it did not.
        LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"),
                     bCutOffHndlOK ? QStringLiteral("2211") : QStringLiteral("2296"), QString());
        // Only with the host online, an agent present and TeskisOK false is sendCLT called, and
        // state 99 follows. In every other case state 100 follows without it; both show the screen
        // of 53.
        if (gFlags.HostOnline && mAgent && !mAgent->TeskisOK()) {
            mAgent->sendCLT();
            SetTimeout(99, 1);
        } else {
            SetTimeout(100, 1);
        }
        unsetCursor();
        EnableKeepAlive();
        // Cleared once the out-of-service step is armed, so the next end is judged afresh; a bin
        // that is still full raises the flag again through the check above.
        bMachineFault = false;
    } else {
        frmCardReader::instance().transactionEnd();
        SetTimeout(1001, seconds(QStringLiteral("200C")));
        ClearTransaction();
    }
}

bool frmMain::internalChequeStageState(qint32 st)
{
    // Asked once on entry. Where a step picks between two screens by it, the first number is for a
    // working printer and the second for one that is not: 32 or 34, 61 or 62, 65 or 66, 59 or 60.
    const bool working = printerWorking();
    switch (st) {
    case 1005:
        SetTimeout(working ? 32 : 34, 1);
        return true;
    case 1006:
        raiseAex(m_deposit, QStringLiteral("2142"));
        ExitTransaction();
        SendTimeout(38);
        return true;
    case 1008:
        ExitTransaction();
        SetTimeout(1018, 1);
        return true;
    case 1009:
        // With a working printer the receipt is printed and no next state is set here; without one
        // the transaction is cancelled and 37 follows after a second.
        if (working) {
            m_deposit.PrintChequeImages = false;
            recordReceiptHead(FormatAccNo(m_deposit.tr.straccno, m_deposit.tr.lngacctype), QString(),
                              m_deposit.tr.strrefno, m_deposit.tr.strmachid);
            CancelTransactionPrint();
            printDepositReceipt();
        } else {
            CancelTransaction();
            SetTimeout(37, 1);
        }
        return true;
    case 1011:
        raiseAex(m_deposit, QStringLiteral("2279"));
        // With no document processed there is nothing to report, so the transaction is exited and
        // 57 shown; otherwise the customer gets 65 or 66.
        if (OkProcessedDoc == 0) {
            SetTimeout(57, 1);
            ExitTransaction();
        } else {
            SetTimeout(working ? 65 : 66, 1);
        }
        return true;
    case 1012:
        SendTimeout(37);
        ExitTransaction();
        return true;
    case 1013:
        // PrevState still names the state that timed out. Coming from 11 with two documents
        // processed and a working printer, code 2274 is logged and 61 follows after one second.
        // From 28 the code is 2269, and from other states none is logged. With no document
        // processed it is 2274 whatever the state was.
        if (OkProcessedDoc <= 0) {
            raiseAex(m_deposit, QStringLiteral("2274"));
            SendTimeout(37);
            ExitTransaction();
        } else {
            if (PrevState == 11)
                raiseAex(m_deposit, QStringLiteral("2274"));
            else if (PrevState == 28)
                raiseAex(m_deposit, QStringLiteral("2269"));
            SetTimeout(working ? 61 : 62, 1);
        }
        return true;
    case 1014:
        if (PrevState == 29)
            raiseAex(m_deposit, QStringLiteral("2269"));
        else if (PrevState == 30 || PrevState == 69)
            raiseAex(m_deposit, QStringLiteral("2275"));
        // State 69 times out into 1014 again, so this is a loop that ends only when
        // blnRetryExceeded is set, which happens outside this step. After that, accepted documents
        // lead to the amount option and none leads to 37.
        if (!blnRetryExceeded) {
            SendTimeout(69);
        } else if (OkProcessedDoc > 0) {
            ReenteramtOptionState();
        } else {
            SendTimeout(37);
            ExitTransaction();
        }
        return true;
    case 1015:
        SafeOutOfOrder(false);
        return true;
    case 1016:
        showScreenOf(52);
        return true;
    case 1017:
        if (OkProcessedDoc >= 1) {
            m_deposit.tr.intttlchq = OkProcessedDoc;
            SendTimeout(69);
        } else {
            // Nothing accepted: the deposit closes here. State 37 has no
            // step that would close it, and the scanner's end of the batch
            // comes only after it.
            PrintAttemptSummary();
            m_deposit.tr.intttlchq = OkProcessedDoc;
            closeNothingInserted();
        }
        stateLog().Warn(QStringLiteral("Timeout reinsert cheque at the feeder"));
        return true;
    case 1018: {
        // The result is stored because endState needs it later to choose its code, if the check
        // below sends the customer to 38 instead of 70.
        bCutOffHndlOK = KelvCutoffHandling();
        const bool ok = IsMachineOK();
        SendTimeout(ok ? 70 : 38);
        return true;
    }
    case 1019:
        SendTimeout(working ? 59 : 60);
        return true;
    case 1020:
        raiseAex(m_deposit, QStringLiteral("2132"));
        SetTimeout(38, 1);
        return true;
    // Only marks the scanner and the machine as faulty. No state is entered here; endState acts on
    // bMachineFault when 38 comes.
    case 1102:
        bAwaitDeviceReply = false;
        bScannerOK = false;
        bMachineFault = true;
        return true;
    default:
        return false;
    }
}
