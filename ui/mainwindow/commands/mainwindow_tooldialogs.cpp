// The modeless tool dialogs of the shape commands (Offset Shapes, Grid Array,
// Circular Array, Resize Slots) with their closing work, and the array
// editor, Flatten Array, Nest Selected and Export Prefs.
//
// Every opener tests for an open modeless dialog before it changes
// anything: the open dialog's close must find the tool, the auto-save timer
// and the canvas flag as it left them.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "geometry/nest/nestjob.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undoarraycommands.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undogroupshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/commands/arrayselection.h"
#include "ui/commands/offset.h"
#include "ui/commands/selectioncommands.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/properties/offsetdialog.h"
#include "ui/dialogs/properties/slotresizerdialog.h"
#include "ui/dialogs/shapes/gridarraydialog.h"
#include "ui/dialogs/shapes/radialarraydialog.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/prefs/preferencefiles.h"
#include "ui/tools/paths/slotresizertool.h"

#include "ui_mainwindow.h"

namespace {

// An array's copies, taken out of the design, come back as one import step;
// with the results to be selected or grouped, the base shapes and the copies
// are selected (and grouped) as further steps of the open group.
void recordArrayCopies(UndoManager &undo, const QList<Shape *> &copies, const QString &name,
                       QList<Shape *> all, bool select, bool group)
{
    if (ProjectDocument *doc = appState().document)
        for (Shape *s : copies)
            doc->removeShape(s, true);
    if (copies.isEmpty())
        return;
    undo.push(new UndoImportShape(copies, name, nullptr));
    if (!select && !group)
        return;
    all += copies;
    undo.push(new UndoChangeSelection(all));
    if (group)
        undo.push(new UndoGroupShapes(all));
}

} // namespace

// ---- opening and closing ----

void MainWindow::prepareToolDialog(int tool)
{
    stopAutoSaveTimer();
    toolToRestore = m_toolId;
    selectTool(tool);
    m_canvas->viewLocked = true;
}

bool MainWindow::beginToolDialogClose()
{
    selectTool(toolToRestore);
    m_canvas->viewLocked = false;
    if (!modelessDialog) {
        startAutoSaveTimer();
        return false;
    }
    return true;
}

// ---- Offset Shapes ----

void MainWindow::on_actionOffset_triggered()
{
    if (modelessDialog)
        return;
    // Ctrl repeats the stored offset without asking.
    if (heldKeyboardModifiers() & Qt::ControlModifier) {
        if (editCommandsAllowed())
            FinalizeOffset();
        return;
    }
    prepareToolDialog(ToolViewDrag);
    std::unique_ptr<OffsetDialog> dialog = makeDialog<OffsetDialog>(this);
    showModelessDialog(dialog.release(), centralWidget(), [this](int result) { actionOffset_closed(result); });
}

void MainWindow::actionOffset_closed(int result)
{
    if (!beginToolDialogClose())
        return;
    auto *dialog = qobject_cast<OffsetDialog *>(modelessDialog.data());
    if (result && dialog && appState().prefs) {
        dialog->saveSettings();
        // The finished preview is the offset of the stored settings: it is
        // recorded as it is, not computed again.
        QList<Shape *> results;
        const AppState &state = appState();
        if (state.undoManager && dialog->takeResults(*state.prefs, results))
            recordOffset(m_selection.shapes, results, *state.prefs, *state.undoManager);
        else
            FinalizeOffset();
    }
    startAutoSaveTimer();
}

void MainWindow::FinalizeOffset()
{
    const AppState &state = appState();
    if (state.prefs && state.undoManager)
        offsetSelection(m_selection.shapes, *state.prefs, *state.undoManager);
}

// ---- Grid Array and the array editor ----

bool MainWindow::editsSelectedArray()
{
    ArraySelectionInfo arrays;
    classifyArraySelection(m_selection.shapes, arrays);
    if (!arrays.inArray)
        return false;
    on_actionEdit_Array_triggered();
    return true;
}

void MainWindow::on_actionGrid_Array_triggered()
{
    if (modelessDialog || editsSelectedArray())
        return;
    prepareToolDialog(ToolViewDrag);
    std::unique_ptr<GridArrayDialog> dialog = makeDialog<GridArrayDialog>(this, true, nullptr);
    showModelessDialog(dialog.release(), {centralWidget(), ui->dwLaser},
                       [this](int result) { actionGrid_Array_closed(result); });
}

