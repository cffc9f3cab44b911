// The fillet tool: the corner checks, the rounding and its restoration.

#include "ui/tools/outline/fillettool.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/laserevent.h"
#include "app/core/linemath.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undoconverttopath.h"
#include "model/undo/undofillet.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoreplaceshapes.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/node/nodeedittool.h"
#include "ui/tools/selectiontool.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kCursorFillet = 4;
constexpr int kCursorNoSpace = 6;
// Shown over an existing rounding arc, where a click brings the sharp corner back.
constexpr int kCursorCorner = 7;
// Compared with the cosine between the two sides: 0.9999 is about 0.8 degrees, so sides that
// nearly continue or nearly fold back on each other are refused.
constexpr float kParallel = 0.9999f;
constexpr float kPi = 3.14159265358979f;

// A null shape counts as a Group and is refused.
bool filletable(const Shape *shape)
{
    switch (shape ? shape->type() : ShapeType::Group) {
    case ShapeType::Path:
    case ShapeType::Rect:
    case ShapeType::Polygon:
    case ShapeType::Star:
    case ShapeType::DualStar: return true;
    default: return false;
    }
}

Point2 vertPoint(const Vert &v)
{
    return Point2(v.x, v.y);
}

QPointF toQ(const Point2 &p)
{
    return QPointF(p.x, p.y);
}

// The cubic of segment k in world coordinates; false for a line.
bool worldCubic(const PathShape *path, const Matrix2 &world, int k, QPointF out[4])
{
    if (path->prims[k].type != Prim::Cubic)
        return false;
    Point2 c[4];
    path->getBezierPoints(k, c);
    for (int i = 0; i < 4; ++i)
        out[i] = toQ(world.map(c[i]));
    return true;
}

// False for a line and for a curve that is no circular arc; centre and radius, in world units,
// mean something only when it is true.
bool arcOf(const PathShape *path, const Matrix2 &world, int k, QPointF &centre, double &radius)
{
    QPointF c[4];
    return worldCubic(path, world, k, c) && bezierToArc(c[0], c[1], c[2], c[3], centre, radius);
}

} // namespace

