/*
 * Turns amounts, account numbers, dates and typed entries into exact texts, and texts into
 * numbers, without the machine's locale. The public functions share local helpers: applyPicture
 * and zeroPadded lay out digits, appendTwoDigits serves the date and time formats, and
 * IsAsciiDigits guards the digit layouts and the entry parsers. Today's date comes from Clock, and
 * FillListFromSql needs the connection in gSettings to be open. Input that does not fit is met in
 * two ways: the entry parsers return an empty text and the number layouts the trimmed one, while
 * AddDaysToDate, FillListFromSql and CInt throw ZarnError.
 */
#include "kiosk/foundation/TextFunctions.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "platform/Clock.h"

#include <cmath>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Blanks alone are cut, unlike QString::trimmed, so a tab or line end in the text survives
// wrapping.
QString trimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString trimLeft(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

// A numeric picture of "0" places and literal separators filled from the
// right by the digits; digits beyond the places go in front, as a whole
// number would print. Leading zeros of the number do not count.
QString applyPicture(const QString &digits, const QString &picture)
{
    QString number = digits;
    while (number.size() > 1 && number.at(0) == QLatin1Char('0'))
        number.remove(0, 1);
    QString result;
    qsizetype next = number.size() - 1;
    for (qsizetype i = picture.size() - 1; i >= 0; --i) {
        const QChar place = picture.at(i);
        // With "000-000000-000", the digits 12345678901 fill eleven places from the right and a
        // zero the twelfth: "012-345678-901".
        if (place == QLatin1Char('0'))
            result.prepend(next >= 0 ? number.at(next--) : QLatin1Char('0'));
        else
            result.prepend(place);
    }
    // 1234567890123 has one digit too many for that layout, so next ends at 0 and the result is
    // "1234-567890-123".
    if (next >= 0)
        result.prepend(number.left(next + 1));
    return result;
}

const QString AccountLayout = QStringLiteral("000-000000-000");
const QString CardLayout = QStringLiteral("0000 0000 0000 0000");

QString formatNumber(const QString &number, int accType)
{
    const QString trimmed = number.trimmed();
    QString picture;
    switch (accType) {
    case 1:
    case 7:
    case 8:
        picture = AccountLayout;
        break;
    case 2:
        // The length is taken before applyPicture drops leading zeros, so an account number that
        // begins with 0 still counts as 12.
        picture = trimmed.size() == 12 ? AccountLayout : CardLayout;
        break;
    case 3:
        picture = CardLayout;
        break;
    default:
        return trimmed;
    }
    return IsAsciiDigits(trimmed) ? applyPicture(trimmed, picture) : trimmed;
}

// Reports write these for each of a whole history's rows: the usual two
// digits by hand, anything else through the formatter.
void appendTwoDigits(QString &text, int value)
{
    if (value >= 0 && value < 100) {
        text += QLatin1Char(char('0' + value / 10));
        text += QLatin1Char(char('0' + value % 10));
    } else {
        text += QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
}

QString twoDigits(int value)
{
    QString text;
    appendTwoDigits(text, value);
    return text;
}

// A whole number of at least `places` digits; a text that is not a number
// stays as it is.
QString zeroPadded(const QString &text, int places)
{
    const QString trimmed = text.trimmed();
    if (!IsAsciiDigits(trimmed))
        return trimmed;
    QString number = trimmed;
    while (number.size() > 1 && number.at(0) == QLatin1Char('0'))
        number.remove(0, 1);
    // Padding does not cut: with 3 places "0007" becomes "007" and "1234" stays "1234".
    return number.rightJustified(places, QLatin1Char('0'));
}

} // namespace

QString FixWidth(const QString &text, int width, int side)
{
    // QString::left returns the whole text for a negative count, so such widths must be answered
    // here.
    if (width <= 0)
        return QString();
    if (text.size() >= width)
        return text.left(width);
    return side == 1 ? text.leftJustified(width, QLatin1Char(' ')) : text.rightJustified(width, QLatin1Char(' '));
}

QString PadText(const QString &text, const QString &fill, int side, int length)
{
    // An empty fill would never lengthen the text, and the loop below would not end.
    if (fill.isEmpty() || (side != -1 && side != 1))
        return text;
    QString result = text;
    while (result.size() < length)
        result = side == -1 ? fill + result : result + fill;
    return result;
}

QString WrapText(const QString &text, int width, WrapMode mode)
{
    // A hyphenated line takes width - 1 characters from rest; at width 1 that would be none and
    // the loop would not end.
    width = qMax(width, 2);
    QString rest = trimRight(text);
    QString result;
    while (rest.size() > width) {
        if (mode == WrapMode::AtBlanks) {
            // Last blank at a position not after width.
            const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), width - 1);
            // "AB CDE FG" at width 6 breaks at position 2, giving "AB" and then "CDE FG", which
            // just fits.
            if (blank >= 0) {
                result += rest.left(blank) + CrLf;
                rest = rest.mid(blank);
            } else {
                // One place is kept for the hyphen: "ABCDEFGH" at width 5 becomes "ABCD-" and
                // "EFGH".
                result += rest.left(width - 1) + QLatin1Char('-') + CrLf;
                rest = rest.mid(width - 1);
            }
        } else {
            result += rest.left(width);
            if (rest.at(width - 1) != QLatin1Char(' '))
                result += QLatin1Char('-');
            result += CrLf;
            rest = rest.mid(width);
        }
        // After a break at a blank, that blank is still at the front of rest. Dropping it keeps it
        // off the next line and makes the loop advance even when the text began with a blank and
        // the break fell at position 0.
        rest = trimLeft(rest);
    }
    return result + rest;
}

