#pragma once

// A tool that, like warp and deform while they hold the selection as their
// own preview copies, refuses every command on the selection.

#include "ui/tools/baretools.h"

class RefusingTool : public BareTool
{
public:
    explicit RefusingTool(EditWindow *canvas) : BareTool(canvas, "Refusing") {}
    bool allowsEditCommands() override { return false; }
};
