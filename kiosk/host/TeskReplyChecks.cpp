/*
 * Compares the fields of a card host reply with this kiosk and its request, and carries accepted
 * values into the database, the clock and the cut-off. The two checks with a Faults form share one
 * set of tests: the Faults form collects phrases and the bool form asks whether the list is empty,
 * so they cannot disagree. ImportRadParams applies a parameter download in a fixed order: counter,
 * card ranges, screens, cut-off. Dates and times are cut out of the host's texts by position and
 * parsed before anything is changed with them.
 */
#include "kiosk/host/TeskReplyChecks.h"
#include "kiosk/foundation/TextFunctions.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/businessdate/CutOff.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/ParseHostDate.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/TeskParsers.h"
#include "platform/Clock.h"
#include "platform/ClockSetter.h"

#include <QLocale>

namespace {

// The C locale keeps the month names in English whatever the machine's language is. An invalid
// date becomes an empty text, so a log line can still be built from it.
QString displayDate(const QDate &date)
{
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("dd/MMM/yyyy")) : QString();
}

bool isDigits(const QString &text, int width)
{
    // The width matters as much as the characters: mid() past the end of a list returns a shorter
    // text, which must not pass as a number.
    return text.size() == width && IsAsciiDigits(text);
}

QString bankCodeOfSelector(const QString &selector)
{
    if (selector == QLatin1String("1"))
        return OwnBankClearingCode;
    if (selector == QLatin1String("2"))
        return SecondClearingBankCode;
    // A selector other than 1 or 2, a missing one included, does not reject the entry; the range
    // is stored under 999.
    return QStringLiteral("999");
}

// Replaces the card ranges with the host's list, all or nothing. A list
// without one valid range keeps the table: an empty table would refuse
// every credit card until the next start.
void importCardRanges(Database &db, const QString &ranges)
{
    const QString procedure = QStringLiteral("ImportRadParams");
    // Each early return below leaves without commit(), and that is what keeps the old ranges. The
    // DELETE and the INSERTs therefore have to stay inside this one transaction.
    Database::Transaction transaction(db);
    if (!db.execute(QStringLiteral("DELETE FROM BIN"), {}, procedure))
        return;
    int imported = 0;
    // An entry is eight characters: six of card identifier, one of account identifier and one of
    // bank selector. "45678921" gives card 456789, account 2 and selector 1, the own bank. At most
    // ten entries are read. A list that stops early without the end mark yields empty entries,
    // which are logged and skipped.
    for (int entry = 0; entry < 10; ++entry) {
        const QString text = ranges.mid(entry * 8, 8);
        const QString cardId = text.mid(0, 6);
        if (cardId == CardRangeListEnd)
            break;
        const QString accId = text.mid(6, 1);
        if (!isDigits(cardId, 6) || !isDigits(accId, 1)) {
            frmLogger::instance().Warn(QStringLiteral("Card range entry skipped, not valid: ") + text);
            continue;
        }
        // One failed insert gives up the whole list, the ranges already inserted included, unlike
        // an entry with invalid digits, which is skipped alone.
        if (!db.execute(QStringLiteral("INSERT INTO BIN (BANK_CODE, CARD_IDENTIFIER, ACC_IDENTIFIER) VALUES (?, ?, ?)"),
                        { bankCodeOfSelector(text.mid(7, 1)), cardId, accId.toInt() }, procedure))
            return;
        ++imported;
    }
    if (imported == 0) {
        frmLogger::instance().Warn(QStringLiteral("Card range list without a valid entry, card ranges kept: ")
                                   + ranges);
        return;
    }
    transaction.commit();
}

void importAdScreens(Database &db, const QString &screens)
{
    // Each screen number takes two characters, so index 3 reads from offset 4. The number "00"
    // skips the file search and stores an empty path; for other numbers blanks are removed before
    // the search, so "7 " looks for "7".
    for (int index = 1; index <= 15; ++index) {
        const QString screenNo = screens.mid(2 * (index - 1), 2);
        QString path;
        if (screenNo != QLatin1String("00"))
            path = FindAdFile(QString(screenNo).remove(QLatin1Char(' ')));
        db.execute(QStringLiteral("UPDATE PROMO_SEQ SET SCREEN_NO = ?, PROMO_PATH = ? WHERE \"INDEX\" = ?"),
                   { screenNo, path.remove(QLatin1Char(' ')), index }, QStringLiteral("ImportRadParams"));
    }
}

} // namespace

