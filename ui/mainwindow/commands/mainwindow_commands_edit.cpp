// The small edit commands: undo and redo, the number-box-aware clipboard
// commands, duplicate, stepping the selection, the array, image, text and
// barcode commands and the entries of the boolean and open-shape commands.
// Each command that changes the selection asks the current tool first: the
// warp and deform tools' preview copies must never reach the history.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undoarraycommands.h"
#include "model/undo/undoimagecommands.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undotextcommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editcommandgate.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/commands/arrayselection.h"
#include "ui/commands/selectioncommands.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/galvo/galvodialogs.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace {

// The text field under the keyboard focus when it is a number box's (or a
// plain line edit): the clipboard commands then work on its text alone.
QLineEdit *focusedTextField()
{
    // Null when no widget of this application has the keyboard focus; the clipboard slots then
    // work on the shapes.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    // A spin box takes the focus on behalf of the line edit inside it, so the focused widget is
    // the box itself and its editor has to be looked up among the direct children.
    if (qobject_cast<QAbstractSpinBox *>(focus))
        return focus->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    // A focused widget of another kind gives null here, which leaves the command to the shapes.
    return qobject_cast<QLineEdit *>(focus);
}

// Looks at the first shape of the selection alone: a bitmap followed by other shapes is returned,
// while a bitmap in second place gives null. The pointer is borrowed from the selection, so
// callers must not delete it.
BitmapShape *firstSelectedBitmap(const QList<Shape *> &selection)
{
    if (selection.isEmpty() || selection.first()->type() != ShapeType::Bitmap)
        return nullptr;
    return static_cast<BitmapShape *>(selection.first());
}

} // namespace

bool MainWindow::editCommandsAllowed() const
{
    // The leading :: is needed. Without it the name would find this member, which takes no
    // argument, instead of the free function that judges the canvas.
    return ::editCommandsAllowed(m_canvas);
}

// Undo asks the tool directly instead of going through editCommandsAllowed(): a busy tool, or one
// that does not allow undo, blocks the command. With no canvas or no current tool there is nothing
// to block it.
void MainWindow::on_actionUndo_triggered()
{
    UITool *tool = m_canvas ? m_canvas->tool.get() : nullptr;
    if (tool && (tool->isBusy() || !tool->allowsUndo()))
        return;
    UndoManager *undo = appState().undoManager;
    if (undo && undo->canUndo())
        undo->undo();
}

// Follows the same steps as undo but asks allowsRedo(), so a tool can permit one direction and
// refuse the other.
void MainWindow::on_actionRedo_triggered()
{
    UITool *tool = m_canvas ? m_canvas->tool.get() : nullptr;
    if (tool && (tool->isBusy() || !tool->allowsRedo()))
        return;
    UndoManager *undo = appState().undoManager;
    if (undo && undo->canRedo())
        undo->redo();
}

void MainWindow::on_actionCut_triggered()
{
    // The text field comes before the tool check, so cutting text in a number box works even while
    // the current tool refuses edit commands.
    if (QLineEdit *field = focusedTextField()) {
        field->cut();
        return;
    }
    if (!editCommandsAllowed())
        return;
    // The shapes are deleted only after copySelection() reports success; otherwise a failed copy
    // would lose them without a copy to paste back.
    if (copySelection())
        deleteSelection(true);
}

void MainWindow::on_actionCopy_triggered()
{
    if (QLineEdit *field = focusedTextField()) {
        field->copy();
        return;
    }
    // Copying takes nothing out of the design, so this slot does not ask editCommandsAllowed() as
    // cut and paste do. It ends a temporary tool before it reads the selection.
    endTemporaryTool();
    copySelection();
}

void MainWindow::on_actionPaste_triggered()
{
    if (QLineEdit *field = focusedTextField()) {
        field->paste();
        return;
    }
    if (!editCommandsAllowed())
        return;
    // contextMenuOpen is true while on_ewEdit_customContextMenuRequested() runs its menu, so a
    // paste chosen there is told apart from one started by a key or the menu bar.
    pasteShapes(true, contextMenuOpen);
}

// Unlike plain paste, this slot does not look for a focused text field: it works on shapes even
// while a number box has the focus.
void MainWindow::on_actionPaste_in_place_triggered()
{
    if (!editCommandsAllowed())
        return;
    pasteShapes(false, false);
}

void MainWindow::on_actionDelete_triggered()
{
    deleteSelection(false);
}

void MainWindow::on_actionDuplicate_triggered()
{
    // An empty selection returns before the push, so the history gets no step that duplicates
    // nothing.
    if (m_selection.shapes.isEmpty() || !editCommandsAllowed())
        return;
    appState().undoManager->push(new UndoDuplicateShapes(m_selection.shapes));
}

