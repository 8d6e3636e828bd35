/*
 * Decides from the three tracks what kind of card was inserted and whether it is accepted, filling
 * the card record on the way. ValidateCard clears the record, tries track 2 as a supervisor card
 * and otherwise hands track 3 to ValidateTrack3, which reads type digits at fixed positions and
 * follows either the credit card or the account path. The helpers report a broken track by
 * throwing, and both public functions turn an exception into a refusal. ValidateTrack3 returns
 * false for expired and unusable cards alike, so ValidateCard tells them apart by the record's
 * Expired flag.
 */
#include "kiosk/foundation/cards/CardValidation.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/accounts/AccountValidation.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/cards/SupervisorCard.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

#include <QStringList>

namespace {

const QString Stars = QString(54, QLatin1Char('*'));
// A secondary account field with this value skips the account checks in checkSecondaryAccount.
const QString NoSecondaryAccount = QStringLiteral("000000000000");

// Track 3's second field must reach the issue number digit.
constexpr int Field2MinimumLength = 40;

[[noreturn]] void fail(const QString &description)
{
    throw ZarnError(13, QStringLiteral("ZarnKiosk"), description);
}

// The digit at a 1-based position; anything else there is a broken track.
int digitAt(const QString &field, int position)
{
    // The position must lie within the field. ValidateTrack3 ensures this by checking
    // Field2MinimumLength before its first call.
    const QChar c = field.at(position - 1);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        fail(QStringLiteral("Type mismatch at position %1 of track 3 field 2").arg(position));
    return c.unicode() - '0';
}

int twoDigits(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // The size test refuses "5" and "005"; the sign test refuses "-5", which toInt would accept as
    // a number of two characters.
    if (text.size() != 2 || !ok || value < 0)
        fail(QStringLiteral("Type mismatch in the card expiry"));
    return value;
}

// A month of the card's expiry: 1 to 12, anything else is a broken track.
int expiryMonth(const QString &text)
{
    const int month = twoDigits(text);
    // Throwing here makes a month such as 13 an unreadable card and not an expired one, because
    // Expired is still false at this point.
    if (month < 1 || month > 12)
        fail(QStringLiteral("Card expiry month out of range: ") + text);
    return month;
}

// Track 2's discretionary data: what follows the card number, the expiry
// (four characters) and the service code (three) up to the end sentinel,
// at most the fifteen characters the card host's field holds.
QString discretionaryData(const QString &track2)
{
    QString data = track2;
    if (data.startsWith(QLatin1Char(';')))
        data.remove(0, 1);
    // Cutting at the end sentinel first keeps whatever follows it out of the result and out of the
    // search for the separator.
    const qsizetype end = data.indexOf(QLatin1Char('?'));
    if (end >= 0)
        data.truncate(end);
    const qsizetype separator = data.indexOf(QLatin1Char('='));
    if (separator < 0)
        return QString();
    constexpr int ExpiryAndServiceCode = 7;
    constexpr int HostFieldWidth = 15;
    // For ";12=2905101ABC?" the separator is at index 2 once the start sentinel is gone, so the
    // data begins at index 10 and the result is "ABC". A track that ends before that index gives
    // an empty text.
    return data.mid(separator + 1 + ExpiryAndServiceCode).left(HostFieldWidth);
}

bool isAccountCardType(int type)
{
    // These types share the account path of ValidateTrack3. Type 3 is the credit card path, and
    // any other digit is refused there.
    return type == 1 || type == 2 || type == 7 || type == 8;
}

// Secondary accounts only produce log lines; they never change the result.
QString checkSecondaryAccount(int index, int type, const QString &field, bool &hasSan, CardInfoRecord &card)
{
    frmLogger &log = frmLogger::instance();
    const QString name = QStringLiteral("SAN%1").arg(index);
    log.Info(name + QStringLiteral("Type: ") + QString::number(type));
    // Type 0 leaves hasSan as the caller had it, since this function only ever sets it to true.
    // The record must therefore come in with the flag already false.
    if (type == 0) {
        log.Error(QStringLiteral("SAN %1 is not exist").arg(index));
        return QString();
    }
    hasSan = true;
    const QString number = field;
    // A number of another length skips both checks and is still returned, so it reaches the record
    // like a checked one.
    if (number.size() == gSettings.HUB_ATM && number != NoSecondaryAccount) {
        log.Info(name + QStringLiteral(": ") + MaskCardNumber(number)
            + QStringLiteral(" - HUB/ATM Account Type"));
        if (ValidateAcc(number) == QStringLiteral("INVALID"))
            log.Error(QStringLiteral("ValidateTrack3 failed at validating ") + name
                + QStringLiteral(" via 12121212 method."));
        if (!CheckInAccNumber(number, DemandDepositAccount, card))
            log.Error(QStringLiteral("ValidateTrack3 failed at validating ") + name
                + QStringLiteral(" via DAT files."));
    }
    return number;
}

} // namespace