// Solves a corner between two straight lines directly, in world coordinates. Unlike
// generalCornerCheck it accepts a negative r, which cuts an arc centred on the corner itself. out
// is already filled when the answer is FilletNoRoom, so callers must go by the result.
int straightCornerCheck(Shape *shape, int vertex, float r, StraightCorner &out)
{
    if (!filletable(shape) || r == 0.0f)
        return FilletNotPossible;
    PathShape *path = shape->toPath();
    if (!path)
        return FilletNotPossible;
    const int count = int(path->prims.size());
    if (count < 2 || path->verts.size() < 3)
        return FilletNotPossible;
    // The last segment is the fallback, and the test on pi.end below refuses it if it does not end
    // at the vertex.
    int i = count - 1;
    for (int k = 0; k < count - 1; ++k) {
        if (path->prims[k].end == vertex) {
            i = k;
            break;
        }
    }
    // The wrap also happens on an open path; there the test that pi ends where pj starts turns the
    // pair down.
    const int j = (i + 1) % count;
    const Prim &pi = path->prims[i];
    const Prim &pj = path->prims[j];
    if (pi.end != pj.start || pi.end != vertex || vertex < 0 || vertex >= path->verts.size())
        return FilletNotPossible;
    if (pi.type != Prim::Line || pj.type != Prim::Line)
        return FilletCurvedSide;
    const Matrix2 world = shape->globalTransform();
    const Point2 a = world.map(vertPoint(path->verts[pi.start]));
    const Point2 c = world.map(vertPoint(path->verts[vertex]));
    const Point2 b = world.map(vertPoint(path->verts[pj.end]));
    // Both directions point away from the corner, u back along the incoming side and w on along
    // the outgoing one.
    const Point2 u = (a - c).normalized();
    const Point2 w = (b - c).normalized();
    const float x = u.x * w.x + u.y * w.y;
    // A straight line (or a side of no length) has no corner to round.
    if (std::fabs(x) >= kParallel || u.length() == 0.0f || w.length() == 0.0f)
        return FilletNotPossible;
    const float theta = std::acos(x);
    out.incoming = i;
    out.outgoing = j;
    out.corner = c;
    out.turn = (w.x * u.y - w.y * u.x) < 0.0f;
    if (r >= 0.0f) {
        const Point2 bisector = (u + w).normalized();
        // The centre lies on the bisector, where its distance to both sides is r. For a right
        // angle and r = 2 that is 2 / sin(45°), about 2.83, so sides along the axes from (0, 0)
        // give (2, 2).
        out.centre = c + bisector * (r / std::sin(theta / 2.0f));
        if (out.turn) {
            // The tangent points are the centre moved by r at right angles to each side, towards
            // that side; turn picks which of the two perpendiculars that is.
            out.tangentIn = out.centre + Point2(u.y, -u.x) * r;
            out.tangentOut = out.centre + Point2(-w.y, w.x) * r;
        } else {
            out.tangentIn = out.centre + Point2(-u.y, u.x) * r;
            out.tangentOut = out.centre + Point2(w.y, -w.x) * r;
        }
    } else {
        out.centre = c;
        // r is negative here, so subtracting moves along the side: r = -2 gives the point 2 units
        // from the corner.
        out.tangentIn = c - u * r;
        out.tangentOut = c - w * r;
    }
    float t1 = 0.0f;
    float t2 = 0.0f;
    distanceToLineParam(out.tangentIn, c, a, t1);
    distanceToLineParam(out.tangentOut, c, b, t2);
    // The parameters run from 0 at the corner to 1 at the side's far end. A tangent point 2 units
    // out on a side 1 unit long gives 2, and the arc does not fit.
    if (t1 < 0.0f || t1 > 1.0f || t2 < 0.0f || t2 > 1.0f)
        return FilletNoRoom;
    return FilletPossible;
}

// Returns the arc as groups of four Bezier points in world coordinates, running from tangentIn to
// tangentOut for either sign of r and either turn.
QList<Point2> straightCornerArc(const StraightCorner &k, float r)
{
    const Point2 d1 = k.tangentIn - k.centre;
    const Point2 d2 = k.tangentOut - k.centre;
    float g1 = 0.0f;
    float g2 = 0.0f;
    if ((r >= 0.0f && !k.turn) || (r < 0.0f && k.turn)) {
        g1 = std::atan2(d2.y, d2.x);
        g2 = std::atan2(d1.y, d1.x);
    } else {
        g1 = std::atan2(d1.y, d1.x);
        g2 = std::atan2(d2.y, d2.x);
    }
    if (g1 > kPi)
        g1 -= 2.0f * kPi;
    // Keeps g2 at or below g1, so the difference is the arc's sweep even where the angles pass
    // through 180 degrees.
    if (g1 < g2)
        g2 -= 2.0f * kPi;
    QList<Point2> points;
    if (!k.turn)
        arcToBeziers(k.centre, std::fabs(r), g2, g1, points);
    else
        arcToBeziers(k.centre, std::fabs(r), g1, g2, points);
    // With a negative r the angles above run from tangentOut to tangentIn. Reversing the whole
    // list turns the curve round and keeps each group of four together.
    if (r < 0.0f)
        std::reverse(points.begin(), points.end());
    return points;
}

