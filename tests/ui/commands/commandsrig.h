#pragma once

// A document, selection, history and preferences of their own for the
// design commands' tests, installed where the commands look for them and
// taken back afterwards.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "support/linepath.h"

#include <initializer_list>

struct CommandsRig
{
    CommandsRig()
    {
        previousDocument = appState().document;
        previousPrefs = appState().prefs;
        appState().document = &document;
        appState().prefs = &prefs;
        setUndoSelection(&selection);
    }
    ~CommandsRig()
    {
        // The steps refer to shapes of the document: they go first.
        undo.clear();
        selection.clear();
        setUndoSelection(nullptr);
        appState().document = previousDocument;
        appState().prefs = previousPrefs;
    }
    CommandsRig(const CommandsRig &) = delete;
    CommandsRig &operator=(const CommandsRig &) = delete;

    // A closed square with its lower-left corner at (x, y), in the document.
    PathShape *square(float x, float y, float side = 10.0f)
    {
        PathShape *p = linePath(nullptr, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
        document.addShape(p, false);
        return p;
    }
    // A virtual array over shapes of the document.
    ArrayShape *arrayOver(std::initializer_list<Shape *> sources)
    {
        auto *array = new ArrayShape;
        array->settings.numCols = 2;
        array->addSourceShapes(QList<Shape *>(sources));
        array->claimSources();
        document.addShape(array, false);
        return array;
    }

    ProjectDocument document;
    Selection selection;
    UndoManager undo;
    AppPrefs prefs;
    ProjectDocument *previousDocument = nullptr;
    AppPrefs *previousPrefs = nullptr;
};
