#pragma once

#include <QDateTime>
#include <QString>

// The code that travels with a request through the agent's queues and
// chooses its reply handling.
enum TeskQueueType : int {
    QueueCQD = 1,       // ACQD, answered by CQDready
    QueueCQC = 2,       // ACQC, answered by CQCready
    QueueCLT = 3,       // ACLT, answered by CLTready
    QueueRQT = 4,       // ARQT, answered by RQTready
    QueueCQS = 5,       // ACQS, answered by CQSready
    QueueAEX = 6,       // AAEX, answered by AEXready
    QueueOEX = 7,       // AOEX with any code but "2037" and "2116", answered by OEXready
    QueueRAD = 8,       // ARAD, answered by RADready
    QueueRecoveryCLT = 9, // the link test of the link recovery, answered by no event
    QueueOEX2037 = 10,  // AOEX "2037", answered by OEX2037
    QueueOEX2011 = 11,  // AOEX "2011" after a good recovery, answered by OEXready
    QueueOEX2116 = 12,  // AOEX "2116", answered by OEXready
};

// Reply codes made inside the kiosk, standing where the host's reject code stands.
inline const QString LocalNotValid = QStringLiteral("9001");   // refused by the validation, not sent
inline const QString LocalNotSent = QStringLiteral("9002");    // no open link, or three failed sends
inline const QString LocalCheckFailed = QStringLiteral("9990"); // a reply failed the kiosk's checks
inline const QString LocalNoReply = QStringLiteral("9999");    // no reply in time, or an empty reply

// The second clearing bank's code; the own bank's is OwnBankClearingCode.
inline const QString SecondClearingBankCode = QStringLiteral("004");

// A reply made inside the kiosk, shaped like a reply head: the request's
// terminal id (characters 5-8), now as "yymmddhhmm", the last three letters
// of the request type and the code.
QString MakeLocalReply(const QString &request, const QString &code, const QDateTime &now);
