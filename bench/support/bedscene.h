#pragma once

// A 400 x 300 mm bed as the program's current design, for the tool
// benchmarks: preferences, document, the window's selection and one line
// layer, with a canvas the benchmark fits to the bed once its shapes are in.

#include "app/core/appstate.h"
#include "bench/support/benchapp.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"

#include <QApplication>

struct BedScene
{
    BedScene()
    {
        AppState &state = appState();
        state.prefs = &prefs;
        state.document = &document;
        state.workspace.activeSize = bed();
        setUndoSelection(&selection);
        layer.subLayers.clear();
        CutSubLayer sub;
        sub.type = CutType_Line;
        layer.subLayers.append(sub);
    }
    ~BedScene()
    {
        appState().undoManager->clear();
        selection.clear();
        setUndoSelection(nullptr);
        appState().document = nullptr;
        appState().prefs = nullptr;
    }
    BedScene(const BedScene &) = delete;
    BedScene &operator=(const BedScene &) = delete;

    static Point2 bed() { return Point2(400, 300); }

    void fitCanvas()
    {
        canvas.resize(1200, 900);
        canvas.zoomToPage(Point2(0, 0), bed());
        canvas.updateTransform();
    }

    QApplication *app = benchApplication(); // before the canvas
    AppPrefs prefs;
    ProjectDocument document;
    Selection selection;
    CutSetting layer;
    EditWindow canvas;
};
