// The one modeless tool dialog at a time with its shapes at the undo
// manager's door, the text editor and the closing callbacks of the centre
// finder and the print-and-cut wizard.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/dialogs/properties/offsetdialog.h"
#include "ui/dialogs/properties/slotresizerdialog.h"
#include "ui/dialogs/shapes/gridarraydialog.h"
#include "ui/dialogs/shapes/radialarraydialog.h"
#include "ui/text/edittextdialog.h"

#include "ui_mainwindow.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <utility>

bool MainWindow::showModelessDialog(QDialog *dialog, const QList<QWidget *> &keepEnabled,
                                    std::function<void(int)> closed)
{
    if (!dialog || dialog == modelessDialog)
        return false;
    // Refused while another is open: neither shown nor kept, and gone later,
    // so no opener is left holding it.
    if (modelessDialog) {
        dialog->deleteLater();
        return false;
    }
    modelessDialog = dialog;
    modelessCallback = std::move(closed);
    connect(dialog, &QDialog::finished, this, &MainWindow::modeless_closed);
    // Only the direct children: the kept ones stay usable.
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != dialog && !keepEnabled.contains(widget))
            widget->setEnabled(false);
    }
    dialog->show();
    if (toolDialogHoldsShapes(dialog)) {
        if (UndoManager *undo = appState().undoManager)
            undo->addPendingOwner(this);
        updateActionStates();
    }
    return true;
}

bool MainWindow::toolDialogHoldsShapes(const QDialog *dialog)
{
    return qobject_cast<const OffsetDialog *>(dialog) || qobject_cast<const GridArrayDialog *>(dialog)
        || qobject_cast<const RadialArrayDialog *>(dialog) || qobject_cast<const BarCodeWidget *>(dialog)
        || qobject_cast<const EditTextDialog *>(dialog) || qobject_cast<const SlotResizerDialog *>(dialog);
}

void MainWindow::recordStanding()
{
    UndoManager *undo = appState().undoManager;
    QDialog *dialog = modelessDialog;
    if (!undo || !dialog) {
        if (undo)
            undo->removePendingOwner(this);
        return;
    }
    // A live edit (Bar Code Properties, Edit Text, Resize Slots) changes a
    // shape that has its step: nothing stands, and the dialog stays open,
    // still refusing Undo and Redo. A preview stands: it becomes one step
    // and the dialog closes.
    const UndoManager::OwnSteps own(undo);
    if (auto *radial = qobject_cast<RadialArrayDialog *>(dialog)) {
        // Taking its copies lets go of its shapes too.
        recordCircularArray(*radial, false);
    } else if (auto *grid = qobject_cast<GridArrayDialog *>(dialog)) {
        finishGridArray(*grid, true, false);
        grid->letGoOfShapes();
    } else if (auto *offset = qobject_cast<OffsetDialog *>(dialog)) {
        QList<Shape *> standing = offset->takeStanding();
        if (ProjectDocument *doc = appState().document)
            for (Shape *s : std::as_const(standing))
                doc->removeShape(s, true);
        if (!standing.isEmpty())
            undo->push(new UndoImportShape(standing, tr("Offset", "undo name for 'Offset' single shape"), nullptr));
    } else {
        return;
    }
    undo->removePendingOwner(this);
    // The dialog ends as Cancel ends it, after the step that came: its close
    // finds nothing left to take back.
    QTimer::singleShot(0, dialog, &QDialog::reject);
    updateActionStates();
}

void MainWindow::releaseToolDialogShapes()
{
    QPointer<QDialog> dialog = modelessDialog;
    if (!dialog)
        return;
    // Cancel takes back what stands and puts live edits back; then the
    // dialog forgets the shapes, which are about to go.
    dialog->reject();
    if (!dialog)
        return;
    if (auto *radial = qobject_cast<RadialArrayDialog *>(dialog.data()))
        radial->letGoOfShapes();
    else if (auto *grid = qobject_cast<GridArrayDialog *>(dialog.data()))
        grid->letGoOfShapes();
    else if (auto *barcode = qobject_cast<BarCodeWidget *>(dialog.data()))
        barcode->releaseShape();
    else if (auto *editor = qobject_cast<EditTextDialog *>(dialog.data()))
        editor->releaseShape();
}

bool MainWindow::showModelessDialog(QDialog *dialog, QWidget *keepEnabled, std::function<void(int)> closed)
{
    return showModelessDialog(dialog, QList<QWidget *>{keepEnabled}, std::move(closed));
}

bool MainWindow::showModelessDialog(QDialog *dialog, std::function<void(int)> closed)
{
    return showModelessDialog(dialog, centralWidget(), std::move(closed));
}

void MainWindow::on_actionEdit_Text_triggered()
{
    if (m_selection.shapes.isEmpty() || m_selection.shapes.first()->type() != ShapeType::Text)
        return;
    // The editor's undo step must not reach a tool's preview copy, and with
    // another tool dialog open the window stays as it is. The measure
    // dialog closes with its tool below.
    if (!editCommandsAllowed() || (modelessDialog && modelessDialog != m_measureDialog))
        return;
    auto *text = static_cast<TextShape *>(m_selection.shapes.first());
    toolToRestore = m_toolId;
    selectTool(ToolViewDrag);
    m_canvas->viewLocked = true;
    std::unique_ptr<EditTextDialog> dialog = makeDialog<EditTextDialog>(this);
    dialog->setTextShape(text);
    showModelessDialog(dialog.release(), centralWidget(), [this](int result) { Edit_Text_closed_callback(result); });
}

void MainWindow::ShowEditTextDialog()
{
    on_actionEdit_Text_triggered();
}

void MainWindow::actionCenter_Finder_closed(int)
{
    startAutoSaveTimer();
    selectTool(toolToRestore);
    m_canvas->viewLocked = false;
}

void MainWindow::actionPnCWizard_closed(int result)
{
    actionCenter_Finder_closed(result);
    updateModeIndicator();
    if (ui->actionAlign_Output_to_Targets->isChecked() || ui->actionAlign_Output_to_Targets_no_scaling->isChecked())
        disableConflictingModes(1);
}
