#pragma once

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
