// The closes of a deposit that did not end normally: the machine failed
// (SafeOutOfOrder), the card host failed (TESKOUTOFORDER), the returned
// cheques were not taken (EndAfterDrawTimeout), and the cancellations with
// and without a receipt.

#include "kiosk/controller/CloseJournalBlocks.h"
#include "kiosk/controller/ReceiptPrinterInUse.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Closes deposits that failed or were cancelled, settling the receipt, the journal, the
// transaction record and the card reader in one pass. The accepted count, OkProcessedDoc, decides
// the outcome: a machine failure with nothing accepted is a cancellation, while accepted cheques
// are kept and their images handed over. The closes share the global tr, TransResult and gFlags,
// which have to be filled before the receipt is cut and the record written. Both cancellations end
// in finishCancelledTransaction. PrintSortSeq stands apart and formats the transaction's sorter
// numbers as text.
frmLogger &closeLog()
{
    return frmLogger::instance();
}

// The two further reasons are emptied so that none from an earlier transaction remains beside the
// new one.
void setOutOfOrderResult(const QString &status)
{
    TransResult.strStatus = status;
    TransResult.strReason1 = QStringLiteral("Machine out of order");
    TransResult.strReason2.clear();
    TransResult.strReason3.clear();
}

// The closes that can print call this before the receipt is cut, so the flag holds this
// transaction's code by then.
void refreshExceptionCode()
{
    gFlags.TransExceptionCode = GetTransExceptionCode(::tr.strmachid, ::tr.intheadid, ::tr.strdt);
}

void transactionEnd()
{
    LogEvent(QStringLiteral("T"), QStringLiteral("16"), QStringLiteral("TRANSACTION END"));
    WriteJournal(EndStamp());
}

} // namespace

// The receipt of a failure close: released to the printer, or discarded.
void frmMain::releaseReceipt(bool goprint, bool teskClose)
{
    // A discarded receipt leaves both the start-print flag and PrintChequeImages untouched.
    if (!goprint) {
        ReceiptPrinterInUse::FlushQ();
        return;
    }
    const bool working = ReceiptPrinterInUse::Working();
    if (teskClose) {
        // After a card host failure PrintChequeImages goes off whether or not the printer works.
        // After a machine failure it goes on, before the cut, and only with a working printer. The
        // start-print flag is set in either case.
        if (working)
            ReceiptPrinterInUse::Cut(OkProcessedDoc);
        gFlags.PrintChequeImages = false;
    } else if (working) {
        gFlags.PrintChequeImages = true;
        ReceiptPrinterInUse::Cut(OkProcessedDoc);
    }
    setBlnStartPrint(true);
}

void frmMain::SafeOutOfOrder(bool goprint)
{
    try {
        // With 0 accepted the result is Cancelled and the screen 51; with 3 accepted out of 5 it
        // is Accepted, the screen is 53 and the journal gets the totals 3 and 5. Both branches
        // report completion 4054 and then share exception 2211.
        if (OkProcessedDoc < 1) {
            SendTimeout(51);
            ::tr.blncasprint = goprint;
            setOutOfOrderResult(QStringLiteral("Cancelled"));
            refreshExceptionCode();
            releaseReceipt(goprint, false);
            sendCompletion(QStringLiteral("4054"));
            WriteJournal(CancelLine);
            if (RetainedDoc > 0)
                writeRetainedLine();
            WriteJournal(ReceiptFlagLine(::tr.blncasprint));
            if (::tr.blncasprint)
                WriteJournal(CasInfoLines(false));
            WriteJournal(CompletionLine(CompletionCd));
            ::tr.strendtm = NowIsoText();
            // The end time and the receipt flag must be in the record before it is written here.
            UpdateTransHead(::tr);
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(::tr.intttlchq));
            finishClose(QStringLiteral("Out of order, accepted: "));
            transactionEnd();
            frmCardReader::instance().transactionEnd();
        } else {
            SetTimeout(53, 1);
            // Sent before CompletionCd is journalled further down.
            sendCompletion(QStringLiteral("4054"));
            WriteJournal(ChequeTotalsLines(OkProcessedDoc, ProcessedDoc));
            refreshExceptionCode();
            ::tr.blncasprint = goprint;
            setOutOfOrderResult(QStringLiteral("Accepted"));
            releaseReceipt(goprint, false);
            WriteJournal(ReceiptFlagLine(::tr.blncasprint));
            if (::tr.blncasprint)
                WriteJournal(CasInfoLines(false));
            if (RetainedDoc > 0)
                writeRetainedLine();
            WriteJournal(CompletionLine(CompletionCd));
            ::tr.strendtm = NowIsoText();
            // The accepted cheques are in the pockets: their images go to the
            // image host like those of any other deposit.
            ::tr.intjoxsent = -1;
            handOverAcceptedImages();
            countDepositForUploads();
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(::tr.intttlchq));
            finishClose(QStringLiteral("Out of service, accepted: "));
            transactionEnd();
            frmCardReader::instance().transactionEnd();
            // The pending count is booked before EnforceBinFull runs, so that this deposit's
            // cheques are counted in. finishCancelledTransaction keeps the same order.
            flushPendingPocketCount();
            EnforceBinFull();
        }
        LogException(QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"), QString());
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("SafeOutOfOrder"));
    }
}

