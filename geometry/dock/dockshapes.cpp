// Docking in two phases: the analysis puts every edge that can block into the
// obstacle tree and collects the movers' leading edges; the docking rounds
// then move the movers by the smallest free distance until each has docked.

#include "geometry/dock/dockshapes.h"

#include "app/core/appstate.h"
#include "app/core/linemath.h"
#include "app/core/progress.h"
#include "geometry/dock/dockedge.h"
#include "geometry/dock/dockmessages.h"
#include "geometry/dock/shapefamily.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapecollect.h"
#include "model/shapes/shapeiterator.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <optional>

namespace {

constexpr const char *kContext = "DockShapes";
// Stands for an unlimited extent in the zone test.
constexpr float kUnlimited = 1e6f;
// How far an edge's midpoint steps back to ask which side the inside is.
constexpr float kFacingProbe = 0.001f;

QString tr(const char *text, const char *note = nullptr)
{
    return QCoreApplication::translate(kContext, text, note);
}

void appendEdgesOf(PathShape *path, int d, QList<DockEdge *> &out)
{
    const bool closed = path->isClosed();
    for (const Prim &p : path->prims.data()) {
        const Point2 a = path->vertexPoint(p.start);
        const Point2 b = path->vertexPoint(p.end);
        bool faces = true;
        if (closed) {
            if (d < 2 ? a.y == b.y : a.x == b.x) {
                faces = false;
            } else {
                Point2 mid((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
                switch (d) {
                case 0: mid.x -= kFacingProbe; break;
                case 1: mid.x += kFacingProbe; break;
                case 2: mid.y -= kFacingProbe; break;
                default: mid.y += kFacingProbe; break;
                }
                // The inside lies behind a leading edge.
                faces = path->containsPoint(mid, nullptr);
            }
        }
        if (faces)
            out.append(new DockEdge(a, b, d));
    }
}

void freeEdges(QList<DockEdge *> &edges)
{
    qDeleteAll(edges);
    edges.clear();
}

void insertAll(DockTree &tree, const QList<DockEdge *> &edges)
{
    for (DockEdge *e : edges)
        tree.insert(e);
}

// Whether o lies wholly behind e along motion d.
bool behind(const DockEdge &o, const DockEdge &e, int d)
{
    switch (d) {
    case 0: return std::max(o.p0.x, o.p1.x) < std::min(e.p0.x, e.p1.x);
    case 1: return std::min(o.p0.x, o.p1.x) > std::max(e.p0.x, e.p1.x);
    case 2: return std::max(o.p0.y, o.p1.y) < std::min(e.p0.y, e.p1.y);
    default: return std::min(o.p0.y, o.p1.y) > std::max(e.p0.y, e.p1.y);
    }
}

// The gap along motion d from e to o; false when the edges share no height
// (or width) at which both can be measured.
bool gapAlong(const DockEdge &o, const DockEdge &e, int d, float &gap)
{
    switch (d) {
    case 0: return segmentGapX(o.p0, o.p1, e.p0, e.p1, gap);
    case 1: return segmentGapX(e.p0, e.p1, o.p0, o.p1, gap);
    case 2: return segmentGapY(o.p0, o.p1, e.p0, e.p1, gap);
    default: return segmentGapY(e.p0, e.p1, o.p0, o.p1, gap);
    }
}

// The smallest non-negative gap from any leading edge to the obstacles;
// none when nothing lies in front, not even the wall. Negative gaps are
// overlaps and do not count.
std::optional<float> freeDistance(const DockTree &tree, const QList<DockEdge *> &leading, int d)
{
    std::optional<float> best;
    for (const DockEdge *e : leading) {
        for (const DockEdge *o = tree.firstOverlapping(*e); o; o = o->next) {
            if (!DockTree::overlapsAcross(*o, *e) || behind(*o, *e, d))
                continue;
            float gap = 0.0f;
            if (gapAlong(*o, *e, d, gap) && gap >= 0.0f && (!best || gap < *best))
                best = gap;
        }
    }
    return best;
}

Point2 offsetAlong(int d, float m)
{
    switch (d) {
    case 0: return {m, 0.0f};
    case 1: return {-m, 0.0f};
    case 2: return {0.0f, m};
    default: return {0.0f, -m};
    }
}

// True when some selected shape is blocked by o: o does not lie wholly behind
// it and their extents across the motion overlap. A shape wholly on the bed
// is not blocked by an obstacle reaching off it.
bool blocksSelection(Shape *o, const QList<Shape *> &selection, int d, const Rect2 &bed)
{
    const Rect2 ob = o->bounds();
    const bool oOnBed = bed.contains(ob);
    for (Shape *s : selection) {
        const Rect2 sb = s->bounds();
        if (bed.contains(sb) && !oOnBed)
            continue;
        bool ahead = false;
        switch (d) {
        case 0: ahead = ob.right() > sb.x; break;
        case 1: ahead = ob.x < sb.right(); break;
        case 2: ahead = ob.top() > sb.y; break;
        default: ahead = ob.y < sb.top(); break;
        }
        if (!ahead)
            continue;
        const bool across = d < 2 ? (ob.y < sb.top() && sb.y < ob.top())
                                  : (ob.x < sb.right() && sb.x < ob.right());
        if (across)
            return true;
    }
    return false;
}

// The shape can reach the wall it moves toward: it touches the bed extended
// without limit against the motion and lies wholly on the near side of the
// wall.
bool inDockZone(Shape *s, int d, float w, float h)
{
    const Rect2 b = s->bounds();
    const float u = kUnlimited;
    Rect2 meets, inside;
    switch (d) {
    case 0:
        meets = Rect2(-u, 0, w + u, h);
        inside = Rect2(-u, -u, w + u, 2 * u);
        break;
    case 1:
        meets = Rect2(0, 0, u, h);
        inside = Rect2(0, -u, u, 2 * u);
        break;
    case 2:
        meets = Rect2(0, -u, w, h + u);
        inside = Rect2(-u, -u, 2 * u, h + u);
        break;
    default:
        meets = Rect2(0, 0, w, u);
        inside = Rect2(-u, 0, 2 * u, u);
        break;
    }
    return b.intersects(meets) && inside.contains(b);
}

DockEdge *makeWall(int d, float w, float h)
{
    DockEdge *wall = nullptr;
    switch (d) {
    case 0: wall = new DockEdge({w, 0}, {w, h}, 1); break;
    case 1: wall = new DockEdge({0, 0}, {0, h}, 0); break;
    case 2: wall = new DockEdge({0, h}, {w, h}, 3); break;
    default: wall = new DockEdge({0, 0}, {w, 0}, 2); break;
    }
    wall->isWall = true;
    return wall;
}

// Selected shapes inside other selected shapes, by world outline. A group
// has no inner list and is never an inner shape; of two outlines that hold
// each other only the first keeps the second.
QHash<Shape *, QList<Shape *>> innerTable(const QList<Shape *> &selection, float tolerance)
{
    QHash<Shape *, QList<Shape *>> table;
    QHash<Shape *, std::shared_ptr<PathShape>> outlines;
    for (Shape *s : selection) {
        if (s->type() != ShapeType::Group && !outlines.contains(s))
            outlines.insert(s, std::shared_ptr<PathShape>(Shape::makeDockingPath(s, tolerance)));
    }
    for (Shape *outer : selection) {
        QList<Shape *> &inner = table[outer];
        const auto o = outlines.value(outer);
        if (!o || !o->isClosed())
            continue;
        for (Shape *s : selection) {
            const auto p = outlines.value(s);
            if (s == outer || !p || inner.contains(s) || table.value(s).contains(outer))
                continue;
            if (o->containsPath(p.get()))
                inner.append(s);
        }
    }
    return table;
}

} // namespace

int dockCommandDirection(DockCommand command, const AppPrefs &prefs)
{
    switch (command) {
    case DockCommand::Left: return prefs.axisReversedX ? 0 : 1;
    case DockCommand::Right: return prefs.axisReversedX ? 1 : 0;
    case DockCommand::Up: return prefs.axisReversedY ? 3 : 2;
    case DockCommand::Down: return prefs.axisReversedY ? 2 : 3;
    }
    return 1;
}

QList<DockEdge *> collectDockEdges(Shape *shape, int d)
{
    QList<DockEdge *> out;
    if (!shape)
        return out;
    if (ArrayShape *array = shape->owningArray) {
        // The whole array moves and blocks as one: its sources where they
        // stand and every copy it generates.
        for (Shape *source : array->sourceShapes()) {
            std::unique_ptr<Shape> copy(source->clone());
            copy->owningArray = nullptr;
            // A clone has no parent; keep the source's place on the bed.
            copy->setTransform(source->globalTransform());
            out.append(collectDockEdges(copy.get(), d));
        }
        for (Shape *generated : array->generatedShapes()) {
            std::unique_ptr<Shape> copy(generated);
            copy->owningArray = nullptr;
            out.append(collectDockEdges(copy.get(), d));
        }
        return out;
    }
    if (shape->type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            out.append(collectDockEdges(c, d));
        return out;
    }
    std::unique_ptr<PathShape> path(Shape::makeDockingPath(shape, outputTolerance()));
    if (path)
        appendEdgesOf(path.get(), d, out);
    return out;
}

void dockShapes(const QList<Shape *> &selection, int direction, const AppPrefs &prefs)
{
    if (selection.isEmpty() || direction < 0 || direction > 3)
        return;
    AppState &state = appState();
    const int d = direction;
    const int back = oppositeDockDirection(d);
    const float w = state.workspace.bedSize.x;
    const float h = state.workspace.bedSize.y;
    const Rect2 bed(0, 0, w, h);
    const bool asGroup = prefs.dockMoveAsGroup;
    const bool lockInner = prefs.dockLockInner;
    const float padding = prefs.dockPadding;

    // Analysis: inner shapes ride along and are no movers of their own.
    QHash<Shape *, QList<Shape *>> inner;
    // A shape listed twice moves once.
    QList<Shape *> reduced;
    for (Shape *s : selection)
        if (s && !reduced.contains(s))
            reduced.append(s);
    if (lockInner) {
        inner = innerTable(reduced, outputTolerance());
        QSet<Shape *> riders;
        for (const QList<Shape *> &list : std::as_const(inner))
            for (Shape *s : list)
                riders.insert(s);
        reduced.removeIf([&riders](Shape *s) { return riders.contains(s); });
    }

    QList<Shape *> family;
    for (Shape *s : selection)
        appendShapeFamily(family, s);
    const QSet<Shape *> excluded(family.cbegin(), family.cend());

    // Obstacle candidates; the copies of virtual arrays are ours.
    QList<Shape *> candidates;
    std::vector<std::unique_ptr<Shape>> arrayCopies;
    if (state.document) {
        ShapeIterator it(state.document->firstShape());
        for (Shape *s = it.current(); s; s = it.next(true) ? it.current() : nullptr) {
            if (excluded.contains(s) || s->type() == ShapeType::Group)
                continue;
            if (s->type() != ShapeType::VirtualArray) {
                candidates.append(s);
                continue;
            }
            for (Shape *copy : static_cast<ArrayShape *>(s)->generatedShapes()) {
                arrayCopies.emplace_back(copy);
                QList<Shape *> leaves;
                appendLeafShapes(leaves, copy);
                for (Shape *leaf : std::as_const(leaves))
                    if (!excluded.contains(leaf))
                        candidates.append(leaf);
            }
        }
    }

    ProgressDialogRequest analysisRequest;
    analysisRequest.context = kContext;
    analysisRequest.label = "Analyzing objects...";
    analysisRequest.minimum = 0;
    analysisRequest.maximum = int(candidates.size() + selection.size());
    std::unique_ptr<Progress> analysis = openProgressDialog(analysisRequest);

    DockTree tree(makeWall(d, w, h));
    int handled = 0;
    auto stepAnalysis = [&]() {
        if (!analysis)
            return false;
        analysis->setValue(++handled);
        return analysis->wasCanceled();
    };

    for (Shape *o : std::as_const(candidates)) {
        if (blocksSelection(o, reduced, d, bed))
            insertAll(tree, collectDockEdges(o, back));
        if (stepAnalysis()) {
            postDockMessage(tr("Docking operation cancelled"));
            return;
        }
    }

    QList<Shape *> movers;
    QHash<Shape *, QList<DockEdge *>> leading;
    int skipped = 0;
    auto freeLeading = [&leading]() {
        for (QList<DockEdge *> &edges : leading)
            freeEdges(edges);
        leading.clear();
    };
    for (Shape *s : std::as_const(reduced)) {
        if (!asGroup && !inDockZone(s, d, w, h)) {
            insertAll(tree, collectDockEdges(s, back));
            ++skipped;
        } else {
            QList<DockEdge *> edges = collectDockEdges(s, d);
            if (edges.isEmpty()) {
                insertAll(tree, collectDockEdges(s, back));
            } else {
                movers.append(s);
                leading.insert(s, edges);
            }
        }
        if (stepAnalysis()) {
            freeLeading();
            postDockMessage(tr("Docking operation cancelled"));
            return;
        }
    }
    analysis.reset();

    // Docking rounds.
    const int n = int(movers.size());
    postDockMessage(tr("Docking ") + QString::number(n) + tr(" objects"));
    ProgressDialogRequest dockingRequest;
    dockingRequest.context = kContext;
    dockingRequest.label = "Docking objects...";
    dockingRequest.minimum = 0;
    dockingRequest.maximum = n;
    std::unique_ptr<Progress> docking = openProgressDialog(dockingRequest);

    // The moves are collected in a group of their own and pushed whole: the
    // history folds a one-command group into its command, which could then
    // merge with (or cancel against) the user's previous move, and undoing
    // a cancelled docking would take that move back too.
    std::unique_ptr<UndoGroup> step;
    auto record = [&step](UndoNode *command) {
        if (!step) {
            step = std::make_unique<UndoGroup>();
            step->groupName = tr("Dock Shapes");
        }
        step->children.insertAfter(nullptr, command); // newest at the head
    };
    bool cancelled = false;
    while (!movers.isEmpty()) {
        if (docking) {
            docking->setValue(n - int(movers.size()));
            cancelled = docking->wasCanceled();
        }
        bool stopped = false;
        float minimum = FLT_MAX;
        Shape *candidate = nullptr;
        for (qsizetype i = 0; i < movers.size();) {
            Shape *m = movers.at(i);
            const std::optional<float> f = freeDistance(tree, leading.value(m), d);
            if (f && *f <= padding) {
                insertAll(tree, collectDockEdges(m, back));
                freeEdges(leading[m]);
                leading.remove(m);
                movers.removeAt(i);
                stopped = true;
                continue;
            }
            if (f && *f - padding < minimum) {
                minimum = *f - padding;
                candidate = m;
            }
            ++i;
        }
        if (!stopped) {
            if (!candidate)
                break;
            const Point2 offset = offsetAlong(d, minimum);
            record(new UndoMoveShapes(movers, offset));
            if (lockInner) {
                for (Shape *m : std::as_const(movers)) {
                    const QList<Shape *> riders = inner.value(m);
                    if (!riders.isEmpty())
                        record(new UndoMoveShapes(riders, offset));
                }
            }
            freeEdges(leading[candidate]);
            leading.remove(candidate);
            movers.removeOne(candidate);
            insertAll(tree, collectDockEdges(candidate, back));
            for (Shape *m : std::as_const(movers))
                for (DockEdge *e : std::as_const(leading[m]))
                    e->translate(offset);
        }
        if (asGroup || cancelled)
            break;
    }

    freeLeading();
    docking.reset();
    if (step) {
        if (UndoManager *undo = state.undoManager) {
            undo->push(step.release());
            if (cancelled)
                undo->undo();
        } else if (cancelled) {
            step->undo();
        }
    }
    if (cancelled) {
        postDockMessage(tr("Docking operation cancelled"));
        return;
    }
    QString text = QString::number(n) + tr(" shapes docked", "Number of shapes that have been docked");
    if (skipped != 0)
        text += QStringLiteral(", ") + QString::number(skipped) + tr(" skipped");
    postDockMessage(text);
}