bool ValidateTrack3(const QString &track3, CardInfoRecord &card)
{
    frmLogger &log = frmLogger::instance();
    try {
        bool result = true;
        // Reset before the first return, so that a refusal for another reason cannot be taken for
        // an expiry by ValidateCard.
        card.Expired = false;

        if (track3.isEmpty()) {
            log.Error(QStringLiteral("Track3 length (after trimming) is : ")
                + QString::number(track3.size()));
            return false;
        }
        const QStringList fields = track3.split(QLatin1Char('='));
        // Six fields mean exactly five separators. Empty fields count too, as split keeps them, so
        // a missing account must still have its place between two separators.
        if (fields.size() != 6) {
            log.Error(QStringLiteral("Invalid Track3 splitting!"));
            return false;
        }
        const QString &field1 = fields.at(0);
        const QString &field2 = fields.at(1);
        if (field2.size() < Field2MinimumLength)
            fail(QStringLiteral("Track 3 field 2 is %1 characters long").arg(field2.size()));

        card.Language = 1;
        // The card number follows field 1's two-character format code; its
        // first six digits are the card issuer's prefix. Field 2 carries the
        // PIN tries left at position 22.
        card.CardBin = field1.mid(2, 6);
        // Index 21 is position 22. Anything but a digit here leaves the PIN tries empty and does
        // not refuse the card, unlike the positions read through digitAt.
        const QChar retries = field2.at(21);
        card.PinRetry = retries >= QLatin1Char('0') && retries <= QLatin1Char('9') ? QString(retries) : QString();
        // Positions 36 to 39 as text, year before month: "2905" is May 2029. The text is split and
        // range-checked in the credit card branch.
        card.Expiry = field2.mid(35, 4);
        card.IssueNo = short(digitAt(field2, 40));
        // Positions 30, 32 and 34 hold the types of the main number and the two secondary
        // accounts. They are all read before any branch, so a non-digit in one of them refuses the
        // card whatever its main type is.
        const int panType = digitAt(field2, 30);
        const int san1Type = digitAt(field2, 32);
        const int san2Type = digitAt(field2, 34);
        log.Info(Stars);
        log.Info(QStringLiteral("The expiry date : ") + card.Expiry);
        log.Info(QStringLiteral("PANType: ") + QString::number(panType));

        QString number;
        if (panType == 3) {
            number = field1.mid(2);
            // The length must match the setting exactly, and it is tested before the expiry, so a
            // number of the wrong length is never reported as expired.
            if (number.size() != gSettings.CIF_CREDIT_CARD) {
                log.Info(QStringLiteral("PAN Error (Credit Card)"));
                return false;
            }
            log.Info(QStringLiteral("PAN: ") + MaskCardNumber(number)
                + QStringLiteral(" - Credit Card Account Type"));

            const QString cardYearText = card.Expiry.left(2);
            const QString cardMonthText = card.Expiry.mid(2, 2);
            const int cardYear = twoDigits(cardYearText);
            const int cardMonth = expiryMonth(cardMonthText);
            const QDate today = Clock::instance().today();
            const int currentYear = today.year() % 100;
            // Years are compared as two digits, so 2029 counts as 29. A card marked "2905" passes
            // until the end of May 2029: in May the month test compares 5 > 5, and from June it
            // refuses the card.
            if (currentYear > cardYear) {
                log.Error(QStringLiteral("ValidateTrack3 failed at expiry date(YYMM) -YY part:")
                    + cardYearText);
                card.Expired = true;
                return false;
            }
            if (currentYear == cardYear && today.month() > cardMonth) {
                log.Error(QStringLiteral("ValidateTrack3 failed at expiry date(YYMM) -MM part:")
                    + cardMonthText);
                card.Expired = true;
                return false;
            }

            // A failed lookup is no row: the card is refused.
            if (!gSettings.DBConn
                || !GetRst(*gSettings.DBConn,
                    QStringLiteral("SELECT CARD_IDENTIFIER FROM BIN WHERE CARD_IDENTIFIER = ?"),
                    { number.left(gSettings.BIN_LENGTH) })) {
                log.Error(QStringLiteral(
                              "ValidateTrack3-PAN failed at retrieving record from database. PAN: ")
                    + MaskCardNumber(number));
                return false;
            }
            // A failure here does not return at once. The main number and the secondary accounts
            // are still written to the record, and false is returned at the end.
            result = CheckInAccNumber(number, CreditCardAccount, card);
        } else if (isAccountCardType(panType)) {
            // The length is tested with the six-digit prefix included, while the number taken
            // below starts after it. The number is therefore six characters shorter than HUB_ATM.
            if (field1.mid(2).size() != gSettings.HUB_ATM) {
                log.Info(QStringLiteral("PAN Error - HUB"));
                return false;
            }
            number = field1.mid(8);
            log.Info(QStringLiteral("PAN: ") + MaskCardNumber(number)
                + QStringLiteral("- HUB/ATM Account Type"));
            // ValidateAcc works on the number alone and runs before CheckInAccNumber, so a number
            // it calls invalid never gets that far. Either failure ends the check.
            if (ValidateAcc(number) == QStringLiteral("INVALID")) {
                log.Error(QStringLiteral(
                              "ValidateTrack3 failed at validating PAN via 12121212 method. PAN: ")
                    + MaskCardNumber(number));
                return false;
            }
            if (!CheckInAccNumber(number, DemandDepositAccount, card)) {
                log.Error(QStringLiteral("ValidateTrack3 failed at validating PAN via DAT files."));
                return false;
            }
        } else {
            // Types 0, 4, 5, 6 and 9 end here.
            log.Error(QStringLiteral("Invalid PAN length! Length: 0"));
            log.Error(QStringLiteral("Invalid PAN type! PAN type: ") + QString::number(panType));
            return false;
        }

        // Reached only when the branch above did not return, so a card refused there leaves these
        // two members as they were on entry.
        card.Pan = number;
        card.PanType = panType;

        // The third and fourth fields of the track hold the secondary accounts. Their types were
        // read from field 2, so the pairs must stay together: position 32 with fields.at(2),
        // position 34 with fields.at(3).
        card.San1 = checkSecondaryAccount(1, san1Type, fields.at(2), card.HasSan1, card);
        card.San1Type = san1Type;
        card.San2 = checkSecondaryAccount(2, san2Type, fields.at(3), card.HasSan2, card);
        card.San2Type = san2Type;
        return result;
    } catch (const std::exception &e) {
        // Whatever had passed so far, a check that could not finish refuses the card.
        logException(e, QStringLiteral("ValidateTrack3"));
        return false;
    }
}

