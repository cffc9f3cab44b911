#pragma once

#include "model/shapes/pathshape.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// Paths built straight from their lists, so the tests here do not lean on
// the builders they might be checking against.
using PathPtr = std::unique_ptr<PathShape>;

// Lines through the points in order; closed joins the last back to vertex 0.
inline PathPtr polyPath(std::initializer_list<Point2> pts, bool closed)
{
    auto p = std::make_unique<PathShape>();
    for (const Point2 &q : pts)
        p->verts.append(Vert(q.x, q.y));
    const int n = int(pts.size());
    for (int i = 0; i + 1 < n; ++i)
        p->prims.append(Prim(Prim::Line, i, i + 1));
    if (closed)
        p->prims.append(Prim(Prim::Line, n - 1, 0));
    return p;
}

inline PathPtr squarePath(float x, float y, float size, bool ccw = true)
{
    if (ccw)
        return polyPath({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
    return polyPath({{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}}, true);
}

// One cubic from p0 to p3 with the given controls.
inline void appendCubic(PathShape &p, Point2 p0, Point2 c1, Point2 c2, Point2 p3)
{
    Vert s(p0.x, p0.y);
    s.c0x = c1.x;
    s.c0y = c1.y;
    Vert e(p3.x, p3.y);
    e.c1x = c2.x;
    e.c1y = c2.y;
    const int base = int(p.verts.size());
    p.verts.append(s);
    p.verts.append(e);
    p.prims.append(Prim(Prim::Cubic, base, base + 1));
}

// A 10 mm square whose top side is a raised quadratic dipping to y = 6 at
// x = 5, stored as a cubic (its cubic coefficient is zero).
inline PathPtr dippedSquare()
{
    auto p = std::make_unique<PathShape>();
    Vert a(0, 0), b(10, 0), c(10, 10), d(0, 10);
    c.c0x = 10.0f - 10.0f / 3.0f;
    c.c0y = 10.0f - 16.0f / 3.0f;
    d.c1x = 10.0f / 3.0f;
    d.c1y = 10.0f - 16.0f / 3.0f;
    p->verts = VertList(QList<Vert>{a, b, c, d});
    p->prims = PrimList(QList<Prim>{Prim(Prim::Line, 0, 1), Prim(Prim::Line, 1, 2),
                                    Prim(Prim::Cubic, 2, 3), Prim(Prim::Line, 3, 0)});
    return p;
}

// Every test must leave no shape behind.
class LiveShapes : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(Shape::liveShapeCount, 0); }
};
