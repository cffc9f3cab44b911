// Filing shapes and path elements into grid cells by end points, vertices,
// bounds or segments, and the rectangle and radius queries over them.

#include "model/shapes/spatialgrid.h"

#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {

// Divides the joint bounds of the shapes into cells, each holding a set, so that a query gathers
// just the sets near its rectangle or point. Both grids build in the same order: empty the cells,
// measure the extent, derive the cell size, then file each shape by the chosen mode. A column
// count of zero marks a grid without content, and queries on it return nothing. What the cells
// yield are candidates, not exact hits. The sets hold plain pointers, so a shape has to be
// removed, or the grid rebuilt, before it is destroyed.
int clampCell(int v, int count)
{
    return std::clamp(v, 0, count - 1);
}

} // namespace

namespace spatialgrid {

// By vertex index, as the join reads a path's ends: parts that meet on
// coincident vertices still break there.
bool findEnds(const PathShape *path, int &startVertex, int &endVertex)
{
    int first = 0, previous = 0;
    if (!path->findPartBreak(first, previous))
        return false;
    startVertex = path->prims.at(first).start;
    endVertex = path->prims.at(previous).end;
    return true;
}

// Writes box only when it returns true. A shape with non-finite bounds is left out, since one such
// box would spoil the cell size for all the others.
bool unionBounds(const QList<Shape *> &shapes, Rect2 &box)
{
    bool any = false;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        const Rect2 b = s->bounds();
        if (!isFinite(b))
            continue;
        // The first box is copied rather than united with the caller's initial one, which would
        // otherwise pull that rectangle into the extent.
        if (!any)
            box = b;
        else
            box.unite(b);
        any = true;
    }
    return any;
}

// The added unit keeps the cell size above zero for a flat extent, such as a single vertical line,
// and keeps the far edge inside the last cell: a width of 99 over 100 columns gives cells 1 wide,
// and the edge at 99 falls in column 99.
Frame::Frame(const Rect2 &box, int columnCount, int rowCount)
    : originX(box.x), originY(box.y), cellWidth((box.width + 1.0f) / float(columnCount)),
      cellHeight((box.height + 1.0f) / float(rowCount)), columns(columnCount), rows(rowCount)
{
}

// Gives the inclusive block of cells under b, cut to the grid, and says whether it is small enough
// to file cell by cell. The outputs are set in either case.
bool Frame::boundsBlock(const Rect2 &b, int &c0, int &c1, int &r0, int &r1) const
{
    c0 = std::clamp(column(b.x), 0, columns - 1);
    c1 = std::clamp(column(b.right()), 0, columns - 1);
    r0 = std::clamp(row(b.y), 0, rows - 1);
    r1 = std::clamp(row(b.top()), 0, rows - 1);
    // The differences are one less than the cell counts. A block of 17 by 17 cells gives 16 × 16 =
    // 256 and passes, 18 by 17 gives 272 and fails, and a single row or column gives 0 and passes
    // at any length.
    return (c1 - c0) * (r1 - r0) <= 256;
}

} // namespace spatialgrid

using namespace spatialgrid;

// ---- SpatialGrid ----

Frame SpatialGrid::frame() const
{
    Frame f;
    f.originX = originX;
    f.originY = originY;
    f.cellWidth = cellWidth;
    f.cellHeight = cellHeight;
    f.columns = columns;
    f.rows = rows;
    return f;
}

int SpatialGrid::cellColumn(float x) const
{
    return cellIndex(x - originX, cellWidth, kCells);
}

int SpatialGrid::cellRow(float y) const
{
    return cellIndex(y - originY, cellHeight, kCells);
}