// The tests do not stop at the first failure, so one reply can yield up to three phrases. Only the
// date part of dt is tested here; its hour and minute are parsed in SetSysDt.
QStringList TermDTFaults(const QString &term, const QString &dt, const QString &cutoff)
{
    QStringList faults;
    if (term != SP.strMachID)
        faults << QStringLiteral("it is for terminal ") + term + QStringLiteral(", this kiosk is ")
                + SP.strMachID;
    if (ParseHostDate(dt.left(6), QStringLiteral("YYMMDD")).isEmpty())
        faults << QStringLiteral("its date ") + dt + QStringLiteral(" is not a valid date");
    if (!cutoff.isEmpty() && ParseHostDate(cutoff, QStringLiteral("YYYYMMDD")).isEmpty())
        faults << QStringLiteral("its cut-off ") + cutoff + QStringLiteral(" is not a valid date");
    return faults;
}

bool CheckTermDT(const QString &term, const QString &dt, const QString &cutoff)
{
    frmLogger &log = frmLogger::instance();
    log.Info(QStringLiteral("CheckTermDT term:") + term + QStringLiteral(" dt: ") + dt + QLatin1Char('(') + dt.left(6)
             + QLatin1Char(')'));
    log.Info(QStringLiteral("CheckTermDT term:") + term + QStringLiteral(" SP.strMachID: ") + SP.strMachID);
    log.Info(QStringLiteral("CTESKDate: ") + ParseHostDate(dt.left(6), QStringLiteral("YYMMDD")));
    return TermDTFaults(term, dt, cutoff).isEmpty();
}

bool IsExceptionCode(const QString &code)
{
    // Tested before the database is asked, so a row in ERR_EXCEPTION with one of these codes
    // cannot turn it into an exception.
    if (code == QLatin1String("9001") || code == QLatin1String("9002") || code == QLatin1String("9003"))
        return false;
    if (!gSettings.DBConn)
        return false;
    return gfbCheckRecordExist(*gSettings.DBConn, QStringLiteral("SELECT 1 FROM ERR_EXCEPTION WHERE EXCEP_CODE = ?"),
                               { code });
}

QStringList AccountMatchFaults(
    const QString &request, const QString &replyAccount, const QString &replyAmount)
{
    constexpr TeskLayout layout = TeskFields::DepositRequest;
    QStringList faults;
    const QString type = TeskField(request, teskField(layout, "AccType2"));
    const QString requestAccount = TeskField(request, teskField(layout, "Acc2"));
    bool accountOk = true;
    // Each account type lines the two numbers up differently. For type 1 the request's fourth
    // character is left out: request 1234567890 needs 123567890 at the reply's characters 5 to 13.
    // Type 2 compares the reply from its fifth character with the whole request account, type 3
    // from its seventh with the request's first ten. ValidateDepositRequest accepts only types 1
    // to 3; for another type the account is not compared.
    if (type == QLatin1String("1"))
        accountOk = replyAccount.mid(4, 9) == requestAccount.mid(0, 3) + requestAccount.mid(4, 6);
    else if (type == QLatin1String("2"))
        accountOk = replyAccount.mid(4) == requestAccount;
    else if (type == QLatin1String("3"))
        accountOk = replyAccount.mid(6) == requestAccount.left(10);
    if (!accountOk)
        faults << QStringLiteral("its account is not the request's");
    const QString requestAmount = TeskField(request, teskField(layout, "Amount"));
    // The amounts are compared as texts, so both sides need the same width and padding: "0100" and
    // "100" differ.
    if (replyAmount != requestAmount)
        faults << QStringLiteral("its amount ") + replyAmount
                + QStringLiteral(" is not the request's ") + requestAmount;
    return faults;
}

