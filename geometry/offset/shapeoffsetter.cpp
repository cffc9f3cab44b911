// The offsetter: input flattened to world paths, oriented from its containment
// tree, fed to Clipper in integer units, and the answer turned back into paths.

#include "geometry/offset/shapeoffsetter.h"

#include "app/core/debuglog.h"
#include "app/core/progress.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <new>
#include <cmath>
#include <limits>

namespace {

// The repeated offset's progress and its inner/outer dialog.
constexpr qint64 kProgressIntervalMs = 200;
constexpr int kTreeDialogMax = 1000;
// Floor for progressArea, which compute() divides by: the sum stays 0 when no containment tree is
// built.
constexpr float kMinProgressArea = 0.01f;

// Arc tolerance in engine units: finer for shrinking and small offsets.
constexpr float kFineArcBelow = 0.2f;
constexpr double kFineArcTolerance = 0.8;
constexpr double kArcTolerance = 2.0;
// A multiple of the distance: at 2 mm a mitred tip may reach 20 mm from its vertex before Clipper
// squares it off.
constexpr double kMiterLimit = 10.0;

// Start-point choice of the sorted contours.
constexpr float kSameDirectionBias = 1.025f;
constexpr float kNoGap = 0.00001f;
constexpr float kNoCost = 1e26f;

constexpr double kInt32Min = double(std::numeric_limits<int32_t>::min());
constexpr double kInt32Max = double(std::numeric_limits<int32_t>::max());

// Half away from zero, kept in the 32-bit range; false for a coordinate that
// is not finite.
bool toEngine(float mm, double scale, ClipperLib::cInt &out)
{
    // At a scale of 1000, 0.0625 mm is 62.5 units and becomes 63; −0.0625 mm becomes −63.
    const double v = std::round(double(mm) * scale);
    // Tested before the clamp, which would turn an infinity into a plausible limit; casting a NaN
    // to an integer is undefined.
    if (!std::isfinite(v))
        return false;
    out = ClipperLib::cInt(std::clamp(v, kInt32Min, kInt32Max));
    return true;
}

int layerIndexOf(const CutSetting *layer)
{
    return layer->paletteEntry ? layer->paletteEntry->index : -1;
}

qint64 msOf(qint64 ns)
{
    return ns / 1000000;
}

} // namespace

ShapeOffsetter::ShapeOffsetter() = default;

ShapeOffsetter::~ShapeOffsetter()
{
    clear();
}

// The engine and the layer counts keep their old contents; prepare() sees the empty path list and
// renews them.
void ShapeOffsetter::clear()
{
    // The tree points into the paths: it goes first.
    tree.reset();
    paths.clear();
}

// Signed areas are added, so contours of opposite orientation offset each other: 100 and −36 give
// 64. compute() compares these sums to see whether a series still shrinks.
float ShapeOffsetter::totalArea(Shape *shape)
{
    if (!shape)
        return 0.0f;
    if (shape->type() == ShapeType::Group) {
        float sum = 0.0f;
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            sum += totalArea(c);
        return sum;
    }
    PathShape *path = shape->toPath();
    return path ? path->signedArea(nullptr) : 0.0f;
}

void ShapeOffsetter::addPolygon(const ClipperLib::Path &polygon, bool valid, bool closed)
{
    // The whole contour goes, since leaving out just the bad vertex would join its neighbours by
    // an edge the design does not have.
    if (!valid) {
        if (debugLogFlag)
            qDebug() << "Offset: contour with a coordinate that is not finite dropped";
        return;
    }
    engine.AddPath(polygon, ClipperLib::JoinType(joinType),
                   closed ? ClipperLib::etClosedPolygon : ClipperLib::EndType(openEndType));
}

