#pragma once

// Bucket grids that spare the geometry code pairwise tests: SpatialGrid files
// whole shapes (the containment tree's candidates, the joiner's free ends),
// SpatialQuery path vertices or segments for radius searches (finding the
// primitive under a tab).

#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <cmath>

class PathShape;
class Shape;

enum SpatialGridMode : int { EndPoints = 0, Vertices = 1, Bounds = 2 };

// The grids' filing rules, shared with code that keeps cells of its own (the
// joiner's end-point cells) so that it files exactly as the grids do.
namespace spatialgrid {
// Cell index of an offset from the origin, truncated toward zero. The
// quotient is limited before the conversion so that far-off or non-finite
// values cannot overflow it; they land just outside the grid (-1 or count).
inline int cellIndex(float offset, float size, int count)
{
    const float q = offset / size;
    if (!(q > -1.0f))
        return -1;
    if (q >= float(count))
        return count;
    return int(q);
}
inline bool isFinite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
inline bool isFinite(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width)
           && std::isfinite(r.height);
}
// The two free ends of a path: the start of the first primitive that does
// not begin where the one before ended (the last precedes the first), and
// the end of that one before. None for one closed loop.
bool findEnds(const PathShape *path, int &startVertex, int &endVertex);
// Union of the world bounds, or false for a list without a shape. Shapes
// with non-finite bounds would spoil the extent and are left out.
bool unionBounds(const QList<Shape *> &shapes, Rect2 &box);

// Where a grid of columns x rows cells lies over box, the union of its
// shapes' bounds: the extra unit keeps the largest coordinates inside the
// last cell.
struct Frame
{
    Frame() = default;
    Frame(const Rect2 &box, int columnCount, int rowCount);
    int column(float x) const { return cellIndex(x - originX, cellWidth, columns); }
    int row(float y) const { return cellIndex(y - originY, cellHeight, rows); }
    // The cells of bounds b clamped to the grid, as the bounds mode files a
    // shape; false for one spanning more than 256, which floats instead.
    bool boundsBlock(const Rect2 &b, int &c0, int &c1, int &r0, int &r1) const;

    float originX = 0.0f;
    float originY = 0.0f;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    int columns = 0;
    int rows = 0;
};
} // namespace spatialgrid

// A fixed 64 x 64 grid over the shapes' union bounds. Borrows the shapes,
// owns its cells.
class SpatialGrid
{
public:
    static constexpr int kCells = 64;

    SpatialGrid() = default;

    // build logs the floater count when logCounts is set; buildQuiet never logs.
    void build(const QList<Shape *> &shapes, int mode);
    void buildQuiet(const QList<Shape *> &shapes, int mode);
    // Files one more shape without changing the extent.
    void insert(Shape *shape);
    // Shapes in the cells the rectangle covers, plus (bounds mode) the
    // floaters whose bounds contain / meet the rectangle.
    void queryContaining(const Rect2 &rect, QSet<Shape *> &out) const;
    void queryIntersecting(const Rect2 &rect, QSet<Shape *> &out) const;
    // Shapes in the cells that overlap the square of half side radius
    // around point, plus (bounds mode) the floaters whose bounds grown by
    // radius hold the point.
    void queryNear(const Point2 &point, float radius, QSet<Shape *> &out) const;
    // Takes the shape out of the cells its rectangle covers (clamped to the
    // grid) and out of the floaters.
    void removeCovering(Shape *shape, const Rect2 &rect);
    // The same over the shape's own world bounds.
    void remove(Shape *shape);

    // Truncated toward zero; coordinates beyond the grid (and non-finite
    // ones) give -1 or the count, never an overflowing conversion.
    int cellColumn(float x) const;
    int cellRow(float y) const;

    bool logCounts = false;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int mode = EndPoints;
    int columns = 0;
    int rows = 0;
    QList<QSet<Shape *>> cells; // row * 64 + column
    QSet<Shape *> floaters;

private:
    spatialgrid::Frame frame() const;
    void rebuild(const QList<Shape *> &shapes, int mode);
    void file(Shape *shape, int column, int row);
    template <typename Test>
    void query(const Rect2 &rect, QSet<Shape *> &out, Test floaterTest) const;
};

enum SpatialQueryMode : int { QueryEndPoints = 0, QueryVertices = 1, Segments = 2 };

// One filed path element: a vertex index (end point and vertex modes) or a
// primitive index (segment mode).
struct SpatialEntry
{
    PathShape *path = nullptr;
    int index = 0;
    bool operator==(const SpatialEntry &o) const { return path == o.path && index == o.index; }
};

inline size_t qHash(const SpatialEntry &e, size_t seed = 0)
{
    return qHashMulti(seed, e.path, e.index);
}

// Path elements filed under an N x N grid, answering radius queries.
class SpatialQuery
{
public:
    explicit SpatialQuery(int size);

    void build(const QList<Shape *> &shapes, int mode);
    // Also logs "SpatialQuery Build" and the milliseconds when logBuild is set.
    void buildTimed(const QList<Shape *> &shapes, int mode);
    // Every entry of the cells within radius of point.
    void query(const Point2 &point, float radius, QSet<SpatialEntry> &out) const;

    bool logBuild = true;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int mode = QueryEndPoints;
    int columns = 0;
    int rows = 0;
    int size = 0;
    QList<QSet<SpatialEntry>> cells; // row * size + column

private:
    void fileShape(Shape *shape);
    void file(const SpatialEntry &e, int column, int row);
    int cellColumn(float x) const;
    int cellRow(float y) const;
};
