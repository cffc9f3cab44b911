#pragma once

// A click as the window system delivers one: queued on Qt's platform event
// queue, which a wait that takes no user input leaves where it is until a
// later wait takes it. (A QTest click is handed to the widget at once, past
// any such wait.) Debian ships Qt's platform interface header only with its
// private headers, so the one exported entry point used is declared here.

#include <QEvent>
#include <QPointF>
#include <QWidget>
#include <QWindow>

class QWindowSystemInterface
{
public:
    struct AsynchronousDelivery
    {};
    template <typename Delivery>
    static bool handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                 Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                 Qt::KeyboardModifiers mods, Qt::MouseEventSource source);
};

// Queues a left press and release on the middle of widget, which must be
// shown in a top-level window.
inline void queueClick(QWidget *widget)
{
    QWidget *top = widget->window();
    QWindow *handle = top->windowHandle();
    if (!handle)
        return;
    const QPoint centre = widget->rect().center();
    const QPointF local = widget->mapTo(top, centre);
    const QPointF global = widget->mapToGlobal(centre);
    using Q = QWindowSystemInterface;
    Q::handleMouseEvent<Q::AsynchronousDelivery>(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress, Qt::NoModifier,
                                                 Qt::MouseEventNotSynthesized);
    Q::handleMouseEvent<Q::AsynchronousDelivery>(handle, local, global, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease, Qt::NoModifier,
                                                 Qt::MouseEventNotSynthesized);
}
