/*
 * Decides whether commands may act on the design now: the undo manager's refusal is checked first,
 * then the canvas tool's state. A missing undo manager, canvas or tool refuses nothing.
 */
#include "ui/canvas/editcommandgate.h"

#include "app/core/appstate.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"

bool stepsRefusedNow()
{
    const UndoManager *undo = appState().undoManager;
    return undo && undo->stepsRefused();
}

bool editCommandsAllowed(const EditWindow *canvas)
{
    if (stepsRefusedNow())
        return false;
    UITool *tool = canvas ? canvas->tool.get() : nullptr;
    return !tool || (!tool->isBusy() && tool->allowsEditCommands());
}

bool programEditCommandsAllowed()
{
    return editCommandsAllowed(programCanvas());
}
