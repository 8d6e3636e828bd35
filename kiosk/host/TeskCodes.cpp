#include "kiosk/host/TeskCodes.h"

#include "kiosk/host/TeskParsers.h"

QString MakeLocalReply(const QString &request, const QString &code, const QDateTime &now)
{
    constexpr TeskLayout head = TeskFields::RequestHead;
    // The request type without its leading "A" stands where a reply names its process.
    const QString process = TeskField(request, teskField(head, "MsgType")).mid(1);
    return TeskField(request, teskField(head, "TermNo")) + now.toString(QStringLiteral("yyMMddHHmm")) + process
        + code;
}
