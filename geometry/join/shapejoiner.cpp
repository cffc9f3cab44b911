// Joining loose paths end to end: copies are joined in batches of their own
// first, then everything once more, each batch searching free ends through
// cells of end points that follow the joins as they happen.

#include "geometry/join/shapejoiner.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "geometry/join/duplicatefinder.h"
#include "geometry/join/endpointcells.h"
#include "geometry/join/fetchahead.h"
#include "geometry/join/undoclosegaps.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/spatialgrid.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// One free end in world coordinates: the end point and the point that gives
// the direction the path arrives from there.
struct FreeEnd
{
    Point2 point;
    Point2 toward;
};

bool validPrim(const PathShape *path, const Prim &p)
{
    const int n = int(path->verts.size());
    return p.start >= 0 && p.start < n && p.end >= 0 && p.end < n;
}

// The end of the path's first part ([0]) and its start ([1]). For a curve
// the direction comes from its second control point at either end.
bool freeEnds(const Shape *shape, const PathShape *path, FreeEnd out[2])
{
    int first = 0, previous = 0;
    if (!path->findPartBreak(first, previous))
        return false;
    const Prim &last = path->prims.at(previous);
    const Prim &start = path->prims.at(first);
    if (!validPrim(path, last) || !validPrim(path, start))
        return false;
    const Matrix2 m = shape->globalTransform();
    auto control = [&](const Prim &p) {
        const Vert &e = path->verts.at(p.end);
        return Point2(e.c1x, e.c1y);
    };
    out[0].point = m.map(path->vertexPoint(last.end));
    out[0].toward = m.map(last.isCubic() ? control(last) : path->vertexPoint(last.start));
    out[1].point = m.map(path->vertexPoint(start.start));
    out[1].toward = m.map(start.isCubic() ? control(start) : path->vertexPoint(start.end));
    return true;
}

// Whether the path's primitives run as one chain, by vertex index as its
// ends are read (isMultiPart compares positions): then its free ends are
// the only ones any path joined from it can have. A path of several parts
// may show another break once joined.
bool oneChain(const PathShape *path)
{
    const qsizetype n = path->prims.size();
    for (qsizetype k = 1; k < n; ++k)
        if (path->prims.at(k).start != path->prims.at(k - 1).end)
            return false;
    return true;
}

