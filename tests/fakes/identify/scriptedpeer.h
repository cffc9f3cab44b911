#pragma once

// A scripted serial peer on a pseudo-terminal for the discovery probes: it
// repeats a start-up banner until the host first writes, answers each
// received line that matches a script entry with canned text, and records
// every byte the host sent. Header-only; the pair comes from fakegrbl.h.

#include "fakes/fakegrbl.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>

#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

class ScriptedPeer
{
public:
    // Script entries must be set before start().
    QByteArray banner;
    QList<QPair<QByteArray, QByteArray>> script; // line without its end -> reply

    ScriptedPeer() = default;
    ~ScriptedPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void on(const QByteArray &line, const QByteArray &reply) { script.append({line, reply}); }
    void start() { m_thread = std::thread([this] { loop(); }); }

    SerialPortRecord record() const { return m_pty.record(); }
    QString portName() const { return m_pty.record().name; }
    QByteArray received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

private:
    void loop()
    {
        using namespace std::chrono;
        auto lastBanner = steady_clock::now() - seconds(1);
        QByteArray line;
        char buf[256];
        bool hostSpoke = false;
        // Bounded by the owner's stop flag; each turn sleeps 2 ms.
        while (!m_stop) {
            const ssize_t n = ::read(m_pty.master(), buf, sizeof buf);
            if (n > 0) {
                hostSpoke = true;
                QMutexLocker lock(&m_mutex);
                m_received.append(buf, int(n));
                for (ssize_t i = 0; i < n; ++i) {
                    if (buf[i] != '\n') {
                        line += buf[i];
                        continue;
                    }
                    if (line.endsWith('\r'))
                        line.chop(1);
                    for (const auto &entry : script)
                        if (entry.first == line)
                            write(entry.second);
                    line.clear();
                }
            }
            if (!hostSpoke && !banner.isEmpty() && steady_clock::now() - lastBanner > milliseconds(150)) {
                write(banner);
                lastBanner = steady_clock::now();
            }
            std::this_thread::sleep_for(milliseconds(2));
        }
    }
    void write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        for (int tries = 0; done < bytes.size() && tries < 500; ++tries) {
            const ssize_t n = ::write(m_pty.master(), bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    PtyPair m_pty;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QByteArray m_received;
    std::thread m_thread;
};
