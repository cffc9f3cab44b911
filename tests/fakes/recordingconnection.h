#pragma once

// An in-memory connection for protocol tests: records every write call,
// can take fewer bytes than offered, and serves replies that a peer (a
// fake controller or the test) queues.

#include "CoreGui/laser/connection/connection.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <functional>

class RecordingConnection : public Connection
{
public:
    int connectionType() const override { return 3; }
    bool isOpen() override { return m_open; }
    bool open(int) override
    {
        m_open = true;
        return true;
    }
    void start() override
    {
        ++starts;
        if (openOnStart)
            m_open = true;
    }
    void closeAndDiscard() override
    {
        ++discards;
        m_open = false;
    }
    void setOpen(bool on) { m_open = on; }

    int write(const char *data, int len) override
    {
        // A link that takes its time over each write (a peer that does not
        // read): the write is in flight until it returns.
        ++writesBegun;
        if (const int ms = writeDelayMs)
            QThread::msleep(unsigned(ms));
        struct Ended
        {
            std::atomic<int> &n;
            ~Ended() { ++n; }
        } ended{writesEnded};
        std::function<void(const QByteArray &)> peer;
        QByteArray taken;
        {
            QMutexLocker lock(&m_mutex);
            int n = len;
            if (acceptLimit >= 0)
                n = std::min(n, acceptLimit.load());
            if (zeroWritesLeft > 0) {
                --zeroWritesLeft;
                n = 0;
            }
            m_calls.append({len, QByteArray(data, n)});
            taken = QByteArray(data, n);
            m_written += taken;
            peer = onWrite;
        }
        if (peer && !taken.isEmpty())
            peer(taken);
        return int(taken.size());
    }

    bool read(QByteArray &buf) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_incoming.isEmpty())
            return false;
        buf += m_incoming;
        m_incoming.clear();
        return true;
    }

    bool readLine(QByteArray &line) override
    {
        QMutexLocker lock(&m_mutex);
        const qsizetype nl = m_incoming.indexOf('\n');
        if (nl < 0)
            return false;
        line = m_incoming.left(nl + 1);
        m_incoming.remove(0, nl + 1);
        return true;
    }

    // Bytes the controller sends.
    void serve(const QByteArray &bytes)
    {
        QMutexLocker lock(&m_mutex);
        m_incoming += bytes;
    }

    struct Call
    {
        int offered = 0;
        QByteArray taken;
    };
    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QByteArray written() const
    {
        QMutexLocker lock(&m_mutex);
        return m_written;
    }
    void clearRecord()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
        m_written.clear();
    }

    // Set before the protocol starts the connection.
    std::function<void(const QByteArray &)> onWrite;
    bool openOnStart = true;
    std::atomic<int> starts{0}, discards{0};
    // Largest count one write takes; negative takes everything.
    std::atomic<int> acceptLimit{-1};
    // This many next writes take nothing.
    std::atomic<int> zeroWritesLeft{0};
    std::atomic<int> writeDelayMs{0};
    std::atomic<int> writesBegun{0};
    std::atomic<int> writesEnded{0};

private:
    mutable QMutex m_mutex;
    std::atomic<bool> m_open{false};
    QList<Call> m_calls;
    QByteArray m_written;
    QByteArray m_incoming;
};
