#include "kiosk/host/TeskCodes.h"

QString MakeLocalReply(const QString &request, const QString &code, const QDateTime &now)
{
    return request.mid(4, 4) + now.toString(QStringLiteral("yyMMddHHmm")) + request.mid(1, 3) + code;
}
