// The slot resizer tool: path structure, found slots and their arrows.

#include "ui/tools/paths/slotresizertool.h"

#include "app/core/bezier.h"
#include "geometry/slots/selectiontree.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"

#include <QPainter>

#include <cmath>

namespace {

// Draws an overlay in widget coordinates: first the nodes, segments and handles of the selected
// paths, then the matches held by the settings record on top. drawOverlay has to store the view
// before anything else, since the map helper behind the slot edges and arrows reads it. drawSlots
// reduces each match to four world points and a signed direction, which drawSlot and drawArrow
// turn into coloured lines. While settings is null only the structure appears.
Matrix2 worldTransform(Shape *s)
{
    return s->parent ? s->globalTransform() : s->transform;
}

Rect2 visibleArea(const float r[4])
{
    return Rect2(r[0], r[1], r[2], r[3]);
}

// Turns the direction (dx, dy) into (dy, -dx) and scales it to length 1: from (0,0) to (10,0) it
// gives (0,-1). Swapping the ends flips the result, which drawSlot depends on. Coinciding points
// give a zero vector instead of a division by zero.
Point2 unitNormal(const Point2 &a, const Point2 &b)
{
    const Point2 n(b.y - a.y, -(b.x - a.x));
    const float length = n.length();
    return length > 0.0f ? n * (1.0f / length) : Point2(0.0f, 0.0f);
}

} // namespace

SlotResizerTool::SlotResizerTool(EditWindow *canvasWindow) : UITool(canvasWindow)
{
    for (QPen *pen : {&changePen, &movePen}) {
        pen->setWidth(2);
        pen->setCapStyle(Qt::SquareCap);
        pen->setJoinStyle(Qt::BevelJoin);
        pen->setStyle(Qt::SolidLine);
    }
    changePen.setColor(Qt::red);
    movePen.setColor(Qt::blue);
}

void SlotResizerTool::drawOverlay(QPainter *painter, const QTransform &viewTransform)
{
    view = viewTransform;
    drawStructure(painter);
    drawSlots(painter);
}

void SlotResizerTool::drawStructure(QPainter *painter)
{
    const Rect2 visible = visibleArea(viewRect);
    for (Shape *s : currentSelection()) {
        if (!s->bounds().intersects(visible))
            continue;
        PathShape *path = s->toPath();
        if (!path)
            continue;
        // One transform from path to widget coordinates, so the marker sizes below are in pixels
        // and do not grow with the zoom.
        const QTransform t = worldTransform(s).toQTransform(view);
        auto at = [&](float x, float y) { return t.map(QPointF(x, y)); };
        painter->setPen(Qt::NoPen);
        for (const Vert &v : std::as_const(path->verts)) {
            const QPointF p = at(v.x, v.y);
            const QRectF box(p.x() - 2.0, p.y() - 2.0, 4.0, 4.0);
            if (uint8_t(v.flag) & Vert::Smooth) {
                painter->setBrush(QColor(0, 64, 64, 128));
                painter->drawEllipse(box);
            } else {
                painter->setBrush(QColor(128, 0, 0, 128));
                painter->drawRect(box);
            }
        }
        const int n = int(path->prims.size());
        for (int i = 0; i < n; ++i) {
            const Prim &prim = path->prims.at(i);
            const Vert &a = path->verts.at(prim.start);
            const Vert &b = path->verts.at(prim.end);
            // Marks where the outline breaks. The first segment is compared with the last, so a
            // closed path 0-1, 1-2, 2-0 gets no ring, while the open path 0-1, 1-2 gets one at
            // vertex 0.
            if (prim.start != path->prims.at(i == 0 ? n - 1 : i - 1).end) {
                painter->setPen(QColor(0, 0, 0, 64));
                painter->setBrush(QColor(255, 0, 0, 128));
                const QPointF p = at(a.x, a.y);
                painter->drawEllipse(QRectF(p.x() - 4.0, p.y() - 4.0, 8.0, 8.0));
            }
            if (prim.isLine()) {
                painter->setPen(QColor(0, 255, 0, 160));
                painter->setBrush(Qt::NoBrush);
                painter->drawLine(at(a.x, a.y), at(b.x, b.y));
                continue;
            }
            // The curve's handles sit on its two end vertices: c0 of the start vertex leaves it
            // and c1 of the end vertex arrives. The points are mapped before flattening, so the
            // tolerance of 0.5 is in pixels.
            const QPointF q[4] = {at(a.x, a.y), at(a.c0x, a.c0y), at(b.c1x, b.c1y), at(b.x, b.y)};
            QList<Point2> flat;
            flattenBezier(Point2(float(q[0].x()), float(q[0].y())), Point2(float(q[1].x()), float(q[1].y())),
                          Point2(float(q[2].x()), float(q[2].y())), Point2(float(q[3].x()), float(q[3].y())), 0.5f,
                          flat);
            QPolygonF line;
            for (const Point2 &p : std::as_const(flat))
                line << QPointF(p.x, p.y);
            painter->setPen(QColor(255, 0, 255, 160));
            painter->setBrush(Qt::NoBrush);
            painter->drawPolyline(line);
            painter->setPen(QColor(64, 64, 255, 64));
            painter->drawLine(q[0], q[1]);
            painter->drawLine(q[3], q[2]);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 0, 0, 64));
            for (const QPointF &c : {q[1], q[2]})
                painter->drawRect(QRectF(c.x() - 1.0, c.y() - 1.0, 2.0, 2.0));
        }
    }
}

