/*
 * Turns an item keyed in a viewer search mode into a bound SQL condition, or into a refusal that
 * carries the message to show. A caller starts with criteria(), goes no further when it is
 * refused, puts the condition into query(), binds the machine id and then the params, and passes
 * each row through keeps(). That last step matters for card numbers, because the condition alone
 * matches only their masked form. Nothing is kept between the calls; the Criteria value carries
 * what the later steps need.
 */
#include "kiosk/reports/ChequeImageSearch.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/host/ParseHostDate.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/RetentionPeriod.h"
#include "kiosk/reports/ViewerSearchMode.h"

#include <QTime>

namespace {

// The columns of the query that keeps() reads.
constexpr int TransNoColumn = 3;
// The positions count the SELECT list of query() from 0: TH.TRANS_NO is 3, TH.TM 4, TH.ACC_NO 5
// and TH.ACC_NO_SEALED 6. A column added or moved there has to be followed here.
constexpr int TimeColumn = 4;
constexpr int AccountColumn = 5;
constexpr int SealedColumn = 6;

const QString ImageSearchTitle = QStringLiteral("Search Cheque Images");
const QString ImageItemNotFound
    = QStringLiteral("Searching item cannot be found.\r\nPlease try again.");
const QString InvalidImageCriteria
    = QStringLiteral("Invalid selection criteria.\r\nPlease re-enter.");

ChequeImageSearch::Criteria refusedSearch(
    const QString &title, const QString &text, Prompter::Icon icon)
{
    ChequeImageSearch::Criteria criteria;
    criteria.refused = true;
    criteria.refusal = { title, text, icon };
    return criteria;
}

ChequeImageSearch::Criteria searchCondition(const QString &condition, const QVariantList &params)
{
    ChequeImageSearch::Criteria criteria;
    criteria.condition = condition;
    criteria.params = params;
    return criteria;
}

// A card number is found by the masked form the deposits keep (the indexed
// column), then told from the other cards of that form by its sealed number.
ChequeImageSearch::Criteria chequesByAccount(const QString &text)
{
    if (!isCardNumber(text))
        return searchCondition(QStringLiteral("TH.ACC_NO = ?"), { text });
    ChequeImageSearch::Criteria criteria
        = searchCondition(QStringLiteral("TH.ACC_NO = ?"), { maskStoredCardNumber(text) });
    // A card that is not empty is what makes keeps() open the sealed numbers; for a plain account
    // number it stays empty and the condition decides alone.
    criteria.card = text;
    return criteria;
}

// DDMMHHMM, DDMMYYHHMM or DDMMYYYYHHMM: the deposits from that moment to now.
ChequeImageSearch::Criteria chequesByTime(const QString &text, const QDateTime &now, int keepPeriod)
{
    // The last four digits are the time and the rest is the date, so 010220240930 splits into
    // 01022024 and 0930.
    if (text.size() != 8 && text.size() != 10 && text.size() != 12)
        return refusedSearch(ImageSearchTitle, InvalidImageCriteria, Prompter::Icon::Exclamation);
    const QString dayText = ParseDateEntry(text.left(text.size() - 4));
    if (dayText.isEmpty())
        return refusedSearch(QStringLiteral("Search Date Error"),
            QStringLiteral("Invalid date entered.\r\nPlease try again."),
            Prompter::Icon::Information);
    const QString timeText = ParseTimeEntry(text.right(4));
    if (timeText.isEmpty())
        return refusedSearch(QStringLiteral("Search Time Error"),
            QStringLiteral("Invalid time entered.\r\nPlease try again."),
            Prompter::Icon::Information);
    // The parsers hand back text, which is read here as "dd MMM yyyy" and "HH:mm:ss". A date text
    // that does not fit leaves the moment invalid, and the next check refuses it.
    const QDateTime from(QDate::fromString(dayText, QStringLiteral("dd MMM yyyy")),
        QTime::fromString(timeText, QStringLiteral("HH:mm:ss")));
    if (!from.isValid())
        return refusedSearch(QStringLiteral("Search Date and Time Error"),
            QStringLiteral("Invalid date and time entered.\r\nPlease try again"),
            Prompter::Icon::Information);
    if (!IsWithinRetention(from, now, keepPeriod))
        return refusedSearch(QStringLiteral("Search Date and Time Error"),
            RetentionMessage(keepPeriod), Prompter::Icon::Information);
    return searchCondition(
        QStringLiteral("TH.TM BETWEEN ? AND ?"), { DatabaseDateTime(from), DatabaseDateTime(now) });
}

} // namespace

