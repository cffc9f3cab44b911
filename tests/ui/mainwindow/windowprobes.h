#pragma once

// What a window test listens to while the window works: the debug lines
// written and the events of one type the window receives.

#include "app/core/debuglog.h"

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QtGlobal>

// The debug lines written while it lives.
class DebugLines
{
public:
    DebugLines()
    {
        sink = &lines;
        m_wasOn = debugLogFlag.exchange(true);
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            sink->append(m);
        });
    }
    ~DebugLines()
    {
        qInstallMessageHandler(m_previous);
        debugLogFlag = m_wasOn;
        sink = nullptr;
    }
    bool has(const char *name) const
    {
        for (const QString &line : lines)
            if (line.contains(QLatin1String(name)))
                return true;
        return false;
    }
    QStringList lines;

private:
    static inline QStringList *sink = nullptr;
    bool m_wasOn = false;
    QtMessageHandler m_previous = nullptr;
};

// Counts the events of one type the target receives while it lives.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *target, int type) : m_type(type) { target->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (int(event->type()) == m_type)
            ++count;
        return false;
    }
    int count = 0;

private:
    int m_type;
};
