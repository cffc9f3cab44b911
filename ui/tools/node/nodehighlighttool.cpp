// The node highlight overlay: small node markers and handles of every
// selected shape with an outline, hidden and locked ones included.

#include "ui/tools/node/nodehighlighttool.h"

#include "app/core/matrix2.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"

#include <QPainter>
#include <QTransform>

// Paints a translucent marker on each vertex of the selected shapes that yield a path, then the
// two control handles of each cubic segment. A point goes through the shape's global transform
// into world space and from there through view. The marker boxes are built around the mapped
// point, so view does not scale them: a vertex box stays 4 units wide at any zoom.
void NodeHighlightTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    painter->save();
    const QBrush smoothFill(QColor(0, 64, 64, 128));
    const QBrush cornerFill(QColor(128, 0, 0, 128));
    const QPen handlePen(QColor(64, 64, 255, 64));
    const QBrush handleFill(QColor(0, 0, 0, 64));
    for (Shape *shape : currentSelection()) {
        // Tested before toPath, so shapes outside the visible area cost no path lookup.
        if (!shape->bounds().intersects(visibleRect))
            continue;
        PathShape *path = shape->toPath();
        if (!path)
            continue;
        const Matrix2 world = shape->globalTransform();
        auto mapped = [&](float x, float y) {
            const Point2 w = world.map(Point2(x, y));
            return view.map(QPointF(w.x, w.y));
        };
        painter->setPen(Qt::NoPen);
        for (const Vert &v : path->verts) {
            const QPointF at = mapped(v.x, v.y);
            const QRectF box(at.x() - 2, at.y() - 2, 4, 4);
            // A bit test, so other bits set in the flag do not change the marker.
            if (uint8_t(v.flag) & Vert::Smooth) {
                painter->setBrush(smoothFill);
                painter->drawEllipse(box);
            } else {
                painter->setBrush(cornerFill);
                painter->drawRect(box);
            }
        }
        for (const Prim &prim : path->prims) {
            if (!prim.isCubic())
                continue;
            // A cubic segment reads c0 from its start vertex and c1 from its end vertex, so each
            // handle line begins at the vertex that stores it.
            const Vert &s = path->verts[prim.start];
            const Vert &e = path->verts[prim.end];
            const QPointF c0 = mapped(s.c0x, s.c0y);
            const QPointF c1 = mapped(e.c1x, e.c1y);
            painter->setPen(handlePen);
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(mapped(s.x, s.y), c0);
            painter->drawLine(mapped(e.x, e.y), c1);
            painter->setPen(Qt::NoPen);
            painter->setBrush(handleFill);
            painter->drawRect(QRectF(c0.x() - 1, c0.y() - 1, 2, 2));
            painter->drawRect(QRectF(c1.x() - 1, c1.y() - 1, 2, 2));
        }
    }
    painter->restore();
}
