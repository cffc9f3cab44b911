// The virtual array's source bookkeeping, bounds and regeneration, and the
// cell transforms of a grid, capped so a damaged file cannot exhaust memory.

#include "model/shapes/arrayshape.h"

#include "model/shapes/arraybuilder.h"
#include "model/shapes/shapelinks.h"

#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr float twoPi = 6.2831855f;

// More cells than any bed holds: a grid past this (a damaged or hostile
// file) would exhaust memory, so it makes no copies at all.
constexpr int64_t kMaxArrayCells = 100000;

// Takes the box around the four mapped corners, so under a rotation it can be larger than the
// turned shape itself.
void includeMapped(const Rect2 &r, const Matrix2 &m, Rect2 &into)
{
    Point2 corners[4];
    r.corners(corners);
    for (const Point2 &p : corners)
        into.include(m.map(p));
}

// Cell (0, 0) is where the sources themselves stand; its matrix is only a placeholder that
// computeCopies never fills in.
template <typename F>
void forEachCellButFirst(const QList<QList<Matrix2>> &placements, F &&f)
{
    for (qsizetype r = 0; r < placements.size(); ++r) {
        for (qsizetype c = 0; c < placements[r].size(); ++c) {
            if (r != 0 || c != 0)
                f(placements[r][c]);
        }
    }
}

} // namespace

ArrayShape::MirrorStateReader ArrayShape::s_mirrorReader = nullptr;

void ArrayShape::setMirrorStateReader(MirrorStateReader reader)
{
    s_mirrorReader = reader;
}

ArrayMirrorState ArrayShape::mirrorState()
{
    return s_mirrorReader ? s_mirrorReader() : ArrayMirrorState();
}

ArrayShape::ArrayShape() = default;

ArrayShape::~ArrayShape()
{
    for (Shape *s : std::as_const(sources)) {
        // Clones share this source list, so a source may point at another array; that link must
        // survive.
        if (s->owningArray == this)
            s->owningArray = nullptr;
    }
}

// The answer is cached until ClosedStale is set again. An array without sources counts as closed.
bool ArrayShape::isClosed()
{
    if (!flags.hasCache(ShapeFlags::ClosedStale))
        return flags.hasCache(ShapeFlags::Closed);
    bool closed = true;
    for (Shape *s : std::as_const(sources)) {
        if (!s->isClosed()) {
            closed = false;
            break;
        }
    }
    flags.setCache(ShapeFlags::Closed, closed);
    flags.setCache(ShapeFlags::ClosedStale, false);
    return closed;
}

void ArrayShape::copyArrayState(ArrayShape &to) const
{
    to.copyBaseFrom(*this);
    to.mirrorXMemory = mirrorXMemory;
    to.mirrorYMemory = mirrorYMemory;
    // The copy constructor takes the parameters and leaves the lists empty.
    to.settings = GridArraySettings(settings);
}

// The copy lists the same sources but does not claim them: their owningArray stays as it was until
// claimSources runs on the copy. The observer is told last, when the copy already has its
// placements.
ArrayShape *ArrayShape::clone(ShapeCloneObserver *observer) const
{
    auto *copy = new ArrayShape;
    copyArrayState(*copy);
    copy->sources = sources;
    copy->regenerate(true);
    if (observer)
        observer->shapeCloned(copy, this);
    return copy;
}

ArrayShape *ArrayShape::cloneWithoutSources() const
{
    auto *copy = new ArrayShape;
    copyArrayState(*copy);
    return copy;
}

void ArrayShape::updateBounds()
{
    regenerate(false);
    boundsRect = Rect2();
    hullBoundsRect = Rect2();
    if (sources.isEmpty())
        return;
    Rect2 exact = sources.first()->bounds();
    Rect2 hull = sources.first()->hullBounds();
    for (Shape *s : std::as_const(sources)) {
        exact.unite(s->bounds());
        hull.unite(s->hullBounds());
    }
    boundsRect = exact;
    hullBoundsRect = hull;
    // Each cell maps the sources' own box, not the growing result, so offsets do not add up from
    // cell to cell.
    forEachCellButFirst(settings.placements, [&](const Matrix2 &m) {
        includeMapped(exact, m, boundsRect);
        includeMapped(hull, m, hullBoundsRect);
    });
}

void ArrayShape::addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                   bool ignoreOutputSwitch, bool ignoreFrameSwitch)
{
    if (sources.isEmpty())
        return;
    Rect2 local;
    bool localValid = false;
    for (Shape *s : std::as_const(sources)) {
        if (!selectedOnly || s->isSelected())
            s->addToOutputBounds(extra, local, localValid, ignoreOutputSwitch, ignoreFrameSwitch);
    }
    if (!localValid)
        return;
    regenerate(false);
    // Kept apart because local grows inside the loop; mapping local itself would shift cells
    // already included a second time.
    const Rect2 taken = local;
    forEachCellButFirst(settings.placements,
                        [&](const Matrix2 &m) { includeMapped(taken, m, local); });
    if (boxValid) {
        box.unite(local);
    } else {
        box = local;
        boxValid = true;
    }
}