QString WrapText2(const QString &text, int width, WrapMode mode)
{
    return WrapText(text, width, mode);
}

QString FormatAmount(const QString &prefix, qint64 amountCents)
{
    const bool negative = amountCents < 0;
    // Adding 1 before negating keeps the smallest qint64 in range, whose negation would overflow;
    // the 1 is put back in unsigned arithmetic.
    const quint64 magnitude = negative ? quint64(-(amountCents + 1)) + 1 : quint64(amountCents);
    const QString whole = QString::number(magnitude / 100);
    QString text;
    text.reserve(prefix.size() + 1 + whole.size() * 4 / 3 + 3);
    text += prefix;
    if (negative)
        text += QLatin1Char('-');
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes in when the number of digits left is a multiple of three: in 1234567 before
        // the 2 and before the 5. With an empty prefix, -123456 cents gives "-1,234.56".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += QLatin1Char(',');
        text += whole.at(i);
    }
    text += QLatin1Char('.');
    appendTwoDigits(text, int(magnitude % 100));
    return text;
}

QString FormatAccNo(const QString &number, int accType)
{
    return formatNumber(number, accType);
}

QString FormatAccNo2(const QString &number, int accType)
{
    return formatNumber(number, accType);
}

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString ShortMonthName(int month)
{
    static const char *const names[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(names[month - 1]);
}

QString FormatShortDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return twoDigits(date.day()) + ShortMonthName(date.month()) + twoDigits(date.year() % 100);
}

QString FormatJournalDateTime(const QDateTime &when)
{
    return FormatJournalDateTime(when.date(), when.time());
}

QString FormatJournalDateTime(const QDate &date, const QTime &time)
{
    QString text;
    text.reserve(18);
    appendTwoDigits(text, date.day());
    text += ShortMonthName(date.month());
    const int year = date.year();
    if (year >= 0 && year <= 9999) {
        appendTwoDigits(text, year / 100);
        appendTwoDigits(text, year % 100);
    } else {
        text += QString::number(year).rightJustified(4, QLatin1Char('0'));
    }
    text += QLatin1Char(' ');
    appendTwoDigits(text, time.hour());
    text += QLatin1Char(':');
    appendTwoDigits(text, time.minute());
    text += QLatin1Char(':');
    appendTwoDigits(text, time.second());
    return text;
}

QDate AddDaysToDate(bool forward, int days, const QVariant &date)
{
    QDate base;
    // An invalid variant means no date was given. A variant that holds a null QDate is itself
    // valid, so it goes on to the check below and throws.
    if (!date.isValid()) {
        base = Clock::instance().today();
    } else {
        switch (date.typeId()) {
        case QMetaType::QDate:
            base = date.toDate();
            break;
        case QMetaType::QDateTime:
            base = date.toDateTime().date();
            break;
        case QMetaType::QString:
            base = QDateTime::fromString(date.toString().trimmed(), Qt::ISODate).date();
            if (!base.isValid())
                base = QDate::fromString(date.toString().trimmed(), Qt::ISODate);
            break;
        default:
            break;
        }
        if (!base.isValid())
            throw ZarnError(20000, QStringLiteral("AddDaysToDate"), QStringLiteral("Date required"));
    }
    // Widened before negating, since the smallest int has no positive counterpart. Three days back
    // from 1 March 2026 is 26 February.
    return base.addDays(forward ? days : -qint64(days));
}

