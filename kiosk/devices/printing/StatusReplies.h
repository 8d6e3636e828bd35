#pragma once

#include <QByteArray>

// The printer's answer to one round of real-time status requests, taken in
// as its bytes arrive: one status byte per request, and the round's status
// word once all of them are there. A byte that is no status byte spoils the
// round.
class StatusReplies
{
public:
    enum class Outcome { Waiting, Complete, NotUnderstood };

    // Adds the bytes that came, and tells where the round stands.
    Outcome take(const QByteArray &bytes);
    // The status word of a complete round.
    quint32 statusWord() const;
    // What came since the last clear(), for the log.
    QByteArray bytes() const { return m_replies; }
    void clear() { m_replies.clear(); }

private:
    QByteArray m_replies;
};
