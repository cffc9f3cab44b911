#pragma once

// A canvas rig for the shape maker: circles as four-cubic paths, and the
// tool chosen over the selection the test gives.

#include "ui/tools/draw/drawrig.h"

#include "app/core/bezier.h"
#include "model/shapes/pathshape.h"
#include "support/circlepath.h"
#include "ui/tools/shapemaker/shapemakertool.h"

#include <cmath>

// A closed polygon of lines through the points, not in any document.
inline PathShape *makePolygon(const QList<Point2> &points)
{
    auto *p = new PathShape;
    for (const Point2 &q : points)
        p->verts.append(Vert(q.x, q.y));
    const int n = int(points.size());
    for (int i = 0; i < n; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % n));
    p->invalidate();
    return p;
}

// The outline in world coordinates, curves flattened finely.
inline QList<Point2> flattenedOutline(PathShape *path)
{
    QList<Point2> out;
    const Matrix2 world = path->globalTransform();
    for (int k = 0; k < path->prims.size(); ++k) {
        const Prim &pr = path->prims.at(k);
        const Vert &s = path->verts.at(pr.start);
        const Vert &e = path->verts.at(pr.end);
        const Point2 p0 = world.map(Point2(s.x, s.y));
        const Point2 p3 = world.map(Point2(e.x, e.y));
        if (out.isEmpty())
            out.append(p0);
        if (pr.isCubic()) {
            QList<Point2> pts;
            flattenBezier(p0, world.map(Point2(s.c0x, s.c0y)), world.map(Point2(e.c1x, e.c1y)), p3, 0.005f, pts);
            for (qsizetype i = 1; i < pts.size(); ++i)
                out.append(pts.at(i));
        } else {
            out.append(p3);
        }
    }
    return out;
}

inline double outlineArea(PathShape *path)
{
    const QList<Point2> pts = flattenedOutline(path);
    double a = 0;
    for (qsizetype i = 0; i < pts.size(); ++i) {
        const Point2 &p = pts.at(i);
        const Point2 &q = pts.at((i + 1) % pts.size());
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

class ShapeMakerRig : public DrawRig
{
public:
    ShapeMakerRig() : DrawRig(ToolSelection)
    {
        prefs.setObjSnapEnabled(false);
        prefs.setGridSnapEnabled(false);
    }

    // In the drawing, its layer use counted.
    PathShape *add(PathShape *p)
    {
        p->layer = defaultLayer();
        p->invalidate();
        appState().document->addShape(p, true);
        return p;
    }
    PathShape *circle(float cx, float cy, float r) { return add(makeCircle(cx, cy, r)); }

    ShapeMakerTool *make(const QList<Shape *> &shapes)
    {
        select(shapes);
        host->selectTool(ToolShapeMaker);
        host->calls.clear();
        return tool();
    }
    ShapeMakerTool *tool() const { return static_cast<ShapeMakerTool *>(DrawRig::tool()); }
    // Hover, then press and release there: a click as the pointer makes it.
    void pick(const Point2 &p)
    {
        moveTo(p);
        click(p);
    }
};