// Finds the run of segments around k that lie on one circle and accepts it as a rounded corner
// only if straight lines on both sides would meet in a point when extended. first may be greater
// than last, as the run can pass the list's end. Both can be changed even when the answer is
// false.
bool roundingArcRun(Shape *shape, int k, int &first, int &last)
{
    if (!shape || shape->type() != ShapeType::Path)
        return false;
    PathShape *path = shape->toPath();
    if (!path)
        return false;
    const int n = int(path->prims.size());
    if (k < 0 || k >= n)
        return false;
    const Matrix2 world = shape->globalTransform();
    QPointF centre;
    double radius = 0.0;
    if (!arcOf(path, world, k, centre, radius))
        return false;
    // Centre and radius both have to agree, since one arc may be stored as several cubics whose
    // fitted values differ slightly.
    auto sameArc = [&](int s) {
        QPointF c;
        double rr = 0.0;
        return arcOf(path, world, s, c, rr) && std::hypot(c.x() - centre.x(), c.y() - centre.y()) <= FilletTool::kArcMatch
               && std::fabs(rr - radius) < FilletTool::kArcMatch;
    };
    // Neighbours only count where one segment starts at the other's end.
    auto next = [&](int s) { return (s + 1) % n; };
    // Adding n first keeps the index from going negative: with n = 4 the segment before 0 is 3.
    auto prev = [&](int s) { return (s + n - 1) % n; };
    auto joined = [&](int a, int b) { return path->prims[a].end == path->prims[b].start; };
    first = last = k;
    int length = 1;
    // The length limit ends the walk on a full circle, where each next segment matches again; such
    // a path is then refused for having no sides.
    while (length < n && joined(last, next(last)) && sameArc(next(last))) {
        last = next(last);
        ++length;
    }
    while (length < n && joined(prev(first), first) && sameArc(prev(first))) {
        first = prev(first);
        ++length;
    }
    if (length >= n)
        return false;
    const int p = prev(first);
    const int q = next(last);
    // Two different lines are needed: an arc closed by a single line has the same segment on both
    // sides and no corner to go back to.
    if (p == q || !joined(p, first) || !joined(last, q) || path->prims[p].type != Prim::Line
        || path->prims[q].type != Prim::Line)
        return false;
    const QPointF p0 = toQ(world.map(vertPoint(path->verts[path->prims[p].start])));
    const QPointF p1 = toQ(world.map(vertPoint(path->verts[path->prims[p].end])));
    const QPointF q0 = toQ(world.map(vertPoint(path->verts[path->prims[q].start])));
    const QPointF q1 = toQ(world.map(vertPoint(path->verts[path->prims[q].end])));
    QPointF x;
    // Parallel sides, as at the round end of a slot, have no meeting point.
    if (!lineIntersectionD(p0, p1, q0, q1, x))
        return false;
    double tp = 0.0;
    double tq = 0.0;
    distanceToLineParamD(x, p0, p1, tp);
    distanceToLineParamD(x, q0, q1, tq);
    // The sides must meet past the end of p and before the start of q. With p from (0, 10) to (0,
    // 2) and q from (2, 0) to (10, 0) they meet at (0, 0), giving 1.25 and -0.25. The small slack
    // absorbs rounding.
    return tp >= 1.0 - 1e-6 && tq <= 1e-6;
}

// The radius field is shown for as long as the tool lives; the destructor hides it again.
FilletTool::FilletTool(EditWindow *canvas) : UITool(canvas)
{
    if (canvas && canvas->host())
        canvas->host()->showFilletRadius(true);
}

FilletTool::~FilletTool()
{
    if (canvas && canvas->host())
        canvas->host()->showFilletRadius(false);
}

// Without a host the radius is 0, which both corner checks refuse, so nothing can be rounded.
float FilletTool::radius() const
{
    return canvas && canvas->host() ? canvas->host()->filletRadius() : 0.0f;
}

// Also sets straightCorner and, for the general method, general. roundPath later chooses its
// method by straightCorner, so a call for another corner in between changes what it does.
int FilletTool::classify(Shape *shape, int vertex)
{
    StraightCorner corner;
    const float r = radius();
    const int result = straightCornerCheck(shape, vertex, r, corner);
    straightCorner = result == FilletPossible;
    if (straightCorner)
        return result;
    // Tried after any refusal of the straight check, not just for curves: a straight side that is
    // too short may still be passed over to reach the segments beyond it.
    return generalCornerCheck(shape, vertex, r, general);
}

