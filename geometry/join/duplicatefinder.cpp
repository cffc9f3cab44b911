// Duplicate search over shapes sorted by their bounds, so that only shapes of
// nearly the same place and size reach the geometric comparison.

#include "geometry/join/duplicatefinder.h"

#include "app/core/progress.h"
#include "app/core/rect2.h"
#include "geometry/join/fetchahead.h"
#include "model/shapes/pathshape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// One input shape with the keys the scan compares before any geometry:
// its bounds and its path's primitive count, read together while the shape
// is at hand.
struct Entry
{
    Rect2 box;
    Shape *shape = nullptr;
    PathShape *path = nullptr;
    int prims = 0;
    bool read = false;       // path and count looked up
    bool comparable = false; // primitives and vertices: isDuplicateOf's first test
    bool removed = false;
};

// The path and its count, looked up at the shape's first comparison.
void read(Entry &e)
{
    if (e.read)
        return;
    e.read = true;
    e.path = e.shape->toPath();
    if (e.path) {
        e.prims = int(e.path->prims.size());
        e.comparable = e.prims > 0 && !e.path->verts.isEmpty();
    }
}

bool isFinite(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width)
           && std::isfinite(r.height);
}

// What the sort moves: the bounds and the place in the input.
struct SortKey
{
    Rect2 box;
    int input;
};

// Larger x first, then larger y, width, height.
bool before(const SortKey &a, const SortKey &b)
{
    if (a.box.x != b.box.x)
        return a.box.x > b.box.x;
    if (a.box.y != b.box.y)
        return a.box.y > b.box.y;
    if (a.box.width != b.box.width)
        return a.box.width > b.box.width;
    return a.box.height > b.box.height;
}

// PathShape::isDuplicateOf of a's path and b's, in the same steps; the two
// world copies go into lists kept from one comparison to the next.
class Comparer
{
public:
    bool same(Entry &a, Entry &b, float tolerance)
    {
        read(a);
        read(b);
        if (!a.path || !b.path || a.prims != b.prims || !a.comparable)
            return false;
        worldA.clear();
        worldB.clear();
        a.path->appendWorldPrims(worldA);
        b.path->appendWorldPrims(worldB);
        return PathShape::sameWorldPrims(worldA.data(), worldB.data(), a.prims, tolerance);
    }

private:
    std::vector<PathShape::WorldPrim> worldA, worldB;
};

} // namespace

void DuplicateFinder::find(float tolerance, QList<Shape *> *matches)
{
    duplicates.clear();
    // A negative or non-finite tolerance matches nothing; NaN would also
    // keep the x cut-off below from ever ending the inner loop.
    if (!(tolerance >= 0.0f) || !std::isfinite(tolerance))
        return;

    std::vector<SortKey> keys;
    keys.reserve(size_t(inputShapes.size()));
    for (qsizetype k = 0; k < inputShapes.size(); ++k) {
        Shape *s = inputShapes.at(k);
        // Only the bounds are read here.
        if (k + fetchahead::kPlaces < inputShapes.size() && inputShapes.at(k + fetchahead::kPlaces))
            fetchahead::shape(inputShapes.at(k + fetchahead::kPlaces), sizeof(Shape));
        if (!s)
            continue;
        // Non-finite bounds have no place in the sort order (and no copies).
        const Rect2 box = s->bounds();
        if (isFinite(box))
            keys.push_back({box, int(k)});
    }
    // Equal bounds keep the places the same sort gives any list of them.
    std::sort(keys.begin(), keys.end(), [](const SortKey &a, const SortKey &b) { return before(a, b); });
    std::vector<Entry> entries(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        entries[i].box = keys[i].box;
        entries[i].shape = inputShapes.at(keys[i].input);
    }

    // Removed entries are marked, not erased: erasing would make the search
    // quadratic in the number of copies. live is the count still listed,
    // rank the position of entry i among them.
    int live = int(entries.size());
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

    // Entries of equal x lie side by side, sorted by y: where shapes share
    // a column (a parts sheet, a lattice) the y window is looked up in each
    // such run instead of walked, which would grow with the column.
    // runEnd[i] is the place after the last entry of i's run.
    const size_t n = entries.size();
    std::vector<uint32_t> runEnd(n);
    for (size_t i = n; i-- > 0;)
        runEnd[i] = i + 1 < n && entries[i + 1].box.x == entries[i].box.x ? runEnd[i + 1] : uint32_t(i + 1);

    Comparer comparer;
    const float span = 2.0f * tolerance;
    int rank = 0;
    for (size_t i = 0; i < n; ++i) {
        fetchahead::walk(qsizetype(i), qsizetype(n), [&](qsizetype k) { return entries[size_t(k)].shape; });
        Entry &a = entries[i];
        if (a.removed)
            continue;
        if (rank >= live - 1)
            break;
        for (size_t j = i + 1; j < n; ++j) {
            if (std::abs(a.box.x - entries[j].box.x) >= span)
                break; // sorted by x: no later entry comes closer
            // y falls along the run, so a.y - y rises: those above the
            // window come first, those below it last.
            const size_t end = runEnd[j];
            if (a.box.y - entries[j].box.y <= -span) {
                const auto first = std::partition_point(
                    entries.begin() + std::ptrdiff_t(j), entries.begin() + std::ptrdiff_t(end),
                    [&](const Entry &e) { return a.box.y - e.box.y <= -span; });
                j = size_t(first - entries.begin());
                if (j == end) {
                    --j;
                    continue;
                }
            }
            Entry &b = entries[j];
            if (a.box.y - b.box.y >= span) {
                j = end - 1; // the rest of the run lies further below
                continue;
            }
            if (b.removed)
                continue;
            if (Point2(a.box.width - b.box.width, a.box.height - b.box.height).length() >= span)
                continue;
            if (!comparer.same(a, b, tolerance))
                continue;
            duplicates.append(b.shape);
            if (matches)
                matches->append(a.shape);
            b.removed = true;
            --live;
            if (dialog)
                dialog->setMaximum(live / 8);
        }
        ++rank;
        if (dialog && rank % 16 == 0)
            dialog->setValue(rank / 8);
    }
    if (dialog)
        dialog->setValue(live / 8);
}
