// The ring buffer, the worker-transport open wait, the traffic log and the
// factory over the connection-type registry.

#include "CoreGui/laser/connection/connection.h"

#include "CoreGui/laser/connection/connectiontype.h"
#include "app/core/debuglog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstring>

RingBuffer::RingBuffer(int capacity) : m_data(size_t(std::max(capacity, 1))), m_capacity(std::max(capacity, 1)) {}

void RingBuffer::reset()
{
    QMutexLocker lock(&m_mutex);
    m_writeIndex = 0;
    m_readIndex = 0;
    m_count = 0;
}

int RingBuffer::put(const char *src, int n)
{
    QMutexLocker lock(&m_mutex);
    const int m = std::min(std::max(n, 0), m_capacity - m_count);
    const int first = std::min(m, m_capacity - int(m_writeIndex));
    std::memcpy(m_data.data() + m_writeIndex, src, size_t(first));
    std::memcpy(m_data.data(), src + first, size_t(m - first));
    m_writeIndex = uint32_t((int(m_writeIndex) + m) % m_capacity);
    m_count += m;
    return m;
}

int RingBuffer::takeLocked(char *dst, int n)
{
    if (n <= 0)
        return 0;
    const int m = std::min(n, m_count);
    const int first = std::min(m, m_capacity - int(m_readIndex));
    std::memcpy(dst, m_data.data() + m_readIndex, size_t(first));
    std::memcpy(dst + first, m_data.data(), size_t(m - first));
    m_readIndex = uint32_t((int(m_readIndex) + m) % m_capacity);
    m_count -= m;
    return m;
}

int RingBuffer::take(char *dst, int n)
{
    QMutexLocker lock(&m_mutex);
    return takeLocked(dst, n);
}

int RingBuffer::takeLine(char *dst, int max)
{
    QMutexLocker lock(&m_mutex);
    const int m = std::min(m_count, max);
    if (m < 1)
        return 0;
    auto at = [&](int i) { return m_data[size_t((int(m_readIndex) + i) % m_capacity)]; };
    int i = 0;
    while (i < m && at(i) != '\r' && at(i) != '\n')
        ++i;
    if (i == m)
        return 0;
    while (i < m && (at(i) == '\r' || at(i) == '\n'))
        ++i;
    // One consumer per ring, so taking under the same lock as the scan is the
    // same as taking right after it.
    return takeLocked(dst, i);
}

int RingBuffer::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_count;
}

int RingBuffer::freeSpace() const
{
    QMutexLocker lock(&m_mutex);
    return m_capacity - m_count;
}

uint32_t RingBuffer::writeIndex() const
{
    QMutexLocker lock(&m_mutex);
    return m_writeIndex;
}

uint32_t RingBuffer::readIndex() const
{
    QMutexLocker lock(&m_mutex);
    return m_readIndex;
}

void Connection::setPorts(quint16 localPort, quint16 remotePort)
{
    m_localPort = localPort;
    m_remotePort = remotePort;
}

bool Connection::waitUntilOpen(int timeoutMs, const std::function<bool()> &stop)
{
    start();
    QElapsedTimer timer;
    timer.start();
    while (!isOpen() && timer.elapsed() < timeoutMs) {
        if (stop && stop())
            break;
        QThread::msleep(15);
    }
    return isOpen();
}

void logTraffic(const char *prefix, const char *data, int len)
{
    if (!debugLogFlag.load() || len <= 0)
        return;
    qDebug().noquote() << prefix << QByteArray(data, len).toHex(' ');
}

Connection *createConnection(int id, bool threadedSerial)
{
    const ConnectionType *type = findConnectionType(id);
    if (!type || !type->factory)
        return nullptr;
    return type->factory(threadedSerial);
}
