// Path building shared by the DXF entity readers.

#include "io/dxf/dxfpath.h"

#include "app/core/bezier.h"

// Builds paths as a vertex list plus primitives that refer to vertices by index. A cubic keeps its
// control points on its two vertices, c0 on the one it leaves and c1 on the one it reaches, so
// each append works on the current last vertex. appendLineTo and appendCubicTo therefore need a
// path that already has a vertex, and closingMerge comes last.
Vert plainDxfVertex(const Point2 &p)
{
    Vert v;
    v.x = p.x;
    v.y = p.y;
    v.c0x = 1.0f;
    v.c0y = 0.0f;
    v.c1x = 1.0f;
    v.c1y = 0.0f;
    return v;
}

void appendLineTo(PathShape &path, const Point2 &p)
{
    path.verts.append(plainDxfVertex(p));
    const int e = int(path.verts.size()) - 1;
    path.prims.append(Prim(Prim::Line, e - 1, e));
}

void appendCubicTo(PathShape &path, const Point2 &c0, const Point2 &c1, const Point2 &p)
{
    // c0 is written before the append, which may move the list's storage and leave this reference
    // dangling.
    Vert &last = path.verts.last();
    last.c0x = c0.x;
    last.c0y = c0.y;
    Vert v = plainDxfVertex(p);
    v.c1x = c1.x;
    v.c1y = c1.y;
    path.verts.append(v);
    const int e = int(path.verts.size()) - 1;
    path.prims.append(Prim(Prim::Cubic, e - 1, e));
}

void appendArcPieces(PathShape &path, const Point2 &centre, float radius, float start, float end)
{
    QList<Point2> pieces;
    const int n = arcToBeziers(centre, radius, start, end, pieces);
    for (int k = 0; k < n; ++k) {
        // Four points per piece; the first repeats the previous piece's end, so only piece 0 adds
        // it. No line joins this vertex to earlier ones.
        if (k == 0)
            path.verts.append(plainDxfVertex(pieces.at(0)));
        appendCubicTo(path, pieces.at(k * 4 + 1), pieces.at(k * 4 + 2), pieces.at(k * 4 + 3));
    }
}

void closingMerge(PathShape &path)
{
    const qsizetype n = path.verts.size();
    if (n < 2 || path.prims.isEmpty())
        return;
    const Vert &first = path.verts.at(0);
    const Vert &last = path.verts.at(n - 1);
    if ((Point2(first.x, first.y) - Point2(last.x, last.y)).length() > 0.0001f)
        return;
    // The incoming control point moves along; otherwise a closing cubic would bend towards vertex
    // 0's old c1.
    path.verts[0].c1x = last.c1x;
    path.verts[0].c1y = last.c1y;
    // Every primitive that ends (or, in a mesh, starts) on the last vertex
    // moves to vertex 0; a mesh's last edge that does not touch it stays.
    const int gone = int(n - 1);
    for (Prim &p : path.prims) {
        if (p.start == gone)
            p.start = 0;
        if (p.end == gone)
            p.end = 0;
    }
    path.verts.removeLast();
}