// Closes as Cancelled whatever was accepted, and sends no completion, unlike SafeOutOfOrder: the
// card host is the party that failed. The journal takes CompletionCd as it stands.
void frmMain::TESKOUTOFORDER(bool goprint)
{
    try {
        SendTimeout(51);
        ::tr.blncasprint = goprint;
        setOutOfOrderResult(QStringLiteral("Cancelled"));
        refreshExceptionCode();
        releaseReceipt(goprint, true);
        if (RetainedDoc > 0)
            writeRetainedLine();
        WriteJournal(ReceiptFlagLine(::tr.blncasprint));
        WriteJournal(CasInfoLines(true));
        WriteJournal(CompletionLine(CompletionCd));
        ::tr.strendtm = NowIsoText();
        UpdateTransHead(::tr);
        GetATSN(1);
        closeLog().Info(QStringLiteral("Out of order, accepted: ") + SignPlaced(OkProcessedDoc) + QLatin1Char('/')
                        + SignPlaced(ProcessedDoc));
        transactionEnd();
        frmCardReader::instance().transactionEnd();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("TESKOUTOFORDER"));
    }
}

void frmMain::EndAfterDrawTimeout()
{
    // Accepted cheques keep the deposit alive: exception 2277 is raised and screen 63 or 64
    // follows, depending on the printer. With none accepted the exception is 2278 and the
    // transaction exits.
    if (OkProcessedDoc > 0) {
        ::tr.intttlchq = OkProcessedDoc;
        LogException(QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2277"), QString());
        SetTimeout(printerWorking() ? 63 : 64, 1);
    } else {
        LogException(QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2278"), QString());
        SetTimeout(37, 1);
        ExitTransaction();
    }
}

// The end both cancellations share. The head row records how the
// transaction ended; cheques already in the pockets still reach the image
// host.
void frmMain::finishCancelledTransaction()
{
    // The same mark that SafeOutOfOrder gives a deposit with accepted cheques. It has to be set
    // before recordTransactionEnd, and with nothing accepted it is left alone.
    if (OkProcessedDoc > 0)
        ::tr.intjoxsent = -1;
    recordTransactionEnd();
    closeLog().Info(QStringLiteral("End of transaction, accepted:") + SignPlaced(OkProcessedDoc) + QLatin1Char('/')
                    + SignPlaced(ProcessedDoc));
    frmCardReader::instance().transactionEnd();
    flushPendingPocketCount();
    EnforceBinFull();
    transactionEnd();
}

void frmMain::CancelTransaction()
{
    try {
        ::tr.blncasprint = false;
        // The queued receipt is thrown away, in line with the print flag just set to false.
        ReceiptPrinterInUse::FlushQ();
        WriteJournal(CancelLine);
        WriteJournal(ReceiptFlagLine(false));
        finishCancelledTransaction();
        // Comes last, since the steps before it still need the transaction's counters and record.
        ClearTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CANCELTRANSACTION"));
    }
}

void frmMain::CancelTransactionPrint()
{
    try {
        ::tr.blncasprint = true;
        WriteJournal(CancelLine);
        WriteJournal(ReceiptFlagLine(true));
        WriteJournal(CasInfoLines(true));
        // When the card was kept, the reason gets its own journal line. The comparison is with the
        // exact text of CardRetainedReason, so whoever sets strReason1 must use that constant.
        if (TransResult.strReason1 == CardRetainedReason)
            WriteJournal(CardRetainedReason);
        refreshExceptionCode();
        // Cut is given 0 here, not the accepted count that the failure closes pass. With a printer
        // that does not work the transaction is still closed below.
        if (ReceiptPrinterInUse::Working())
            ReceiptPrinterInUse::Cut(0);
        finishCancelledTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CANCELTRANSACTIONPRINT"));
    }
}

// Returns one entry per cheque in sequence order. The text is empty without a database connection,
// without rows or after an error, so a caller cannot tell these apart.
QString frmMain::PrintSortSeq()
{
    try {
        if (!gSettings.DBConn)
            return QString();
        Recordset rows = GetRst(*gSettings.DBConn,
                                QStringLiteral("SELECT SORTER_GROUP, SEQ_NO FROM TRANS_DET WHERE MACH_ID = ? "
                                               "AND TRANS_NO = ? AND DT = ? ORDER BY SEQ_NO"),
                                { SP.strMachID, ::tr.inttransno, ::tr.strdt });
        QString text;
        int n = 0;
        for (; rows.hasRows() && !rows.atEnd(); rows.MoveNext()) {
            ++n;
            text += PadText(rows.field(0).toString().trimmed(), QStringLiteral("0"), -1, 3) + QLatin1Char('-')
                + PadText(rows.field(1).toString().trimmed(), QStringLiteral("0"), -1, 7);
            // Three entries go on a line. With four rows, the third is followed by a line break
            // and the fourth starts the second line, ending in two spaces.
            text += n % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral("  ");
        }
        return text;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PrintSortSeq"));
        return QString();
    }
}
