// The node edit overlay: node markers by kind, first and last nodes,
// handles, the node selection, the Shift guide rays and the rubber band.

#include "ui/tools/node/nodeedittool.h"

#include "app/core/matrix2.h"
#include "model/document/appprefs.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"
#include "ui/canvas/canvasprefs.h"

#include <QPainter>
#include <QTransform>

namespace {

// Centre and radius are in view units. The callers map the point through the view first, so
// zooming does not change the marker size.
void drawCircle(QPainter *painter, const QPointF &c, qreal r)
{
    painter->drawEllipse(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
}

void drawSquare(QPainter *painter, const QPointF &c, qreal r)
{
    painter->drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
}

} // namespace

// Painting is frequent, so the prune is skipped while nothing has changed. The test compares
// shared list buffers, not contents: prunedNodes keeps a copy of nodeSelection, so the next write
// to nodeSelection detaches it and the sharing test fails. The copy must therefore be taken after
// the prune, which may itself write to the list.
void NodeEditTool::pruneForPaint()
{
    const QList<Shape *> shapes = currentSelection();
    if (!pruneNeeded && nodeSelection.isSharedWith(prunedNodes) && shapes.isSharedWith(prunedShapes))
        return;
    ++paintPrunes;
    pruneNodeSelection();
    prunedNodes = nodeSelection;
    prunedShapes = shapes;
    pruneNeeded = false;
}

void NodeEditTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    // A drag works from the entries the press set up, so the node selection is left alone until
    // the button is up.
    if (!buttonDown)
        pruneForPaint();
    const AppPrefs &prefs = canvasPrefs();
    markerSize = nodeMarkerSize(prefs.nodeCursorSize);
    const int n = markerSize;
    // First and last nodes get a marker about two thirds larger, in whole numbers: n = 3 gives m =
    // 5, n = 5 gives 5 + 10 / 3 = 8.
    const int m = n + (2 * n) / 3;
    const bool dark = prefs.darkBackground;
    const QBrush smoothFill(QColor(0, 64, 64, 128));
    const QBrush cornerFill(QColor(64, 0, 0, 128));
    const QBrush firstClosed(QColor(0, 255, 0, 128));
    const QBrush firstOpen(QColor(0, 128, 0, 128));
    const QBrush lastFill(QColor(0, 96, 0, 128));
    const QPen handlePen(dark ? QColor(0, 0, 192, 128) : QColor(0, 64, 255, 128));
    const QBrush handleFill(dark ? QColor(0, 0, 96, 128) : QColor(0, 0, 128, 128));
    const QBrush selectedFill(QColor(255, 0, 0, 128));

    painter->save();
    auto mapped = [&](const Matrix2 &world, const Point2 &p) {
        const Point2 w = world.map(p);
        return view.map(QPointF(w.x, w.y));
    };

    if (buttonDown && constrained) {
        Point2 centre = anchor;
        // With one handle selected, Shift constrains it about its node, so the rays start there.
        // Otherwise they start at the anchor. This must agree with the origin chosen in
        // refreshMove, or the guides would not match the motion.
        if (nodeSelection.size() == 1 && nodeSelection.at(0).part != NodePartNode) {
            const NodeRef &e = nodeSelection.at(0);
            if (PathShape *path = e.shape->toPath(); path && e.vertex >= 0 && e.vertex < path->verts.size())
                centre = e.shape->globalTransform().map(path->vertexPoint(e.vertex));
        }
        const QPointF c = view.map(QPointF(centre.x, centre.y));
        painter->setPen(QPen(QColor(64, 0, 255, 64)));
        painter->setBrush(Qt::NoBrush);
        // Eight rays 45 degrees apart, as offsets in view units, so their length does not depend
        // on the zoom.
        static constexpr int kRays[8][2] = {{0, 2000},  {2000, 2000},   {2000, 0},  {2000, -2000},
                                            {0, -2000}, {-2000, -2000}, {-2000, 0}, {-2000, 2000}};
        for (const auto &r : kRays)
            painter->drawLine(c, c + QPointF(r[0], r[1]));
    }

