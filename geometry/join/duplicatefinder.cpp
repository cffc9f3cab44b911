// Duplicate search over shapes sorted by their bounds, so that only shapes of
// nearly the same place and size reach the geometric comparison.
//
// Past a few thousand shapes the search waits on memory more than it
// computes: the sorted order has nothing to do with where the shapes lie.
// So every read of the shapes themselves happens in memory order (their
// bounds first, then the world primitives of the shapes likely to be
// compared, kept in one buffer), and the search in sorted order walks only
// compact arrays and that buffer.

#include "geometry/join/duplicatefinder.h"

#include "app/core/progress.h"
#include "app/core/rect2.h"
#include "geometry/join/fetchahead.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/spatialgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using WorldPrim = PathShape::WorldPrim;

using fetchahead::Placed;

// A float's bits as an unsigned number of the same order; -0 is taken as 0,
// the two comparing equal.
uint32_t orderedBits(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    if (u == 0x80000000u)
        u = 0;
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// The bounds as two numbers that compare as the search order does: larger
// x first, then larger y; and larger width first, then larger height.
uint64_t descending(float first, float second)
{
    return (uint64_t(~orderedBits(first)) << 32) | ~orderedBits(second);
}

// What the sort moves: the place key and the place in the input; the size
// key, needed only between equal places, stays aside.
struct SortKey
{
    uint64_t place;
    uint32_t input;
};

// What the comparison needs of one entry's shape, read at most once: its
// path, primitive count and, for the entries expected to be compared, the
// world primitives at `at` in the shared buffer.
struct Geometry
{
    PathShape *path = nullptr;
    int prims = 0;
    int32_t at = -1;         // in the buffer; -1: none kept
    bool read = false;       // path and count looked up
    bool comparable = false; // primitives and vertices: isDuplicateOf's first test
};

// The buffer keeps small paths only, and up to a total: the rest is turned
// into world coordinates at each comparison, as one pair at a time.
constexpr int kKeptPrimsPerPath = 64;
constexpr size_t kKeptPrims = (size_t(16) << 20) / sizeof(WorldPrim);

class Geometries
{
public:
    explicit Geometries(size_t n) : entries(n) {}

    // The path, its count and, within the buffer's limits, its world primitives.
    void read(size_t i, Shape *shape)
    {
        Geometry &g = entries[i];
        if (g.read)
            return;
        g.read = true;
        g.path = shape->toPath();
        if (!g.path)
            return;
        g.prims = int(g.path->prims.size());
        g.comparable = g.prims > 0 && !g.path->verts.isEmpty();
        if (g.comparable && g.prims <= kKeptPrimsPerPath && world.size() + size_t(g.prims) <= kKeptPrims) {
            g.at = int32_t(world.size());
            g.path->appendWorldPrims(world);
        }
    }

    void fetchEntry(size_t i) const { __builtin_prefetch(&entries[i], 1); }

    void fetch(size_t i) const
    {
        const Geometry &g = entries[i];
        if (g.at < 0)
            return;
        const char *p = reinterpret_cast<const char *>(world.data() + g.at);
        const size_t bytes = size_t(g.prims) * sizeof(WorldPrim);
        for (size_t at = 0; at < bytes; at += 64)
            __builtin_prefetch(p + at);
    }

    // PathShape::isDuplicateOf of a's path and b's, in the same steps.
    bool same(size_t a, Shape *shapeA, size_t b, Shape *shapeB, float tolerance)
    {
        read(a, shapeA);
        read(b, shapeB);
        const Geometry &ga = entries[a], &gb = entries[b];
        if (!ga.path || !gb.path || ga.prims != gb.prims || !ga.comparable || !gb.comparable)
            return false;
        return PathShape::sameWorldPrims(primsOf(ga, scratchA), primsOf(gb, scratchB), ga.prims, tolerance);
    }

    void reserve(size_t prims) { world.reserve(std::min(prims, kKeptPrims)); }

private:
    const WorldPrim *primsOf(const Geometry &g, std::vector<WorldPrim> &scratch)
    {
        if (g.at >= 0)
            return world.data() + g.at;
        scratch.clear();
        g.path->appendWorldPrims(scratch);
        return scratch.data();
    }

    std::vector<Geometry> entries;
    std::vector<WorldPrim> world;
    std::vector<WorldPrim> scratchA, scratchB;
};

// How far ahead the sorted walk fetches the kept primitives.
constexpr size_t kAhead = 16;
// The longest x window listed ahead; longer ones are walked by the search.
constexpr size_t kWindow = 16;
// Runs of equal x up to this length are walked, longer ones looked up.
constexpr size_t kShortRun = 8;

} // namespace

