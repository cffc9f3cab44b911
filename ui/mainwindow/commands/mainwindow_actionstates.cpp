// Which editing and drawing actions can apply now: every state is set anew
// from the selection facts, the clipboard and the current tool.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selectionstate.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/commands/imagedialogcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/widgets/qnumedit.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"

#include "ui_mainwindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>

#include <initializer_list>

namespace {

void enable(std::initializer_list<QAction *> actions, bool on)
{
    for (QAction *a : actions)
        a->setEnabled(on);
}

} // namespace

bool MainWindow::pasteAvailable() const
{
    const AppPrefs *prefs = appState().prefs;
    if (prefs && !prefs->useSystemClipboard)
        return !m_clipboard.shapes.isEmpty();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    return mime
        && (mime->hasImage() || mime->hasText() || mime->hasFormat(QLatin1String(kShapeListMimeType))
            || mime->hasFormat(QLatin1String(kSvgMimeType)));
}

void MainWindow::updateActionStates()
{
    computeSelectionState(m_selection.shapes);
    const SelectionState &st = appState().selectionState;
    const bool edits = editCommandsAllowed();
    Ui::MainWindow &f = *ui;

    const bool any = st.hasSelection;
    const bool several = st.hasSeveral;
    const bool exactlyOne = any && !several;
    const bool someMovable = any && !st.allImmovable;
    const bool imagesOnly = any && st.allBitmaps;
    const bool anyMovableEdits = any && someMovable && edits;

    enable({f.actionCopy}, any);
    enable({f.actionDuplicate, f.actionCut, f.actionDelete}, any && edits);
    enable({f.actionPaste, f.actionPaste_in_place}, pasteAvailable() && edits);
    enable({f.actionPush_backward_in_draw_order, f.actionPush_forward_in_draw_order, f.actionPush_to_front,
            f.actionPush_to_back},
           any && edits);
    enable({f.actionGroup}, several && st.movableCount >= 2 && (st.allInOneArray || st.arrayCount == 0) && edits);
    enable({f.actionClose_Path, f.actionClose_selected_shapes_with_tolerance}, st.anyOpenPath && edits);
    enable({f.actionAuto_Join_selected_shapes}, st.severalOpenPaths && edits);
    enable({f.actionUngroup}, st.anyMovableGroup && edits);
    enable({f.actionConvert_to_Path}, st.anyConvertibleToPath && edits);
    enable({f.actionConvert_to_Bitmap}, st.anyNonBitmap && edits);
    enable({f.actionBreak_apart}, st.noGroupOrBitmap && st.movableCount > 0 && edits);
    enable({f.actionApply_Path_to_Text}, st.textAndPathPair && edits);
    const bool cropPair = canApplyCropPath(m_selection.shapes);
    enable({f.actionApply_Crop_Path_to_Image, f.actionCrop_Image}, cropPair && edits);
    enable({f.actionRemove_Crop_from_Image, f.actionFlatten_Image_Crop},
           isCroppedImageSelection(m_selection.shapes) && edits);
    enable({f.actionCopy_Along_Path}, st.twoWithPathLast && edits);
    enable({f.actionRefresh_Image, f.actionReplace_Image, f.actionReplace_Image_To_Fit}, imagesOnly && edits);
    for (QWidget *entry : {static_cast<QWidget *>(m_sizeControl), static_cast<QWidget *>(m_scaleControl),
                           static_cast<QWidget *>(m_positionControl), static_cast<QWidget *>(m_rotateEdit)}) {
        if (entry)
            entry->setEnabled(anyMovableEdits);
    }
    enable({f.actionFlip_Horizontal, f.actionFlip_Vertical, f.actionRotate_90_Clockwise,
            f.actionRotate_90_Counter_Clockwise},
           anyMovableEdits);
    enable({f.actionFrame_Selection}, true);
    enable({f.actionMirror_Across_Line}, several && (st.lastIsStraightLine || st.lastIsStraightCurve) && edits);
    enable({f.actionTwo_Point_Rotate_Scale}, anyMovableEdits);
    enable({f.actionAlignment_Tools, f.actionAlign_Centers, f.actionAlign_Bottom, f.actionAlign_Top,
            f.actionAlign_Left, f.actionAlign_Right, f.actionAlign_Horizontal_Centers,
            f.actionAlign_Vertical_Centers, f.actionAlign_Vertically, f.actionAlign_Horizontally},
           several && edits);
    enable({f.actionDistribute_Vertically, f.actionDistribute_Horizontally, f.actionDistribute_Horizontal_Centered,
            f.actionDistribute_Horizontal_Spaced, f.actionDistribute_Vertical_Centered,
            f.actionDistribute_Vertical_Spaced},
           st.hasMoreThanTwo && edits);
    enable({f.actionMove_H_Together, f.actionMove_V_Together, f.actionMake_same_width, f.actionMake_same_height},
           several && someMovable && edits);
    enable({f.actionMove_Selection, f.actionMove_to_Lower_Left, f.actionMove_to_Lower_Right,
            f.actionMove_to_Upper_Left, f.actionMove_to_Upper_Right, f.actionMove_to_Left, f.actionMove_to_Right,
            f.actionMove_to_Top, f.actionMove_to_Bottom, f.actionMove_to_Page_Center,
            f.actionMove_to_Laser_Position},
           anyMovableEdits);
    enable({f.actionMove_Laser_to_Selection_Center, f.actionMove_Laser_to_Top_of_Selection,
            f.actionMove_Laser_to_Bottom_of_Selection, f.actionMove_Laser_to_Left_of_Selection,
            f.actionMove_Laser_to_Right_of_Selection, f.actionMove_Laser_to_Lower_Left_of_Selection,
            f.actionMove_Laser_to_Upper_Left_of_Selection, f.actionMove_Laser_to_Lower_Right_of_Selection,
            f.actionMove_Laser_to_Upper_Right_of_Selection},
           any);
    enable({f.actionDock_Left, f.actionDock_Right, f.actionDock_Up, f.actionDock_Down}, anyMovableEdits);
    enable({f.actionGrid_Array, f.actionCircularArray}, any && edits);
    enable({f.actionOffset}, any && st.anyNonBitmap && edits);
    enable({f.actionSet_First_Target_Position, f.actionSet_Second_Target_Position}, exactlyOne && edits);
    enable({f.actionResize_Slots}, anyMovableEdits && st.anyNonBitmap);
    bool multiPart = false;
    if (exactlyOne) {
        PathShape *path = m_selection.shapes.first()->toPath();
        multiPart = path && path->isMultiPart();
    }
    enable({f.actionWeld_Shapes}, edits && ((several && st.allFillable) || multiPart));
    enable({f.actionCut_Shapes}, st.closedLastOfSeveral && edits);
    enable({f.actionLock_Selected_Shapes}, st.anyUnlocked);
    enable({f.actionUnlock_Selected_Shapes}, st.anyLocked);
    enable({f.actionBoolean_Tools, f.actionUnion, f.actionSubtract, f.actionIntersection},
           st.twoClosedNonBitmaps && edits);
    enable({f.actionWarp_Selection, f.actionDeform_Selection, f.actionTaper_Warp}, any && edits);
    enable({f.actionTrace_Image, f.actionSave_Processed_Bitmap}, exactlyOne && imagesOnly && edits);
    enable({f.actionRubber_band_outline_from_selection}, any && edits);
    const bool layerSelected = m_layerList && m_layerList->selectedCutSetting();
    enable({f.actionSelect_layer_vectors, f.actionFlash_layer_shapes}, layerSelected && edits);
    enable({f.actionSelect_Contained_Shapes}, st.singleClosedShape && edits);
    enable({f.actionAdjust_Image}, exactlyOne && imagesOnly && edits);
    enable({f.actionSelect_shapes_smaller_than_selected}, exactlyOne && edits);
    updateContextActionStates();
}

void MainWindow::setDrawingActionsEnabled(bool enabled)
{
    Ui::MainWindow &f = *ui;
    enable({f.action_Save, f.actionExport, f.actionSelect, f.actionDraw_Lines, f.actionRectangle, f.actionEllipse,
            f.actionTriangle, f.actionPentagon, f.actionPolygon, f.actionOctagon, f.actionStar, f.actionDualStar,
            f.actionEditNodes, f.actionScissors, f.actionAddTabs, f.actionStart_Points, f.actionPan_Drag_View,
            f.actionPosition_Laser, f.actionEditText, f.actionRound_Corners},
           enabled);
    if (m_radiusLabel)
        m_radiusLabel->setEnabled(enabled);
    if (editCommandsAllowed())
        f.actionImport->setEnabled(enabled);
    if (m_radiusEntry)
        m_radiusEntry->setEnabled(m_toolId == ToolFillet);
}