    for (Shape *shape : currentSelection()) {
        if (!isEditablePath(shape) || !shape->hullBounds().intersects(visibleRect))
            continue;
        PathShape *path = shape->toPath();
        const Matrix2 world = shape->globalTransform();
        // A path without segments has no first or last node. -1 matches no vertex index, so its
        // vertices get the ordinary markers.
        const int first = path->prims.isEmpty() ? -1 : path->prims.first().start;
        const int last = path->prims.isEmpty() ? -1 : path->prims.last().end;
        const bool closed = path->isClosed();
        for (int i = 0; i < path->verts.size(); ++i) {
            const Vert &v = path->verts[i];
            const QPointF at = mapped(world, Point2(v.x, v.y));
            const bool smooth = uint8_t(v.flag) & Vert::Smooth;
            if (i == first || i == last) {
                // When the last segment ends on the vertex where the first one starts, both tests
                // match and the first-node style wins.
                if (i == first) {
                    painter->setPen(QPen(Qt::black));
                    painter->setBrush(closed ? firstClosed : firstOpen);
                } else {
                    painter->setPen(QPen(Qt::gray));
                    painter->setBrush(lastFill);
                }
                // The shape of the marker carries the node kind: circle for smooth, square for
                // corner. The circle gets one unit more, since a square of equal half size looks
                // larger.
                if (smooth)
                    drawCircle(painter, at, m);
                else
                    drawSquare(painter, at, m - 1);
            } else {
                painter->setPen(Qt::NoPen);
                painter->setBrush(smooth ? smoothFill : cornerFill);
                if (smooth)
                    drawCircle(painter, at, n + 1);
                else
                    drawSquare(painter, at, n);
            }
            painter->setPen(Qt::NoPen);
        }
        for (const Prim &prim : path->prims) {
            if (!prim.isCubic())
                continue;
            // A cubic uses control 0 of its start vertex and control 1 of its end vertex. The
            // other two handles belong to the neighbouring segments.
            const Vert &s = path->verts[prim.start];
            const Vert &e = path->verts[prim.end];
            const QPointF sp = mapped(world, Point2(s.x, s.y));
            const QPointF c0 = mapped(world, Point2(s.c0x, s.c0y));
            const QPointF ep = mapped(world, Point2(e.x, e.y));
            const QPointF c1 = mapped(world, Point2(e.c1x, e.c1y));
            // QPointF compares fuzzily.
            const bool c0Apart = c0 != sp;
            const bool c1Apart = c1 != ep;
            painter->setPen(handlePen);
            painter->setBrush(Qt::NoBrush);
            // A handle lying on its own node gets neither line nor square, so it does not cover
            // the node marker.
            if (c0Apart)
                painter->drawLine(sp, c0);
            if (c1Apart)
                painter->drawLine(ep, c1);
            painter->setPen(Qt::NoPen);
            painter->setBrush(handleFill);
            if (c0Apart)
                drawSquare(painter, c0, n);
            if (c1Apart)
                drawSquare(painter, c1, n);
        }
    }

    // The selection is painted last to lie on top. It has the ordinary marker size, so a selected
    // first or last node still shows its larger marker around the red.
    painter->setPen(Qt::NoPen);
    painter->setBrush(selectedFill);
    for (const NodeRef &e : std::as_const(nodeSelection)) {
        PathShape *path = e.shape ? e.shape->toPath() : nullptr;
        // No prune runs during a drag, so each entry is checked again before its vertex index is
        // used.
        if (!path || e.vertex < 0 || e.vertex >= path->verts.size())
            continue;
        const Matrix2 world = e.shape->globalTransform();
        const Vert &v = path->verts[e.vertex];
        if (e.part == NodePartNode) {
            const QPointF at = mapped(world, Point2(v.x, v.y));
            if (uint8_t(v.flag) & Vert::Smooth)
                drawCircle(painter, at, n + 1);
            else
                drawSquare(painter, at, n);
        } else if (e.part == NodePartControl0) {
            // Selected handles are circles over the square handle markers, which sets them apart
            // by shape as well as colour.
            drawCircle(painter, mapped(world, Point2(v.c0x, v.c0y)), n);
        } else {
            drawCircle(painter, mapped(world, Point2(v.c1x, v.c1y)), n);
        }
    }

    if (dragState == NodeDragMarquee) {
        QPen band(QColor(255, 0, 0, dark ? 192 : 128));
        // Zero width and a cosmetic pen keep the band one pixel wide under a scaled painter.
        band.setWidth(0);
        band.setCosmetic(true);
        painter->setPen(band);
        painter->setBrush(Qt::NoBrush);
        // Both corners are kept in design units and mapped at paint time, so the band stays on the
        // design when the view changes.
        painter->drawRect(QRectF(view.map(QPointF(anchor.x, anchor.y)), view.map(QPointF(current.x, current.y))));
    }
    painter->restore();
}