QString ValidateCard(const QString &track1, const QString &Track2, const QString &Track3, CardInfoRecord &card)
{
    frmLogger &log = frmLogger::instance();
    const QString notRead = QStringLiteral("NOTREAD");
    try {
        QString result = notRead;
        const QString first = track1.trimmed();
        const QString second = Track2.trimmed();
        const QString third = Track3.trimmed();
        // Clearing comes before any return, so a card refused below does not leave the previous
        // card's data in the record.
        ClearCardInfo(card);
        // Nothing of an earlier card may stand for this one.
        card.PanFound = 0;
        card.San1Found = 0;
        card.San2Found = 0;
        card.SupervisorId1.clear();
        card.SupervisorId2.clear();
        card.PinRetry.clear();
        card.DiscretionaryData.clear();

        // One undecodable track is enough to refuse the card, even if the other two were read
        // well.
        if (first == TrackDecodeError || second == TrackDecodeError || third == TrackDecodeError)
            return notRead;

        // Customer cards come through here too. For them the call logs an error and returns false,
        // which is the ordinary way into the branch below.
        if (ValidateSupervisorCard(second)) {
            result = QStringLiteral("SUSER");
            card.SupervisorId1 = second.left(gSettings.CNumber);
            // ValidateSupervisorCard has accepted only a track of CNumber plus CExpiry characters,
            // so the rest after the number is the expiry part.
            card.SupervisorId2 = second.mid(gSettings.CNumber);
        } else {
            // Set before track 3 is checked, so it is in the record even when the card is then
            // refused.
            card.DiscretionaryData = discretionaryData(second);
            if (ValidateTrack3(third, card)) {
                result = QStringLiteral("SUCCESS");
                log.Info(QStringLiteral("Track3 validation successful."));
                // The found flags follow from whether the texts are empty, not from HasSan1 and
                // HasSan2.
                card.PanFound = card.Pan.isEmpty() ? 0 : 1;
                card.San1Found = card.San1.isEmpty() ? 0 : 1;
                card.San2Found = card.San2.isEmpty() ? 0 : 1;
                log.Warn(QStringLiteral("PanFound: ") + QString::number(card.PanFound));
                log.Warn(QStringLiteral("San1Found: ") + QString::number(card.San1Found));
                log.Warn(QStringLiteral("San2Found: ") + QString::number(card.San2Found));
                if (card.PanFound == 0 && card.San1Found == 0 && card.San2Found == 0) {
                    log.Warn(QStringLiteral("Card cannot be read, card ejected..."));
                    return QStringLiteral("Cannot be read");
                }
            } else if (card.Expired) {
                log.Error(QStringLiteral("Card expired!!! ValidateTrack 3 will not be done!"));
                result = QStringLiteral("EXPIRED");
            } else {
                log.Error(QStringLiteral("Invalid card!!! ValidateTrack 3 will not be done!"));
                result = notRead;
            }
        }
        log.Info(Stars);
        return result;
    } catch (const std::exception &e) {
        // An unfinished check never lets a card through.
        logException(e, QStringLiteral("ValidateCard"));
        return notRead;
    }
}