// Returning early leaves columns at 0, which the other methods test before they use the origin and
// cell size, so old values left in those do no harm.
void SpatialGrid::rebuild(const QList<Shape *> &shapes, int buildMode)
{
    cells.clear();
    columns = 0;
    rows = 0;
    floaters.clear();
    mode = buildMode;
    Rect2 box;
    if (shapes.isEmpty() || !unionBounds(shapes, box))
        return;
    // The geometry has to be stored before the loop below, because insert reads it back through
    // the members.
    const Frame frame(box, kCells, kCells);
    originX = frame.originX;
    originY = frame.originY;
    cellWidth = frame.cellWidth;
    cellHeight = frame.cellHeight;
    columns = kCells;
    rows = kCells;
    cells.resize(kCells * kCells);
    for (Shape *s : shapes)
        insert(s);
}

void SpatialGrid::build(const QList<Shape *> &shapes, int buildMode)
{
    rebuild(shapes, buildMode);
    if (logCounts && !shapes.isEmpty())
        qDebug().noquote() << QString::number(floaters.size()) + QStringLiteral(" floaters");
}

void SpatialGrid::buildQuiet(const QList<Shape *> &shapes, int buildMode)
{
    rebuild(shapes, buildMode);
}

void SpatialGrid::file(Shape *shape, int column, int row)
{
    cells[row * kCells + column].insert(shape);
}