void DuplicateFinder::find(float tolerance, QList<Shape *> *matches)
{
    duplicates.clear();
    // A negative or non-finite tolerance matches nothing; NaN would also
    // keep the x cut-off below from ever ending the inner loop.
    if (!(tolerance >= 0.0f) || !std::isfinite(tolerance))
        return;

    const std::vector<Placed> byAddress = fetchahead::memoryOrder(inputShapes);
    std::vector<Rect2> inputBox(size_t(inputShapes.size()));
    for (size_t t = 0; t < byAddress.size(); ++t) {
        // Memory order alone leaves the reads waiting: the shapes lie too
        // far apart for the processor to guess the next.
        if (t + kAhead < byAddress.size()) {
            const Placed &ahead = byAddress[t + kAhead];
            __builtin_prefetch(&ahead.shape->flags);
            __builtin_prefetch(&ahead.shape->boundsRect);
            __builtin_prefetch(&inputBox[ahead.input], 1);
        }
        inputBox[byAddress[t].input] = byAddress[t].shape->bounds();
    }

    std::vector<SortKey> keys;
    keys.reserve(byAddress.size());
    std::vector<uint64_t> sizeKey(size_t(inputShapes.size()));
    for (qsizetype k = 0; k < inputShapes.size(); ++k) {
        // Non-finite bounds have no place in the sort order (and no copies).
        const Rect2 &b = inputBox[size_t(k)];
        if (inputShapes.at(k) && spatialgrid::isFinite(b)) {
            keys.push_back({descending(b.x, b.y), uint32_t(k)});
            sizeKey[size_t(k)] = descending(b.width, b.height);
        }
    }
    // The keys compare exactly as the bounds do (larger x first, then y,
    // width, height), so equal bounds keep the places this sort has always
    // given them.
    std::sort(keys.begin(), keys.end(), [&sizeKey](const SortKey &a, const SortKey &b) {
        return a.place != b.place ? a.place < b.place : sizeKey[a.input] < sizeKey[b.input];
    });

    const size_t n = keys.size();
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<Rect2> box(n);
    std::vector<Shape *> shape(n);
    std::vector<uint32_t> sortedAt(size_t(inputShapes.size()), kNone);
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const uint32_t ahead = keys[i + kAhead].input;
            __builtin_prefetch(&inputBox[ahead]);
            __builtin_prefetch(inputShapes.constData() + ahead);
            __builtin_prefetch(&sortedAt[ahead], 1);
        }
        box[i] = inputBox[keys[i].input];
        shape[i] = inputShapes.at(keys[i].input);
        sortedAt[keys[i].input] = uint32_t(i);
    }

    // Entries of equal x lie side by side, sorted by y: where shapes share
    // a column (a parts sheet, a lattice) the y window is looked up in each
    // such run instead of walked, which would grow with the column.
    // runEnd[i] is the place after the last entry of i's run.
    std::vector<uint32_t> runEnd(n);
    for (size_t i = n; i-- > 0;)
        runEnd[i] = i + 1 < n && box[i + 1].x == box[i].x ? runEnd[i + 1] : uint32_t(i + 1);

    const float span = 2.0f * tolerance;
    const auto nearInY = [span](const Rect2 &a, const Rect2 &b) { return std::abs(a.y - b.y) < span; };
    const auto nearInSize = [span](const Rect2 &a, const Rect2 &b) {
        return Point2(a.width - b.width, a.height - b.height).length() < span;
    };

    // Each entry's candidates (the later entries of near place and size),
    // found in one walk of the sorted bounds: the search then visits only
    // these. An entry whose x window is long, or runs through a long run of
    // equal x, is walked by the search itself (`walked`). Entries listed
    // here are likely compared: their geometry is read ahead, in memory
    // order; any other entry the search reaches is read when it gets there.
    std::vector<uint8_t> likely(n), walked(n);
    std::vector<uint32_t> candidates, firstCandidate(n + 1);
    candidates.reserve(n);
    size_t likelyCount = 0;
    for (size_t i = 0; i < n; ++i) {
        firstCandidate[i] = uint32_t(candidates.size());
        for (size_t j = i + 1; j < n && std::abs(box[i].x - box[j].x) < span; ++j) {
            if (j - i > kWindow || runEnd[j] - j > kShortRun) {
                walked[i] = 1;
                candidates.resize(firstCandidate[i]);
                break;
            }
            if (nearInY(box[i], box[j]) && nearInSize(box[i], box[j])) [[unlikely]] {
                likelyCount += !likely[i] + !likely[j];
                likely[i] = likely[j] = 1;
                candidates.push_back(uint32_t(j));
            }
        }
    }
    firstCandidate[n] = uint32_t(candidates.size());
    Geometries geometry(n);
    geometry.reserve(likelyCount * 4);
    std::vector<Placed> readAhead; // input: the sorted place
    readAhead.reserve(likelyCount);
    for (const Placed &p : byAddress) {
        const uint32_t i = sortedAt[p.input];
        if (i != kNone && likely[i])
            readAhead.push_back({p.shape, i});
    }
    for (size_t t = 0; t < readAhead.size(); ++t) {
        if (t + kAhead < readAhead.size()) {
            fetchahead::shape(readAhead[t + kAhead].shape, sizeof(PathShape));
            geometry.fetchEntry(readAhead[t + kAhead].input);
        }
        if (t + kAhead / 2 < readAhead.size())
            fetchahead::wholeLists(readAhead[t + kAhead / 2].shape);
        geometry.read(readAhead[t].input, readAhead[t].shape);
    }

    // Removed entries are marked, not erased: erasing would make the search
    // quadratic in the number of copies. live is the count still listed,
    // rank the position of entry i among them.
    std::vector<uint8_t> removed(n);
    int live = int(n);
    ProgressDialogRequest request;
    request.context = "DuplicateFinder";
    request.label = "Comparing shapes...";
    request.minimum = 0;
    request.maximum = live / 8;
    request.minimumWidth = 300;
    request.minimumDurationMs = 200;
    request.cancelButton = false;
    std::unique_ptr<Progress> dialog = openProgressDialog(request);
    if (dialog)
        dialog->setValue(0);

    int rank = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            geometry.fetch(i + kAhead);
        if (removed[i])
            continue;
        if (rank >= live - 1)
            break;
        const Rect2 a = box[i];
        const auto consider = [&](size_t j) {
            const Rect2 &b = box[j];
            if (!(nearInY(a, b) & !removed[j]) || !nearInSize(a, b))
                return;
            if (!geometry.same(i, shape[i], j, shape[j], tolerance))
                return;
            duplicates.append(shape[j]);
            if (matches)
                matches->append(shape[i]);
            removed[j] = 1;
            --live;
            if (dialog)
                dialog->setMaximum(live / 8);
        };
        if (!walked[i]) {
            for (uint32_t c = firstCandidate[i]; c < firstCandidate[i + 1]; ++c)
                consider(candidates[c]);
        } else {
            for (size_t j = i + 1; j < n;) {
                if (std::abs(a.x - box[j].x) >= span)
                    break; // sorted by x: no later entry comes closer
                const size_t end = runEnd[j];
                if (end - j <= kShortRun) {
                    consider(j++);
                    continue;
                }
                // y falls along the run, so a.y - y rises: those above the
                // window come first, those below it last.
                j = size_t(std::partition_point(box.begin() + std::ptrdiff_t(j), box.begin() + std::ptrdiff_t(end),
                                                [&](const Rect2 &e) { return a.y - e.y <= -span; })
                           - box.begin());
                for (; j < end && a.y - box[j].y < span; ++j)
                    consider(j);
                j = end;
            }
        }
        ++rank;
        if (dialog && rank % 16 == 0)
            dialog->setValue(rank / 8);
    }
    if (dialog)
        dialog->setValue(live / 8);
}
