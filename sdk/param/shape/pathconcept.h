#pragma once

// The two path families: point lists by kind (PathConcept, PathsConcept,
// MultiPathsConcept) and the attributed form with stored bounds (PathData,
// UnitPath, ShapePath). convertPath in calcutil.h moves between them.

#include "param/shape/point2d.h"
#include "param/shape/rect2d.h"

#include <cstdint>
#include <vector>

// Kinds 16 and 17 have no extent; other kinds are the caller's and carried
// through unchanged.
inline bool kindHasExtent(uint8_t kind)
{
    return kind != 16 && kind != 17;
}

template <class P = Point2d>
struct PathConcept {
    std::vector<P> points;
    uint8_t kind = 1;

    Rect2d bounds() const { return kindHasExtent(kind) ? Rect2d::boundsOf(points) : Rect2d(); }
};

template <class Path = PathConcept<>>
struct PathsConcept {
    std::vector<Path> paths;
    uint8_t kind = 0;

    Rect2d bounds() const
    {
        Rect2d r;
        for (const auto &p : paths)
            r.unite(p.bounds());
        return r;
    }
};

template <class Paths = PathsConcept<>>
struct MultiPathsConcept : std::vector<Paths> {
    using std::vector<Paths>::vector;

    Rect2d bounds() const
    {
        Rect2d r;
        for (const auto &p : *this)
            r.unite(p.bounds());
        return r;
    }
};

using Path2d = PathConcept<Point2d>;
using Paths2d = PathsConcept<Path2d>;
using MultiPaths2d = MultiPathsConcept<Paths2d>;

struct PathData {
    std::vector<MPointF2d> points;
    uint8_t kind = 1;
};

struct UnitPath {
    std::vector<PathData> paths;
    uint8_t kind = 0;
    Rect2d bounds;
};

struct ShapePath {
    std::vector<UnitPath> units;
    Rect2d bounds;
};
