// Duplicate search over shapes sorted by their bounds, so that only shapes of
// nearly the same place and size reach the geometric comparison.

#include "geometry/join/duplicatefinder.h"

#include "app/core/progress.h"
#include "app/core/rect2.h"
#include "model/shapes/pathshape.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Entry
{
    Rect2 box;
    Shape *shape = nullptr;
    bool removed = false;
};

bool isFinite(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width)
           && std::isfinite(r.height);
}

// Larger x first, then larger y, width, height.
bool before(const Entry &a, const Entry &b)
{
    if (a.box.x != b.box.x)
        return a.box.x > b.box.x;
    if (a.box.y != b.box.y)
        return a.box.y > b.box.y;
    if (a.box.width != b.box.width)
        return a.box.width > b.box.width;
    return a.box.height > b.box.height;
}

bool sameGeometry(Shape *a, Shape *b, float tolerance)
{
    PathShape *pa = a->toPath();
    PathShape *pb = b->toPath();
    return pa && pb && pa->isDuplicateOf(pb, tolerance);
}

} // namespace

void DuplicateFinder::find(float tolerance, QList<Shape *> *matches)
{
    duplicates.clear();
    // A negative or non-finite tolerance matches nothing; NaN would also
    // keep the x cut-off below from ever ending the inner loop.
    if (!(tolerance >= 0.0f) || !std::isfinite(tolerance))
        return;

    std::vector<Entry> entries;
    entries.reserve(size_t(inputShapes.size()));
    for (Shape *s : std::as_const(inputShapes)) {
        if (!s)
            continue;
        // Non-finite bounds have no place in the sort order (and no copies).
        const Rect2 b = s->bounds();
        if (isFinite(b))
            entries.push_back({b, s});
    }
    std::sort(entries.begin(), entries.end(), before);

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

    const float span = 2.0f * tolerance;
    const size_t n = entries.size();
    int rank = 0;
    for (size_t i = 0; i < n; ++i) {
        Entry &a = entries[i];
        if (a.removed)
            continue;
        if (rank >= live - 1)
            break;
        for (size_t j = i + 1; j < n; ++j) {
            Entry &b = entries[j];
            if (b.removed)
                continue;
            if (std::abs(a.box.x - b.box.x) >= span)
                break; // sorted by x: no later entry comes closer
            if (std::abs(a.box.y - b.box.y) >= span)
                continue;
            if (Point2(a.box.width - b.box.width, a.box.height - b.box.height).length() >= span)
                continue;
            if (!sameGeometry(a.shape, b.shape, tolerance))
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
