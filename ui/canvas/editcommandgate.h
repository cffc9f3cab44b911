#pragma once

// The one question every command on the design asks before it acts: not
// while the canvas's tool is busy or refuses edit commands. The warp and
// deform tools hold their preview copies as the selection, and a step
// recorded on those would outlive them.

class EditWindow;

// True without a canvas or a tool.
bool editCommandsAllowed(const EditWindow *canvas);
// The same for the program's canvas.
bool programEditCommandsAllowed();
