#pragma once

// The design the cylinder tools work on: the commands' document, selection
// and preferences, with the program's history emptied around each test and
// the two unit sets put back afterwards.

#include "tests/ui/commands/commandsrig.h"

#include "app/core/units.h"

#include <QList>

struct CylinderRig : CommandsRig
{
    CylinderRig()
    {
        const AppState &state = appState();
        previousUi = state.uiUnits.mode;
        previousDevice = state.deviceUnits.mode;
        history().clear();
    }
    ~CylinderRig()
    {
        // The steps refer to shapes of the document: they go first.
        history().clear();
        AppState &state = appState();
        state.uiUnits.setMode(previousUi);
        state.deviceUnits.setMode(previousDevice);
    }

    static UndoManager &history() { return *appState().undoManager; }

    // A closed rectangle, corners counter-clockwise from (x, y), in the document.
    PathShape *rectangle(float x, float y, float w, float h)
    {
        auto *p = new PathShape;
        for (const Point2 &c : {Point2(x, y), Point2(x + w, y), Point2(x + w, y + h), Point2(x, y + h)})
            p->verts.append(Vert(c.x, c.y));
        for (int i = 0; i < 4; ++i)
            p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
        p->invalidate();
        document.addShape(p, false);
        return p;
    }

    // The document's top-level shapes in list order.
    QList<Shape *> shapes() const { return document.topLevelShapes(); }

    int previousUi = 0, previousDevice = 0;
};