// In double precision, as PathShape::joinWith measures: a float distance
// could come out just below the one the join then refuses as too far.
double distance(const Point2 &p, const Point2 &q)
{
    const double dx = double(p.x) - q.x;
    const double dy = double(p.y) - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The gap handed to the join: the next float above the distance, so that
// no rounding on either side makes the join refuse the pair it was given.
float gapFor(double d)
{
    return std::nextafter(float(d), std::numeric_limits<float>::max());
}

// What a batch's search reads of a filed path before taking it as a partner.
struct Filed
{
    int entry;
    int position; // in the batch's output
    Shape *shape;
    const LayerPaletteEntry *layer;
    FreeEnd ends[2];
};

using JoinCells = EndPointCells<Filed>;

// The order a batch's search visits the places of its output. Paths whose
// ends lie apart never meet, nor do the paths joined from them, so the
// batch falls into groups that may meet only among themselves: each group
// is searched in the order of its places, as a walk over all the places
// would, and the groups one after another as the walk over the cells meets
// them. The search then reads cells, filings and paths near those it just
// read instead of all over the design. Without grouping: every place in turn.
//
// entryAt: the entry of each place, -1 for none, of count entries. The
// groups are joined by ends a little further apart than the tolerance, so
// that no rounding of a joined path's ends splits a group that may meet.
std::vector<int> walkOrder(const JoinCells &cells, int count, const std::vector<int> &entryAt,
                           bool groupable, float tolerance)
{
    std::vector<int> order;
    const int places = int(entryAt.size());
    const double reach = double(tolerance) * (1.0 + 1e-4) + 1e-4;
    // A reach past the floats finds no cells at all.
    if (!groupable || !std::isfinite(float(reach))) {
        order.resize(size_t(places));
        for (int k = 0; k < places; ++k)
            order[size_t(k)] = k;
        return order;
    }
    std::vector<int> parent(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        parent[size_t(k)] = k;
    auto root = [&parent](int k) {
        while (parent[size_t(k)] != k) {
            parent[size_t(k)] = parent[size_t(parent[size_t(k)])];
            k = parent[size_t(k)];
        }
        return k;
    };
    std::vector<char> met(static_cast<size_t>(count), 0);
    cells.forEachLaidOut([&](const Filed &a) {
        if (met[size_t(a.entry)])
            return;
        met[size_t(a.entry)] = 1;
        for (const FreeEnd &end : a.ends)
            cells.collect(end.point, float(reach), [&](const Filed &b) {
                if (b.entry == a.entry)
                    return;
                for (const FreeEnd &other : b.ends)
                    if (std::abs(double(end.point.x) - other.point.x) <= reach
                        && std::abs(double(end.point.y) - other.point.y) <= reach) {
                        const int ra = root(a.entry), rb = root(b.entry);
                        if (ra != rb)
                            parent[size_t(std::max(ra, rb))] = std::min(ra, rb);
                        return;
                    }
            });
    });
    // Each group's places in their order, the groups by their roots.
    std::vector<int> start(static_cast<size_t>(count) + 1, 0);
    for (int k = 0; k < count; ++k) {
        parent[size_t(k)] = root(k);
        ++start[size_t(parent[size_t(k)]) + 1];
    }
    for (int k = 0; k < count; ++k)
        start[size_t(k) + 1] += start[size_t(k)];
    std::vector<int> members(static_cast<size_t>(count));
    {
        std::vector<int> next(start.begin(), start.end() - 1);
        for (int i = 0; i < places; ++i)
            if (const int k = entryAt[size_t(i)]; k >= 0)
                members[size_t(next[size_t(parent[size_t(k)])]++)] = i;
    }
    order.reserve(size_t(count));
    std::vector<char> &taken = met;
    std::fill(taken.begin(), taken.end(), 0);
    auto take = [&](int group) {
        if (taken[size_t(group)])
            return;
        taken[size_t(group)] = 1;
        order.insert(order.end(), members.begin() + start[size_t(group)],
                     members.begin() + start[size_t(group) + 1]);
    };
    cells.forEachLaidOut([&](const Filed &f) { take(parent[size_t(f.entry)]); });
    // Paths filed nowhere, each a group of its own.
    for (int k = 0; k < count; ++k)
        take(parent[size_t(k)]);
    return order;
}

} // namespace

ShapeJoiner::~ShapeJoiner()
{
    progressDialog.reset();
    qDeleteAll(newShapes);
}

bool ShapeJoiner::isJoinable(Shape *shape) const
{
    return shape && shape->type() == ShapeType::Path && !shape->parent
           && !(recordUndo && shape->isLocked());
}

void ShapeJoiner::discardJoined()
{
    qDeleteAll(newShapes);
    newShapes.clear();
    consumedShapes.clear();
    consumedLeaves.clear();
    consumedLeafCount = 0;
}

bool ShapeJoiner::cancel()
{
    progressDialog.reset();
    discardJoined();
    return false;
}

bool ShapeJoiner::joinBatch(const QList<Shape *> &batch, int progressBase, QList<Shape *> &output)
{
    return joinBatch(batch, progressBase, output, nullptr, true);
}

bool ShapeJoiner::joinBatch(const QList<Shape *> &batch, int progressBase, QList<Shape *> &output,
                            std::vector<int> *places, bool keepJoinedInSet)
{
    output = batch;
    const int n = int(output.size());
    // What the search asks of every path, worked out in one visit: whether
    // it is searched from, whether it can be a partner (joinable, with
    // primitives and free ends), its layer, its free ends, where the grid
    // files it, and its place in the output. A joined path gets an entry of
    // its own; merged ones are marked dead.
    // Whether a path was joined in this run, before this batch or in it:
    // the batch's own join the new-shapes set only when it ends (or is
    // cancelled), so that merging one again, the common case, costs no set
    // lookups.
    enum class Made : char { No, Before, InBatch };
    struct Entry
    {
        Shape *shape = nullptr;
        int position = -1;
        bool searched = false;
        bool open = false;
        bool filed = false;
        Made made = Made::No;
        const LayerPaletteEntry *layer = nullptr;
        FreeEnd ends[2];
        Point2 filedAt[2];
    };
    std::vector<Entry> entries;
    // Every join adds an entry and there are fewer joins than paths: no
    // growth copies the entries mid-run.
    entries.reserve(2 * size_t(n) + 1);
    // Apart from the entries: a search reads it for every candidate. 0 for
    // a merged path, else 1 + its Made.
    std::vector<char> alive;
    alive.reserve(entries.capacity());
    std::vector<int> entryAt(size_t(n), -1);
    // Whether the search may visit the paths in groups (see below): every
    // path searched from is filed and runs as one chain.
    bool groupable = true;
    auto describe = [this, &entries, &alive, &groupable](Shape *s, int position, Made made) {
        Entry e;
        e.shape = s;
        e.position = position;
        e.made = made;
        e.layer = s->cutIndexPtr();
        const bool closed = s->isClosed();
        if (isJoinable(s) && !s->toPath()->prims.isEmpty()) {
            PathShape *path = s->toPath();
            e.searched = !closed;
            e.open = freeEnds(s, path, e.ends);
            e.filed = e.open && JoinCells::filedEnds(s, path, e.filedAt);
            groupable = groupable && (!e.open || (e.filed && oneChain(path)));
        }
        entries.push_back(e);
        alive.push_back(char(1 + int(made)));
        return int(entries.size()) - 1;
    };
    auto filedOf = [&entries](int entry) {
        const Entry &e = entries[size_t(entry)];
        return Filed{entry, e.position, e.shape, e.layer, {e.ends[0], e.ends[1]}};
    };
    // The paths are described in the order they lie in memory, so their
    // entries follow that order too. The union of their finite world bounds
    // is formed in the order of their places, as spatialgrid::unionBounds
    // forms it: each step rounds.
    const std::vector<fetchahead::Placed> byAddress = fetchahead::memoryOrder(output);
    const auto described = qsizetype(byAddress.size());
    auto shapeByAddress = [&byAddress](qsizetype k) { return byAddress[size_t(k)].shape; };
    std::vector<Rect2> boundsAt(static_cast<size_t>(n));
    for (qsizetype t = 0; t < described; ++t) {
        // Their slots by place lie out of that order.
        if (t + 2 * fetchahead::kPlaces < described) {
            const uint32_t ahead = byAddress[size_t(t + 2 * fetchahead::kPlaces)].input;
            __builtin_prefetch(&entryAt[ahead], 1);
            __builtin_prefetch(&boundsAt[ahead], 1);
            if (places)
                __builtin_prefetch(places->data() + ahead);
        }
        fetchahead::walk(t, described, shapeByAddress);
        Shape *s = byAddress[size_t(t)].shape;
        const int i = int(byAddress[size_t(t)].input);
        const bool before = places ? (*places)[size_t(i)] == kJoined
                                   : !newShapes.isEmpty() && newShapes.contains(s);
        entryAt[size_t(i)] = describe(s, i, before ? Made::Before : Made::No);
        boundsAt[size_t(i)] = s->bounds();
    }
    Rect2 extent;
    bool anyBounds = false;
    for (int i = 0; i < n; ++i) {
        const Rect2 &b = boundsAt[size_t(i)];
        if (entryAt[size_t(i)] < 0 || !spatialgrid::isFinite(b))
            continue;
        if (anyBounds)
            extent.unite(b);
        else
            extent = b;
        anyBounds = true;
    }
    JoinCells cells;
    if (anyBounds)
        cells.setExtent(extent, fixedEndGrid ? 0 : n);
    for (const Entry &e : entries)
        if (e.filed) {
            cells.count(e.filedAt[0]);
            cells.count(e.filedAt[1]);
        }
    cells.startPlacing();
    for (int k = 0; k < int(entries.size()); ++k)
        if (const Entry &e = entries[size_t(k)]; e.filed) {
            cells.place(filedOf(k), e.filedAt[0]);
            cells.place(filedOf(k), e.filedAt[1]);
        }

    const std::vector<int> order = walkOrder(cells, int(entries.size()), entryAt, groupable, tolerance);

    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    std::vector<const Filed *> near;
    auto keepJoined = [&]() {
        for (int k = 0; k < n; ++k)
            if (entryAt[size_t(k)] >= 0 && entries[size_t(entryAt[size_t(k)])].made == Made::InBatch)
                newShapes.insert(output.at(k));
    };
    // The searches of the paths ahead, in two steps: their cells, then
    // what the cells file.
    auto fetchSearch = [&](int step, bool filings) {
        if (step >= int(order.size()))
            return;
        const int at = order[size_t(step)];
        if (entryAt[size_t(at)] < 0)
            return;
        const Entry &e = entries[size_t(entryAt[size_t(at)])];
        if (!e.open)
            return;
        for (const FreeEnd &end : e.ends) {
            if (filings)
                cells.fetchFilings(end.point);
            else
                cells.fetchCell(end.point);
        }
    };
    const int steps = int(order.size());
    auto shapeInOrder = [&output, &order](qsizetype k) { return output.at(order[size_t(k)]); };
    // What the walk keeps by place is read out of its order too: the
    // places' slots come first, twice as far ahead as their shapes, and
    // each entry with its shape.
    auto fetchPlace = [&](int at) {
        __builtin_prefetch(output.constData() + at);
        __builtin_prefetch(&entryAt[size_t(at)]);
        if (places)
            __builtin_prefetch(places->data() + at);
    };
    for (int step = 0; step < steps;) {
        if (step + 2 * fetchahead::kPlaces < steps)
            fetchPlace(order[size_t(step + 2 * fetchahead::kPlaces)]);
        fetchahead::walk(step, steps, shapeInOrder);
        if (step + fetchahead::kPlaces < steps)
            if (const int e = entryAt[size_t(order[size_t(step + fetchahead::kPlaces)])]; e >= 0) {
                __builtin_prefetch(&entries[size_t(e)]);
                __builtin_prefetch(reinterpret_cast<const char *>(&entries[size_t(e)]) + sizeof(Entry) - 1);
            }
        fetchSearch(step + 8, false);
        fetchSearch(step + 4, true);
        const int i = order[size_t(step)];
        Shape *a = output.at(i);
        if (!a) {
            ++step;
            continue;
        }
        const int entryA = entryAt[size_t(i)];
        const Entry ea = entries[size_t(entryA)];
        if (!ea.searched) {
            ++step;
            continue;
        }
        if (progressDialog
            && (progressIntervalMs <= 0 || sinceUpdate.elapsed() > progressIntervalMs)) {
            progressDialog->setValue(progressBase + step);
            sinceUpdate.restart();
            if (progressDialog->wasCanceled()) {
                keepJoined();
                return false;
            }
        }
        if (!ea.open) {
            ++step;
            continue;
        }

        double bestDistance = tolerance;
        float bestScore = 1e23f;
        int winner = -1;
        const Filed *won = nullptr;
        for (const FreeEnd &end : ea.ends) {
            Point2 along = end.point - end.toward;
            along.normalize();
            // Each live partner once, earlier places in the output first, so
            // that a tie between equal ends always goes the same way.
            near.clear();
            cells.collect(end.point, tolerance, [&](const Filed &f) {
                if (alive[size_t(f.entry)] && f.entry != entryA && f.layer == ea.layer) {
                    // A partner is joined next: it is fetched while the
                    // others are measured.
                    __builtin_prefetch(f.shape);
                    fetchPlace(f.position);
                    // Its ends are searched from next if it wins.
                    for (const FreeEnd &e : f.ends)
                        cells.fetchCell(e.point);
                    near.push_back(&f);
                }
            });
            // A live path holds its place alone: one filed twice comes
            // twice in a row.
            std::sort(near.begin(), near.end(), [](const Filed *x, const Filed *y) {
                return x->position < y->position;
            });
            near.erase(std::unique(near.begin(), near.end(),
                                   [](const Filed *x, const Filed *y) {
                                       return x->entry == y->entry;
                                   }),
                       near.end());
            for (const Filed *fb : near) {
                const int b = fb->entry;
                for (const FreeEnd &other : fb->ends) {
                    const Point2 &at = other.point;
                    // The distance is at least either offset: a far end is
                    // passed over without the root.
                    if (std::abs(double(end.point.x) - at.x) > bestDistance
                        || std::abs(double(end.point.y) - at.y) > bestDistance)
                        continue;
                    const double d = distance(end.point, at);
                    if (!(d <= bestDistance))
                        continue;
                    Point2 into = other.toward - other.point;
                    into.normalize();
                    const float score = 1.0f - (along.x * into.x + along.y * into.y);
                    if (d < bestDistance || score < bestScore) {
                        bestDistance = d;
                        bestScore = score;
                        winner = b;
                        won = fb;
                    }
                }
            }
        }
        if (winner < 0) {
            ++step;
            continue;
        }
        Shape *b = won->shape;
        const int positionB = won->position;
        // The joined path is searched from again, from ends among these:
        // their cells were fetched with the candidates, their filings
        // arrive while the paths are joined.
        for (const FreeEnd &end : won->ends)
            cells.fetchFilings(end.point);
        PathShape *joined = a->toPath()->joinWith(b->toPath(), gapFor(bestDistance), kCloseTolerance);
        if (!joined) {
            ++step;
            continue;
        }
        output[i] = joined;
        output[positionB] = nullptr;
        entryAt[size_t(positionB)] = -1;
        const Made mergedMade[2] = {ea.made, Made(alive[size_t(winner)] - 1)};
        alive[size_t(winner)] = 0;
        alive[size_t(entryA)] = 0;
        for (int k = 0; k < 2; ++k) {
            Shape *merged = k == 0 ? a : b;
            if (mergedMade[k] == Made::No) {
                const int leaf = places ? (*places)[size_t(k == 0 ? i : positionB)] : kNotALeaf;
                if (leaf >= 0 && !consumedLeaves[size_t(leaf)]) {
                    consumedLeaves[size_t(leaf)] = 1;
                    ++consumedLeafCount;
                } else if (leaf < 0) {
                    consumedShapes.insert(merged);
                }
                continue;
            }
            if (mergedMade[k] == Made::Before)
                newShapes.remove(merged);
            delete merged;
        }
        if (places) {
            (*places)[size_t(i)] = kJoined;
            (*places)[size_t(positionB)] = kNotALeaf;
        }
        entryAt[size_t(i)] = describe(joined, i, Made::InBatch);
        if (const Entry &e = entries[size_t(entryAt[size_t(i)])]; e.filed) {
            cells.file(filedOf(entryAt[size_t(i)]), e.filedAt[0]);
            cells.file(filedOf(entryAt[size_t(i)]), e.filedAt[1]);
        }
        // The same index again: the joined path may reach further.
    }
    if (keepJoinedInSet)
        keepJoined();
    return true;
}

bool ShapeJoiner::joinShapes()
{
    // The tolerance may come from a preference; gap closing would bridge
    // every gap under one that is not a number.
    if (!(tolerance >= 0.0f) || !std::isfinite(tolerance)) {
        qWarning() << "Join shapes: unusable tolerance" << tolerance;
        return true;
    }
    // A shape listed twice would be merged twice. Each input and leaf
    // carries its place: the leaf index where it is one (see kNotALeaf).
    QList<Shape *> input;
    std::vector<int> inputPlaces;
    QList<Shape *> leaves;
    // Where each leaf stands, needed only once a group brings leaves that
    // may also be listed on their own.
    QHash<Shape *, int> leafIndex;
    bool grouped = false;
    input.reserve(inputShapes.size());
    inputPlaces.reserve(size_t(inputShapes.size()));
    leaves.reserve(inputShapes.size());
    auto addLeaf = [&](Shape *m, bool joinable) {
        if (!joinable)
            return kNotALeaf;
        if (grouped) {
            if (const auto at = leafIndex.constFind(m); at != leafIndex.cend())
                return at.value();
            leafIndex.insert(m, int(leaves.size()));
        }
        leaves.append(m);
        return int(leaves.size()) - 1;
    };
    // What the walk in list order asks of each input, read in the order the
    // shapes lie in memory: a listed shape again next to its first listing
    // there (the sort keeps the order of equal addresses), whether it is a
    // group or a joinable path, and the array the inputs share, as the undo
    // step needs it (none when two name different arrays). The paths'
    // bounds are worked out while each is at hand: the search for copies
    // reads them next.
    enum Kind : char { Repeat, Group, Joinable, Other };
    std::vector<char> kinds(size_t(inputShapes.size()), Repeat);
    ArrayShape *array = nullptr;
    bool arraysDiffer = false;
    {
        const std::vector<fetchahead::Placed> byAddress = fetchahead::memoryOrder(inputShapes);
        const auto count = qsizetype(byAddress.size());
        auto shapeByAddress = [&byAddress](qsizetype k) { return byAddress[size_t(k)].shape; };
        for (qsizetype t = 0; t < count; ++t) {
            fetchahead::walk(t, count, shapeByAddress);
            Shape *s = byAddress[size_t(t)].shape;
            if (t > 0 && byAddress[size_t(t) - 1].shape == s)
                continue;
            if (recordUndo && s->owningArray && !arraysDiffer) {
                arraysDiffer = array && array != s->owningArray;
                array = arraysDiffer ? nullptr : s->owningArray;
            }
            char &kind = kinds[byAddress[size_t(t)].input];
            if (s->type() == ShapeType::Group) {
                kind = Group;
                continue;
            }
            kind = isJoinable(s) ? Joinable : Other;
            if (s->type() == ShapeType::Path)
                s->bounds();
        }
    }
    for (qsizetype k = 0; k < inputShapes.size(); ++k) {
        const char kind = kinds[size_t(k)];
        if (kind == Repeat)
            continue;
        Shape *s = inputShapes.at(k);
        input.append(s);
        if (kind == Group) {
            if (!grouped) {
                grouped = true;
                leafIndex.reserve(inputShapes.size());
                for (qsizetype j = 0; j < leaves.size(); ++j)
                    leafIndex.insert(leaves.at(j), int(j));
            }
            for (Shape *m : static_cast<GroupShape *>(s)->leafShapes())
                addLeaf(m, isJoinable(m));
            inputPlaces.push_back(kNotALeaf);
        } else {
            inputPlaces.push_back(addLeaf(s, kind == Joinable));
        }
    }
    DuplicateFinder finder;
    finder.inputShapes = leaves;
    QList<Shape *> matches;
    finder.find(kDuplicateTolerance, &matches);

    if (showProgress) {
        ProgressDialogRequest request;
        request.context = "JoinShapes";
        request.label = "Join Lines";
        request.minimum = 0;
        request.maximum = int(input.size());
        request.minimumWidth = 300;
        request.minimumDurationMs = 100;
        request.cancelButton = true;
        progressDialog = openProgressDialog(request);
        if (progressDialog)
            progressDialog->setValue(0);
    }
    newShapes.clear();
    consumedShapes.clear();
    consumedLeaves.assign(size_t(leaves.size()), 0);
    consumedLeafCount = 0;

    QList<Shape *> results;
    std::vector<int> places;
    auto appendOutput = [&results, &places](const QList<Shape *> &out, const std::vector<int> &outPlaces) {
        for (qsizetype k = 0; k < out.size(); ++k)
            if (out.at(k)) {
                results.append(out.at(k));
                places.push_back(outPlaces[size_t(k)]);
            }
    };
    const QList<Shape *> &dups = finder.duplicates;
    if (!dups.isEmpty()) {
        if (!grouped)
            for (qsizetype j = 0; j < leaves.size(); ++j)
                leafIndex.insert(leaves.at(j), int(j));
        // Each batch holds at most one copy of any shape, so no copy is
        // joined onto the shape it lies on.
        std::vector<char> taken(size_t(dups.size()), 0);
        std::vector<char> takenLeaves(size_t(leaves.size()), 0);
        int base = 0;
        for (;;) {
            QList<Shape *> batch;
            std::vector<int> batchPlaces;
            QSet<Shape *> usedMatches;
            for (qsizetype k = 0; k < dups.size(); ++k) {
                if (taken[size_t(k)] || usedMatches.contains(matches.at(k)))
                    continue;
                taken[size_t(k)] = 1;
                usedMatches.insert(matches.at(k));
                batch.append(dups.at(k));
                const int leaf = leafIndex.value(dups.at(k), kNotALeaf);
                batchPlaces.push_back(leaf);
                if (leaf >= 0)
                    takenLeaves[size_t(leaf)] = 1;
            }
            if (batch.isEmpty())
                break;
            QList<Shape *> out;
            if (!joinBatch(batch, base, out, &batchPlaces, true))
                return cancel();
            appendOutput(out, batchPlaces);
            base += int(batch.size());
            if (base >= dups.size())
                break;
        }
        QList<Shape *> rest;
        std::vector<int> restPlaces;
        for (qsizetype j = 0; j < leaves.size(); ++j)
            if (!takenLeaves[size_t(j)]) {
                rest.append(leaves.at(j));
                restPlaces.push_back(int(j));
            }
        QList<Shape *> out;
        if (!joinBatch(rest, base, out, &restPlaces, true))
            return cancel();
        appendOutput(out, restPlaces);
        for (qsizetype k = 0; k < input.size(); ++k)
            if (inputPlaces[size_t(k)] == kNotALeaf) {
                results.append(input.at(k));
                places.push_back(kNotALeaf);
            }
    } else {
        results = input;
        places = std::move(inputPlaces);
    }

    // The joined paths of the final pass are found by their places.
    QList<Shape *> finalOutput;
    if (!joinBatch(results, 0, finalOutput, &places, false))
        return cancel();
    bool joinedAny = false;
    for (qsizetype i = 0; i < finalOutput.size() && !joinedAny; ++i)
        joinedAny = finalOutput.at(i) && places[size_t(i)] == kJoined;
    const bool changed =
        consumedLeafCount > 0 || !consumedShapes.isEmpty() || !newShapes.isEmpty() || joinedAny;

    QList<Shape *> selection;
    QList<Shape *> added; // the joined paths among them
    QList<UndoCloseGaps *> gapSteps;
    for (qsizetype i = 0; i < finalOutput.size(); ++i) {
        fetchahead::walk(i, finalOutput.size(), [&finalOutput](qsizetype k) { return finalOutput.at(k); });
        Shape *s = finalOutput.at(i);
        if (!s)
            continue;
        selection.append(s);
        const bool joined = places[size_t(i)] == kJoined;
        if (joined)
            added.append(s);
        if (!isJoinable(s))
            continue;
        if (!recordUndo || joined) {
            s->toPath()->closeGaps(tolerance, false);
            continue;
        }
        // A path that stays in the document: its closing is undone with
        // the join.
        auto *step = new UndoCloseGaps(s->toPath(), tolerance);
        if (step->changed)
            gapSteps.append(step);
        else
            delete step;
    }
    progressDialog.reset();

    // Every joined path still alive is in the selection now.
    newShapes.clear();
    QList<Shape *> consumed; // in the order of the leaves
    for (qsizetype j = 0; j < leaves.size(); ++j)
        if (consumedLeaves[size_t(j)] || (!consumedShapes.isEmpty() && consumedShapes.contains(leaves.at(j))))
            consumed.append(leaves.at(j));
    consumedLeaves.clear();
    consumedLeafCount = 0;
    if (!recordUndo) {
        resultList = selection;
        // The merged leaves, and any other merged path the sets hold.
        for (Shape *s : std::as_const(consumed))
            if (consumedShapes.isEmpty() || !consumedShapes.contains(s))
                delete s;
        qDeleteAll(consumedShapes);
        consumedShapes.clear();
        return true;
    }
    consumedShapes.clear();
    if (!changed && gapSteps.isEmpty())
        return true;

    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    // Inside a caller's group (Trim, Add line) that group keeps its own name.
    if (undo.openGroups.count == 1)
        undo.setGroupName(QStringLiteral("Join shapes"));
    for (UndoCloseGaps *step : std::as_const(gapSteps))
        undo.push(step);
    if (changed) {
        undo.push(new UndoChangeSelection(selection));
        if (!added.isEmpty())
            undo.push(new UndoAddNewShapes(added, array, false));
        if (!consumed.isEmpty())
            undo.push(new UndoDeleteShapes(consumed, false, false));
    }
    undo.endGroup();
    return true;
}
