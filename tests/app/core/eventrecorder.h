#pragma once

#include "app/core/laserevent.h"

#include <QList>
#include <QObject>
#include <QThread>

// Stands in for the main window: records every LaserEvent it is given.
class EventRecorder : public QObject
{
public:
    struct Seen
    {
        int type;
        void *arg;
        QThread *thread;
    };

    EventRecorder() { LaserEvent::setReceiver(this); }
    ~EventRecorder() override { LaserEvent::setReceiver(nullptr); }

    // Types the fake answers with false, so a caller can see the answer.
    QList<int> refused;
    QList<Seen> seen;

    QList<int> types() const
    {
        QList<int> t;
        for (const Seen &s : seen)
            t.append(s.type);
        return t;
    }

protected:
    bool event(QEvent *e) override
    {
        const int type = e->type();
        if (type <= QEvent::User || type > QEvent::User + 40)
            return QObject::event(e);
        void *arg = nullptr;
        if (auto *withArg = dynamic_cast<LaserEvent_Arg *>(e))
            arg = withArg->arg;
        seen.append({type, arg, QThread::currentThread()});
        return !refused.contains(type);
    }
};
