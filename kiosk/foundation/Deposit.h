#pragma once

#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/Receipt.h"
#include "kiosk/foundation/TransactionRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

// The images of one accepted cheque as the deposit's batch for the image host
// lists them.
struct ChequeImageRecord
{
    int transNo = 0;
    QString transDate;
    QString sorterGroup;
    qint32 seqNo = 0;
    QString jpgFront;
    QString jpgRear;
    QString tifFront;
    QString tifRear;
};

// One customer's deposit, from the start of its transaction to its close.
// The transaction controller owns the deposit in progress and passes it to
// whatever reads it: the card host's requests, the records, the journal, the
// cheques' image and batch names, and the receipt.
struct Deposit
{
    // The TRANS_HEAD row as it stands: account, card facts, reference,
    // amount (cents), transaction and sequence numbers, business date, the
    // machine.
    TransHeadRecord tr;
    // The outcome, as the receipt and the journal show it.
    TransResultRecord TransResult;
    // Track 2's discretionary data of the last card read, which a deposit
    // made with the card sends: for the card host only, never stored or
    // logged. ClearTrans keeps it (the next deposit of the same visit is made
    // with the same card); the next card read replaces it.
    QString DiscretionaryData;

    // The cheques, by the scanner's document number (0 to 100): their code
    // lines, sequence numbers and image root names, with the sorter-group
    // prefix handed out with the last sequence number.
    QVector<ChequeDoc> ChequeDocs = QVector<ChequeDoc>(ChequeDocCount);
    std::array<qint32, MaxChequeIndex + 1> ChequeSeqNos {};
    std::array<QString, MaxChequeIndex + 1> ChequeTexts;
    QString SorterGroup = QStringLiteral("00");
    // The accepted cheques' images, in the order they were recorded.
    QList<ChequeImageRecord> images;
    // Folder of the business date's batch files (the cheque images and the
    // batch XML), ending in "/".
    QString BussDateFolder;
    // The first exception code the transaction logged, as the receipt shows it.
    QString TransExceptionCode;
    // The amount the customer entered again (cents), while the card host
    // completes the first one; its answer makes it the deposit's amount. The
    // named value "NewReenterAmt" keeps it as text for the record only.
    std::optional<qint64> reenteredCents;

    // What the deposit's receipt will show, as the close records it: the
    // head, the cheque pictures the scanner dithered, the cut that ends it,
    // and the customer's choices of pictures and language.
    std::optional<ReceiptHead> receiptHead;
    QStringList receiptPictures;
    std::optional<int> receiptCut;
    bool PrintChequeImages = true;
    int receiptLanguage = 1;

    // The card fields of a cleared record: the own bank's range when the
    // machine's bank code is the own bank's clearing code, else the other
    // clearing bank's.
    static TransHeadRecord clearedRecord(const QString &bankCode);
};

// Resets the record (with the card range of the machine's bank), the sorter
// group, the sequence numbers and the image roots; the card's discretionary
// data stays.
void ClearTrans(Deposit &deposit);
// Resets the outcome (its success flag becomes true).
void ClearTransResult(Deposit &deposit);
// Empties the cheques' code line records; the controller does it when a
// deposit is accepted.
void ResetChequeDocs(Deposit &deposit);
// Forgets the receipt recorded so far: nothing of it is printed.
void DiscardReceipt(Deposit &deposit);
