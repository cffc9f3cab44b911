/*
 * Runs the layer editor as a dialog and applies its outcome only when the user accepted it and at
 * least one field differs. All entry points pass through one helper, which picks the editor kind,
 * compares before and after, and hands the edited copy back by reference. They differ in how that
 * copy lands: as an undo step when there is an undo manager, or by plain assignment to the layer.
 */
#include "ui/dialogs/cutsettings/editcutsettingwithundo.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undolayercommands.h"
#include "model/undo/undomanager.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/dialogfactory.h"

namespace {

// Runs one editor kind; true with its edited copy when it was accepted.
template <class Editor>
bool runEditor(QWidget *parent, CutSetting *layer, bool restricted, Protocol *protocol, CutSetting &result)
{
    auto editor = makeDialog<Editor>(parent);
    editor->hideLayerButtons = restricted;
    editor->SetCutSetting(layer, protocol);
    if (execDialog(*editor) != QDialog::Accepted)
        return false;
    // Copied out here because the editor is local to this call; the caller keeps using the result
    // after it is gone.
    result = editor->workingCopy;
    return true;
}

// The editor for the active machine; true with the edited layer when the
// user accepted a change.
bool editedLayer(QWidget *parent, CutSetting *layer, bool restricted, bool galvo, Protocol *protocol,
                 CutSetting &result)
{
    if (!layer)
        return false;
    // Taken before the editor receives the layer pointer, so the comparison below is against the
    // layer as it was on opening.
    const CutSetting before(*layer);
    const bool accepted = galvo ? runEditor<CutSettingEditGalvo>(parent, layer, restricted, protocol, result)
                                : runEditor<CutSettingEdit>(parent, layer, restricted, protocol, result);
    // Accepting without a change counts as no edit, which keeps empty steps off the undo history.
    return accepted && !result.diffFields(before).isEmpty();
}

bool activeGalvo(Protocol *protocol)
{
    return protocol && protocol->isGalvo();
}

} // namespace

void editCutSettingWithUndo(QWidget *parent, CutSetting *layer, bool restricted)
{
    Protocol *protocol = appState().protocol;
    editCutSettingWithUndo(parent, layer, restricted, activeGalvo(protocol), protocol);
}

void editCutSettingWithUndo(QWidget *parent, CutSetting *layer, bool restricted, bool galvo, Protocol *protocol)
{
    CutSetting result;
    if (!editedLayer(parent, layer, restricted, galvo, protocol, result))
        return;
    if (UndoManager *undo = appState().undoManager)
        undo->push(new UndoReplaceCutSetting(layer, result, false));
    else
        *layer = result;
}

void editDialogCutSetting(QWidget *parent, CutSetting *layer, bool restricted)
{
    Protocol *protocol = appState().protocol;
    CutSetting result;
    if (editedLayer(parent, layer, restricted, activeGalvo(protocol), protocol, result))
        *layer = result;
}
