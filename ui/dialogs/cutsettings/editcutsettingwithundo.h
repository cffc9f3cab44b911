#pragma once

// The full layer editor over one layer that a dialog holds (a test pattern's
// layer, not one of the document's): the user's change, if any, becomes one
// undoable step on the program's undo manager, so the layer must outlive
// that manager's steps. A layer the dialog frees with itself is edited with
// editDialogCutSetting instead.

class CutSetting;
class Protocol;
class QWidget;

// The galvo editor when the active machine is a galvo, else the laser
// editor. restricted hides the output switch and the buttons that reset the
// layer or make it a default.
void editCutSettingWithUndo(QWidget *parent, CutSetting *layer, bool restricted);

// The same with the editor kind and the machine given by the caller.
void editCutSettingWithUndo(QWidget *parent, CutSetting *layer, bool restricted, bool galvo, Protocol *protocol);

// The same for a layer that the dialog owns and frees with itself: the
// change is made in place, with no step on the program's undo manager,
// whose step would outlive the layer it points at.
void editDialogCutSetting(QWidget *parent, CutSetting *layer, bool restricted);
