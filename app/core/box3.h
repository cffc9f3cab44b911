#pragma once

// The bounds of a 3-D model shape's mesh, before and after its projection,
// grown point by point; the mesh turns and scales about the first one's centre.

#include "app/core/point3.h"

// Axis-aligned box; (x, y, z) is the corner with the smallest coordinates.
struct Box3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float depth = 0.0f;

    constexpr Box3() = default;
    // Zero-size box at p: the start of a bounds accumulation.
    constexpr explicit Box3(const Point3 &p) : x(p.x), y(p.y), z(p.z) {}

    // Grows only for a point strictly outside, so points inside leave the box
    // bit-identical.
    void include(const Point3 &p);

    constexpr bool operator==(const Box3 &o) const
    {
        return x == o.x && y == o.y && z == o.z && width == o.width && height == o.height
               && depth == o.depth;
    }
};
