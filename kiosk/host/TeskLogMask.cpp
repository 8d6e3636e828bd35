#include "kiosk/host/TeskLogMask.h"

namespace {

constexpr qsizetype ShownLastDigits = 4;

// Hides the digits of the field at 1-based position pos except its last
// shownLast characters; blanks, length and positions stay.
void maskField(QString &text, int pos, int width, qsizetype shownLast)
{
    if (text.size() < pos)
        return;
    const qsizetype start = pos - 1;
    const qsizetype end = qMin(text.size(), start + width);
    qsizetype last = end;
    while (last > start && text.at(last - 1).isSpace())
        --last;
    for (qsizetype i = start; i < last - shownLast; ++i) {
        if (text.at(i).isDigit())
            text[i] = QLatin1Char('*');
    }
}

void hideField(QString &text, int pos, int width)
{
    if (text.size() < pos)
        return;
    const QString field = text.mid(pos - 1, width);
    QString hidden = field;
    for (qsizetype i = 0; i < hidden.size(); ++i) {
        if (!hidden.at(i).isSpace())
            hidden[i] = QLatin1Char('*');
    }
    text.replace(pos - 1, field.size(), hidden);
}

} // namespace

QString MaskTeskText(const QString &text)
{
    // An account field holds a card's digits in a layout of its own (the
    // digits from the 5th, or "00" and those from the 7th): each keeps only
    // its last 4, which are the card's last 4 whatever the layout, so the
    // fields together with the card range (the first 6) never tell more
    // than a masked card number does.
    QString masked = text;
    const QString type = text.left(4);
    if (type == QLatin1String("ACQD") || type == QLatin1String("ACQC")) {
        maskField(masked, 44, 12, ShownLastDigits);
        maskField(masked, 63, 12, ShownLastDigits);
        hideField(masked, 130, 15);
    } else if (type == QLatin1String("AAEX")) {
        maskField(masked, 28, 12, ShownLastDigits);
        maskField(masked, 47, 12, ShownLastDigits);
        hideField(masked, 88, 15);
    } else {
        // A reply's account carries the request's digits shifted by the
        // account's type, so no digit of it is safe to show.
        const QString process = text.mid(14, 3);
        if (process == QLatin1String("CQD") || process == QLatin1String("CQC"))
            maskField(masked, 22, 16, 0);
    }
    return masked;
}