bool ArrayShape::isLayerOutput() const
{
    return std::any_of(sources.cbegin(), sources.cend(),
                       [](const Shape *s) { return s->isLayerOutput(); });
}

// Marks the placements stale before passing the change on, so whoever reacts by asking for bounds
// or cells gets a fresh grid.
void ArrayShape::notifyDependents()
{
    dirty = true;
    Shape::notifyDependents();
}

// Adds the shape and, as a dependency, its partner. It sets no owningArray link; addSourceShapes
// does that through claimSources once the whole list is in.
void ArrayShape::addSourceShape(Shape *shape, bool update, bool asDependency)
{
    if (!shape)
        return;
    // Adding a dependency directly turns it into a full source that is copied; the reverse never
    // happens. Stopping here also ends the recursion if two partners point at each other.
    if (sources.contains(shape)) {
        if (!asDependency)
            shape->flags.setMark(ShapeFlags::ArrayDependency, false);
        return;
    }
    shape->flags.setMark(ShapeFlags::ArrayDependency, asDependency);
    sources.append(shape);
    if (Shape *partner = linkedShape(shape))
        addSourceShape(partner, false, true);
    if (update) {
        invalidate();
        dirty = true;
    }
}

void ArrayShape::addSourceShapes(const QList<Shape *> &shapes)
{
    for (Shape *s : shapes)
        addSourceShape(s, false, false);
    invalidate();
    dirty = true;
    claimSources();
}

// The result tells whether sources remain, not whether this shape was found; a null or unknown
// shape removes nothing.
bool ArrayShape::removeSourceShape(Shape *shape, bool update)
{
    if (shape && sources.removeOne(shape)) {
        // A removed shape may outlive the array; a link left here would
        // reach a freed array on its next change.
        if (shape->owningArray == this)
            shape->owningArray = nullptr;
        shape->flags.setMark(ShapeFlags::ArrayDependency, false);
        shape->invalidate();
    }
    if (update) {
        invalidate();
        dirty = true;
    }
    return !sources.isEmpty();
}

// The new shape takes the old one's place in the list. An unknown old shape or a null new one
// changes nothing and gives false.
bool ArrayShape::replaceSourceShape(Shape *oldShape, Shape *newShape, bool update)
{
    const qsizetype at = sources.indexOf(oldShape);
    if (at < 0 || !newShape)
        return false;
    sources[at] = newShape;
    oldShape->owningArray = nullptr;
    newShape->owningArray = this;
    newShape->invalidate();
    if (update) {
        invalidate();
        dirty = true;
    }
    return true;
}

// A shape has room for one array link, so claiming replaces a link to another array.
void ArrayShape::claimSources()
{
    for (Shape *s : std::as_const(sources)) {
        s->owningArray = this;
        s->invalidate();
    }
}

void ArrayShape::releaseSources()
{
    for (Shape *s : std::as_const(sources)) {
        s->owningArray = nullptr;
        s->invalidate();
    }
}

// Rebuilds the placements only; clones are made in generatedShapes. Without force it does nothing
// while the array is clean, so callers can ask for it freely.
void ArrayShape::regenerate(bool force)
{
    if (!force && !dirty)
        return;
    ArrayBuilder::clearCopies(settings);
    settings.generatorSources.clear();
    for (Shape *s : std::as_const(sources)) {
        if (!s->flags.hasMark(ShapeFlags::ArrayDependency))
            settings.generatorSources.append(s);
    }
    // The array's own mirror memory goes in and comes back out, because computeCopies may update
    // it together with the reverse switches.
    settings.mirrorXMemory = mirrorXMemory;
    settings.mirrorYMemory = mirrorYMemory;
    computeCopies(settings);
    mirrorXMemory = settings.mirrorXMemory;
    mirrorYMemory = settings.mirrorYMemory;
    // Cleared even when there was nothing to place: the placements are then empty and need no
    // second try until something changes.
    dirty = false;
}

QList<Shape *> ArrayShape::generatedShapes()
{
    // Must come first, since rebuild reads the generatorSources filled here. Rebuild computes the
    // cells again with the same result: the mirror memory already matches and the random seeds
    // repeat.
    regenerate(true);
    ArrayBuilder::rebuild(settings, selectedOnly);
    // Emptying the record's list hands the copies over; otherwise the next clearCopies would
    // delete shapes the caller owns.
    return std::exchange(settings.copies, {});
}

QList<QList<Matrix2>> ArrayShape::cellList()
{
    regenerate(false);
    return settings.placements;
}

