/*
 * Decides in two separate steps whether a number can take a deposit. ValidateAcc works on the text
 * alone, with the length from the settings and a check digit in the ninth place. CheckInAccNumber
 * asks table ACCNUMBER, first whether the number is there at all and then by kind, and leaves its
 * findings in the caller's card record. Neither calls the other, and both log a standard exception
 * and answer it with a refusal.
 */
#include "kiosk/foundation/accounts/AccountValidation.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

const QString Invalid = QStringLiteral("INVALID");
const QString Success = QStringLiteral("SUCCESS");

// An index past the end gives 0 instead of an out-of-range read, so ValidateAcc can ask for places
// 0 to 8 whatever length the settings demand. A character that is no ASCII digit counts as 0 too.
int digitValue(const QString &text, qsizetype index)
{
    if (index >= text.size())
        return 0;
    const QChar c = text.at(index);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}


} // namespace

QString ValidateAcc(const QString &accNo)
{
    frmLogger &log = frmLogger::instance();
    try {
        const QString number = accNo.trimmed();
        // The length is counted after trimming, and the log gets that length, not the number.
        if (number.size() != gSettings.AccountNumberLength) {
            log.Error(QStringLiteral("Invalid account number length detected : ")
                + QString::number(number.size()));
            return Invalid;
        }

        // Weights 1, 2, 1, 2... over the first eight characters; a two-digit
        // product counts as the sum of its digits.
        QString products;
        int sum = 0;
        for (int i = 0; i < 8; ++i) {
            int product = digitValue(number, i) * (i % 2 == 0 ? 1 : 2);
            // A product is at most 9 * 2 = 18, so one split is enough: 16 becomes 1 + 6 = 7.
            if (product >= 10)
                product = product / 10 + product % 10;
            products += QString::number(product);
            sum += product;
        }
        // For 12345678 the products are 1, 4, 3, 8, 5, 3, 7, 7 and their sum is 38, so the check
        // digit is 2 and 123456782 matches. The outer % 10 turns the 10 that a sum such as 40
        // gives into 0.
        const int calculated = (10 - sum % 10) % 10;
        const int given = digitValue(number, 8);

        log.Info(QStringLiteral("The sum of multiple result: ") + products);
        log.Info(QStringLiteral("Sum of all digits: ") + QString::number(sum));
        log.Info(QStringLiteral("Check digit from calculation: ") + QString::number(calculated));
        log.Info(QStringLiteral("Check digit from user input: ") + number.mid(8, 1));

        if (calculated == given) {
            log.Info(QStringLiteral("Check digit MATCHED."));
            return Success;
        }
        log.Info(QStringLiteral("Check digit UN-MATCHED."));
        return Invalid;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ValidateAcc"));
        return Invalid;
    }
}

bool CheckInAccNumber(const QString &accNo, AccountKind kind, CardInfoRecord &cardInfo)
{
    frmLogger &log = frmLogger::instance();
    try {
        // Cleared before anything that can throw, so a refusal from an earlier look-up does not
        // cling to this number.
        cardInfo.NoAccess = false;
        Database &db = gSettings.database();
        const QString masked = MaskCardNumber(accNo);
        // A card number is looked up by its keyed hash, which is all the
        // table holds of it.
        const QString key = CardKeys::lookupKey(accNo);

        // The kind plays no part yet: a number without a row, or a failed query, sets NoAccess
        // here and skips the branches below.
        const Recordset any = GetRst(
            db, QStringLiteral("SELECT NAME FROM ACCNUMBER WHERE ACCNUMBER = ?"), { key });
        if (!any) {
            cardInfo.NoAccess = true;
            log.Info(
                QStringLiteral("Record UNAVAILABLE - Demand Deposit & Credit Card Acc InfoFile."));
            return false;
        }

        if (kind == DemandDepositAccount) {
            // A resident row flagged 'D' matches neither this query nor the next, so it ends at
            // the last return of this branch: refused, but with NoAccess still false.
            const Recordset resident = GetRst(db,
                QStringLiteral("SELECT NAME FROM ACCNUMBER WHERE ACCNUMBER = ? "
                               "AND TRANXFLAG <> 'D' AND COUNTRY = 'TH'"),
                { key });
            if (resident) {
                cardInfo.HolderName = resident.field(0).toString();
                log.Info(QStringLiteral("Record found (Demand Deposit Acc Info File) - ") + masked
                    + QStringLiteral(" - Acc Holder Name: ") + maskHolderName(cardInfo.HolderName));
                return true;
            }
            // Any country but "TH", a blank one included, is a non-resident's;
            // a row without a country (a card row) is neither resident nor foreign.
            const Recordset foreign = GetRst(db,
                QStringLiteral("SELECT COUNTRY FROM ACCNUMBER WHERE ACCNUMBER = ? "
                               "AND COUNTRY IS NOT NULL AND COUNTRY <> 'TH'"),
                { key });
            if (foreign) {
                cardInfo.NoAccess = true;
                log.Info(
                    QStringLiteral(
                        "Record NON-THAI resident code AVAILABLE (Demand Deposit Acc Info File) - ")
                    + masked + QStringLiteral(" - Country: ") + foreign.field(0).toString());
                return false;
            }
            log.Info(QStringLiteral(
                         "Record UNAVAILABLE (Demand Deposit Acc Info File) due to TransFlag - ")
                + masked);
            return false;
        }

        if (kind == CreditCardAccount) {
            const Recordset card = GetRst(
                db, QStringLiteral("SELECT NAME FROM ACCNUMBER WHERE ACCNUMBER = ?"), { key });
            if (card) {
                cardInfo.HolderName = card.field(0).toString();
                log.Info(QStringLiteral("Record found (Credit Card Acc Info File) - ") + masked
                    + QStringLiteral(" - Acc Holder Name: ") + maskHolderName(cardInfo.HolderName));
                return true;
            }
            // The first query asked for the same key, so this point is reached when the row went,
            // or this query failed, after that one succeeded.
            log.Info(QStringLiteral("Record UNAVAILABLE (Credit Card Acc Info File) - ") + masked);
            cardInfo.CardAccess = false;
            return false;
        }
        // A kind that is neither enum value is refused, with NoAccess left false.
        return false;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CheckInAccNumber"));
        return false;
    }
}
