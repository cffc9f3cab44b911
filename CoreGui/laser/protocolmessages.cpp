// Protocol messages queued under a mutex.

#include "CoreGui/laser/protocolmessages.h"

// Trims outside the lock, so the mutex is held only for the append, and takeAll empties the same
// list in one locked step.
void ProtocolMessageQueue::postMessage(const QString &text, int kind)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    QMutexLocker lock(&m_mutex);
    m_messages.append({text.left(end), kind});
}

QList<QPair<QString, int>> ProtocolMessageQueue::takeAll()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_messages, {});
}
