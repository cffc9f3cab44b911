#pragma once

// The first form of a fake GRBL controller: a banner, "ok" or a scripted
// "error:N" per line, a status report for "?", a reset (and new banner) on
// 0x18, and a silent mode that answers nothing.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

class FakeGrbl
{
public:
    static QByteArray banner() { return QByteArrayLiteral("Grbl 1.1f ['$' for help]\r\n"); }

    // Bytes received from the host; returns the replies to send back.
    QByteArray feed(const QByteArray &in)
    {
        QMutexLocker lock(&m_mutex);
        QByteArray out;
        for (char c : in) {
            if (c == '\x18') {
                m_line.clear();
                ++resets;
                if (!silent)
                    out += banner();
                continue;
            }
            if (c == '?') {
                ++statusQueries;
                if (!silent)
                    out += QByteArrayLiteral("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
                continue;
            }
            if (c == '!' || c == '~')
                continue;
            if (c != '\n') {
                if (c != '\r')
                    m_line += c;
                continue;
            }
            m_lines.append(m_line);
            m_line.clear();
            if (silent)
                continue;
            if (!errors.isEmpty()) {
                out += "error:" + QByteArray::number(errors.takeFirst()) + "\r\n";
                continue;
            }
            if (m_lines.last() == "$H" && holdHome)
                continue;
            out += "ok\r\n";
        }
        return out;
    }

    QList<QByteArray> lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

    std::atomic<bool> silent{false};
    // The home command gets no answer (the machine is still homing).
    std::atomic<bool> holdHome{false};
    std::atomic<int> resets{0};
    std::atomic<int> statusQueries{0};
    QList<int> errors; // set before use: the next lines answer these codes

private:
    mutable QMutex m_mutex;
    QByteArray m_line;
    QList<QByteArray> m_lines;
};
