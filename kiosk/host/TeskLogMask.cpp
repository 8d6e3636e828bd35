#include "kiosk/host/TeskLogMask.h"

#include "kiosk/foundation/TextFunctions.h"

namespace {

// Masks the field at 1-based position pos, keeping its length and its blanks.
void maskField(QString &text, int pos, int width)
{
    if (text.size() < pos)
        return;
    const QString field = text.mid(pos - 1, width);
    const QString trimmed = field.trimmed();
    if (trimmed.isEmpty())
        return;
    const qsizetype start = field.indexOf(trimmed);
    QString masked = field;
    masked.replace(start, trimmed.size(), MaskCardNumber(trimmed));
    text.replace(pos - 1, field.size(), masked);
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
    QString masked = text;
    const QString type = text.left(4);
    if (type == QLatin1String("ACQD") || type == QLatin1String("ACQC")) {
        maskField(masked, 44, 12);
        maskField(masked, 63, 12);
        hideField(masked, 130, 15);
    } else if (type == QLatin1String("AAEX")) {
        maskField(masked, 28, 12);
        maskField(masked, 47, 12);
        hideField(masked, 88, 15);
    } else {
        const QString process = text.mid(14, 3);
        if (process == QLatin1String("CQD") || process == QLatin1String("CQC"))
            maskField(masked, 22, 16);
    }
    return masked;
}