void SpatialGrid::insert(Shape *shape)
{
    // The column test also protects clampCell, whose std::clamp needs a count of at least 1.
    if (!shape || columns == 0)
        return;
    PathShape *path = shape->toPath();
    if (!path || path->prims.isEmpty())
        return;
    const Matrix2 w = shape->globalTransform();
    auto fileAt = [&](const Point2 &local) {
        const Point2 p = w.map(local);
        if (!isFinite(p))
            return;
        // Clamping files a point outside the extent in a border cell, as can happen when a shape
        // is added after the build.
        file(shape, clampCell(cellColumn(p.x), columns), clampCell(cellRow(p.y), rows));
    };
    if (mode == EndPoints) {
        int s = 0, e = 0;
        if (!findEnds(path, s, e))
            return;
        fileAt(path->vertexPoint(s));
        fileAt(path->vertexPoint(e));
    } else if (mode == Vertices) {
        for (int i = 0; i < int(path->verts.size()); ++i)
            fileAt(path->vertexPoint(i));
    } else {
        // These are the same bounds that unionBounds measured the extent from, so no transform is
        // applied to them here.
        const Rect2 b = shape->bounds();
        if (!isFinite(b))
            return;
        int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
        if (!frame().boundsBlock(b, c0, c1, r0, r1)) {
            // A shape over too many cells is kept once in this set instead of in hundreds of
            // cells. Queries in bounds mode then test each floater on its own.
            floaters.insert(shape);
            return;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                file(shape, c, r);
    }
}

// Shapes from the cells are added untested; floaterTest decides about the floaters alone.
// Containing and intersecting queries therefore differ only in which floaters they return.
template <typename Test>
void SpatialGrid::query(const Rect2 &rect, QSet<Shape *> &out, Test floaterTest) const
{
    out.clear();
    if (columns == 0 || !isFinite(rect))
        return;
    const int c0 = cellColumn(rect.x), c1 = cellColumn(rect.right());
    const int r0 = cellRow(rect.y), r1 = cellRow(rect.top());
    // The loop limits are cut to the grid rather than clamped onto it, so a range that ends below
    // 0 or starts past the last cell visits nothing.
    for (int r = std::max(r0, 0); r <= std::min(r1, rows - 1); ++r)
        for (int c = std::max(c0, 0); c <= std::min(c1, columns - 1); ++c)
            out.unite(cells.at(r * kCells + c));
    if (mode != Bounds)
        return;
    for (Shape *f : floaters)
        if (floaterTest(f->bounds()))
            out.insert(f);
}

void SpatialGrid::queryContaining(const Rect2 &rect, QSet<Shape *> &out) const
{
    query(rect, out, [&rect](const Rect2 &b) { return b.contains(rect); });
}

void SpatialGrid::queryIntersecting(const Rect2 &rect, QSet<Shape *> &out) const
{
    query(rect, out, [&rect](const Rect2 &b) { return b.intersects(rect); });
}

// Visits the square of cells around the point, not a circle. With radius 5, a vertex 4.9 away on
// both axes is about 6.9 distant, yet its shape can still be returned.
void SpatialGrid::queryNear(const Point2 &point, float radius, QSet<Shape *> &out) const
{
    out.clear();
    if (columns == 0 || !isFinite(point) || !std::isfinite(radius))
        return;
    const int c0 = std::max(cellColumn(point.x - radius), 0);
    const int c1 = std::min(cellColumn(point.x + radius), columns - 1);
    const int r0 = std::max(cellRow(point.y - radius), 0);
    const int r1 = std::min(cellRow(point.y + radius), rows - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            out.unite(cells.at(r * kCells + c));
    if (mode != Bounds)
        return;
    for (Shape *f : floaters)
        if (f->bounds().contains(point, radius))
            out.insert(f);
}

// Looks in the cells under the bounds the shape has now, so call it before the shape changes.
// Afterwards, removeCovering with the old rectangle reaches the cells it was filed in.
void SpatialGrid::remove(Shape *shape)
{
    if (shape)
        removeCovering(shape, shape->bounds());
}

void SpatialGrid::removeCovering(Shape *shape, const Rect2 &rect)
{
    // Done before the early return, so a floater goes even when the rectangle is not finite.
    // Removing a shape that a set does not hold has no effect.
    floaters.remove(shape);
    if (columns == 0 || !isFinite(rect))
        return;
    // Clamped the same way as in insert, so that shapes filed in border cells from outside the
    // extent are found again.
    const int c0 = clampCell(cellColumn(rect.x), columns);
    const int c1 = clampCell(cellColumn(rect.right()), columns);
    const int r0 = clampCell(cellRow(rect.y), rows);
    const int r1 = clampCell(cellRow(rect.top()), rows);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            cells[r * kCells + c].remove(shape);
}

// ---- SpatialQuery ----

SpatialQuery::SpatialQuery(int n) : size(n) {}

int SpatialQuery::cellColumn(float x) const
{
    return cellIndex(x - originX, cellWidth, size);
}

int SpatialQuery::cellRow(float y) const
{
    return cellIndex(y - originY, cellHeight, size);
}

void SpatialQuery::build(const QList<Shape *> &shapes, int buildMode)
{
    cells.clear();
    columns = 0;
    rows = 0;
    mode = buildMode;
    Rect2 box;
    // The size comes unchecked from the constructor; zero would divide by zero in the cell size
    // below.
    if (size <= 0 || shapes.isEmpty() || !unionBounds(shapes, box))
        return;
    originX = box.x;
    originY = box.y;
    cellWidth = (box.width + 1.0f) / float(size);
    cellHeight = (box.height + 1.0f) / float(size);
    columns = size;
    rows = size;
    // Widened before multiplying, so that a large size does not overflow int.
    cells.resize(qsizetype(size) * size);
    for (Shape *s : shapes)
        fileShape(s);
}

void SpatialQuery::buildTimed(const QList<Shape *> &shapes, int buildMode)
{
    QElapsedTimer timer;
    timer.start();
    build(shapes, buildMode);
    if (logBuild)
        qDebug() << "SpatialQuery Build" << timer.elapsed();
}

// Points outside the extent only come from a path whose own transform is
// not the identity; they are clamped onto the border cells.
void SpatialQuery::file(const SpatialEntry &e, int column, int row)
{
    column = clampCell(column, columns);
    row = clampCell(row, rows);
    cells[row * size + column].insert(e);
}

void SpatialQuery::fileShape(Shape *shape)
{
    if (!shape)
        return;
    PathShape *path = shape->toPath();
    if (!path || path->prims.isEmpty())
        return;
    const Matrix2 w = shape->globalTransform();
    auto fileVertex = [&](int v) {
        const Point2 p = w.map(path->vertexPoint(v));
        // In the two point modes an entry carries a vertex index, so two vertices of one path in
        // the same cell stay separate entries.
        if (isFinite(p))
            file({path, v}, cellColumn(p.x), cellRow(p.y));
    };
    if (mode == QueryEndPoints) {
        int s = 0, e = 0;
        if (!findEnds(path, s, e))
            return;
        fileVertex(s);
        fileVertex(e);
        return;
    }
    if (mode == QueryVertices) {
        for (int i = 0; i < int(path->verts.size()); ++i)
            fileVertex(i);
        return;
    }
    // Here the entry carries the index of the prim, which is filed along the straight line between
    // its start and end vertices.
    for (int i = 0; i < int(path->prims.size()); ++i) {
        const Prim &p = path->prims.at(i);
        const Point2 a = path->vertexPoint(p.start);
        const Point2 b = path->vertexPoint(p.end);
        if (!isFinite(a) || !isFinite(b))
            continue;
        const SpatialEntry entry{path, i};
        const int c0 = cellColumn(a.x), r0 = cellRow(a.y);
        const int c1 = cellColumn(b.x), r1 = cellRow(b.y);
        // Handling a single column or row first also means that the divisions in the walks below
        // never see equal coordinates.
        if (c0 == c1) {
            for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
                file(entry, c0, r);
            continue;
        }
        if (r0 == r1) {
            for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
                file(entry, c, r0);
            continue;
        }
        // Both end cells are filed up front because the walks stop before the last row or column.
        // Filing a cell twice is harmless in a set.
        file(entry, c0, r0);
        file(entry, c1, r1);
        if (std::abs(c1 - c0) < std::abs(r1 - r0)) {
            // Steep: walk the rows, stepping the column where the segment
            // crosses each row's upper edge.
            const bool startLow = r0 < r1;
            // Starting from the lower end lets one upward loop serve both directions. With cells
            // of 10 and origin 0, a line from (5, 5) to (17, 35) meets y = 10 at x = 7 and y = 20
            // at x = 11, so row 1 is filed under columns 0 and 1 and row 2 under column 1.
            int column = startLow ? c0 : c1;
            const int fromRow = startLow ? r0 : r1;
            const int toRow = startLow ? r1 : r0;
            for (int r = fromRow; r < toRow; ++r) {
                file(entry, column, r);
                const float y = float(r + 1) * cellHeight + originY;
                const float x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
                const int c = cellColumn(x);
                if (c != column) {
                    file(entry, c, r);
                    column = c;
                }
            }
        } else {
            // The same walk by columns, stepping the row at each right edge. Segments spanning
            // equally many rows and columns come here too.
            const bool startLeft = c0 < c1;
            int row = startLeft ? r0 : r1;
            const int fromCol = startLeft ? c0 : c1;
            const int toCol = startLeft ? c1 : c0;
            for (int c = fromCol; c < toCol; ++c) {
                file(entry, c, row);
                const float x = float(c + 1) * cellWidth + originX;
                const float y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
                const int r = cellRow(y);
                if (r != row) {
                    file(entry, c, r);
                    row = r;
                }
            }
        }
    }
}

void SpatialQuery::query(const Point2 &point, float radius, QSet<SpatialEntry> &out) const
{
    out.clear();
    if (columns == 0 || !isFinite(point) || !std::isfinite(radius))
        return;
    const int c0 = std::max(0, cellColumn(point.x - radius));
    // Rounding up takes in one more column than the one holding the right edge: with cells of 10,
    // an edge at 23 gives 2.3 and then column 3. The value is already counted in cells, hence the
    // width of 1 in the next call.
    const float lastX = std::ceil((point.x + radius - originX) / cellWidth);
    const int c1 = std::min(columns - 1, cellIndex(lastX, 1.0f, size));
    const int r0 = std::max(0, cellRow(point.y - radius));
    const float lastY = std::ceil((point.y + radius - originY) / cellHeight);
    const int r1 = std::min(rows - 1, cellIndex(lastY, 1.0f, size));
    if (r0 > r1)
        return;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            out.unite(cells.at(r * size + c));
}
