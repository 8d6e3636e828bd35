#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The date held in a host field, read by a pattern of "Y", "M" and "D"
// ("YYMMDD" reads the years as 2000-2099; "YYYYMMDD"), or an invalid date
// when the field holds no valid calendar date.
QDate HostDate(const QString &text, const QString &pattern);

// The same date in the output format (Qt's date format, e.g. "dd/MMM/yyyy");
// "" when the field holds no valid date. An empty format gives the ISO date,
// for callers that only test the result for "".
QString ParseHostDate(const QString &text, const QString &pattern, const QString &format = QString());
