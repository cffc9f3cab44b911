// File > Open and the canvas's right-click menu: both only present choices
// and hand them to the window's actions.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/statictables.h"
#include "io/importfilters.h"
#include "model/document/appprefs.h"
#include "model/shapes/shape.h"
#include "model/shapes/textshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/commands/arrayselection.h"
#include "ui/commands/imagedialogcommands.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/consolewidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"
#include "ui/docks/macrodock.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/docks/variabletextwidget.h"

#include "ui_mainwindow.h"

#include <QCursor>
#include <QMenu>

namespace {

// A bitmap's outline is only its frame: no path a text could follow.
bool givesPath(Shape *shape)
{
    // The type is tested first, so toPath() is not called for a bitmap.
    return shape->type() != ShapeType::Bitmap && shape->toPath();
}

bool holdsBackupPath(const Shape *shape)
{
    // The type test guards the cast: backupPath is a member of TextShape and must not be read from
    // another kind of shape.
    return shape->type() == ShapeType::Text && static_cast<const TextShape *>(shape)->backupPath;
}

} // namespace

void MainWindow::on_action_Open_triggered()
{
    QStringList filters = importFileFilters();
    QString patterns;
    // Builds the pattern list "*.vtrn2 *.vtrn *.qvra ", each entry followed by a space.
    for (const char *suffix : {"vtrn2", "vtrn", "qvra"})
        patterns += QStringLiteral("*.") + QLatin1String(suffix) + QLatin1Char(' ');
    // Put in front of the import filters, so that index 0, set just below, stands for the project
    // files.
    filters.prepend(tr("%1 Files (%2)").arg(productName(), patterns));
    int filter = 0;
    const AppPrefs *prefs = appState().prefs;
    const QStringList chosen = openExternalFileDialog(this, tr("Open Project"), filters, filter,
                                                      prefs ? prefs->lastProjectPath : QString(),
                                                      FileDialogOpenFile, QString(), QString());
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // Before the close: a refused path leaves the open project as it is.
    if (refusesNonRegularFile(chosen.first(), true))
        return;
    // The order matters: closeProject() is asked only for a file that opens as a project, and
    // loading starts only if the close went through. A close that the user refuses therefore keeps
    // the current project.
    if (opensAsProject(chosen.first()) && closeProject())
        loadProjectFile(chosen.first(), true, true, false);
}

// The commands that only the context menu lists follow the selection as
// the menu shows them, also outside it: a hot key given to one never runs
// on a selection it cannot apply to.
void MainWindow::updateContextActionStates()
{
    Ui::MainWindow &f = *ui;
    const QList<Shape *> &selection = m_selection.shapes;
    // Asked once and combined with each condition below, so that a tool which refuses edit
    // commands disables all these actions together.
    const bool edits = editCommandsAllowed();
    // Null unless exactly one shape is selected, which is why each use below tests the pointer
    // first.
    const Shape *only = selection.size() == 1 ? selection.first() : nullptr;
    // A text that holds a backup path cannot be edited as text; Remove Backup Path is enabled for
    // it instead.
    f.actionEdit_Text->setEnabled(only && only->type() == ShapeType::Text && !holdsBackupPath(only) && edits);
    f.actionEdit_BarCode->setEnabled(only && only->type() == ShapeType::BarCode && edits);
    f.actionRemove_Backup_Path->setEnabled(std::any_of(selection.begin(), selection.end(), holdsBackupPath) &&
                                          edits);
    ArraySelectionInfo arrays;
    classifyArraySelection(selection, arrays);
    // These four need only an array in the selection. Adding also needs loose shapes beside it
    // (mixed), and removing needs a selection of members alone (onlyMembers).
    for (QAction *a : {f.actionEdit_Array, f.actionDuplicate_Array, f.actionFlatten_Array, f.actionExit_Array})
        a->setEnabled(arrays.inArray && edits);
    f.actionAdd_To_Array->setEnabled(arrays.mixed && edits);
    f.actionRemove_From_Array->setEnabled(arrays.onlyMembers && edits);
}

