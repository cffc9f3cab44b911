#pragma once

// A document, a selection and a recording main window for command tests.
// Each test ends with an empty history, an empty document and no shape alive.

#include "app/appstate.h"
#include "model/projectdocument.h"
#include "model/selection.h"
#include "model/undohooks.h"
#include "shapetestsupport.h"
#include "undotestkit.h"

#include <memory>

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

    static UndoManager &history() { return appState().undoManager; }

    QList<int> takeEvents()
    {
        QList<int> t;
        for (const int type : window.types())
            t.append(type - QEvent::User + 1000);
        window.seen.clear();
        return t;
    }

    FakeMainWindow window;
    std::unique_ptr<ProjectDocument> document;
    Selection selection;
};
