// Delivery of the change notices to their one receiver; with the debug log on,
// the handling time of every notice sent synchronously is logged.

#include "app/core/laserevent.h"

#include "app/core/debuglog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <atomic>

namespace {
// Read by posting worker threads, so kept atomic.
std::atomic<QObject *> s_receiver{nullptr};
}

LaserEvent::~LaserEvent() = default;
LaserEvent_Arg::~LaserEvent_Arg() = default;

void LaserEvent::setReceiver(QObject *receiver)
{
    s_receiver = receiver;
}

QObject *LaserEvent::receiver()
{
    return s_receiver.load();
}

bool LaserEvent::deliver(QEvent *event)
{
    QObject *target = s_receiver.load();
    // Early in start-up and late at shut-down there is no window to tell.
    if (!target)
        return false;
    if (!debugLogFlag.load(std::memory_order_relaxed))
        return QCoreApplication::sendEvent(target, event);

    QElapsedTimer timer;
    timer.start();
    const bool accepted = QCoreApplication::sendEvent(target, event);
    const qint64 ns = timer.nsecsElapsed();
    qDebug() << "EV:" << quint16(event->type()) << "took" << (ns + 500) / 1000 << "uS";
    return accepted;
}

bool LaserEvent::send(int type)
{
    LaserEvent event(type);
    return deliver(&event);
}

void LaserEvent::post(int type)
{
    QObject *target = s_receiver.load();
    if (!target)
        return;
    QCoreApplication::postEvent(target, new LaserEvent(type), Qt::NormalEventPriority);
}

bool LaserEvent_Arg::send(int type, void *arg)
{
    LaserEvent_Arg event(type, arg);
    return deliver(&event);
}