// Walks groups down to their paths, counts each path's layer for resultLayer(), and gives the
// engine one polygon per unbroken run of line primitives.
void ShapeOffsetter::feedShape(Shape *shape)
{
    if (!shape)
        return;
    if (shape->type() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            feedShape(c);
        return;
    }
    PathShape *path = shape->toPath();
    if (!path)
        return;

    // The array layer's index is negative: it names no position to count at.
    if (path->layer && layerIndexOf(path->layer) >= 0) {
        const int index = layerIndexOf(path->layer);
        // Both lists grow together: a first index of 5 makes six entries, the unused ones holding
        // 0 and null.
        while (layerCounts.size() <= index)
            layerCounts.append(0);
        while (layersByIndex.size() <= index)
            layersByIndex.append(nullptr);
        ++layerCounts[index];
        layersByIndex[index] = path->layer;
    }

    const bool closed = path->isClosed();
    const QList<Vert> &v = path->verts;
    // The engine copies what it is given: one list serves every polygon.
    ClipperLib::Path &polygon = m_polygon;
    polygon.clear();
    bool valid = true;
    auto append = [&](const Vert &p) {
        ClipperLib::IntPoint q;
        // The old flag is part of the result, so one bad point marks the contour until the next
        // one starts.
        valid = toEngine(p.x, scale, q.X) && toEngine(p.y, scale, q.Y) && valid;
        polygon.push_back(q);
    };
    // No accepted primitive starts at −1, so the first one opens a polygon.
    int previousEnd = -1;
    for (const Prim &p : std::as_const(path->prims)) {
        if (!p.isLine() || p.start < 0 || p.end < 0 || p.start >= v.size() || p.end >= v.size())
            continue;
        if (p.start != previousEnd) {
            if (!polygon.empty())
                addPolygon(polygon, valid, closed);
            polygon.clear();
            valid = true;
            append(v.at(p.start));
        }
        // The closing line of a closed contour adds its first point again; Clipper drops that
        // repeat for closed polygons.
        append(v.at(p.end));
        previousEnd = p.end;
    }
    if (!polygon.empty())
        addPolygon(polygon, valid, closed);
}

// Works in two cached stages: flattened, oriented paths, kept while the tolerance stays the same,
// and the engine's input, kept while corner style and outerOnly do too. A new distance alone
// therefore reuses both. The shapes list itself is not compared, so clear() must come before a
// changed input is offset.
void ShapeOffsetter::prepare()
{
    const float t = coarse ? kCoarseTolerance : std::min(outputTolerance(), kFineToleranceCap);
    progressArea = 0.0f;
    m_preparedAnew = false;

    if (paths.empty() || cachedTolerance != t) {
        m_preparedAnew = true;
        clear();
        QList<Shape *> flat;
        for (Shape *s : std::as_const(shapes))
            if (s)
                Shape::collectWorldPaths(s, flat, t);
        // The order is that of flat, because the tree's nodes are matched to these paths by index,
        // here and when feeding with outerOnly.
        paths.reserve(size_t(flat.size()));
        for (Shape *s : std::as_const(flat))
            paths.emplace_back(static_cast<PathShape *>(s));

        // Without the tree, contours keep the orientation they came with and outerOnly has nothing
        // to filter by.
        if (!skipInnerOuter) {
            ProgressDialogRequest request;
            request.context = "CutBuilder";
            request.label = "Computing Inner/Outer shapes...";
            request.minimum = 0;
            request.maximum = kTreeDialogMax;
            request.minimumWidth = 300;
            request.minimumDurationMs = 300;
            request.cancelButton = false;
            std::unique_ptr<Progress> dialog = quiet ? nullptr : openProgressDialog(request);

            tree = std::make_unique<PathTree>();
            tree->logTiming = false;
            tree->includeOpen = false;
            tree->build(flat, false, false, true, dialog.get(), 0, kTreeDialogMax);

            // Outer contours (even depth) counter-clockwise, holes clockwise,
            // which is what the engine reads as material and hole.
            for (qsizetype i = 0; i < tree->nodes.size() && i < qsizetype(paths.size()); ++i) {
                const PathTreeNode *node = tree->nodes.at(i);
                if (!node->path)
                    continue;
                const bool odd = (node->depth % 2) != 0;
                const float a = std::fabs(node->area);
                if ((node->area >= 0.0f && odd) || (node->area < 0.0f && !odd)) {
                    node->path->reverse();
                    progressArea -= a;
                } else {
                    progressArea += a;
                }
            }
            if (dialog)
                dialog->setValue(kTreeDialogMax);
        }
        cachedTolerance = t;
    }

    progressArea = std::max(progressArea, kMinProgressArea);

    // Clipper stores the join type with each path it is given, so another corner style needs a new
    // feeding although the flattened paths can stay.
    if (m_preparedAnew || joinType != fedJoinType || outerOnly != fedOuterOnly) {
        fedJoinType = joinType;
        fedOuterOnly = outerOnly;
        // AddPath adds to what the engine holds; without this the earlier contours would be offset
        // along with the new ones.
        engine.Clear();
        // Counted afresh with every feeding, so that the result layer reflects
        // what was offset this time.
        layerCounts.clear();
        layersByIndex.clear();
        for (size_t i = 0; i < paths.size(); ++i) {
            // A depth above 0 means the contour lies inside another one: of a ring, only the
            // outside is fed.
            if (outerOnly && tree && qsizetype(i) < tree->nodes.size()
                && tree->nodes.at(qsizetype(i))->depth > 0)
                continue;
            feedShape(paths[i].get());
        }
    }
}

