#pragma once

#include <QString>
#include <QVector>

// One message waiting for the card host: its queue type code and its text.
struct QueueEntry
{
    int code = 0;
    QString text;

    bool operator==(const QueueEntry &other) const = default;
};

// A ring of a fixed number of slots, oldest first. A full ring refuses the
// new entry (with a log line) instead of overwriting the oldest one.
class TeskQueue
{
public:
    TeskQueue(const QString &name, int capacity);

    // Empties every slot and resets the counters.
    void init();
    bool enqueue(int code, const QString &text);
    // The oldest entry; an empty entry (code 0) when there is none.
    QueueEntry dequeue();

    int count() const { return m_count; }
    int capacity() const { return int(m_slots.size()); }
    // The waiting entries, oldest first.
    QVector<QueueEntry> entries() const;

private:
    QString m_name;
    QVector<QueueEntry> m_slots;
    int m_count = 0;
    int m_writeIndex = 0;
    int m_readIndex = 0;
};
