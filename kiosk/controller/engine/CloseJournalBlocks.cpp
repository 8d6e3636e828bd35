/*
 * Turns a deposit's record and outcome into the text blocks its close puts in the journal. The
 * functions only return values and write nothing themselves, so the order of the entries is the
 * caller's. Stored times go through one tolerant parser, and the receipt head and the completion
 * line both take the account from the same formatter, which masks card numbers.
 */
#include "kiosk/controller/engine/CloseJournalBlocks.h"

#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "platform/Clock.h"

namespace {

const QString JournalCrLf = QStringLiteral("\r\n");
const QString IsoDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The deposit's account type (lngacctype) of a credit card account.
constexpr int CreditCardAccountType = 3;

// Pads to at least three digits: 7 gives "007", 1234 stays whole, and a negative number keeps its
// sign unpadded.
QString threeDigits(int n)
{
    return n < 0 ? QString::number(n) : QString::number(n).rightJustified(3, QLatin1Char('0'));
}

// Only the first 19 characters count, so fractions of a second are dropped. Text that holds just a
// date becomes midnight of that day; anything else comes back invalid, which callers can test.
QDateTime fromIso(const QString &text)
{
    QDateTime when = QDateTime::fromString(text.left(19), IsoDateTime);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return when;
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

QString SignPlaced(qint64 number)
{
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

QString ChequeTotalsLines(int accepted, int fed)
{
    // Rejected is derived, not counted: 12 fed and 10 accepted print 010 and 002.
    return QStringLiteral("TOTAL NO OF CHEQUE") + JournalCrLf + QStringLiteral("  ACCEPTED =  ") + threeDigits(accepted)
        + QStringLiteral("  REJECTED =  ") + threeDigits(fed - accepted);
}

QString AcceptanceLine(bool passedCutOff)
{
    return passedCutOff ? QStringLiteral("ACCEPTED AFTER CUTOFF TIME") : QStringLiteral("ACCEPTED");
}

QString RetainedLine(int retained)
{
    return QStringLiteral("CHEQUE RETAINED = ") + QString::number(retained);
}

QString ReceiptFlagLine(bool printed)
{
    return QStringLiteral("CAS PRINTED: ") + (printed ? QStringLiteral("Y") : QStringLiteral("N"));
}

QString JournalAccNo(const TransHeadRecord &tr, bool forCompletion)
{
    if (tr.lngacctype == CreditCardAccountType)
        return MaskCardNumber(tr.straccno.trimmed());
    return forCompletion ? FormatAccNo2(tr.straccno, tr.lngacctype) : FormatAccNo(tr.straccno, tr.lngacctype);
}

QString CasInfoLines(const Deposit &deposit, bool formB)
{
    const TransHeadRecord &tr = deposit.tr;
    const QDateTime start = fromIso(tr.strtm);
    QString first = QStringLiteral("CAS INFO: ");
    if (formB) {
        first += FormatJournalDateTime(start);
    } else {
        const QDate day = QDate::fromString(tr.strdt.left(10), Qt::ISODate);
        first += QString::number(day.day()).rightJustified(2, QLatin1Char('0')) + ShortMonthName(day.month())
            + QString::number(day.year()) + blanks(2) + start.time().toString(QStringLiteral("HH:mm:ss"));
    }
    first += blanks(4) + tr.strmachid;
    // The ten blanks match the width of "CAS INFO: ", so account and amount line up under the
    // date.
    return first + JournalCrLf + blanks(10) + JournalAccNo(tr, false) + JournalCrLf + blanks(10) + FormatAmount(QStringLiteral("THB"), tr.curttlamt)
        + blanks(10) + QString::number(tr.intttlchq).rightJustified(2, QLatin1Char('0')) + JournalCrLf + tr.strrefno + JournalCrLf
        + deposit.TransResult.strStatus;
}

QString CompletionLine(const Deposit &deposit, const QString &completionCd)
{
    const TransHeadRecord &tr = deposit.tr;
    return JournalAccNo(tr, true) + blanks(13) + (tr.blncardaccess ? QStringLiteral("C") : QStringLiteral("T")) + blanks(8)
        + QStringLiteral("ACQC") + JournalCrLf + QStringLiteral("TOTAL ") + FormatAmount(QStringLiteral("THB"), tr.curttlamt)
        + blanks(14) + completionCd;
}

QString EndStamp()
{
    return JournalCrLf + FormatJournalDateTime(Clock::instance().now()) + JournalCrLf + JournalCrLf;
}

qint64 ElapsedSeconds(const QString &startIso, const QString &endIso)
{
    const QDateTime start = fromIso(startIso);
    const QDateTime end = fromIso(endIso);
    // An unreadable time counts as no time elapsed. An end before the start gives a negative
    // number.
    if (!start.isValid() || !end.isValid())
        return 0;
    return start.secsTo(end);
}

QString NowIsoText()
{
    // The same pattern fromIso reads, so a stamp made here can be given to ElapsedSeconds.
    return Clock::instance().now().toString(IsoDateTime);
}