bool CheckAccountMatch(
    const QString &request, const QString &replyAccount, const QString &replyAmount)
{
    return AccountMatchFaults(request, replyAccount, replyAmount).isEmpty();
}

bool CheckCutoffDate(const QString &cutoff, const QString &flag)
{
    const QDate date = HostDate(cutoff, QStringLiteral("YYYYMMDD"));
    // "202407151830" gives "18:30". The minutes take all that is left of the text, so a cut-off
    // with extra characters fails to parse instead of being cut silently.
    const QString timeText = cutoff.mid(8, 2) + QLatin1Char(':') + cutoff.mid(10);
    const QTime time = QTime::fromString(timeText, QStringLiteral("HH:mm"));
    if (!date.isValid() || !time.isValid()) {
        frmLogger::instance().Error(displayDate(date) + QLatin1Char(' ') + timeText);
        return false;
    }
    // Without a current cut-off there is nothing the host's date can have moved past.
    if (KioskStatus::instance().flags.gtmcurrcutoff.isValid() && date >= KioskStatus::instance().flags.gtmcurrcutoff.date().addDays(1))
        LogException(QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2297"), QString());
    // The comparison above needs the cut-off still in force, so the host's one may be taken over
    // only after it. With a current cut-off on 15 July, a host date of 16 July or later logs the
    // exception, and the new cut-off is taken over all the same.
    TakeHostCutOff(QDateTime(date, time), flag == QLatin1String("Y"));
    return true;
}

bool SetSysDt(const QString &dt)
{
    const QDate date = HostDate(dt.left(6), QStringLiteral("YYMMDD"));
    const QDateTime now = Clock::instance().now();
    // The host sends no seconds, so the kiosk's own are read once here and used for both the
    // comparison and the new time.
    int seconds = now.time().second();
    const QString hourMinute = dt.mid(6, 2) + QLatin1Char(':') + dt.mid(8);
    QTime time = QTime::fromString(hourMinute, QStringLiteral("HH:mm"));
    if (!date.isValid() || !time.isValid()) {
        frmLogger::instance().Error(QStringLiteral("SetSysDt : ") + displayDate(date) + QLatin1Char(' ') + hourMinute
                                    + QLatin1Char(':') + QString::number(seconds));
        return false;
    }
    time.setHMS(time.hour(), time.minute(), seconds);
    // Both times carry the same seconds at this point, so they differ by whole minutes. Kiosk
    // 10:05:40 and host 10:05 differ by 0 and the seconds stay; host 10:07 differs by 120 and
    // enters the branch. Only times of day are compared, so a change of date alone does not touch
    // the seconds.
    if (qAbs(time.secsTo(now.time())) >= 60) {
        // Keep clear of a minute's edge, so the set time cannot fall into the next or previous minute.
        if (seconds <= 15)
            seconds = 58;
        else if (seconds >= 45)
            seconds = 1;
        time.setHMS(time.hour(), time.minute(), seconds);
    }
    if (!ClockSetter::instance().setDateTime(QDateTime(date, time))) {
        frmLogger::instance().Error(QStringLiteral("SetSysDt : ") + displayDate(date) + QLatin1Char(' ')
                                    + time.toString(QStringLiteral("HH:mm:ss")));
        return false;
    }
    return true;
}

void ImportRadParams(const RadReplyRecord &record)
{
    SetATSN(record.AtsnCounter);
    // Without a database only the ranges and screens are left out; the counter before and the
    // cut-off after are still taken.
    if (gSettings.DBConn) {
        importCardRanges(*gSettings.DBConn, record.CardRanges);
        importAdScreens(*gSettings.DBConn, record.AdScreens);
    } else {
        frmLogger::instance().Error(QStringLiteral("ImportRadParams: the database is not open"));
    }
    // The result is not needed: an invalid cut-off is logged inside, and what was imported before
    // it stays.
    CheckCutoffDate(record.CutOff, record.PassCutOff);
}