namespace {

template <typename T>
bool sameList(const std::vector<T> &kept, const QList<T> &now)
{
    // Sizes are compared first, and an empty list never reaches memcmp. Comparing bytes can at
    // worst call equal values different, such as 0.0 and -0.0, which only costs a new check.
    return size_t(now.size()) == kept.size()
           && (kept.empty() || std::memcmp(kept.data(), now.constData(), kept.size() * sizeof(T)) == 0);
}

} // namespace

// Keeps the last corner's answer so that moving the pointer over one corner does not repeat the
// search. Shape, vertex, radius, transform, vertices and segments must all be unchanged for the
// answer to be reused.
int FilletTool::hoverClassify(Shape *shape, int vertex)
{
    PathShape *path = shape ? shape->toPath() : nullptr;
    const float r = radius();
    const Matrix2 world = shape ? shape->globalTransform() : Matrix2::identity;
    CheckedCorner &c = checked;
    if (path && c.shape == shape && c.vertex == vertex && c.radius == r
        && std::memcmp(&c.world, &world, sizeof world) == 0 && sameList(c.verts, path->verts)
        && sameList(c.prims, path->prims)) {
        // classify sets these as a side effect, so a reused answer has to bring them back too, or
        // the release would round by the method of some other corner.
        straightCorner = c.straight;
        general = c.general;
        return c.result;
    }
    ++cornerChecks;
    const int result = classify(shape, vertex);
    // Cleared before refilling, so that a shape without a path leaves no old answer behind.
    c = CheckedCorner();
    if (path) {
        c.shape = shape;
        c.vertex = vertex;
        c.radius = r;
        c.world = world;
        // The lists are copied by value, so an edit made in place on the path shows up as a
        // difference at the next hover.
        c.verts.assign(path->verts.cbegin(), path->verts.cend());
        c.prims.assign(path->prims.cbegin(), path->prims.cend());
        c.result = result;
        c.straight = straightCorner;
        c.general = general;
    }
    return result;
}

void FilletTool::shapesChanged()
{
    // The kept answer holds a plain shape pointer, which must not outlive the shape: a new shape
    // could be given the same address.
    checked = CheckedCorner();
}

bool FilletTool::cancel()
{
    checked = CheckedCorner();
    return false;
}

// Chooses the cursor from what lies under the pointer and records the corner's classification,
// which mouseRelease needs before it will round.
void FilletTool::refresh()
{
    NodeRef node;
    const float s = designUnitsPerPixel();
    const float dn = findNearestNodeInSelection(hoverPoint, node, pickSize(), true);
    SegmentHit hit;
    const float ds = nearestSegmentInSelection(hoverPoint, hit, pickSize(), true, false);
    int first = -1;
    int last = -1;
    // The arc has to be strictly closer than the nearest node, so at an arc's end point, where
    // both distances are equal, the node wins.
    if (ds < dn && roundingArcRun(hit.shape, hit.segment, first, last)) {
        setCursorId(kCursorCorner);
        return;
    }
    // Distances are in design units while pickSize is in pixels, so s converts it and the reach
    // looks the same at any zoom.
    if (dn < pickSize() * s) {
        classification = hoverClassify(node.shape, node.vertex);
        setCursorId(classification == FilletPossible ? kCursorFillet
                    : classification == FilletNotPossible ? CursorArrow
                                                          : kCursorNoSpace);
        return;
    }
    setArrowCursor();
}

void FilletTool::mouseMove(Point2 &point)
{
    hoverPoint = point;
    refresh();
}

