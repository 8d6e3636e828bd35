/*
 * Gathers status bytes over successive take() calls and rechecks all of them each time, so one bad
 * byte keeps the round NotUnderstood until clear(); statusWord() gives 0 before the round is
 * complete.
 */
#include "kiosk/devices/printing/StatusReplies.h"

#include "kiosk/devices/printing/EscPos.h"

StatusReplies::Outcome StatusReplies::take(const QByteArray &bytes)
{
    m_replies.append(bytes);
    for (const char byte : std::as_const(m_replies)) {
        if (!EscPos::isStatusByte(quint8(byte)))
            return Outcome::NotUnderstood;
    }
    return m_replies.size() < EscPos::StatusRequestCount ? Outcome::Waiting : Outcome::Complete;
}

quint32 StatusReplies::statusWord() const
{
    return m_replies.size() < EscPos::StatusRequestCount ? 0 : EscPos::statusWordFromReplies(m_replies);
}