namespace ChequeImageSearch {

Criteria criteria(const QString &keyed, int mode, const QDateTime &now, int keepPeriod)
{
    const QString text = keyed.trimmed();
    // The digits are checked before the mode is looked at, so the length checks and toInt() below
    // deal with digits only.
    if (!IsAsciiDigits(text))
        return refusedSearch(ImageSearchTitle, ImageItemNotFound, Prompter::Icon::Exclamation);
    switch (mode) {
    case SearchByTime:
        return chequesByTime(text, now, keepPeriod);
    case SearchByAccount:
        if (text.size() != 10 && text.size() != 12 && text.size() != 16)
            return refusedSearch(
                ImageSearchTitle, InvalidImageCriteria, Prompter::Icon::Exclamation);
        return chequesByAccount(text);
    case SearchByCustomerRef:
        // Only the upper length is limited, and no zeros are added: a keyed 42 is looked up as 42.
        if (text.size() > 6)
            return refusedSearch(ImageSearchTitle, ImageItemNotFound, Prompter::Icon::Exclamation);
        return searchCondition(QStringLiteral("TH.REF_NO = ?"), { text });
    case SearchByTransactionRef:
        // Eight digits of date and six of transaction number: 20240315000042 gives the day
        // 20240315 and the number 42, since toInt() drops the leading zeros.
        if (text.size() != 14)
            return refusedSearch(ImageSearchTitle, ImageItemNotFound, Prompter::Icon::Exclamation);
        // The reference is made of the business date the number belongs to,
        // as the journal prints it. A day that is no date finds nothing.
        return searchCondition(QStringLiteral("TH.BUSS_DATE = ? AND TH.TRANS_NO = ?"),
            { ParseHostDate(text.left(8), QStringLiteral("YYYYMMDD")), text.mid(8).toInt() });
    default:
        return refusedSearch(ImageSearchTitle, InvalidImageCriteria, Prompter::Icon::Exclamation);
    }
}

QString query(const QString &condition)
{
    // The brackets keep an OR inside the condition from reaching past the machine filter. The
    // condition goes in as text, so keyed values belong in the params. The inner join leaves out
    // deposits without cheque rows, and rowid settles the order of cheques that share a SEQ_NO.
    return QStringLiteral(
               "SELECT TD.FRONT, TD.REAR, TD.SORTER_GROUP, TH.TRANS_NO, TH.TM, TH.ACC_NO, "
               "TH.ACC_NO_SEALED "
               "FROM TRANS_HEAD TH JOIN TRANS_DET TD "
               "ON TD.MACH_ID = TH.MACH_ID AND TD.DT = TH.DT AND TD.HEAD_ID = TH.HEAD_ID "
               "WHERE TH.MACH_ID = ? AND (")
        + condition + QStringLiteral(") ORDER BY TH.MACH_ID, TH.TM, TD.SEQ_NO, TD.rowid");
}

bool keeps(const Criteria &criteria, const Recordset &row)
{
    if (criteria.card.isEmpty())
        return true;
    QString number;
    if (!ReadSealedAccount(row.field(SealedColumn), row.field(AccountColumn), &number)) {
        // The entry names the deposit by its transaction number and time; the card number searched
        // for is not written to it.
        logErrorEntry({ 0, QStringLiteral("ZarnKiosk"),
                          QStringLiteral("The card number of deposit ")
                              + row.field(TransNoColumn).toString() + QStringLiteral(" of ")
                              + row.field(TimeColumn).toString()
                              + QStringLiteral(" cannot be unsealed with the site's card key; "
                                               "its cheques are left out of the search") },
            QStringLiteral("SearchChqImgEnterText"));
        return false;
    }
    return number == criteria.card;
}

} // namespace ChequeImageSearch
