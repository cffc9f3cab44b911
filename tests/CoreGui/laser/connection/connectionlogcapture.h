#pragma once

// The debug log on, and its lines kept, for the length of a connection test.
// Workers log from their own threads, so the lines are kept under a lock.

#include "app/core/debuglog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

class LogCapture
{
public:
    LogCapture()
    {
        s_self = this;
        m_wasOn = debugLogFlag.exchange(true);
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        debugLogFlag = m_wasOn;
        s_self = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // The lines that start with `prefix`, without it.
    QStringList withPrefix(const QString &prefix) const
    {
        QStringList out;
        for (const QString &l : lines())
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        return out;
    }
    bool has(const QString &prefix) const
    {
        for (const QString &l : lines())
            if (l.startsWith(prefix))
                return true;
        return false;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (LogCapture *self = s_self) {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines << text;
        }
    }
    static inline LogCapture *s_self = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
    bool m_wasOn = false;
    QtMessageHandler m_previous = nullptr;
};
