/*
 * Accepts a track 2 as a supervisor card when its length, number and expiry all fit the program
 * settings. The length test comes first because the number and the expiry are cut out by position,
 * and the number must then equal an entry of the configured list. Refusals are logged, and an
 * exception counts as one.
 */
#include "kiosk/foundation/cards/SupervisorCard.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

namespace {

int expiryDigits(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // An expiry of fewer than four characters gives a short or empty part and ends here, so the
    // card is refused.
    if (text.size() != 2 || !ok || value < 0)
        throw ZarnError(13, QStringLiteral("ZarnKiosk"), QStringLiteral("Type mismatch"));
    return value;
}

} // namespace

QStringList supervisorCardNumbers(const QString &setting)
{
    QStringList numbers;
    for (const QString &entry : setting.split(QLatin1Char(','))) {
        const QString number = entry.trimmed();
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

bool ValidateSupervisorCard(const QString &track2)
{
    frmLogger &log = frmLogger::instance();
    try {
        const int numberLength = gSettings.CNumber;
        const int expiryLength = gSettings.CExpiry;
        // A number length of zero or less is refused, as no number could then be cut from the
        // track.
        if (numberLength <= 0 || expiryLength < 0 || track2.size() != numberLength + expiryLength) {
            log.Error(QStringLiteral(
                "Invalid Supervisor Card inserted. Perhaps ATM/Credit/Other card is inserted."));
            return false;
        }
        const QString number = track2.left(numberLength);
        const QString expiry = track2.mid(numberLength, expiryLength);

        const QStringList accepted = supervisorCardNumbers(gSettings.CardNumbers);
        // This only explains the refusal in the log; the contains test below makes it, since an
        // empty list holds no number.
        if (accepted.isEmpty())
            log.Error(
                QStringLiteral("Supervisor Card error : no accepted card numbers are set up."));
        if (!accepted.contains(number)) {
            log.Error(QStringLiteral("Supervisor Card error : Invalid card number."));
            return false;
        }

        const int cardYear = expiryDigits(expiry.left(2));
        const int cardMonth = expiryDigits(expiry.mid(2, 2));
        const QDate today = Clock::instance().today();
        const int currentYear = today.year() % 100;
        const int currentMonth = today.month();
        if (currentYear > cardYear) {
            log.Error(QStringLiteral("Supervisor Card error : expiry date(YYMM) -YY part."));
            return false;
        }
        // The expiry month itself no longer counts: "2905" is accepted until the end of April
        // 2029. ValidateTrack3 accepts a credit card through its expiry month.
        if (currentYear == cardYear && currentMonth >= cardMonth) {
            log.Error(QStringLiteral("Supervisor Card error : expiry date(YYMM) -MM part."));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ValidateSupervisorCard"));
        return false;
    }
}
