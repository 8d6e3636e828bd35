#pragma once

#include "sim/hosts/HostReplyStep.h"

#include <QJsonObject>
#include <QList>
#include <QMap>

// How the simulated Tesk host answers, by message type (the first four
// characters of the request text, e.g. "ACQD"; "*" for any other type).
// Each type answers with its steps in order; the last step repeats. A type
// without steps gets the built-in accepted reply of its layout.
//
// Reply texts may hold placeholders, filled from the request:
//   {TERM}     characters 5-8 (the terminal id)
//   {DATETIME} the host's date and time, "yymmddhhmm"
//   {PROC}     characters 2-4 (e.g. "CQD")
//   {CUTOFF}   today's cut-off, "yyyymmdd1800"
//   {ACCOUNT}  the request's second account (characters 63-74) in the 16
//              characters of the reply's account field, by its type
//              (character 56): type 1 "0000" + characters 1-3 and 5-10 +
//              "000", type 3 "000000" + characters 1-10, others "0000" + all
//   {AMOUNT}   characters 86-95
struct TeskScenario
{
    QMap<QString, QList<HostReplyStep>> replies;

    void setReplies(const QString &messageType, const QList<HostReplyStep> &steps)
    {
        replies.insert(messageType, steps);
    }

    // {"replies": {"ACQD": [step, ...], "*": [step, ...]}}
    static TeskScenario fromJson(const QJsonObject &object);

    // The accepted reply of a message type, with placeholders.
    static QByteArray builtInReply(const QByteArray &messageType);
    static QByteArray fillPlaceholders(const QByteArray &text, const QByteArray &request);
    static QByteArray replyAccount(const QByteArray &request);
};
