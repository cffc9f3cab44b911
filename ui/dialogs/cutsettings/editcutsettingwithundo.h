#pragma once

// The full layer editor over one layer that a dialog owns (a test pattern's
// layer, not one of the document's): the user's change, if any, becomes one
// undoable step on the program's undo manager.

class CutSetting;
class Protocol;
class QWidget;

// The galvo editor when the active machine is a galvo, else the laser
// editor. restricted hides the output switch and the buttons that reset the
// layer or make it a default.
void editCutSettingWithUndo(QWidget *parent, CutSetting *layer, bool restricted);

// The same with the editor kind and the machine given by the caller.
void editCutSettingWithUndo(QWidget *parent, CutSetting *layer, bool restricted, bool galvo, Protocol *protocol);
