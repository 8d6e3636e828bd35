#pragma once

#include <QString>

// Replies as the card host gives them, for the request they answer.
namespace TeskHostReplies {

inline const QString CutOff = QStringLiteral("202603051800");
inline const QString Narrative = QStringLiteral("DEPOSIT ACCEPTED          "); // 26

// The reply account that matches the request's second account (by its type).
inline QString matchingAccount(const QString &request)
{
    const QString type = request.mid(55, 1);
    const QString account = request.mid(62, 12);
    if (type == QLatin1String("1"))
        return QStringLiteral("0000") + account.left(3) + account.mid(4, 6) + QStringLiteral("000");
    if (type == QLatin1String("3"))
        return QStringLiteral("000000") + account.left(10);
    return QStringLiteral("0000") + account;
}

// The reply to the request with the reject code ("0000" accepted), from the
// terminal (the request's own when empty), dated hostDateTime ("yymmddhhmm").
inline QString replyTo(const QString &request, const QString &rejectCode, const QString &hostDateTime,
                       const QString &terminal = QString())
{
    const QString type = request.left(4);
    const QString head =
        (terminal.isEmpty() ? request.mid(4, 4) : terminal) + hostDateTime + request.mid(1, 3) + rejectCode;
    const bool accepted = rejectCode == QLatin1String("0000");
    if (type == QLatin1String("ACQD") || type == QLatin1String("ACQC")) {
        if (accepted)
            return head + matchingAccount(request) + QStringLiteral("Y") + request.mid(85, 10) + CutOff
                + QStringLiteral("N") + Narrative + QString(9, QLatin1Char(' '));
        return head + matchingAccount(request) + CutOff + QStringLiteral("N") + QString(10, QLatin1Char(' '));
    }
    if (type == QLatin1String("ACLT"))
        return head + CutOff + QStringLiteral("N");
    if (type == QLatin1String("ARQT"))
        return head + CutOff + QStringLiteral("N") + (accepted ? QString() : QString(27, QLatin1Char('7')))
            + (accepted ? QString() : QString(7, QLatin1Char(' ')));
    if (type == QLatin1String("ARAD") && accepted) {
        // Two card ranges, then the list's end; ATSN 042; screens 01 and 02.
        return head + QStringLiteral("41234511") + QStringLiteral("52345632") + QString(64, QLatin1Char('0'))
            + QStringLiteral("042") + QStringLiteral("0102") + QString(26, QLatin1Char('0'))
            + QString(8, QLatin1Char(' ')) + CutOff + QString(9, QLatin1Char(' ')) + QStringLiteral("N    ");
    }
    return head;
}

} // namespace TeskHostReplies
