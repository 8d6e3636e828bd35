#pragma once

#include <QString>

#include <array>
#include <optional>

// The head of a transaction: one field per TRANS_HEAD column.
// Dates are ISO text: strdt and strbussdate "YYYY-MM-DD", strtm and strendtm
// "YYYY-MM-DD HH:MM:SS"; an empty strdt means no transaction is open.
struct TransHeadRecord
{
    QString strmachid;
    int intheadid = 0;
    int intatsn = 0;
    QString strdt;
    QString strtm;
    int inttransno = 0;
    QString straccno;
    int intttlchq = 0;
    qint64 curttlamt = 0; // cents
    QString strtranstype; // "D" deposit to an account, "P" payment to a credit card
    int lngacctype = 0;
    QString strbussdate;
    QString strpancard;
    QString strrefno;
    bool blncardaccess = false;
    bool blncasprint = false;
    int intfstaccept = 0;
    int intfstattempt = 0;
    int intsndaccept = 0;
    int intsndattempt = 0;
    int inttrdaccept = 0;
    int inttrdattempt = 0;
    QString strendtm;
    int intjoxsent = 0;
    QString strcardbin;
    QString strcardissue;
    QString strcardpinretry;
    QString strcardexp;
    QString strcardddata;
    QString strnar1;
};

// The outcome of a transaction, printed on the receipt.
struct TransResultRecord
{
    QString strStatus; // "Accepted" or "Cancelled"
    QString strReason1;
    QString strReason2;
    QString strReason3;
    bool blnSuccess = true;
};

// The cheques of a transaction are numbered 0 to 100; use at() on the arrays
// indexed by that number, so an index past 100 is refused.
constexpr int MaxChequeIndex = 100;

// Card-range defaults of a cleared record: the own bank's when the machine's
// bank code is the own bank's clearing code, else the other clearing bank's.
inline const QString OwnBankClearingCode = QStringLiteral("024");
inline const QString OwnBankCardBin = QStringLiteral("024000");
inline const QString OtherBankCardBin = QStringLiteral("004000");

// One TRANS_DET row: an accepted cheque. It belongs to the deposit of
// MACH_ID, HEAD_ID and DT (the transaction date "YYYY-MM-DD"); TRANS_NO alone
// does not name it, since it starts again at each business date.
struct TransDetRow
{
    QString MACH_ID;
    int HEAD_ID = 0;
    int TRANS_NO = 0;
    QString DT;
    QString SORTER_GROUP;
    qint32 SEQ_NO = 0;
    int BIN_NO = 0;
    int BIN_SEQ_NO = 0;
    QString FRONT;
    QString REAR;
    QString CHQ_NO;
    QString CHQ_BANK;
    QString CHQ_BRANCH;
    QString CHQ_ACC;
    QString CHQ_CHECK_DIGIT;
    QString CHQ_TRX_CD;
    QString MICR;
    QString CHQ_TYPE;
};

// The writers report whether the row was written; a failure has its error
// entry already, and the caller decides what the transaction does next.

// The row keeps a card number (13 to 19 digits, in ACC_NO or PAN_CARD)
// masked to its first 6 and last 4 digits and a credited card number whole
// only in ACC_NO_SEALED, sealed with the site's card key; the card's
// discretionary data is never written. An account card's number is its
// account, which the row keeps as it is.

// Inserts the TRANS_HEAD row of the record (not END_TM and NAR1). A key that
// exists already fails and leaves that row as it was, and so does a database
// that failed its check.
bool InsertTransHead(const TransHeadRecord &rec);
// Updates the row of the record's MACH_ID, HEAD_ID and DT (not the key, TM or
// the card columns). No matching row changes nothing and is not a failure.
// NAR1 stays Null until a narrative (blank or not) is given: the card host's
// acceptance of the deposit request.
bool UpdateTransHead(const TransHeadRecord &rec);
// The account a TRANS_HEAD row credits, from its ACC_NO_SEALED and ACC_NO
// fields: the unsealed card number, else ACC_NO as stored. False when the
// sealed number cannot be read with the site's card key.
bool ReadSealedAccount(const QVariant &sealed, const QVariant &stored, QString *accNo);
bool InsertTransDet(const TransDetRow &row);

// The TRANS_HEAD row of machine, head id and ISO date as a record, with the
// whole card number it credits unsealed (and the card's number with it, when
// the card is the one credited); the card's discretionary data was never
// kept. nullopt when it cannot be read, does not exist, or its sealed number
// does not open with the site's card key.
std::optional<TransHeadRecord> ReadTransHead(const QString &machId, int headId, const QString &dt);