void MainWindow::on_actionEdit_Array_triggered()
{
    if (modelessDialog)
        return;
    ArraySelectionInfo arrays;
    classifyArraySelection(m_selection.shapes, arrays);
    if (!arrays.inArray)
        return;
    prepareToolDialog(ToolViewDrag);
    std::unique_ptr<GridArrayDialog> dialog =
        makeDialog<GridArrayDialog>(this, true, arrays.array);
    showModelessDialog(dialog.release(), centralWidget(), [this](int result) { actionGrid_Array_closed(result); });
}

void MainWindow::actionGrid_Array_closed(int result)
{
    if (!beginToolDialogClose())
        return;
    auto *dialog = qobject_cast<GridArrayDialog *>(modelessDialog.data());
    if (dialog)
        finishGridArray(*dialog, result != 0);
    startAutoSaveTimer();
}

void MainWindow::finishGridArray(GridArrayDialog &dialog, bool accepted, bool arrangeResults)
{
    UndoManager &undo = *appState().undoManager;
    const AppPrefs *prefs = appState().prefs;
    ArrayShape *preview = dialog.arrayShape;
    const bool editing = dialog.isEditing;
    const bool trivial = dialog.isVirtual && preview && dialog.currentSettings->numCols == 1
                         && dialog.currentSettings->numRows == 1;
    // A dialog that let go of its shapes has nothing left to finish.
    if (editing && !dialog.editedArray)
        return;

    if (accepted && trivial && editing) {
        // One by one gives the sources back as free shapes.
        ArrayShape *array = dialog.editedArray;
        array->settings = dialog.savedSettings;
        array->regenerate(true);
        undo.push(new UndoEditArray(array, array->sourceShapes(), true));
        return;
    }
    if (!accepted || trivial) {
        dialog.clearPreview();
        if (editing) {
            ArrayShape *array = dialog.editedArray;
            array->settings = dialog.savedSettings;
            array->regenerate(true);
        }
        dialog.deleteTempArray();
        return;
    }

    undo.beginGroup();
    bool copiesStep = false;
    if (dialog.isVirtual) {
        if (editing) {
            ArrayShape *array = dialog.editedArray;
            const GridArraySettings newSettings = array->settings;
            array->settings = dialog.savedSettings;
            dialog.releaseArrayShape(false);
            undo.setGroupName(tr("Edit Grid Array"));
            undo.push(new UndoEditArray(array, newSettings));
        } else if (preview) {
            dialog.releaseArrayShape(true);
            if (prefs) {
                preview->mirrorXMemory = prefs->mirrorX ? 1 : 0;
                preview->mirrorYMemory = prefs->mirrorY ? 1 : 0;
            }
            const QString name = tr("Create Grid Array", "undo name for 'Create grid array'");
            undo.setGroupName(name);
            auto *create = new UndoEditArray(preview);
            create->label = name;
            undo.push(create);
        }
    } else {
        if (editing) {
            ArrayShape *array = dialog.editedArray;
            array->settings = dialog.savedSettings;
            array->regenerate(true);
            dialog.releaseArrayShape(false);
            undo.setGroupName(tr("Edit and Flatten Grid Array"));
            undo.push(new UndoDeleteShapes(array, true));
        } else {
            // Named also without a preview array: the history would name
            // the group after its newest step (the grouping or selection).
            undo.setGroupName(tr("Create Grid Array", "undo name for 'Create grid array'"));
            dialog.deleteTempArray();
        }
        copiesStep = true;
    }

    if (copiesStep) {
        // They come back through the step, which then owns them.
        const QList<Shape *> made = dialog.settings.copies;
        dialog.settings.copies.clear();
        recordArrayCopies(undo, made, tr("Create Grid Array", "undo name for 'Create grid array'"),
                          dialog.originalSelection(), arrangeResults && prefs && prefs->gridArraySelectResults,
                          arrangeResults && prefs && prefs->gridArrayGroupResults);
    }
    dialog.settings.copies.clear();
    dialog.clearPreview();
    undo.endGroup();
}

// ---- Circular Array ----

