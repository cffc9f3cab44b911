#pragma once

// Acts once, from whichever event loop runs next, as soon as a condition
// holds. A hold the code under test runs the window's events in (a
// transfer, a delete, a dialog program) is met while it holds, however late
// a loaded machine comes to it, where a timer of fixed delay could fire
// before the hold began or after it ended. The timer is this object's own
// and stops with it.

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class ActWhen : public QObject
{
public:
    ActWhen(std::function<bool()> when, std::function<void()> act)
        : m_when(std::move(when)), m_act(std::move(act))
    {
        m_look.setInterval(1);
        QObject::connect(&m_look, &QTimer::timeout, this, [this] {
            if (!m_when())
                return;
            m_look.stop();
            m_acted = true;
            m_act();
        });
        m_look.start();
    }
    ActWhen(const ActWhen &) = delete;
    ActWhen &operator=(const ActWhen &) = delete;

    bool acted() const { return m_acted; }

private:
    std::function<bool()> m_when;
    std::function<void()> m_act;
    QTimer m_look;
    bool m_acted = false;
};