// The layer most of the fed paths are on. A tie goes to the lower index: counts 2, 5, 5 pick index
// 1. Null when no fed path had a layer with an index of 0 or more.
CutSetting *ShapeOffsetter::resultLayer() const
{
    int best = -1;
    for (int i = 0; i < layerCounts.size(); ++i)
        if (layerCounts.at(i) > 0 && (best < 0 || layerCounts.at(i) > layerCounts.at(best)))
            best = i;
    if (best >= 0 && best < layersByIndex.size())
        return layersByIndex.at(best);
    for (CutSetting *layer : layersByIndex)
        if (layer)
            return layer;
    return nullptr;
}

// Gives a bare path for one polygon and a group for several; null means no polygon was left or the
// run was cancelled, and a partly built group is freed on the way out.
std::unique_ptr<Shape> ShapeOffsetter::buildStep(const ClipperLib::Paths &polygons,
                                                 CutSetting *layer) const
{
    std::unique_ptr<GroupShape> group;
    if (polygons.size() > 1)
        group = std::make_unique<GroupShape>();
    std::unique_ptr<PathShape> single;
    const bool fit = !coarse && fitArcs == 1;
    for (const ClipperLib::Path &poly : polygons) {
        if (cancelled())
            return nullptr;
        if (poly.empty())
            continue;
        auto path = std::make_unique<PathShape>();
        path->layer = layer;
        QList<Vert> verts;
        QList<Prim> prims;
        verts.reserve(qsizetype(poly.size()));
        prims.reserve(qsizetype(poly.size()));
        for (const ClipperLib::IntPoint &p : poly)
            verts.append(Vert(float(double(p.X) / scale), float(double(p.Y) / scale)));
        const int n = int(verts.size());
        // Clipper does not repeat the first point, so the ring is closed by hand: four points give
        // 0–1, 1–2, 2–3 and then 3–0. A single point gets no primitive at all.
        for (int i = 0; i + 1 < n; ++i)
            prims.append(Prim(Prim::Line, i, i + 1));
        if (!prims.isEmpty())
            prims.append(Prim(Prim::Line, n - 1, 0));
        path->verts = VertList(verts);
        path->prims = PrimList(prims);
        path->invalidate();
        if (fit)
            path->fitArcs(outputTolerance() / 4.0f);
        if (group)
            group->addChild(path.release(), false);
        else
            single = std::move(path);
    }
    if (group) {
        // Once for the whole group: each add on its own would walk every child.
        group->invalidate();
        return group;
    }
    return single;
}

