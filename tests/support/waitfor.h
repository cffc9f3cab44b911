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

#include <QEventLoop>
#include <QTimer>

// Runs a real event loop for about ms. processEvents at loop level 0 never
// delivers a deleteLater; a running loop does, as the program's does: what
// was posted before it at once, what its own events post when they return.
inline void runLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// runLoopFor until the condition holds or the bound (ms) runs out; false on
// time-out.
inline bool runLoopUntil(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        runLoopFor(2);
    }
    return true;
}
