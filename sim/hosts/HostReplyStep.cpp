/*
 * Builds the steps a simulated host answers with, from a text, a fault or a scenario's JSON
 * object, and pads reply fields; whatever is not given keeps the defaults of the struct.
 */
#include "sim/hosts/HostReplyStep.h"

HostReplyStep HostReplyStep::withText(const QByteArray &text, int httpStatus)
{
    HostReplyStep step;
    step.httpStatus = httpStatus;
    step.hasText = true;
    step.text = text;
    return step;
}

HostReplyStep HostReplyStep::failing(HostFault fault, int delayMs)
{
    HostReplyStep step;
    step.fault = fault;
    step.delayMs = delayMs;
    return step;
}

HostReplyStep HostReplyStep::fromJson(const QJsonObject &object)
{
    HostReplyStep step;
    step.httpStatus = object.value(QStringLiteral("status")).toInt(200);
    // The key's presence decides, not its content: "text": "" is an empty answer of its own, while
    // a step without the key leaves the text to the host.
    if (object.contains(QStringLiteral("text"))) {
        step.hasText = true;
        step.text = object.value(QStringLiteral("text")).toString().toLatin1();
    }
    step.delayMs = object.value(QStringLiteral("delayMs")).toInt(0);
    const QString fault = object.value(QStringLiteral("fault")).toString().toLower();
    if (fault == QLatin1String("drop"))
        step.fault = HostFault::Drop;
    else if (fault == QLatin1String("cut"))
        step.fault = HostFault::CutBody;
    else if (fault == QLatin1String("hang"))
        step.fault = HostFault::Hang;
    return step;
}

QByteArray padded(QByteArray text, qsizetype length)
{
    // A longer text comes back whole, so callers that need an exact width cut it first.
    if (text.size() < length)
        text.append(length - text.size(), ' ');
    return text;
}