void MainWindow::on_actionCircularArray_triggered()
{
    if (modelessDialog || editsSelectedArray())
        return;
    prepareToolDialog(ToolViewDrag);
    std::unique_ptr<RadialArrayDialog> dialog = makeDialog<RadialArrayDialog>(this);
    showModelessDialog(dialog.release(), {centralWidget(), ui->dwLaser},
                       [this](int result) { actionCircularArray_closed(result); });
}

void MainWindow::actionCircularArray_closed(int result)
{
    if (!beginToolDialogClose())
        return;
    auto *dialog = qobject_cast<RadialArrayDialog *>(modelessDialog.data());
    if (result && dialog)
        recordCircularArray(*dialog, true);
    // Escape ends the dialog as Cancel does: the copies go now, not when the
    // dialog is deleted.
    else if (dialog)
        dialog->clearPreview();
    startAutoSaveTimer();
}

void MainWindow::recordCircularArray(RadialArrayDialog &dialog, bool arrangeResults)
{
    QList<Shape *> base = dialog.sources();
    const QList<Shape *> copies = dialog.takeStanding();
    if (copies.isEmpty())
        return;
    UndoManager &undo = *appState().undoManager;
    const AppPrefs *prefs = appState().prefs;
    const QString name = tr("Create Circular Array", "undo name for 'Create circular array'");
    // The centre shape stays out of the result.
    if (prefs && prefs->radialArrayUseLastAsCenter && !base.isEmpty())
        base.removeLast();
    undo.beginGroup();
    undo.setGroupName(name);
    recordArrayCopies(undo, copies, name, base, arrangeResults && prefs && prefs->radialArraySelectResults,
                      arrangeResults && prefs && prefs->radialArrayGroupResults);
    undo.endGroup();
}

// ---- Resize Slots ----

void MainWindow::on_actionResize_Slots_triggered()
{
    if (modelessDialog)
        return;
    prepareToolDialog(ToolSlotResizer);
    std::unique_ptr<SlotResizerDialog> dialog = makeDialog<SlotResizerDialog>(this);
    // The tool draws from the dialog's record from its first paint on.
    dialog->setShapes(m_selection.shapes);
    if (auto *tool = dynamic_cast<SlotResizerTool *>(m_canvas->tool.get()))
        tool->setSettings(&dialog->slotResizer);
    showModelessDialog(dialog.release(), centralWidget(), [this](int result) { actionResize_Slots_closed(result); });
}

void MainWindow::actionResize_Slots_closed(int result)
{
    // The record goes with the dialog; a tool that stays must not keep it.
    if (auto *tool = dynamic_cast<SlotResizerTool *>(m_canvas->tool.get()))
        tool->setSettings(nullptr);
    if (!beginToolDialogClose())
        return;
    auto *dialog = qobject_cast<SlotResizerDialog *>(modelessDialog.data());
    if (result && dialog)
        dialog->acceptResize();
    startAutoSaveTimer();
}

// ---- Flatten Array, Nest Selected, Export Prefs ----

void MainWindow::on_actionFlatten_Array_triggered()
{
    if (!editCommandsAllowed())
        return;
    ArraySelectionInfo arrays;
    classifyArraySelection(m_selection.shapes, arrays);
    if (!arrays.inArray)
        return;
    const QList<Shape *> copies = arrays.array->generatedShapes();
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(tr("Flatten Virtual Grid Array"));
    undo.push(new UndoImportShape(copies, tr("Flatten Grid Array"), nullptr));
    undo.push(new UndoDeleteShapes(arrays.array, true));
    undo.endGroup();
}

void MainWindow::on_actionNest_Selected_triggered()
{
    if (!editCommandsAllowed())
        return;
    QList<Shape *> shapes = m_selection.shapes;
    if (shapes.isEmpty())
        shapes = topLevelShapes();
    NestJob job;
    nestShapes(job, shapes);
}

void MainWindow::on_actionExport_Prefs_triggered()
{
    const QString filter = tr("%1 Preferences (*.%2)").arg(productName(), QStringLiteral("vtprefs"));
    int filterIndex = 0;
    const QStringList paths = openExternalFileDialog(this, tr("Export Prefences"), {filter}, filterIndex,
                                                     defaultDocumentsFolder(), FileDialogSaveFile, QString(),
                                                     QStringLiteral("vtprefs"));
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    storeUiSettings();
    exportPrefsFile(paths.first());
}
