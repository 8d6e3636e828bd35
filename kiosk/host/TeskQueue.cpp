/*
 * Keeps waiting messages in a ring of slots: two indexes walk it in a circle and a separate count
 * tells full from empty, since the indexes are equal in both cases.
 */
#include "kiosk/host/TeskQueue.h"

#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/TeskLogMask.h"

TeskQueue::TeskQueue(const QString &name, int capacity) : m_name(name), m_slots(capacity)
{
}

void TeskQueue::init()
{
    m_slots.fill(QueueEntry {});
    m_count = 0;
    m_writeIndex = 0;
    m_readIndex = 0;
}

bool TeskQueue::enqueue(int code, const QString &text)
{
    // A ring of capacity 0 also stops here, before the modulo below could divide by zero.
    if (m_count >= capacity()) {
        frmLogger::instance().Error(m_name + QStringLiteral(" is full, message not queued: ")
                                    + QString::number(code) + QLatin1Char(' ') + MaskTeskText(text));
        return false;
    }
    m_slots[m_writeIndex] = { code, text };
    ++m_count;
    m_writeIndex = (m_writeIndex + 1) % capacity();
    return true;
}

QueueEntry TeskQueue::dequeue()
{
    if (m_count == 0)
        return {};
    const QueueEntry entry = m_slots.at(m_readIndex);
    m_slots[m_readIndex] = QueueEntry {};
    --m_count;
    m_readIndex = (m_readIndex + 1) % capacity();
    return entry;
}

QVector<QueueEntry> TeskQueue::entries() const
{
    QVector<QueueEntry> waiting;
    // With capacity 3, read index 2 and count 2, slots 2 and 0 are copied.
    for (int i = 0; i < m_count; ++i)
        waiting << m_slots.at((m_readIndex + i) % capacity());
    return waiting;
}
