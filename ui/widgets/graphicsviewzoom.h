#pragma once

// Wheel zoom about the point under the mouse for any QGraphicsView: one
// notch of 120 zooms by about 1.197, and the scene point the mouse last
// rested on stays under it. The creator keeps and frees the object.

#include <QObject>
#include <QPointF>

class QGraphicsView;

class GraphicsViewZoom : public QObject
{
    Q_OBJECT
public:
    static constexpr double kZoomBase = 1.0015;
    // A mouse move of at most this many pixels leaves the target point.
    static constexpr double kMoveThreshold = 5.0;

    // Filters the view's viewport and turns on mouse tracking; no parent.
    explicit GraphicsViewZoom(QGraphicsView *view);

    // Only a wheel turned with exactly these modifiers zooms (none at first).
    void setModifiers(Qt::KeyboardModifiers modifiers) { m_modifiers = modifiers; }
    QPointF targetScenePos() const { return m_targetScenePos; }

signals:
    void zoomed();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QPointF m_targetScenePos;
    QPointF m_targetViewportPos;
    QGraphicsView *m_view;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    double m_base = kZoomBase;
};
