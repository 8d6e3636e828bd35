#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What a simulated host does wrong, if anything, when it answers.
enum class HostFault {
    None,
    Drop,    // sends the status line and headers, then closes without a body
    CutBody, // sends half of the announced body, then closes
    Hang,    // answers nothing until the simulator stops (or the delay passes)
};

// One answer of a simulated host.
struct HostReplyStep
{
    int httpStatus = 200;
    bool hasText = false; // false: the host's built-in answer
    QByteArray text;      // 8-bit reply text; placeholders in braces are filled in
    int delayMs = 0;
    HostFault fault = HostFault::None;

    static HostReplyStep withText(const QByteArray &text, int httpStatus = 200);
    static HostReplyStep failing(HostFault fault, int delayMs = 0);

    // {"status": 200, "text": "...", "delayMs": 0, "fault": "none|drop|cut|hang"}
    static HostReplyStep fromJson(const QJsonObject &object);
};

// Pads a fixed-width reply field with blanks on the right.
QByteArray padded(QByteArray text, qsizetype length);
