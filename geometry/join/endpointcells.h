#pragma once

// The cells of free path ends that joining searches: the shape joiner's
// batches and the pieces Cut Shapes joins again.

#include "app/core/matrix2.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/spatialgrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The end points of a batch's paths, filed as SpatialGrid files them in its
// end-point mode: the same extent, end rule and clamping (its own rules,
// shared). Each filing carries the record Filed, whatever a search asks of
// its path. SpatialGrid's 64 x 64 cells are the least; a batch of more paths
// gets about one cell per path, so a search reads a few candidates however
// large the design. A search only takes partners within the tolerance, and
// every cell a partner's end can lie in is read, so the cell count changes
// nothing found. A merged path is not taken out, the caller marks its entry
// dead.
//
// The batch's own paths are filed first and then laid out cell by cell,
// each filing with what a search asks of its path, so that a search reads a
// cell's candidates side by side in memory instead of following each to its
// entry. Paths joined later are chained to their cells on top.
template <class Filed>
class EndPointCells
{
public:
    static constexpr int kLeastCells = SpatialGrid::kCells;
    // A side of more cells would only spread the ends thinner.
    static constexpr int kMostCells = 4096;

    // box: the union of the batch's finite world bounds. Without one nothing
    // is filed and nothing found. paths: the batch's size, 0 for the least
    // grid.
    void setExtent(const Rect2 &box, int paths)
    {
        const double w = double(box.width) + 1.0, h = double(box.height) + 1.0;
        int columns = kLeastCells, rows = kLeastCells;
        if (paths > kLeastCells * kLeastCells) {
            const double side = std::sqrt(w * h / double(paths));
            columns = int(std::clamp(std::ceil(w / side), double(kLeastCells), double(kMostCells)));
            rows = int(std::clamp(std::ceil(h / side), double(kLeastCells), double(kMostCells)));
        }
        frame = spatialgrid::Frame(box, columns, rows);
        // One more cell, empty, ends the last one's filings.
        cells.assign(size_t(columns) * size_t(rows) + 1, Cell());
        laidOut.clear();
        later.clear();
        // Two filings for each join, fewer joins than paths.
        later.reserve(2 * size_t(paths));
    }

    // The points where the grid files a path, in world coordinates. None
    // for a path without a break.
    static bool filedEnds(Shape *shape, const PathShape *path, Point2 out[2])
    {
        int start = 0, end = 0;
        if (!spatialgrid::findEnds(path, start, end))
            return false;
        const Matrix2 w = shape->globalTransform();
        out[0] = w.map(path->vertexPoint(start));
        out[1] = w.map(path->vertexPoint(end));
        return true;
    }

    // The batch's own filings are laid out in two walks over the same
    // points: count() every one, then place() every one in the same order.
    // Filings after that are chained to their cells.
    void count(const Point2 &p)
    {
        if (const size_t cell = cellIndex(p); cell != kNoCell)
            ++cells[cell].start;
    }
    void startPlacing()
    {
        if (cells.empty())
            return;
        // Each start runs up to the end of its cell; placing counts it back
        // down to the cell's first filing.
        for (size_t c = 1; c < cells.size(); ++c)
            cells[c].start += cells[c - 1].start;
        laidOut.resize(size_t(cells.back().start));
    }
    void place(const Filed &filed, const Point2 &p)
    {
        if (const size_t cell = cellIndex(p); cell != kNoCell)
            laidOut[size_t(--cells[cell].start)] = filed;
    }
    void file(const Filed &filed, const Point2 &p)
    {
        const size_t cell = cellIndex(p);
        if (cell == kNoCell)
            return;
        later.push_back({filed, cells[cell].later});
        cells[cell].later = int(later.size()) - 1;
    }

    // Fetches what a search at point will read: the cell first, a few
    // searches ahead, then the cell's filings once the cell is at hand.
    void fetchCell(const Point2 &point) const
    {
        if (const Cell *cell = cellAt(point))
            __builtin_prefetch(cell);
    }
    void fetchFilings(const Point2 &point) const
    {
        if (const Cell *cell = cellAt(point); cell && cell->start < int(laidOut.size()))
            __builtin_prefetch(&laidOut[size_t(cell->start)]);
    }

    // Calls take(filed) for the batch's own filings, cell by cell.
    template <typename Take>
    void forEachLaidOut(Take take) const
    {
        for (const Filed &f : laidOut)
            take(f);
    }

    // Calls take(filed) for every filing in the cells that overlap the
    // square of half side radius around point; a path may come twice.
    template <typename Take>
    void collect(const Point2 &point, float radius, Take take) const
    {
        if (cells.empty() || !spatialgrid::isFinite(point) || !std::isfinite(radius))
            return;
        const int c0 = std::max(frame.column(point.x - radius), 0);
        const int c1 = std::min(frame.column(point.x + radius), frame.columns - 1);
        const int r0 = std::max(frame.row(point.y - radius), 0);
        const int r1 = std::min(frame.row(point.y + radius), frame.rows - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const size_t cell = size_t(r) * size_t(frame.columns) + size_t(c);
                for (int k = cells[cell].start; k < cells[cell + 1].start; ++k)
                    take(laidOut[size_t(k)]);
                for (int at = cells[cell].later; at >= 0; at = later[size_t(at)].next)
                    take(later[size_t(at)].filed);
            }
    }

private:
    struct Cell;
    static constexpr size_t kNoCell = ~size_t(0);
    size_t cellIndex(const Point2 &p) const
    {
        if (cells.empty() || !spatialgrid::isFinite(p))
            return kNoCell;
        const int c = std::clamp(frame.column(p.x), 0, frame.columns - 1);
        const int r = std::clamp(frame.row(p.y), 0, frame.rows - 1);
        return size_t(r) * size_t(frame.columns) + size_t(c);
    }
    const Cell *cellAt(const Point2 &p) const
    {
        const size_t cell = cellIndex(p);
        return cell == kNoCell ? nullptr : &cells[cell];
    }

    spatialgrid::Frame frame;
    struct Cell
    {
        int start = 0;  // its first laid-out filing; the next cell's start ends them
        int later = -1; // the last filing chained on top, -1 for none
    };
    struct Later
    {
        Filed filed;
        int next; // the cell's filing before this one, -1 for none
    };
    std::vector<Cell> cells; // row * columns + column, and one more; empty: no extent
    std::vector<Filed> laidOut;
    std::vector<Later> later;
};
