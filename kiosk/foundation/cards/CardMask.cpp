#include "kiosk/foundation/cards/CardMask.h"

QString maskCardNumber(const QString &number)
{
    const qsizetype length = number.size();
    if (length > 10)
        return number.left(6) + QString(length - 10, QLatin1Char('*')) + number.right(4);
    if (length > 4)
        return QString(length - 4, QLatin1Char('*')) + number.right(4);
    return QString(length, QLatin1Char('*'));
}

QString maskHolderName(const QString &name)
{
    QString masked = name.trimmed();
    bool wordStart = true;
    for (QChar &c : masked) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        if (!wordStart)
            c = QLatin1Char('*');
        wordStart = false;
    }
    return masked;
}
