#include "kiosk/foundation/cards/CardMask.h"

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