// Offsets the shapes once, or with repeat as a series of rings, and leaves the answer in result.
// That stays null after a cancel, when memory runs out, or when nothing is left of the shapes.
void ShapeOffsetter::compute(bool coarseFlattening, uint8_t fitArcsMode)
{
    coarse = coarseFlattening;
    fitArcs = fitArcsMode;
    result.reset();
    outOfMemory = false;
    switch (cornerStyle) {
    case OffsetCorner_Round:
        joinType = ClipperLib::jtRound;
        openEndType = ClipperLib::etOpenRound;
        break;
    case OffsetCorner_Square:
        joinType = ClipperLib::jtSquare;
        openEndType = ClipperLib::etOpenSquare;
        break;
    case OffsetCorner_Mitre:
        joinType = ClipperLib::jtMiter;
        openEndType = ClipperLib::etOpenButt;
        break;
    default:
        break;
    }

    QElapsedTimer timer;
    timer.start();
    QElapsedTimer interval;
    interval.start();
    prepare();
    const qint64 prepNs = timer.nsecsElapsed();
    if (cancelled())
        return;

    engine.ArcTolerance = distance < kFineArcBelow ? kFineArcTolerance : kArcTolerance;
    engine.MiterLimit = kMiterLimit;

    // Must follow prepare(), whose feeding fills the layer counts.
    CutSetting *layer = resultLayer();
    // A distance that does not shrink never empties the series: its step 0
    // is all there is.
    const bool series = repeat && distance < 0.0f;
    std::vector<std::unique_ptr<Shape>> steps;
    float previousArea = progressArea;
    qint64 engineNs = 0;
    qint64 stepsNs = 0;

    // Each step offsets the original input by k times the distance, not the ring before it, so
    // rounding does not add up. At −2 mm a series runs 0, −2, −4 and so on; a single offset runs k
    // = 1 only.
    for (int k = repeat ? 0 : 1;; ++k) {
        if (progress && interval.elapsed() > kProgressIntervalMs) {
            if (progressMax > progressMin) {
                const float r = float(progressMax - progressMin);
                // Area falls with the square of the size, so the root makes the bar advance
                // evenly: with a quarter of the area left the share is 0.5, and a range of 100
                // shows 50.
                const float share = std::sqrt(std::max(0.0f, previousArea / progressArea));
                float value = r - share * r;
                // An area figure that does not fit the series must not throw
                // the dialog out of its range.
                if (!(value >= 0.0f))
                    value = 0.0f;
                progress->setValue(progressMin + int(std::min(value, r)));
            } else {
                progress->setValue(progressMin + k % 4);
            }
            interval.restart();
        }

        if (cancelled())
            break;
        const qint64 stepStart = timer.nsecsElapsed();
        const float delta = float(double(float(k) * distance) * scale);
        ClipperLib::Paths polygons;
        // Beyond this the engine's own coordinates would leave its range.
        if (std::isfinite(delta) && std::fabs(delta) <= float(kInt32Max)) {
            try {
                // Inside the try, so that whatever standard exception the hook throws is handled
                // like one from the engine.
                if (engineFaultHook)
                    engineFaultHook(k);
                engine.Execute(polygons, double(delta));
            } catch (const std::bad_alloc &) {
                // Caught ahead of its base class std::exception: running out of memory discards
                // the whole series, while another failure only leaves this step empty.
                polygons.clear();
                outOfMemory = true;
            } catch (const std::exception &e) {
                polygons.clear();
                if (debugLogFlag)
                    qDebug() << "Offset failed:" << e.what();
            }
        } else if (debugLogFlag) {
            qDebug() << "Offset: distance out of range:" << distance;
        }
        const qint64 executed = timer.nsecsElapsed();
        engineNs += executed - stepStart;
        if (cancelled())
            break;
        std::unique_ptr<Shape> step = buildStep(polygons, layer);
        stepsNs += timer.nsecsElapsed() - stepStart;

        if (!repeat) {
            result = std::move(step);
            break;
        }
        // The normal end of a series: at this distance nothing is left of the shapes.
        if (!step)
            break;
        // At k = 0 previousArea is still the figure from prepare(), not a ring's, so comparing
        // starts at k = 1. The test is negated so that a NaN area also ends the series.
        const float area = totalArea(step.get());
        // A spacing too fine to move the integer grid gives the same contour
        // again; it would never run out.
        if (k > 0 && !(area < previousArea))
            break;
        previousArea = area;
        steps.push_back(std::move(step));
        if (!series)
            break;
        if (progress && progress->wasCanceled())
            break;
    }

    if (cancelled()) {
        result.reset();
        return;
    }
    // A series cut short by memory is not the offset asked for; its rings
    // are freed, not sorted.
    if (outOfMemory)
        return;
    if (repeat && !steps.empty()) {
        auto group = std::make_unique<GroupShape>();
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            group->addChild(it->release(), false);
        // Sorted before any reversal, which then turns the finished order round as a whole.
        sortResults(group.get());
        if (reverseOrder) {
            const int n = group->childCount();
            // The second-last back to the first, each appended at the end.
            QList<Shape *> order;
            for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
                order.append(c);
            // With A, B, C, D, moving C, then B, then A to the end gives D, C, B, A. The pointers
            // were listed beforehand because positions in the group shift with each move.
            for (int i = n - 2; i >= 0; --i) {
                group->removeChild(order.at(i), false);
                group->addChild(order.at(i), false);
            }
        }
        group->invalidate();
        result = std::move(group);
    }

    if (debugLogFlag)
        qDebug() << "Offset prep:" << msOf(prepNs) << "compute:" << msOf(engineNs)
                 << "build:" << msOf(stepsNs);
}

