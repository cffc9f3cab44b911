// Wheel zoom for graphics views.

#include "ui/widgets/graphicsviewzoom.h"

#include "ui/machine/keyboardmodifiers.h"

#include <QGraphicsView>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

// Filters the view's viewport events: mouse moves record a target point in viewport and scene
// coordinates, and a wheel turn scales the view, then scrolls it until the two meet again.
GraphicsViewZoom::GraphicsViewZoom(QGraphicsView *view) : QObject(nullptr), m_view(view)
{
    m_view->viewport()->installEventFilter(this);
    m_view->setMouseTracking(true);
}

bool GraphicsViewZoom::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        const QPointF position = static_cast<QMouseEvent *>(event)->position();
        const QPointF moved = position - m_targetViewportPos;
        if (std::abs(moved.x()) > kMoveThreshold || std::abs(moved.y()) > kMoveThreshold) {
            m_targetViewportPos = position;
            m_targetScenePos = m_view->mapToScene(position.toPoint());
        }
        return false;
    }
    if (event->type() != QEvent::Wheel || heldKeyboardModifiers() != m_modifiers)
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    const double factor = std::pow(m_base, double(wheel->angleDelta().y()));
    m_view->scale(factor, factor);
    m_view->centerOn(m_targetScenePos);
    const QPointF half(m_view->viewport()->width() / 2.0, m_view->viewport()->height() / 2.0);
    // The viewport point to become the centre: with a 400 by 300 viewport and the mouse at (300,
    // 150), d is (100, 150), which leaves the target 100 right of the middle.
    const QPointF d = m_view->mapFromScene(m_targetScenePos) - (m_targetViewportPos - half);
    // std::lround rounds halves away from zero.
    m_view->centerOn(m_view->mapToScene(QPoint(int(std::lround(d.x())), int(std::lround(d.y())))));
    emit zoomed();
    // Taken, so the view does not scroll as well.
    return true;
}
