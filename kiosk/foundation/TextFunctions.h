#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class Recordset;

// Fixed-width texts of receipts, journals, reports and host messages. The
// results are exact to the character and never follow the machine's locale:
// month names are English, "," groups thousands and "." marks decimals.

// Exactly width characters: the first width characters of a longer text, or
// the text padded with blanks on the right (side 1) or on the left (any other side).
QString FixWidth(const QString &text, int width, int side);

// Adds fill on the left (side -1) or the right (side 1) until the text is at
// least length characters long; a fill of several characters can overshoot.
// Any other side, or an empty fill, adds nothing.
QString PadText(const QString &text, const QString &fill, int side, int length);

// How WrapText breaks a text: at blanks, hyphenating a word that does not
// fit, or every width characters.
enum class WrapMode { AtBlanks = 0, EveryWidth = 1 };

// Breaks the text into lines of at most width characters. Lines are joined
// with CR LF, none at the end. A width below 2 is taken as 2.
QString WrapText(const QString &text, int width, WrapMode mode);
QString WrapText2(const QString &text, int width, WrapMode mode);

// prefix + the amount as "#,##0.00"; amounts are integer cents.
QString FormatAmount(const QString &prefix, qint64 amountCents);

// The account or card number laid out by its account type:
// 1, 7, 8 "000-000000-000"; 2 that layout for 12 characters, else
// "0000 0000 0000 0000"; 3 "0000 0000 0000 0000"; others unchanged (trimmed).
// Numbers are handled as digit strings; a text that is not all digits comes
// back trimmed and unchanged.
QString FormatAccNo(const QString &number, int accType);
QString FormatAccNo2(const QString &number, int accType);

// "True" or "False", as settings files and logs spell a flag.
QString TrueFalse(bool value);

// "DDMMMYY", e.g. "05Mar26".
QString FormatShortDate(const QDate &date);
// "DDMMMYYYY HH:MM:SS", e.g. "05Mar2026 14:03:09".
QString FormatJournalDateTime(const QDateTime &when);
QString FormatJournalDateTime(const QDate &date, const QTime &time);
// The English three-letter name of a month 1..12 ("Jan".."Dec").
QString ShortMonthName(int month);

// The date (today when date is not given) plus or minus days. A given value
// that is not a date throws ZarnError 20000 "Date required".
QDate AddDaysToDate(bool forward, int days, const QVariant &date = QVariant());

// A day typed as DDMM, DDMMYY or DDMMYYYY as "DD MMM YYYY"; empty when it is
// not a valid date.
QString ParseDateEntry(const QString &text);
// A time typed as HHMM or HHMMSS as "HH:NN:SS"; empty when it is not valid.
QString ParseTimeEntry(const QString &text);

// Fills the list with one line per row of the cheque-image search query
// (front, rear, sorter group, transaction number, time, account number):
// "front|rear|GGGNN|dd MMM yyyy hh:mm:ss|account", the image names under
// ChqImgPath with "/" separators. Only the rows keep takes are listed, every
// row without it. True when a row was listed, false when none was; throws
// ZarnError when the query fails. A window shows the lines in its list box.
bool FillListFromSql(const QString &sql, const QVariantList &params, QStringList *list,
                     const std::function<bool(const Recordset &)> &keep = {});

// A text from outside (a host's answer) as a log line may hold it: every
// character that does not print (a line end among them) becomes "?", and
// past maxLength it is cut, "..." marking the cut. It can neither end the
// line nor forge another.
QString PrintableText(const QString &text, int maxLength);
// The most of a host's answer that a log line shows.
inline constexpr int LoggedAnswerLength = 200;

// A card number as it may appear in a log, journal or event line: its first 6
// and last 4 digits, the digits between replaced by "*". A number of 10 or
// fewer characters is masked entirely.
QString MaskCardNumber(const QString &number);

// True for a text of ASCII digits only; false for an empty one. Stricter than
// a numeric test, which would also take blanks, signs or "1e5".
bool IsAsciiDigits(const QString &text);

// The leading number of a text, as the toolkit's Val reads a text box: blanks
// before it are skipped and reading stops at the first character that cannot
// continue it; a text without one gives 0.
double Val(const QString &text);

// A number rounded to a 16-bit Integer, halves to the even neighbour, as the
// toolkit's CInt does; throws ZarnError 6 "Overflow" outside -32768..32767.
int CInt(double value);
