#pragma once

#include <QByteArray>
#include <QString>

// A holder name as it may appear in a log: the first letter of each word, the
// rest as "*". Card numbers are masked with MaskCardNumber (TextFunctions.h).
QString maskHolderName(const QString &name);

// Whether a text (blanks around it aside) is a card number: 13 to 19 digits.
// The bank's account numbers are shorter, so they never count as one.
bool isCardNumber(const QString &text);

// A number as a table may keep it: a card number masked to its first 6 and
// last 4 digits, any other number as it is.
QString maskStoredCardNumber(const QString &number);

// A text shown or printed for a customer: when its digits, blanks and dashes
// aside, are a card number, every digit but the first 6 and the last 4
// becomes "*" and the layout stays ("4921 87** **** 0987").
QString maskCardDigits(const QString &text);

// Every run of 13 to 19 digits in the bytes masked to its first 6 and last 4
// digits; other bytes stay exactly as they were.
QByteArray maskCardNumberRuns(const QByteArray &bytes);

// Every run of 13 digits or more masked to its first 6 and last 4 digits, for
// bytes where a card number may stand glued to other digits; other bytes stay
// exactly as they were.
QByteArray maskLongDigitRuns(const QByteArray &bytes);

// A deposit's batch description (the XML the image host receives) with the
// card number of its DepAccount masked to its first 6 and last 4 digits; an
// account number stays as it is. The kiosk keeps a card payment's batch in
// this form once the image host has it, or is about to get it.
QString maskBatchXmlCardNumber(const QString &xml);
