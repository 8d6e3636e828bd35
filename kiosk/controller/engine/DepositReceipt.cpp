/*
 * Builds the receipt of a deposit as a plain value and words the lines that describe its outcome.
 * DepositReceipt copies fields from the deposit and the situation around it, lets IsAfterCutOff
 * judge the start time, and hands that answer to AcceptedOutcomeLines if the receipt counts as
 * accepted. The functions share no state and change neither argument.
 */
#include "kiosk/controller/engine/DepositReceipt.h"

#include "kiosk/foundation/CustomerState.h"

#include <QDateTime>

bool IsAfterCutOff(const QString &startTime, int cutOffHour, int cutOffMinute)
{
    QTime time = QDateTime::fromString(startTime.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).time();
    // When the full date-time can't be read, the last eight characters get a second chance as a
    // bare time.
    if (!time.isValid())
        time = QTime::fromString(startTime.trimmed().right(8), QStringLiteral("HH:mm:ss"));
    // A start time that neither reading understands counts as before the cut-off.
    if (!time.isValid())
        return false;
    // With a cut-off of 17:30, a start at 17:30:00 is late and one at 17:29:59 is not.
    return time.hour() > cutOffHour || (time.hour() == cutOffHour && time.minute() >= cutOffMinute);
}

QStringList AcceptedOutcomeLines(bool afterCutOff, int retainedDocuments)
{
    QStringList lines;
    if (afterCutOff)
        lines << QStringLiteral("Late for today's clearing.Accepted for") << QStringLiteral("credit subject to final verification.");
    else
        lines << QStringLiteral("Accepted for credit subject to final") << QStringLiteral("verification.");
    if (retainedDocuments > 0)
        lines << QStringLiteral("Uncollected cheque(s) have been retained.") << QStringLiteral("Please contact the bank.");
    return lines;
}

Receipt DepositReceipt(const Deposit &deposit, const ReceiptSituation &situation)
{
    const TransHeadRecord &tr = deposit.tr;
    Receipt receipt;
    if (deposit.receiptHead)
        receipt.head = *deposit.receiptHead;
    receipt.started = QDateTime::fromString(tr.strtm, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    receipt.holderName = situation.holderName;
    receipt.customerRef = tr.strrefno;
    receipt.chequeCount = tr.intttlchq;
    receipt.totalCents = tr.curttlamt;
    receipt.exceptionCode = deposit.TransExceptionCode;
    receipt.status = deposit.TransResult.strStatus;
    receipt.reason1 = deposit.TransResult.strReason1;
    receipt.reason2 = deposit.TransResult.strReason2;
    receipt.reason3 = deposit.TransResult.strReason3;
    receipt.afterCutOff = IsAfterCutOff(tr.strtm, situation.cutOffHour, situation.cutOffMinute);
    if (situation.previousState == CustomerState::HostRejectOverLimit)
        receipt.outcomeLines << QStringLiteral("Transaction exceed limit.");
    // Asked after the code, status and reasons are filled in, because the receipt itself gives the
    // answer.
    if (receipt.isAccepted())
        receipt.outcomeLines << AcceptedOutcomeLines(receipt.afterCutOff, situation.retainedDocuments);
    receipt.pictures = deposit.receiptPictures;
    receipt.withPictures = deposit.PrintChequeImages;
    receipt.language = deposit.receiptLanguage;
    receipt.customerLanguage = situation.customerLanguage;
    receipt.cut = deposit.receiptCut;
    return receipt;
}