bool ArrayShape::computeCopies(GridArraySettings &s)
{
    s.placements.clear();
    if ((s.numRows < 2 && s.numCols < 2) || s.generatorSources.isEmpty())
        return false;
    const int rows = std::max(s.numRows, 0);
    const int cols = std::max(s.numCols, 0);
    // The product is taken in 64 bits so huge counts cannot wrap below the limit. A grid of 1000 x
    // 100 just passes.
    if (int64_t(rows) * cols > kMaxArrayCells) {
        qWarning().nospace() << "Array of " << rows << " x " << cols << " cells is too large, no copies made";
        return false;
    }
    s.placements = QList<QList<Matrix2>>(rows, QList<Matrix2>(cols, Matrix2()));

    Rect2 box = s.generatorSources.first()->bounds();
    for (Shape *src : std::as_const(s.generatorSources))
        box.unite(src->bounds());

    // The spacing is a gap between boxes, or the whole step when measured from centres: width 20
    // and colSpace 5 give a pitch of 25 or 5.
    float pitchX = s.colSpace + (s.colSpaceFromCenter ? 0.0f : box.width);
    float pitchY = s.rowSpace + (s.rowSpaceFromCenter ? 0.0f : box.height);
    // Half shifts use the pitch before its sign is reversed below, and overwrite the stored shift.
    // A pitchY of 25 gives a colShift of 12.5.
    if (s.colShiftByHalf)
        s.colShift = pitchY * 0.5f;
    if (s.rowShiftByHalf)
        s.rowShift = pitchX * 0.5f;

    // The reverse switches are kept relative to the mirroring they were set
    // under, so a saved array keeps its visual direction when it changes.
    const ArrayMirrorState mirror = mirrorState();
    const uint8_t mirrorX = mirror.mirrorX ? 1 : 0;
    const uint8_t mirrorY = mirror.mirrorY ? 1 : 0;
    // When the mirroring changes, the switch flips with it. With colReverseDir off and mirrorX
    // turned on, the switch becomes true, equals mirrorX in the test below, and pitchX keeps its
    // sign. Storing the new state stops a second run from flipping it back.
    if (s.mirrorXMemory != mirrorX) {
        s.colReverseDir = !s.colReverseDir;
        s.mirrorXMemory = mirrorX;
    }
    if (s.mirrorYMemory != mirrorY) {
        s.rowReverseDir = !s.rowReverseDir;
        s.mirrorYMemory = mirrorY;
    }
    if (s.colReverseDir != mirror.mirrorX)
        pitchX = -pitchX;
    if (s.rowReverseDir != mirror.mirrorY)
        pitchY = -pitchY;

    const Point2 oddColScale(s.colXMirror ? -1.0f : 1.0f, s.colYMirror ? -1.0f : 1.0f);
    const Point2 oddRowScale(s.rowXMirror ? -1.0f : 1.0f, s.rowYMirror ? -1.0f : 1.0f);
    // All sources mirror and turn around the centre of their common box, so they keep their
    // arrangement within a cell.
    const float cx = box.x + box.width * 0.5f;
    const float cy = box.y + box.height * 0.5f;

    for (int r = 0; r < rows; ++r) {
        // One generator per row, so a row's angles do not depend on how many
        // rows the array has.
        const quint32 seed = quint32(r) * 65536u + quint32(s.randomSeed);
        QRandomGenerator random(&seed, 1);
        const bool oddRow = (r & 1) != 0;
        const Point2 rowScale = oddRow ? oddRowScale : Point2(1.0f, 1.0f);
        for (int c = 0; c < cols; ++c) {
            // The first cell draws no random number, so the first angle of row 0 goes to column 1.
            if (r == 0 && c == 0)
                continue;
            const bool oddCol = (c & 1) != 0;
            const Point2 colScale = oddCol ? oddColScale : Point2(1.0f, 1.0f);
            // Odd rows slide along X and odd columns along Y. With pitchX 25 and rowShift 12.5,
            // row 1, column 2 gets dx = 12.5 + 50 = 62.5.
            const float dx = (oddRow ? s.rowShift : 0.0f) + float(c) * pitchX;
            const float dy = (oddCol ? s.colShift : 0.0f) + float(r) * pitchY;
            Matrix2 m;
            // The order matters: the centre moves to the origin, mirroring and turning happen
            // there, and the last step moves it back plus the cell offset. In a cell with odd row
            // and odd column, two mirrors on the same axis cancel out.
            m.translate(Point2(-cx, -cy));
            m.scale(Point2(rowScale.x * colScale.x, rowScale.y * colScale.y));
            if (s.randomRotation)
                m.rotate(float(random.generateDouble() * twoPi));
            m.translate(Point2(dx + cx, dy + cy));
            s.placements[r][c] = m;
        }
    }
    return true;
}