// Builds a new menu for each call from the current selection and also sets the enabled state of
// several actions on the way. The caller owns the result; the actions belong to the window and
// outlive the menu.
QMenu *MainWindow::buildCanvasContextMenu()
{
    Ui::MainWindow &f = *ui;
    const QList<Shape *> &selection = m_selection.shapes;
    bool anyBitmap = false;
    bool anyLocked = false;
    bool anyUnlocked = false;
    // A selection can set both lock flags: with one locked and one unlocked shape, the menu offers
    // Lock as well as Unlock. An empty selection sets none, so neither appears.
    for (const Shape *s : selection) {
        anyBitmap = anyBitmap || s->type() == ShapeType::Bitmap;
        if (s->isLocked())
            anyLocked = true;
        else
            anyUnlocked = true;
    }

    auto *menu = new QMenu(this);
    // Not translated: the name the users' guides give the submenu.
    QMenu *windows = menu->addMenu(QStringLiteral("Windows"));
    const std::initializer_list<QWidget *> panels{
        m_artBrowser,        f.tbArrangement,  f.tbArrangeLong,   f.tbBoolTools, m_cameraDock,
        m_consoleDock,       m_macroDock,      f.dwCuts,          f.tbCutPalette, f.tbDocking,
        f.dwLaser,           m_laserFilesDock, m_cutLibraryDock,  f.tbMain,      f.tbModes,
        f.tbNumericEdits,    m_moveDock,       m_shapePropertiesDock, f.tbText,  f.tbTools,
        m_variableTextDock};
    // The list holds docks and toolbars as plain widgets. qobject_cast gives null for a null
    // pointer, so a panel that does not exist adds no entry.
    for (QWidget *panel : panels) {
        // A dock's own toggle action already shows and switches its visibility, so no slot is
        // needed to keep the check mark right.
        if (auto *dock = qobject_cast<QDockWidget *>(panel))
            windows->addAction(dock->toggleViewAction());
        else if (auto *bar = qobject_cast<QToolBar *>(panel))
            windows->addAction(bar->toggleViewAction());
    }

    menu->addActions({f.actionCut, f.actionCopy, f.actionPaste, f.actionDuplicate});
    menu->addSeparator();
    menu->addAction(f.actionDelete);
    menu->addSeparator();
    menu->addActions({f.actionSelect_All, f.actionGroup, f.actionUngroup});
    if (anyUnlocked)
        menu->addAction(f.actionLock_Selected_Shapes);
    if (anyLocked)
        menu->addAction(f.actionUnlock_Selected_Shapes);
    menu->addSeparator();
    menu->addActions({f.actionConvert_to_Path, f.actionConvert_to_Bitmap});

    if (selection.size() == 2) {
        Shape *a = selection.at(0);
        Shape *b = selection.at(1);
        const bool aText = a->type() == ShapeType::Text;
        const bool bText = b->type() == ShapeType::Text;
        // The inequality means that exactly one of the two is a text. A text and a rectangle pass;
        // two texts fail here, and a text with a bitmap fails in givesPath().
        if (aText != bText && givesPath(a) && givesPath(b)) {
            // Whichever of the two is the text is checked: one that already holds a backup path is
            // listed, but its entry is disabled.
            f.actionApply_Path_to_Text->setEnabled(!holdsBackupPath(aText ? a : b));
            menu->addAction(f.actionApply_Path_to_Text);
        }
    }
    if (selection.size() == 1) {
        Shape *only = selection.first();
        if (only->type() == ShapeType::BarCode)
            menu->addAction(f.actionEdit_BarCode);
        if (only->type() == ShapeType::Text)
            menu->addAction(f.actionEdit_Text);
    }
    if (std::any_of(selection.begin(), selection.end(), holdsBackupPath))
        menu->addAction(f.actionRemove_Backup_Path);

    // The crop actions are enabled or disabled even when they are not added to the menu, so that
    // their state matches the selection outside it too.
    const bool crop = canApplyCropPath(selection);
    f.actionApply_Crop_Path_to_Image->setEnabled(crop);
    f.actionCrop_Image->setEnabled(crop);
    if (crop)
        menu->addActions({f.actionApply_Crop_Path_to_Image, f.actionCrop_Image});
    const bool cropped = isCroppedImageSelection(selection);
    f.actionRemove_Crop_from_Image->setEnabled(cropped);
    f.actionFlatten_Image_Crop->setEnabled(cropped);
    if (cropped)
        menu->addActions({f.actionRemove_Crop_from_Image, f.actionFlatten_Image_Crop});

    // Sets the states of the text, barcode and array actions before the menu is shown. The tests
    // below only decide which array entries are listed, not whether they are enabled.
    updateContextActionStates();
    ArraySelectionInfo arrays;
    classifyArraySelection(selection, arrays);
    if (arrays.inArray)
        menu->addActions({f.actionEdit_Array, f.actionDuplicate_Array, f.actionFlatten_Array});
    if (arrays.mixed)
        menu->addAction(f.actionAdd_To_Array);
    if (arrays.onlyMembers)
        menu->addAction(f.actionRemove_From_Array);
    if (arrays.inArray)
        menu->addAction(f.actionExit_Array);

    menu->addSeparator();
    menu->addAction(f.actionPreview);
    // With a single shape selected, anyBitmap can only refer to that shape, so no further type
    // test is needed.
    if (selection.size() == 1 && anyBitmap)
        menu->addActions({f.actionTrace_Image, f.actionAdjust_Image, f.actionSave_Processed_Bitmap});
    menu->addSeparator();
    menu->addAction(f.actionShow_Properties);
    return menu;
}

void MainWindow::on_ewEdit_customContextMenuRequested(const QPoint &pos)
{
    // The menu belongs to the selection tool; with another tool active the right click is left
    // without one.
    if (!m_canvas || m_toolId != ToolSelection)
        return;
    // A drag still in progress is ended first, at the point of the click, because the open menu
    // would take the mouse release the tool is waiting for. The menu is then built from the
    // finished selection.
    if (UITool *tool = m_canvas->tool.get(); tool && tool->isBusy()) {
        Point2 point = m_canvas->toScenePoint(pos);
        tool->mouseRelease(point);
    }
    // The menu is deleted when this slot ends, so repeated right clicks do not pile up menus under
    // the window.
    std::unique_ptr<QMenu> menu(buildCanvasContextMenu());
    // exec() needs global screen coordinates, which the cursor gives; pos is relative to the
    // widget and serves only for the scene point above.
    const QPoint at = QCursor::pos();
    // Paste from the menu lands where the menu opened.
    setPasteMenuPoint(at);
    contextMenuOpen = true;
    // Blocks until the menu closes, and the chosen action runs inside this call. The flag must
    // therefore be set before it and cleared after it, or paste would not know where it was
    // started.
    menu->exec(at);
    contextMenuOpen = false;
}
