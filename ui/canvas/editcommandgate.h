#pragma once

// The early question every command on the design asks before it acts (it
// greys the controls): not while the canvas's tool is busy or refuses edit
// commands, nor while an owner of shapes standing without a step refuses
// other steps (a modeless tool dialog's preview). The undo manager's door
// decides for a command that does not ask.

class EditWindow;

// An owner at the undo manager asks the commands to do nothing now.
bool stepsRefusedNow();
// True without a canvas or a tool.
bool editCommandsAllowed(const EditWindow *canvas);
// The same for the program's canvas.
bool programEditCommandsAllowed();
