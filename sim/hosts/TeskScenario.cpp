#include "sim/hosts/TeskScenario.h"

#include <QDateTime>
#include <QJsonArray>

TeskScenario TeskScenario::fromJson(const QJsonObject &object)
{
    TeskScenario scenario;
    const QJsonObject replies = object.value(QStringLiteral("replies")).toObject();
    for (auto it = replies.begin(); it != replies.end(); ++it) {
        QList<HostReplyStep> steps;
        const QJsonValue value = it.value();
        if (value.isArray()) {
            for (const QJsonValue &step : value.toArray())
                steps << HostReplyStep::fromJson(step.toObject());
        } else {
            steps << HostReplyStep::fromJson(value.toObject());
        }
        scenario.replies.insert(it.key(), steps);
    }
    return scenario;
}

QByteArray TeskScenario::builtInReply(const QByteArray &messageType)
{
    const QByteArray head = "{TERM}{DATETIME}{PROC}0000";
    if (messageType == "ACQD" || messageType == "ACQC")
        return head + "{ACCOUNT}0{AMOUNT}{CUTOFF}N" + padded("DEPOSIT ACCEPTED", 26) + QByteArray(9, ' ');
    if (messageType == "ACLT" || messageType == "ARQT")
        return head + "{CUTOFF}N";
    if (messageType == "ARAD") {
        // Ten empty card ranges, ATSN 001, no advertisement screens, the
        // cut-off, not passed.
        return head + QByteArray(80, '0') + "001" + QByteArray(30, '0') + QByteArray(8, ' ') + "{CUTOFF}"
            + QByteArray(9, ' ') + "N" + QByteArray(4, ' ');
    }
    return head;
}

// The simulator reads and writes the kiosk's messages by offsets of its own
// and never through the kiosk's field table (kiosk/host/TeskFields.h): a
// field moved by mistake there then shows as a failed exchange in the tests
// instead of agreeing with itself.

QByteArray TeskScenario::replyAccount(const QByteArray &request)
{
    // The host answers with the request's second account (characters 63-74)
    // in the 16 characters the kiosk checks by that account's type
    // (character 56).
    const QByteArray type = request.mid(55, 1);
    const QByteArray account = padded(request.mid(62, 12), 12);
    if (type == "1")
        return "0000" + account.left(3) + account.mid(4, 6) + "000";
    if (type == "3")
        return "000000" + account.left(10);
    return "0000" + account;
}

QByteArray TeskScenario::fillPlaceholders(const QByteArray &text, const QByteArray &request)
{
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray filled = text;
    filled.replace("{TERM}", padded(request.mid(4, 4), 4));
    filled.replace("{DATETIME}", now.toString(QStringLiteral("yyMMddHHmm")).toLatin1());
    filled.replace("{PROC}", padded(request.mid(1, 3), 3));
    filled.replace("{CUTOFF}", now.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "1800");
    filled.replace("{ACCOUNT}", replyAccount(request));
    filled.replace("{AMOUNT}", padded(request.mid(85, 10), 10));
    return filled;
}