// Steps on from the selected shape that comes last in the top-level order, and wraps at the end.
// With four shapes and 1 and 2 selected, the search from the back stops at 2 and picks 3; with 3
// selected, (3 + 1) % 4 picks 0.
void MainWindow::action_selectNext()
{
    if (!editCommandsAllowed())
        return;
    const QList<Shape *> shapes = topLevelShapes();
    if (shapes.isEmpty())
        return;
    // The first shape stays the target when nothing is selected, and also when no selected shape
    // is found in the top-level list.
    Shape *target = shapes.first();
    if (!m_selection.shapes.isEmpty()) {
        for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
            if (m_selection.shapes.contains(shapes.at(i))) {
                target = shapes.at((i + 1) % shapes.size());
                break;
            }
        }
    }
    // The new selection is pushed as an undo step, so stepping through the shapes can be undone
    // like an edit.
    appState().undoManager->push(new UndoChangeSelection(target));
}

// The mirror image of action_selectNext(): it searches from the front, so it steps back from the
// selected shape that comes first, and it falls back to the last shape.
void MainWindow::action_selectPrev()
{
    if (!editCommandsAllowed())
        return;
    const QList<Shape *> shapes = topLevelShapes();
    if (shapes.isEmpty())
        return;
    Shape *target = shapes.last();
    if (!m_selection.shapes.isEmpty()) {
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            if (m_selection.shapes.contains(shapes.at(i))) {
                // Adding the size before taking one away keeps the left side of % from going
                // negative. With four shapes and 0 selected, (0 + 4 - 1) % 4 gives 3, whereas -1 %
                // 4 would give -1, which is no valid index.
                target = shapes.at((i + shapes.size() - 1) % shapes.size());
                break;
            }
        }
    }
    appState().undoManager->push(new UndoChangeSelection(target));
}

void MainWindow::on_actionCrop_Image_triggered()
{
    if (!editCommandsAllowed())
        return;
    UndoManager *undo = appState().undoManager;
    // The two commands below run inside one undo group, so a single undo takes back the whole
    // crop. Nothing may return between here and endGroup(), or the group would stay open.
    undo->beginGroup();
    undo->setGroupName(tr("Crop Image"));
    // The crop has to be applied first, because flattening works on an image that already has one.
    on_actionApply_Crop_Path_to_Image_triggered();
    on_actionFlatten_Image_Crop_triggered();
    undo->endGroup();
}

void MainWindow::on_actionRemove_Backup_Path_triggered()
{
    if (!editCommandsAllowed())
        return;
    UndoManager *undo = appState().undoManager;
    undo->beginGroup();
    undo->setGroupName(tr("Convert to Text"));
    // The selection may mix kinds of shapes: those that are not text, and texts without a backup
    // path, are passed over. Each remaining text gets its own step, and the group ties these steps
    // into one undo.
    for (Shape *shape : m_selection.shapes) {
        if (shape->type() != ShapeType::Text)
            continue;
        auto *text = static_cast<TextShape *>(shape);
        if (text->backupPath)
            undo->push(new UndoRemoveBackupPath(text));
    }
    undo->endGroup();
}

// Shared by the refresh and replace commands, which differ only in the path and the two flags
// handed on to replaceFromFile(). It looks up the bitmap again itself and returns without a
// message when there is none or the path is empty.
void MainWindow::reloadSelectedImage(const QString &path, bool replace, bool fit)
{
    BitmapShape *bitmap = firstSelectedBitmap(m_selection.shapes);
    if (!bitmap || path.isEmpty())
        return;
    // True means the new picture is in place. On false the code below picks the message: a file
    // that does not exist is named by its path, while any other failure shows the bitmap's own
    // loadError text.
    if (replaceFromFile(*bitmap, path, replace, fit))
        return;
    // The picture stays as it was; say why.
    if (!QFileInfo::exists(path))
        showAlertWarning(tr("Image not found"),
                         tr("The image file '%1' could not be found").arg(path), false, false, this);
    else
        showAlertWarning(tr("Image not loaded"), bitmap->loadError, false, false, this);
}

void MainWindow::on_actionRefresh_Image_triggered()
{
    if (!editCommandsAllowed())
        return;
    // Reads the picture again from the file the shape already names. A bitmap with an empty
    // sourceFile does nothing, as reloadSelectedImage() returns on an empty path.
    if (BitmapShape *bitmap = firstSelectedBitmap(m_selection.shapes))
        reloadSelectedImage(bitmap->sourceFile, false, false);
}

void MainWindow::replaceSelectedImage(bool fit)
{
    // Checked before the file dialog opens, so the user is not asked for a file that no selected
    // bitmap could take.
    if (!editCommandsAllowed() || !firstSelectedBitmap(m_selection.shapes))
        return;
    const QString chosen = askImageFile();
    // An empty name means that no file was chosen, and the image is left alone.
    if (!chosen.isEmpty())
        reloadSelectedImage(chosen, true, fit);
}

void MainWindow::on_actionReplace_Image_triggered()
{
    replaceSelectedImage(false);
}

void MainWindow::on_actionReplace_Image_To_Fit_triggered()
{
    replaceSelectedImage(true);
}

