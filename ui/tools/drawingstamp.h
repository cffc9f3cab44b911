#pragma once

// What a tool's hover preparation read of the drawing at large, cheap to take
// at every pointer move: the open document with its first and last shapes,
// and the newest entries of the history with their numbers. Every edit of the
// drawing goes through the history, so a stamp that differs means the
// preparation may be stale; an undo also cancels the tool.

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/undo/undomanager.h"

struct DrawingStamp
{
    const void *document = nullptr;
    const void *firstShape = nullptr;
    const void *lastShape = nullptr;
    const void *undoHead = nullptr;
    const void *redoHead = nullptr;
    int undoCount = 0;
    int redoCount = 0;
    int openGroups = 0;

    static DrawingStamp now()
    {
        DrawingStamp s;
        const AppState &state = appState();
        if (const ProjectDocument *document = state.document) {
            s.document = document;
            s.firstShape = document->firstShape();
            s.lastShape = document->lastShape();
        }
        if (const UndoManager *undo = state.undoManager) {
            s.undoHead = undo->undoList.head;
            s.redoHead = undo->redoList.head;
            s.undoCount = undo->undoList.count;
            s.redoCount = undo->redoList.count;
            s.openGroups = undo->openGroups.count;
        }
        return s;
    }
    bool operator==(const DrawingStamp &) const = default;
};
