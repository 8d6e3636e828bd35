/*
 * Turns numbers into the fixed patterns of the reports, reads the cheque count out of an event
 * text, and holds the groups of exception codes that queries filter on. BindList() turns such a
 * group into question marks and matching parameters.
 */
#include "kiosk/reports/ReportFormats.h"

#include <QLocale>

#include <cmath>

// The sign goes in front of the filled digits: -5 with 3 digits gives -005. A longer number is not
// cut.
QString ZeroFilled(qint64 value, int digits)
{
    const QString number = QString::number(value < 0 ? -value : value).rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + number : number;
}

QString GroupedCount(qint64 value)
{
    const QString digits = ZeroFilled(value < 0 ? -value : value, 2);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the
        // 2 (six left) and one before the 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return value < 0 ? QLatin1Char('-') + grouped : grouped;
}

double RetainedChequeNumber(const QString &eventText)
{
    QString text = eventText.trimmed();
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals >= 0)
        text = text.mid(equals + 1).trimmed();
    // The leading number, as a numeric read of the text's start takes it.
    qsizetype end = 0;
    if (end < text.size() && (text.at(end) == QLatin1Char('+') || text.at(end) == QLatin1Char('-')))
        ++end;
    const qsizetype digitsStart = end;
    // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    if (end < text.size() && text.at(end) == QLatin1Char('.')) {
        ++end;
        while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
            ++end;
    }
    if (end == digitsStart)
        return 0;
    // A lone "." gets past the check above but fails to convert, so it gives 0 as well.
    bool ok = false;
    const double value = QLocale::c().toDouble(text.left(end), &ok);
    return ok ? value : 0;
}

qint64 RoundHalfAway(double value)
{
    return std::llround(value);
}

// Call it once the parameters of all earlier question marks are in params, since the values go on
// the end.
QString BindList(const QStringList &values, QVariantList &params)
{
    QStringList marks;
    for (const QString &value : values) {
        marks << QStringLiteral("?");
        params << value;
    }
    return marks.join(QLatin1Char(','));
}

// Keep this list in ascending order: the reconcile totals use its first and last entries as the
// bounds of a range, and a code outside them would never match.
const QStringList &ReconcileFaultCodes()
{
    static const QStringList codes { "2156", "2228", "2229", "2263", "2264", "2265", "2266", "2267", "2291", "2294" };
    return codes;
}

const QStringList &CardRetainedCodes()
{
    static const QStringList codes { "2041", "2113", "2128", "2054" };
    return codes;
}

const QStringList &ChequeRetainedCodes()
{
    static const QStringList codes { DepositRetainedCode, "2249", "2247" };
    return codes;
}

QStringList ScannerRetainedCodes()
{
    return ChequeRetainedCodes().mid(1);
}

const QStringList &ChequeJamCodes()
{
    static const QStringList codes { "2156", "2160" };
    return codes;
}