void MainWindow::on_actionAdd_To_Array_triggered()
{
    if (!editCommandsAllowed())
        return;
    ArraySelectionInfo arrays;
    // One call gives two results: the flags and the array go into arrays, and the selected shapes
    // outside an array are returned. Only a mixed selection, with an array and loose shapes
    // together, has something to add and somewhere to add it.
    const QList<Shape *> loose = classifyArraySelection(m_selection.shapes, arrays);
    // The last argument of UndoEditArray sets the direction: false puts the shapes into the array,
    // while true, as the remove and exit commands pass it, takes them out.
    if (arrays.mixed)
        appState().undoManager->push(new UndoEditArray(arrays.array, loose, false));
}

void MainWindow::on_actionRemove_From_Array_triggered()
{
    if (!editCommandsAllowed())
        return;
    // The selected members leave their array; shapes of no array have
    // nothing to leave.
    ArraySelectionInfo arrays;
    QList<Shape *> members;
    // Here the third argument collects the selected members, and the returned loose shapes are
    // ignored.
    classifyArraySelection(m_selection.shapes, arrays, &members);
    if (arrays.inArray)
        appState().undoManager->push(new UndoEditArray(arrays.array, members, true));
}

void MainWindow::on_actionDuplicate_Array_triggered()
{
    if (!editCommandsAllowed())
        return;
    ArraySelectionInfo arrays;
    classifyArraySelection(m_selection.shapes, arrays);
    // The inArray test must come first, as arrays.array is only used once an array is known to be
    // involved. An array without source shapes has nothing to duplicate and adds no step.
    if (arrays.inArray && !arrays.array->sourceShapes().isEmpty())
        appState().undoManager->push(new UndoDuplicateArray(arrays.array));
}

void MainWindow::on_actionExit_Array_triggered()
{
    if (!editCommandsAllowed())
        return;
    ArraySelectionInfo arrays;
    classifyArraySelection(m_selection.shapes, arrays);
    // Uses the same step as Remove From Array, but hands over all source shapes of the array,
    // whether or not they are selected themselves.
    if (arrays.inArray)
        appState().undoManager->push(
            new UndoEditArray(arrays.array, arrays.array->sourceShapes(), true));
}

void MainWindow::on_actionEdit_BarCode_triggered()
{
    // Exactly one shape must be selected and it must be a barcode, which is what makes the cast
    // further down valid.
    if (m_selection.shapes.size() != 1 || m_selection.shapes.first()->type() != ShapeType::BarCode
        || !editCommandsAllowed())
        return;
    std::unique_ptr<BarCodeWidget> made = makeDialog<BarCodeWidget>(this);
    made->loadShape(static_cast<BarCodeShape *>(m_selection.shapes.first()));
    // The dialog is modeless and outlives this slot, so the unique_ptr has to give it up. The
    // QPointer turns null by itself if the dialog is destroyed in the meantime.
    QPointer<QDialog> dialog = made.release();
    // The edit is finished later in EditBarCode_CallBack(). If the dialog could not be shown it is
    // deleted here, unless the QPointer says that it is already gone.
    if (!showModelessDialog(dialog, centralWidget(), [this](int result) { EditBarCode_CallBack(result); })
        && dialog)
        dialog->deleteLater();
}

void MainWindow::on_actionTaper_Warp_triggered()
{
    if (m_selection.shapes.isEmpty() || !editCommandsAllowed())
        return;
    std::unique_ptr<TaperWarpDialog> dialog = makeDialog<TaperWarpDialog>(this);
    dialog->setShapes(m_selection.shapes);
    const int result = execDialog(*dialog);
    // Ownership of the step moves from the dialog to this unique_ptr. A null step means that the
    // dialog left nothing to keep or take back.
    std::unique_ptr<UndoNode> step(dialog->takePendingStep());
    if (!step)
        return;
    // On OK the step goes to the history, which takes it over through release(). On any other
    // result undo() takes the dialog's changes back, and the unique_ptr then deletes the step, so
    // a cancelled warp leaves no entry.
    if (result == QDialog::Accepted)
        appState().undoManager->push(step.release());
    else
        step->undo();
}

// The three boolean slots share booleanShapes() and differ only in its mode: 0 here, 1 for
// intersection and 2 for union. The numbers must stay in step with that method.
void MainWindow::on_actionSubtract_triggered()
{
    if (editCommandsAllowed())
        booleanShapes(0);
}

void MainWindow::on_actionIntersection_triggered()
{
    if (editCommandsAllowed())
        booleanShapes(1);
}

void MainWindow::on_actionUnion_triggered()
{
    if (editCommandsAllowed())
        booleanShapes(2);
}

// Both open-shape slots call selectOpenShapes(); its flag is false here and true in the slot for
// shapes set to scan.
void MainWindow::on_actionSelect_open_vectors_triggered()
{
    if (editCommandsAllowed())
        selectOpenShapes(false);
}

void MainWindow::on_actionSelect_open_shapes_set_to_scan_triggered()
{
    if (editCommandsAllowed())
        selectOpenShapes(true);
}
