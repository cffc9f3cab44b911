#pragma once

// A canvas rig for the node tools: snapping off unless a test turns it on,
// paths built from vertex and primitive lists, and the node edit tool
// chosen over the selection the test gives.

#include "ui/tools/draw/drawrig.h"

#include "model/shapes/pathshape.h"
#include "ui/tools/node/nodeedittool.h"

#include <QKeyEvent>

class NodeRig : public DrawRig
{
public:
    NodeRig() : DrawRig(ToolSelection)
    {
        prefs.setObjSnapEnabled(false);
        prefs.setGridSnapEnabled(false);
    }

    // A path of the given vertices and primitives, added to the document.
    PathShape *path(const QList<Vert> &verts, const QList<Prim> &prims)
    {
        auto *p = new PathShape;
        for (const Vert &v : verts)
            p->verts.append(v);
        for (const Prim &pr : prims)
            p->prims.append(pr);
        p->layer = defaultLayer();
        p->invalidate();
        // Counted, as the deletions and joins give the use back.
        appState().document->addShape(p, true);
        return p;
    }
    // An open polyline through the points.
    PathShape *polyline(const QList<Point2> &points)
    {
        QList<Vert> verts;
        QList<Prim> prims;
        for (qsizetype i = 0; i < points.size(); ++i) {
            verts.append(Vert(points[i].x, points[i].y));
            if (i > 0)
                prims.append(Prim(Prim::Line, int(i - 1), int(i)));
        }
        return path(verts, prims);
    }

    // Selects the shapes and makes the node edit tool current.
    NodeEditTool *edit(const QList<Shape *> &shapes)
    {
        select(shapes);
        host->selectTool(ToolNodeEdit);
        host->calls.clear();
        return tool();
    }
    NodeEditTool *tool() const { return static_cast<NodeEditTool *>(DrawRig::tool()); }

    void hover(const Point2 &p) { moveTo(p); }
    void key(int k, Qt::KeyboardModifiers mods = {})
    {
        held = mods;
        QTest::keyClick(&canvas, Qt::Key(k), mods);
        held = {};
    }
    QString newestName() const { return newestUndo() ? newestUndo()->name() : QString(); }
};

inline Vert curveVert(float x, float y, float c0x, float c0y, float c1x, float c1y, bool smooth = false)
{
    Vert v(x, y);
    v.c0x = c0x;
    v.c0y = c0y;
    v.c1x = c1x;
    v.c1y = c1y;
    v.flag = smooth ? Vert::Smooth : 0;
    return v;
}

inline Point2 cubicAt(const PathShape *p, int prim, float t)
{
    Point2 b[4];
    p->getBezierPoints(prim, b);
    const float u = 1.0f - t;
    return b[0] * (u * u * u) + b[1] * (3 * u * u * t) + b[2] * (3 * u * t * t) + b[3] * (t * t * t);
}
