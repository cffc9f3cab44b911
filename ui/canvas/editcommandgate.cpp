#include "ui/canvas/editcommandgate.h"

#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"

bool editCommandsAllowed(const EditWindow *canvas)
{
    UITool *tool = canvas ? canvas->tool.get() : nullptr;
    return !tool || (!tool->isBusy() && tool->allowsEditCommands());
}

bool programEditCommandsAllowed()
{
    return editCommandsAllowed(programCanvas());
}
