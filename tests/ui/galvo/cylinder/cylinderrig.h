#pragma once

// The design the cylinder tools work on, installed where they look for it:
// a document, the window's selection, the history and the preferences, with
// the two unit sets put back afterwards.

#include "app/core/appstate.h"
#include "app/core/units.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"

#include <QList>

struct CylinderRig
{
    CylinderRig()
    {
        AppState &state = appState();
        previousDocument = state.document;
        previousPrefs = state.prefs;
        previousUi = state.uiUnits.mode;
        previousDevice = state.deviceUnits.mode;
        state.document = &document;
        state.prefs = &prefs;
        setUndoSelection(&selection);
        history().clear();
    }
    ~CylinderRig()
    {
        // The steps refer to shapes of the document: they go first.
        history().clear();
        selection.clear();
        setUndoSelection(nullptr);
        AppState &state = appState();
        state.document = previousDocument;
        state.prefs = previousPrefs;
        state.uiUnits.setMode(previousUi);
        state.deviceUnits.setMode(previousDevice);
    }
    CylinderRig(const CylinderRig &) = delete;
    CylinderRig &operator=(const CylinderRig &) = delete;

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
    QList<Shape *> shapes() const
    {
        QList<Shape *> out;
        for (MinNode *n = document.shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    ProjectDocument document;
    Selection selection;
    AppPrefs prefs;
    ProjectDocument *previousDocument = nullptr;
    AppPrefs *previousPrefs = nullptr;
    int previousUi = 0, previousDevice = 0;
};
