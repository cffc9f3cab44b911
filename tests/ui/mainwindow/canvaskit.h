#pragma once

// The window's canvas driven as the pointer drives it: the widget pixel of a
// design point, and a drag with the left button held.

#include "app/core/point2.h"
#include "ui/canvas/editwindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QTest>

inline QPoint canvasPixel(const EditWindow *canvas, const Point2 &p)
{
    const QPointF q = canvas->viewTransform.map(QPointF(p.x, p.y));
    return QPoint(qRound(q.x()), qRound(q.y()));
}

// Press, a move half way and one to the end, release.
inline void dragOnCanvas(EditWindow *canvas, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    for (const QPoint &at : {(from + to) / 2, to}) {
        QMouseEvent drag(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &drag);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}