// Only notes what was pressed, either a rounding arc or a corner; the path is changed on release.
// The members are cleared first so that no index from an earlier press is left over.
void FilletTool::mousePress(Point2 &point)
{
    hoverPoint = pressPoint = point;
    target = nullptr;
    targetVertex = targetSegment = arcFirst = arcLast = -1;
    const float s = designUnitsPerPixel();
    NodeRef node;
    const float dn = findNearestNodeInSelection(point, node, pickSize(), true);
    SegmentHit hit;
    const float ds = nearestSegmentInSelection(point, hit, pickSize(), true, false);
    int first = -1;
    int last = -1;
    // The same preference for a closer arc as in refresh, but within the reach of kPressPixels, so
    // the cursor can promise a corner or arc that a press takes only from its own distance.
    if (ds < dn && ds < kPressPixels * s && roundingArcRun(hit.shape, hit.segment, first, last)) {
        target = hit.shape;
        targetSegment = hit.segment;
        arcFirst = first;
        arcLast = last;
    } else if (dn <= kPressPixels * s) {
        target = node.shape;
        targetVertex = node.vertex;
    }
}

void FilletTool::mouseRelease(Point2 &point)
{
    // A rounding arc is its own check: its restore does not wait on the
    // classification a corner hover left.
    if (target && targetSegment >= 0) {
        restoreCorner();
        target = nullptr;
        return;
    }
    // A corner that was pressed but not found possible falls through to the selection below.
    if (target && targetVertex >= 0 && classification == FilletPossible) {
        roundCorner();
        target = nullptr;
        return;
    }
    target = nullptr;
    selectAt(point);
}

// Pushes exactly one undo command when it returns true and none when false. vertex must be an
// index into this path, which for a shape just converted is the new path and not the shape.
bool FilletTool::roundPath(PathShape *path, int vertex)
{
    const float r = radius();
    if (!straightCorner) {
        // Checked again on the path itself: the radius or the path may have
        // changed since the hover, and a stale result would cut elsewhere.
        if (!(r > 0.0f) || generalCornerCheck(path, vertex, r, general) != FilletPossible)
            return false;
        PathShape *copy = roundedCopy(path, general, r);
        if (!copy)
            return false;
        // From here the command holds the copy; this method keeps no pointer to it.
        appState().undoManager->push(new UndoReplaceShapes({path}, {copy}, QCoreApplication::translate("FilletTool", "Round Corner")));
        return true;
    }
    StraightCorner corner;
    if (r == 0.0f || straightCornerCheck(path, vertex, r, corner) != FilletPossible)
        return false;
    QList<Point2> points = straightCornerArc(corner, r);
    if (points.isEmpty())
        return false;
    // The arc was computed in world coordinates, whereas the command works on a path that keeps
    // its transform, so the points go back to the path's own coordinates.
    const Matrix2 back = path->globalTransform().inverted();
    for (Point2 &p : points)
        p = back.map(p);
    appState().undoManager->push(new UndoFilletCorner(path, corner.incoming, points));
    return true;
}

// Rounds the target's corner in a single undo step. A shape that is not yet a path is converted
// first, inside one group with the rounding.
bool FilletTool::roundCorner()
{
    if (!target || targetVertex < 0)
        return false;
    UndoManager *undo = appState().undoManager;
    bool done = false;
    if (target->type() == ShapeType::Path) {
        done = roundPath(static_cast<PathShape *>(target), targetVertex);
    } else if (filletable(target)) {
        undo->beginGroup();
        undo->setGroupName(QStringLiteral("Radius corner"));
        auto *convert = new UndoConvertToPath(target);
        undo->push(convert);
        // The vertex index can only be carried over if the conversion gave exactly one path.
        if (convert->newPaths.size() == 1)
            done = roundPath(convert->newPaths.first(), targetVertex);
        undo->endGroup();
        // The shape stays what it was when its corner could not be rounded.
        if (!done) {
            // The group has to be closed before it can be undone as a whole. Clearing the redo
            // list then keeps the abandoned conversion from being offered again.
            undo->undo();
            undo->clearRedo();
        }
    }
    if (done)
        LaserEvent::send(RepaintCanvas);
    return done;
}

