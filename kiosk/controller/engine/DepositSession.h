#pragma once

#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/cards/CardInfo.h"

#include <QString>

class CustomerEngine;
struct ReceiptSituation;
struct TransHeadRecord;

// The deposit in progress, from its opening to its close: the cheques the
// scanner reads (code lines, images, the end of a batch, jams and
// failures), the deposit's receipt, the regular and the failure closes, and
// at start-up the deposits a kill or power cut left open. It moves the
// customer on through the engine's state machine.
class DepositSession
{
public:
    explicit DepositSession(CustomerEngine &engine)
        : m_engine(engine)
    { }

    // The deposit in progress: the one the procedures build, close and pass
    // to whatever reads it.
    Deposit &deposit() { return m_deposit; }
    const Deposit &deposit() const { return m_deposit; }
    // The card of the customer's visit, as its tracks and the account
    // lookups found it.
    CardInfoRecord CardInfo;
    // The customer has used up the cheque attempts of the deposit.
    bool blnRetryExceeded = false;
    // Cheque counters of the transaction (reset by ClearChequeCounters).
    qint16 ProcessingBatch = 0;
    qint16 DocInBatch = 0;
    qint16 OkDocInBatch = 0;
    qint16 ProcessedDoc = 0;
    qint16 OkProcessedDoc = 0;
    qint16 Badcodelines = 0;
    qint16 GoodCodelines = 0;
    qint16 RetainedDoc = 0;
    QString CompletionCd;
    bool blnChqLimit = false;
    bool blnAutoFlushed = false;
    qint16 SortBin = 0;
    QString EndorseLines[5];
    // Documents the customer took back from the return slot, documents
    // shown to the customer as returned, and the return limit reached with
    // cheques accepted.
    qint16 countreject = 0;
    qint16 ScreenRejectCount = 0;
    bool blnRejectLimit = false;
    // The customer was offered a further batch because of returned cheques.
    bool reject_count = false;
    // Consecutive pocket status reports that flag the current pocket full.
    int BinFullSignals = 0;
    // Image names of the last cheque.
    QString JpgFrontName;
    QString JpgRearName;
    QString TifFrontName;
    QString TifRearName;
    QString ImgFolder;

    void ContinueTransaction();
    void CancelTransaction();
    void ExitTransaction();
    void SafeOutOfOrder(bool goprint);
    // Builds the deposit's receipt from the deposit as it stands, hands it
    // to the receipt printer in use and releases it.
    void printDepositReceipt();
    // The receipt printer in use can print.
    bool ReceiptPrinterWorking() const;
    // The deposit receipt's head on the printer in use, the failure
    // receipt's head, and a receipt dropped unprinted.
    void PrintHeadOnPrinterInUse(
        const QString &accNo, const QString &custRef, const QString &bankRef);
    void PrintFailureReceiptHead();
    void discardReceipt();
    // What ClearTransaction resets of the cheque stage.
    void ClearChequeCounters();
    void OpenTransaction();
    void CLOSETRANSACTION();
    void PrintAttemptSummary();
    void FinishImageSet();
    void TESKOUTOFORDER(bool goprint);
    void EndAfterDrawTimeout();
    void CancelTransactionPrint();
    QString PrintSortSeq();
    void EnforceBinFull();
    bool RejectCriteria(const QString &codeline);
    void IMAGEFAILEDHANDLING();
    void mScanner_CodelineReady(const QString &strCodeLine);
    void mScanner_ESCROWREADY(int id);
    void mScanner_OnBoardImageReady(const QString &RootName, bool ScanOk);
    void mScanner_ImageReady(const QString &ImgF, const QString &ImgR);
    void mScanner_DOCDONE(int id);
    void mScanner_EndOfProcessing();
    void mScanner_JammedFailure(const QString &msg);
    void mScanner_Failure(const QString &msg);
    void mScanner_Jam();
    // At engine start: the deposits a kill or power cut left open are closed
    // as failures of the machine, and the batches of closed deposits that
    // never reached the upload queue are built and queued.
    void closeInterruptedDeposits();
    void queueUnqueuedBatches();
    void recordReceiptCut(int documents);
    ReceiptSituation receiptSituation() const;
    // The receipt's language follows the customer's screen.
    void setReceiptLanguage();
    // A scanner's dithered front picture, for the deposit's receipt.
    void mScanner_FrontDithered(const QString &file);
    // The deposit receipt's head as the road to it decided.
    void recordReceiptHead(const QString &accNo, const QString &acctName, const QString &custRef,
        const QString &bankRef);
    // Ends a deposit into which no cheque went; the printer in use can print.
    void closeNothingInserted();
    bool printerWorking() const;

private:
    // The head row, then the accepted cheques' batch.
    void handOverAcceptedImages();
    void packAcceptedImages();
    // The end time, then the head row: with the images handed over when
    // cheques were accepted, else on its own.
    void recordTransactionEnd();
    // The head row refused the end: the close stops there (throws).
    [[noreturn]] void endNotRecorded();
    void finishCancelledTransaction();
    void writeRetainedLine();
    void finishClose(const QString &endLogPrefix);
    void endTransaction();
    void sendCompletion(const QString &code);
    void countDepositForUploads();
    void releaseReceipt(bool goprint, bool teskClose);
    void flushPendingPocketCount();
    void writeChequeRecord(int id, const QString &front, const QString &rear);
    bool copyChequeImages(int id, const QString &root, QString *failure);
    void showAccepted();
    bool acceptCodeLine(int id);
    void endOfBatchRule(int rejected);
    void closeInterruptedDeposit(const TransHeadRecord &rec, bool requested);
    void chequeStageFault(const QString &code, const QString &type, const QString &severity);

    CustomerEngine &m_engine;
    Deposit m_deposit;
    // A cheque was sorted and its pocket count is still to be written with
    // its TRANS_DET row.
    bool m_pocketCountPending = false;
};