QString ParseDateEntry(const QString &text)
{
    const QString entry = text.trimmed();
    if ((entry.size() != 4 && entry.size() != 6 && entry.size() != 8) || !IsAsciiDigits(entry))
        return QString();
    const int day = entry.left(2).toInt();
    const int month = entry.mid(2, 2).toInt();
    // Four digits take the current year from Clock, so "2902" is accepted in a leap year alone;
    // six digits mean a year from 2000 on, "050326" being 05 Mar 2026.
    int year = Clock::instance().today().year();
    if (entry.size() == 6)
        year = 2000 + entry.mid(4).toInt();
    else if (entry.size() == 8)
        year = entry.mid(4).toInt();
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 9999)
        return QString();
    // The ranges above let 31 April through; this turns it away.
    if (!QDate::isValid(year, month, day))
        return QString();
    return twoDigits(day) + QLatin1Char(' ') + ShortMonthName(month) + QLatin1Char(' ') + QString::number(year);
}

QString ParseTimeEntry(const QString &text)
{
    const QString entry = text.trimmed();
    if ((entry.size() != 4 && entry.size() != 6) || !IsAsciiDigits(entry))
        return QString();
    const int hour = entry.left(2).toInt();
    const int minute = entry.mid(2, 2).toInt();
    const int second = entry.size() == 6 ? entry.mid(4, 2).toInt() : 0;
    if (hour > 23 || minute > 59 || second > 59)
        return QString();
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute) + QLatin1Char(':') + twoDigits(second);
}

bool FillListFromSql(const QString &sql, const QVariantList &params, QStringList *list,
                     const std::function<bool(const Recordset &)> &keep)
{
    // Cleared before anything can throw, so a caller that catches the error does not keep lines of
    // an earlier search.
    list->clear();
    if (!gSettings.DBConn)
        throw ZarnError(3704, QStringLiteral("FillListFromSql"), QStringLiteral("The database is not open."));
    Recordset rows = GetRst(*gSettings.DBConn, sql, params);
    if (rows.isFailed())
        throw ZarnError(3704, QStringLiteral("FillListFromSql"), QStringLiteral("The search query failed."));
    if (!rows.hasRows())
        return false;
    const auto text = [&rows](int column) { return rows.field(column).isNull() ? QString() : rows.field(column).toString(); };
    // The kiosk records the names with "\" separators.
    const auto image = [](const QString &file) {
        // replace changes the string it is called on, hence the copy. Nothing is put between
        // folder and name, so ChqImgPath has to end with its separator.
        return file.isEmpty() ? QString() : gSettings.ChqImgPath + QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
    };
    for (; !rows.EOF_(); rows.MoveNext()) {
        // keep is called with rows standing on the current record, and an empty keep takes every
        // row; a skipped row still reaches MoveNext.
        if (keep && !keep(rows))
            continue;
        QString when;
        const QString stored = text(4);
        if (!stored.isEmpty()) {
            const QDateTime time = QDateTime::fromString(stored, Qt::ISODate);
            when = time.isValid() ? twoDigits(time.date().day()) + QLatin1Char(' ') + ShortMonthName(time.date().month())
                        + QLatin1Char(' ') + QString::number(time.date().year()) + QLatin1Char(' ')
                        + time.time().toString(QStringLiteral("HH:mm:ss"))
                                  : stored;
        }
        // Sorter group 7 and transaction 3 print as "00703".
        list->append(image(text(0)) + QLatin1Char('|') + image(text(1)) + QLatin1Char('|') + zeroPadded(text(2), 3)
                     + zeroPadded(text(3), 2) + QLatin1Char('|') + when + QLatin1Char('|') + text(5));
    }
    return !list->isEmpty();
}

QString PrintableText(const QString &text, int maxLength)
{
    QString printable = text.left(maxLength);
    for (QChar &c : printable) {
        // QChar counts the two Unicode separators as printable, so they are named here.
        if (!c.isPrint() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('?');
    }
    if (text.size() > maxLength)
        printable += QStringLiteral("...");
    return printable;
}

QString MaskCardNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    // Six leading and four closing digits would show a number of this length in full.
    if (trimmed.size() <= 10)
        return QString(trimmed.size(), QLatin1Char('*'));
    return trimmed.left(6) + QString(trimmed.size() - 10, QLatin1Char('*')) + trimmed.right(4);
}

bool IsAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

double Val(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool digits = false;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    // A sign or a point without a digit is no number: "-" and "." give 0.
    if (!digits)
        return 0;
    qsizetype end = i;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
            ++j;
        // An exponent counts only when a digit follows it: "1e5x" gives 100000, "12e" gives 12.
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok ? value : 0;
}

int CInt(double value)
{
    const double rounded = std::nearbyint(value);
    // The range is tested after rounding: 32767.4 passes, 32767.5 rounds to 32768 and throws.
    // Written as a negated range, the test turns NaN away as well.
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        throw ZarnError(6, QStringLiteral("CInt"), QStringLiteral("Overflow"));
    return int(rounded);
}