// Works from the run that mousePress stored in arcFirst and arcLast and passes on the two lines
// beside it, p and q.
bool FilletTool::restoreCorner()
{
    if (!target || target->type() != ShapeType::Path || arcFirst < 0)
        return false;
    auto *path = static_cast<PathShape *>(target);
    const int n = int(path->prims.size());
    // The wraps match those of roundingArcRun: a run from 3 to 0 in a path of 6 segments has its
    // sides at 2 and 1.
    const int p = (arcFirst + n - 1) % n;
    const int q = (arcLast + 1) % n;
    const Matrix2 world = path->globalTransform();
    QPointF x;
    // The point itself is not passed on; the call only makes sure that the two sides still meet
    // before a command is pushed.
    if (!lineIntersectionD(toQ(world.map(vertPoint(path->verts[path->prims[p].start]))),
                           toQ(world.map(vertPoint(path->verts[path->prims[p].end]))),
                           toQ(world.map(vertPoint(path->verts[path->prims[q].start]))),
                           toQ(world.map(vertPoint(path->verts[path->prims[q].end]))), x))
        return false;
    appState().undoManager->push(new UndoRemoveFillet(path, p, q));
    LaserEvent::send(RepaintCanvas);
    return true;
}

void FilletTool::selectAt(const Point2 &q)
{
    ProjectDocument *document = appState().document;
    if (!document)
        return;
    const AppPrefs &prefs = canvasPrefs();
    const float s = designUnitsPerPixel();
    QList<Shape *> hits;
    // The distance is divided by s to compare it in pixels: at 0.1 units per pixel a move of 0.3
    // units is 3 pixels. Below the threshold it is a click at the press point, otherwise a band
    // from there to q.
    if ((q - pressPoint).length() / s < prefs.dragSelThreshold)
        document->shapesAtPoint(pressPoint, prefs.clickSelTolerance() * s, hits, false, true);
    else
        document->shapesInsideRect(Rect2(pressPoint, q), hits, false);
    QList<Shape *> next;
    // A false answer leaves the selection as it is.
    if (!combinePicked(canvas->selectedShapes(), hits, heldKeyboardModifiers(), next))
        return;
    // Goes backwards so that removing an entry does not shift those still to be looked at.
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        if (!filletable(next[i]))
            next.removeAt(i);
    }
    // An empty result changes nothing, so a click on bare canvas keeps the current selection.
    if (!next.isEmpty())
        appState().undoManager->push(new UndoChangeSelection(next));
}

bool FilletTool::keyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F: {
        NodeRef node;
        // A distance of 1e25 or more is taken to mean that no node was found. classify is called
        // directly here, which sets straightCorner for the rounding that follows.
        if (findNearestNodeInSelection(hoverPoint, node, pickSize(), true) < 1e25f && canvas->host()
            && classify(node.shape, node.vertex) == FilletPossible) {
            target = node.shape;
            targetVertex = node.vertex;
            roundCorner();
            target = nullptr;
            targetVertex = -1;
        }
        // F counts as handled whether or not a corner was rounded.
        return true;
    }
    // These two keys are reported as handled and change nothing.
    case Qt::Key_D:
    case Qt::Key_T: return true;
    default: return false;
    }
}

// Marks the vertices of selected paths. Rectangles, polygons and stars get no marks, although
// their corners can be rounded too.
void FilletTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(64, 0, 0, 128));
    for (Shape *shape : canvas->selectedShapes()) {
        if (shape->type() != ShapeType::Path || !shape->bounds().intersects(visibleRect))
            continue;
        PathShape *path = shape->toPath();
        const Matrix2 world = shape->globalTransform();
        for (const Vert &v : path->verts) {
            const Point2 w = world.map(vertPoint(v));
            // The point is mapped to the screen before the square is built around it, so a mark
            // measures 6 pixels at any zoom.
            const QPointF c = view.map(QPointF(w.x, w.y));
            painter->drawRect(QRectF(c.x() - 3.0, c.y() - 3.0, 6.0, 6.0));
        }
    }
    painter->restore();
}