void SlotResizerTool::drawSlots(QPainter *painter)
{
    if (!settings)
        return;
    // Positive when the slot gets smaller. From 3.2 to 3.0, delta and m are 0.2 and s is 1; in
    // TabHeight mode s becomes -1 and the arrows turn round.
    const float delta = settings->oldSize - settings->newSize;
    const float m = std::fabs(delta);
    float s = delta > 0.0f ? 1.0f : delta < 0.0f ? -1.0f : 0.0f;
    if (settings->mode == SelectionTree::TabHeight)
        s = -s;
    const QPen remembered = painter->pen();
    const Rect2 visible = visibleArea(viewRect);
    for (const SlotMatch &slot : settings->matches) {
        Shape *shape = slot.shape;
        if (!shape || !shape->bounds().intersects(visible))
            continue;
        PathShape *path = shape->toPath();
        if (!path)
            continue;
        const Matrix2 world = worldTransform(shape);
        auto worldVertex = [&](int k) { return world.map(Point2(path->verts.at(k).x, path->verts.at(k).y)); };
        Point2 p[4];
        if (slot.isRectangle) {
            if (path->verts.size() < 4)
                continue;
            // The rectangle is turned so that p[0]-p[1] and p[2]-p[3] are the pair of edges that
            // move: edges 0-1 and 2-3 for index 1, otherwise 1-2 and 3-0. The sign is the opposite
            // of the one used for paths below.
            const Point2 q[4] = {worldVertex(0), worldVertex(1), worldVertex(2), worldVertex(3)};
            for (int k = 0; k < 4; ++k)
                p[k] = slot.index == 1 ? q[k] : q[(k + 1) % 4];
            drawSlot(painter, slot.reversed ? s : -s, m, p, true);
            continue;
        }
        if (shape->type() != ShapeType::Path)
            continue;
        const int n = int(path->prims.size());
        const int i = slot.index;
        // The index may not fit the path as it is now, and the empty case must be caught before
        // the remainders by n below.
        if (n == 0 || i < 0 || i >= n)
            continue;
        // The slot is the segment i with its two neighbours, wrapping round the path: with n = 4
        // and i = 0 they are segments 3, 0 and 1.
        p[0] = worldVertex(path->prims.at((i - 1 + n) % n).start);
        p[1] = worldVertex(path->prims.at(i).start);
        p[2] = worldVertex(path->prims.at(i).end);
        p[3] = worldVertex(path->prims.at((i + 1) % n).end);
        const float sign = slot.reversed ? -s : s;
        if (slot.kind == 0) {
            drawSlot(painter, sign, m, p, false);
            continue;
        }
        // For the other kinds the roles swap: the outer two edges change length and the middle one
        // moves. A single edge moves, so its arrow gets the full distance m.
        painter->setPen(changePen);
        painter->drawLine(map(p[0]), map(p[1]));
        painter->drawLine(map(p[2]), map(p[3]));
        painter->setPen(movePen);
        painter->drawLine(map(p[1]), map(p[2]));
        if (delta != 0.0f)
            drawArrow(painter, (p[1] + p[2]) * 0.5f, unitNormal(p[1], p[2]) * sign, m);
    }
    painter->setPen(remembered);
}

void SlotResizerTool::drawSlot(QPainter *painter, float amount, float size, const Point2 p[4], bool closed)
{
    painter->setPen(changePen);
    painter->drawLine(map(p[1]), map(p[2]));
    if (closed)
        painter->drawLine(map(p[3]), map(p[0]));
    painter->setPen(movePen);
    painter->drawLine(map(p[0]), map(p[1]));
    painter->drawLine(map(p[2]), map(p[3]));
    if (amount == 0.0f)
        return;
    // Each side takes half the change. The two sides run in opposite directions, so their normals
    // oppose each other: for (0,0), (0,5), (3,5), (3,0) they are (1,0) and (-1,0). With amount 1
    // and size 0.2 both arrows point inwards, 0.1 long.
    drawArrow(painter, (p[0] + p[1]) * 0.5f, unitNormal(p[0], p[1]) * amount, size / 2.0f);
    drawArrow(painter, (p[2] + p[3]) * 0.5f, unitNormal(p[2], p[3]) * amount, size / 2.0f);
}

void SlotResizerTool::drawArrow(QPainter *painter, const Point2 &p, const Point2 &v, float length)
{
    const Point2 e = p + v * length;
    // The head depends on v and not on length, so it stays visible for tiny changes. For v = (1,0)
    // the barbs end 0.25 behind the tip and 0.25 to either side, in world units, so they scale
    // with the zoom.
    const Point2 h1 = e - Point2((v.x + v.y) / 4.0f, (v.y - v.x) / 4.0f);
    const Point2 h2 = e - Point2((v.x - v.y) / 4.0f, (v.y + v.x) / 4.0f);
    painter->drawLine(map(p), map(e));
    painter->drawLine(map(e), map(h1));
    painter->drawLine(map(e), map(h2));
}
