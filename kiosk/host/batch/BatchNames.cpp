/*
 * Builds the file names that tie the parts of one deposit together, from its business date,
 * machine id and transaction number.
 */
#include "kiosk/host/batch/BatchNames.h"
#include "kiosk/foundation/TextFunctions.h"

#include <QDate>

namespace {

QString sixDigits(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QDate isoDate(const QString &text)
{
    // Cutting to ten characters allows a time after the date. An unreadable date formats as an
    // empty text, so the name then lacks its date part.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

} // namespace

QString FormatDigits(const QString &text, int width)
{
    const QString trimmed = text.trimmed();
    if (!IsAsciiDigits(trimmed))
        return trimmed;
    qsizetype first = 0;
    // Stops before the last digit, so "000" becomes "0" and, at width 2, "00". "007" gives "07",
    // while "123" stays whole.
    while (first < trimmed.size() - 1 && trimmed.at(first) == QLatin1Char('0'))
        ++first;
    return trimmed.mid(first).rightJustified(width, QLatin1Char('0'));
}

QString BatchName(const QString &bussDate, const QString &machId, int transNo)
{
    return isoDate(bussDate).toString(QStringLiteral("ddMMyy")) + FormatDigits(machId, 2)
        + sixDigits(transNo);
}

QString WtfMarkerName(const QString &bussDate, const QString &machId, int transNo)
{
    return QStringLiteral("CQ") + isoDate(bussDate).toString(QStringLiteral("yyyyMMdd"))
        + QLatin1Char('_') + machId + QLatin1Char('_') + sixDigits(transNo)
        + QStringLiteral(".WTF");
}
