#pragma once

#include "support/hangbound.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Polls until the condition holds or the bound (ms) runs out; false on time-out.
inline bool pollUntil(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

#include <QCoreApplication>

// Like pollUntil, but runs the calling thread's events meanwhile, for queued
// calls, timers and network replies that land on it.
inline bool processUntil(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the calling thread's events for about ms.
inline void processFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
