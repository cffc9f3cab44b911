#pragma once

// Small designs for the window's edit, output and action-state tests: closed
// and open paths on layers the test owns, put into the window's document
// and selected as a user would select them, and the message boxes answered
// and recorded.

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undomanager.h"
#include "support/linepath.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/uitool.h"
#include "windowfixture.h"

#include <QStringList>

#include <vector>

// A closed square of side size with its lower-left corner at (x, y).
inline PathShape *squareAt(float x, float y, float size = 10.0f, CutSetting *layer = nullptr)
{
    return linePath(layer, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

// An open two-point line.
inline PathShape *lineFrom(float x0, float y0, float x1, float y1, CutSetting *layer = nullptr)
{
    return linePath(layer, {{x0, y0}, {x1, y1}}, false);
}

// Adds top-level shapes to the open document (the document owns them).
inline void addToDocument(std::initializer_list<Shape *> shapes)
{
    for (Shape *s : shapes)
        appState().document->addShape(s, false);
}

// The select tool, nothing selected, nothing to undo and no shapes: where a
// test's own design starts.
inline void emptyTheDesign(MainWindow &window)
{
    window.selectTool(ToolSelection);
    window.setSelectionAndNotify({});
    appState().undoManager->clear();
    ProjectDocument *doc = appState().document;
    for (Shape *s : doc->topLevelShapes()) {
        doc->removeShape(s, true);
        delete s;
    }
}

// A group of the given members, added to the document.
inline GroupShape *groupOf(std::initializer_list<Shape *> members)
{
    auto *group = new GroupShape;
    for (Shape *s : members)
        group->addChild(s, true);
    appState().document->addShape(group, false);
    return group;
}

// A virtual array over sources already in the document, added after them.
inline ArrayShape *arrayOver(std::initializer_list<Shape *> sources)
{
    auto *array = new ArrayShape;
    array->settings.numCols = 2;
    array->addSourceShapes(QList<Shape *>(sources));
    array->claimSources();
    appState().document->addShape(array, false);
    return array;
}

#include "support/alertrecorder.h"

#include "tests/ui/canvas/refusingtool.h"
#include "ui/canvas/editwindow.h"

inline void installRefusingTool(EditWindow *canvas)
{
    canvas->tool.reset(new RefusingTool(canvas));
}

// How many entries the history holds (top level).
inline int undoDepth()
{
    return appState().undoManager->undoList.count;
}

// The window with an empty history: the steps a test pushes point at shapes
// of the window's document, so they go before it does.
struct ActionsFixture
{
    ActionsFixture() { appState().undoManager->clear(); }
    ~ActionsFixture()
    {
        window.setSelectionAndNotify({});
        appState().undoManager->clear();
    }
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
};
