#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The head of a receipt as the transaction controller recorded it, at the
// moment the receipt's road was decided (the deposit opened, the card was
// retained, the host failed...).
struct ReceiptHead
{
    // The account as the receipt shows it; a card number in it is printed
    // masked.
    QString account;
    // The line under the account: the card host's narrative on a deposit's
    // receipt, empty on the others.
    QString acctName;
    // The customer's reference when the head was recorded.
    QString customerRef;
    // The bank's reference: the machine.
    QString bankRef;
    // When the head was recorded.
    QDateTime recorded;
};

// One receipt, built once by the transaction controller from the deposit and
// its outcome; every receipt printer renders it on its own paper.
struct Receipt
{
    ReceiptHead head;
    // When the transaction started.
    QDateTime started;
    // The account holder, as the account table names the card's account.
    QString holderName;
    // The deposit as it closed: its reference, cheques and total (cents).
    QString customerRef;
    int chequeCount = 0;
    qint64 totalCents = 0;
    // The first exception the transaction logged, empty when there was none.
    QString exceptionCode;
    // "Accepted" or "Cancelled", and up to three reasons.
    QString status;
    QString reason1;
    QString reason2;
    QString reason3;
    // The lines under the head that tell what becomes of the deposit, and
    // whether it came after the day's cut-off.
    QStringList outcomeLines;
    bool afterCutOff = false;
    // The cheque pictures, in the order the scanner gave them, and whether
    // the customer asked for them.
    QStringList pictures;
    bool withPictures = true;
    // The receipt's language: 1 English, 2 Chinese; and the language of the
    // customer's screen.
    int language = 1;
    int customerLanguage = 1;
    // The end of the receipt: its cut with the number of documents, or none.
    std::optional<int> cut;

    bool isAccepted() const { return status.trimmed() == QLatin1String("Accepted"); }
};
