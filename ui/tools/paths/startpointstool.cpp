// The start points tool: picking vertices, setting starts, selection clicks
// and the start markers.

#include "ui/tools/paths/startpointstool.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Sets a selected path's startVertex and direction from a press on one of its nodes, and treats a
// press away from them as a selection click. mousePress decides which it is and notes it in state,
// 1 for a node and 2 for a miss; mouseRelease calls selectionClick only for 2 and puts state back
// to 0. Starts change at the press without an undo command, while selections go through the undo
// manager. drawOverlay reads the same path fields, drawing multi-part paths with drawParts and the
// rest with drawStarts.
Matrix2 worldTransform(Shape *s)
{
    return s->parent ? s->globalTransform() : s->transform;
}

QPointF mapped(const QTransform &t, float x, float y)
{
    return t.map(QPointF(x, y));
}

} // namespace

float StartPointsTool::pickVertex(const Point2 &p, VertexHit &hit) const
{
    // The pixel radius becomes design units and is compared squared, which leaves one square root
    // for the end. best starts at the limit, so a node exactly on the radius is not taken, and of
    // two equally near nodes the first one found wins.
    const float r = kPickPixels * designUnitsPerPixel();
    float best = r * r;
    bool found = false;
    for (Shape *s : currentSelection()) {
        PathShape *path = s->toPath();
        if (!path)
            continue;
        const Matrix2 world = worldTransform(s);
        for (int k = 0; k < path->verts.size(); ++k) {
            const Vert &v = path->verts.at(k);
            const Point2 w = world.map(Point2(v.x, v.y));
            const float d2 = (w - p).x * (w - p).x + (w - p).y * (w - p).y;
            if (d2 < best) {
                best = d2;
                hit.shape = s;
                hit.vertex = k;
                hit.position = w;
                found = true;
            }
        }
    }
    // On a miss hit is left untouched. kNoHit has to be larger than the pick radius, because
    // mousePress recognises a miss by that comparison alone.
    return found ? std::sqrt(best) : kNoHit;
}

void StartPointsTool::mousePress(Point2 &point)
{
    pressPoint = currentPoint = point;
    pressed = true;
    VertexHit hit;
    if (pickVertex(point, hit) > kPickPixels * designUnitsPerPixel()) {
        state = 2;
        return;
    }
    PathShape *path = hit.shape->toPath();
    const int k = hit.vertex;
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    // Kept so that pressing a node that already has this start and direction does not mark the
    // document as modified.
    const int startBefore = path->startVertex;
    const int directionBefore = path->direction;
    // Tested first, so Ctrl clears the start from any node, even an inner node of an open path. A
    // start of -1 means none is chosen, and drawStarts then falls back to vertex 0; direction is
    // kept.
    if (mods & Qt::ControlModifier) {
        path->startVertex = -1;
    } else if (!hit.shape->isClosed() && !path->isMultiPart()) {
        // An open path can start only at one of its ends.
        if (k == 0 || k == path->verts.size() - 1) {
            // Which end is chosen already settles the way an open path is travelled, as drawStarts
            // reads it, so direction is reset and Shift has no effect here. Pressing an inner node
            // changes nothing, yet still does not count as a selection click.
            path->startVertex = k;
            path->direction = 0;
        }
    } else {
        path->startVertex = k;
        path->direction = (mods & Qt::ShiftModifier) ? 1 : 0;
    }
    state = 1;
    // No undo step, but the project file keeps starts: the document is
    // modified, so closing asks to save.
    if (path->startVertex != startBefore || path->direction != directionBefore)
        LaserEvent::send(ShapesEdited);
    LaserEvent::send(RepaintCanvas);
}

void StartPointsTool::mouseMove(Point2 &point)
{
    if (!pressed)
        return;
    currentPoint = point;
    refresh();
}

void StartPointsTool::mouseRelease(Point2 &point)
{
    releasePoint = point;
    pressed = false;
    if (state != 2) {
        state = 0;
        return;
    }
    selectionClick(point);
    state = 0;
}

void StartPointsTool::selectionClick(const Point2 &p)
{
    QList<Shape *> hits;
    // Movement in pixels, to tell a click from a drag. A drag leaves hits empty, and each branch
    // below then ends without changing the selection. The search uses the press point, not the
    // release point.
    const float moved = (pressPoint - p).length() / designUnitsPerPixel();
    ProjectDocument *document = appState().document;
    if (document && moved < canvasPrefs().dragSelThreshold)
        document->shapesAtPoint(pressPoint, kPickPixels * designUnitsPerPixel(), hits, false, true);
    const QList<Shape *> selection = currentSelection();
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    QList<Shape *> chosen;
    if (!shift && !ctrl) {
        if (selection.isEmpty() && hits.isEmpty())
            return;
        // The clicked shape is already the whole selection; going on would add an undo step that
        // changes nothing.
        if (hits.size() == 1 && selection == hits)
            return;
        chosen = hits;
    } else {
        if (hits.isEmpty())
            return;
        chosen = selection;
        bool changedList = false;
        // Shift adds, Ctrl toggles and both together remove. With A and B selected and B and C
        // hit, Shift gives A, B, C, Ctrl gives A, C, and both give A.
        for (Shape *h : std::as_const(hits)) {
            const bool in = chosen.contains(h);
            if (shift && !ctrl && !in) {
                chosen.append(h);
                changedList = true;
            } else if (ctrl && !shift) {
                if (in)
                    chosen.removeAll(h);
                else
                    chosen.append(h);
                changedList = true;
            } else if (shift && ctrl && in) {
                chosen.removeAll(h);
                changedList = true;
            }
        }
        // Ctrl alone always changes something once a shape is hit, so only the Shift cases can end
        // up with nothing done.
        if (shift && !changedList)
            return;
    }
    // Runs backwards so that removing an entry does not shift those still to be checked. As chosen
    // may contain the old selection, bitmaps and groups already selected drop out as well.
    for (int i = int(chosen.size()) - 1; i >= 0; --i) {
        const ShapeType t = chosen.at(i)->type();
        if (t == ShapeType::Bitmap || t == ShapeType::Group)
            chosen.removeAt(i);
    }
    // An empty result keeps the selection: this tool never deselects.
    if (!chosen.isEmpty())
        appState().undoManager->push(new UndoChangeSelection(chosen));
}

void StartPointsTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    const Rect2 visible(viewRect[0], viewRect[1], viewRect[2], viewRect[3]);
    for (Shape *s : currentSelection()) {
        if (!s->bounds().intersects(visible))
            continue;
        PathShape *path = s->toPath();
        if (!path || path->verts.isEmpty())
            continue;
        const QTransform toScreen = worldTransform(s).toQTransform(view);
        if (path->isMultiPart())
            drawParts(painter, path, toScreen);
        else
            drawStarts(painter, path, toScreen);
    }
}

void StartPointsTool::drawParts(QPainter *painter, PathShape *path, const QTransform &toScreen)
{
    const QBrush firstStart(QColor(0, 128, 0, 128));
    const QBrush partEnd(QColor(128, 0, 0, 128));
    painter->setPen(QColor(0, 0, 0, 128));
    auto square = [&](int vertex, const QBrush &brush) {
        const Vert &v = path->verts.at(vertex);
        const QPointF c = mapped(toScreen, v.x, v.y);
        painter->setBrush(brush);
        painter->drawRect(QRectF(c.x() - 4.0, c.y() - 4.0, 8.0, 8.0));
    };
    // A part ends where a segment's end is not the next one's start, with the last segment
    // compared to the first. For 0-1, 1-2, 3-4 the square at 0 is green, and those at 2, 3 and 4
    // are dark red.
    const int n = int(path->prims.size());
    for (int i = 0; i < n; ++i) {
        const Prim &prim = path->prims.at(i);
        const int previousEnd = path->prims.at(i == 0 ? n - 1 : i - 1).end;
        if (i == 0)
            square(prim.start, firstStart);
        else if (prim.start != previousEnd)
            square(prim.start, partEnd);
        if (prim.end != path->prims.at((i + 1) % n).start)
            square(prim.end, partEnd);
    }
}

void StartPointsTool::drawStarts(QPainter *painter, PathShape *path, const QTransform &toScreen)
{
    const int count = int(path->verts.size());
    // An unset start, or one beyond the present vertices, is shown at vertex 0 without altering
    // the path.
    const int s = path->startVertex < 0 || path->startVertex >= count ? 0 : path->startVertex;
    const bool closed = path->isClosed();
    for (int k = 0; k < count; ++k) {
        const Vert &v = path->verts.at(k);
        const QPointF p = mapped(toScreen, v.x, v.y);
        if (k == s)
            continue; // the arrow goes on top, below
        // Squares appear only on nodes that can become the start: all of them on a closed path,
        // just the two ends on an open one.
        if (closed || k == 0 || k == count - 1) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(64, 0, 0, 128));
            painter->drawRect(QRectF(p.x() - 3.0, p.y() - 3.0, 6.0, 6.0));
        }
    }

    // The aim point: the next point in the direction of travel.
    const bool forward = closed ? path->direction == 0 : s == 0;
    const Vert &sv = path->verts.at(s);
    Point2 aim(sv.x, sv.y);
    const Prim *leaving = nullptr;
    const Prim *arriving = nullptr;
    for (const Prim &prim : std::as_const(path->prims)) {
        if (prim.start == s && !leaving)
            leaving = &prim;
        if (prim.end == s && !arriving)
            arriving = &prim;
    }
    // On a curve the handle gives the direction in which the path leaves the node; on a line the
    // neighbouring vertex does. Indices wrap: of 4 vertices, 3 is followed by 0, and going back
    // from 0 gives (0 + 3) % 4 = 3. Adding count - 1 keeps the number from going negative.
    if (forward) {
        if (leaving && leaving->isCubic())
            aim = Point2(sv.c0x, sv.c0y);
        else
            aim = Point2(path->verts.at((s + 1) % count).x, path->verts.at((s + 1) % count).y);
    } else {
        if (arriving && arriving->isCubic())
            aim = Point2(sv.c1x, sv.c1y);
        else
            aim = Point2(path->verts.at((s + count - 1) % count).x, path->verts.at((s + count - 1) % count).y);
    }
    const QPointF p = mapped(toScreen, sv.x, sv.y);
    const QPointF q = mapped(toScreen, aim.x, aim.y);
    // Grey tells that no start is chosen and vertex 0 is only the default; blue marks a chosen
    // one.
    const QImage arrow(path->startVertex < 0 ? QStringLiteral(":/res/icons/direction-e-grey.png")
                                             : QStringLiteral(":/res/icons/direction-e-blue.png"));
    if (arrow.isNull())
        return;
    // Measured between mapped points, so a turned or mirrored view is accounted for. Screen y
    // grows downwards and rotate turns clockwise there, so the angle needs no change of sign: from
    // (10,10) to (10,30) it is 90 and the arrow points down.
    const qreal degrees = std::atan2(q.y() - p.y(), q.x() - p.x()) * 180.0 / M_PI;
    const QImage turned = arrow.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    // Rotation changes the image's size, so it is centred by the turned image's width and height;
    // using the source's would shift the arrow off the node.
    painter->drawImage(QPointF(std::floor(p.x()) - turned.width() / 2, std::floor(p.y()) - turned.height() / 2),
                       turned);
}
