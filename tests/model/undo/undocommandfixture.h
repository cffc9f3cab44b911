#pragma once

// A document, a selection and a recording main window for command tests.
// Each test ends with an empty history, an empty document and no shape alive.

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "undotestkit.h"

#include <memory>

// A closed unit square with its left edge at x.
inline PathShape *square(float x)
{
    return makePath({{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}}, {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

class UndoCommandTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        document = std::make_unique<ProjectDocument>();
        appState().document = document.get();
        setUndoSelection(&selection);
    }

    void TearDown() override
    {
        // The history goes before the document it refers to.
        history().clear();
        history().clearRedo();
        appState().document = nullptr;
        setUndoSelection(nullptr);
        document.reset();
        selection.shapes.clear();
        ShapeTest::TearDown();
    }

    static UndoManager &history() { return *appState().undoManager; }

    QList<int> takeEvents()
    {
        QList<int> t;
        for (const int type : window.types())
            t.append(type - QEvent::User + 1000);
        window.seen.clear();
        return t;
    }

    PathShape *addSquare(float x)
    {
        PathShape *p = square(x);
        document->addShape(p, true);
        return p;
    }

    // The document's shapes in list order.
    QList<Shape *> order() const
    {
        QList<Shape *> out;
        for (MinNode *n = document->shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    FakeMainWindow window;
    std::unique_ptr<ProjectDocument> document;
    Selection selection;
};