// Empties the group and refills it with bare paths, inner contours before the ones around them,
// each starting near where the previous one ended. The grouping by step is lost.
void ShapeOffsetter::sortResults(GroupShape *group)
{
    QElapsedTimer timer;
    timer.start();

    // Only paths remain, breadth first; emptied groups are deleted. What is
    // out of the group is held here until it goes back, so that memory
    // running out on the way frees it instead of losing it.
    std::vector<std::unique_ptr<Shape>> pending;
    const auto takeChildren = [&pending](GroupShape *from) {
        while (Shape *c = from->firstChild()) {
            // The slot is made first: if growing the vector throws, the child still belongs to its
            // group.
            pending.emplace_back();
            from->removeChild(c, false);
            pending.back().reset(c);
        }
    };
    takeChildren(group);
    // Indexed, because takeChildren appends to pending during the loop: iterators would become
    // invalid, and the appended children are visited by this same loop.
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i]->type() == ShapeType::Group) {
            takeChildren(static_cast<GroupShape *>(pending[i].get()));
            pending[i].reset();
        }
    std::vector<std::unique_ptr<Shape>> leaves;
    QList<Shape *> contours;
    for (std::unique_ptr<Shape> &s : pending)
        if (s) {
            // A contour has the same index in contours, in leaves and in the tree's nodes;
            // everything below relies on that.
            contours.append(s.get());
            leaves.push_back(std::move(s));
        }

    PathTree order;
    order.fastContainment = true;
    order.build(contours, false, false, true, progress, progressMin, progressMin + 3);

    // The tree is consumed leaf by leaf and never re-parents: depths stay as
    // built, so the deepest-first order is one stable sort, and a parent is
    // due once its last child is done.
    const qsizetype n = order.nodes.size();
    std::vector<qsizetype> byDepth(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        byDepth[size_t(i)] = i;
    std::stable_sort(byDepth.begin(), byDepth.end(), [&order](qsizetype a, qsizetype b) {
        return order.nodes.at(a)->depth > order.nodes.at(b)->depth;
    });
    std::vector<bool> done(size_t(n), false);
    std::vector<int> childrenLeft(size_t(n), 0);
    for (qsizetype i = 0; i < n; ++i)
        childrenLeft[size_t(i)] = int(order.nodes.at(i)->children.size());

    bool first = true;
    Point2 lastEnd;
    Point2 lastDirection;
    for (qsizetype pick : byDepth) {
        // Climbs from a contour to its parent as soon as the last child is placed. If A holds B
        // and C, B holds D and C holds E, the order is D, B, E, C, A; depth alone would give D, E,
        // B, C, A and jump between the branches.
        for (qsizetype at = pick; at >= 0 && !done[size_t(at)];) {
            PathTreeNode *node = order.nodes.at(at);
            done[size_t(at)] = true;
            auto *path = static_cast<PathShape *>(contours.at(at));
            // An empty path is deleted but still counted off at its parent below, so the parent
            // comes due in its usual place.
            if (path->prims.isEmpty()) {
                leaves[size_t(at)].reset();
            } else {
                if (!first) {
                    float best = kNoCost;
                    int bestPrim = 0;
                    for (int j = 0; j < path->prims.size(); ++j) {
                        const Point2 d = path->vertexPoint(path->prims.at(j).start) - lastEnd;
                        const float len = d.length();
                        // Distance weighted by the turn it takes: 10 mm straight ahead costs 0.25,
                        // sideways 10.25, straight back 20.25. The bias above 1 keeps the cost
                        // positive and lets distance count even straight ahead.
                        const float cost =
                            len > kNoGap
                                ? len * (kSameDirectionBias
                                         - (d.x * lastDirection.x + d.y * lastDirection.y) / len)
                                : len;
                        if (cost < best) {
                            best = cost;
                            bestPrim = j;
                        }
                    }
                    if (bestPrim != 0)
                        path->rotateStartTo(bestPrim);
                }
                first = false;
                // Read after the rotation, which changes the primitive that comes last.
                const Prim &last = path->prims.last();
                lastEnd = path->vertexPoint(last.end);
                const Point2 dir = lastEnd - path->vertexPoint(last.start);
                const float len = dir.length();
                // A last line of no length gives a zero direction; the next contour's start is
                // then chosen by distance alone.
                lastDirection = len > 0.0f ? Point2(dir.x / len, dir.y / len) : Point2();
                group->addChild(leaves[size_t(at)].release(), false);
            }
            const PathTreeNode *parent = node->parent;
            if (!parent)
                break;
            const qsizetype parentAt = parent->index;
            if (--childrenLeft[size_t(parentAt)] > 0)
                break;
            at = parentAt;
        }
    }
    order.clear();
    group->invalidate();

    if (debugLogFlag)
        qDebug() << "Offset post-sort took:" << int(timer.elapsed());
}
