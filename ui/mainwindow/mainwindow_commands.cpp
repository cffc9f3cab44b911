// The small commands of the menus, tool bars and docks.

#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/leastform.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"

// Turns menu, button and dock signals into calls on the window, with hardly any logic in the slots
// themselves. The four dock slots differ only in the DockCommand they give to dockSelection, which
// joins the current selection with the preferences and calls dockShapes. The three target slots
// forward to the print-and-cut methods, handing on the check state where there is one. From the
// frame-selection slot down, a slot passes its own name to leastForm and reads none of its
// arguments. No slot here keeps state of its own.
void MainWindow::dockSelection(DockCommand command)
{
    // prefs is dereferenced without a test, so it must be set before the first dock command. It is
    // looked up again on each call and bound by reference, so a preference changed between two
    // docks counts for the second.
    const AppPrefs &prefs = *appState().prefs;
    // The command alone does not fix the direction: dockCommandDirection also consults the
    // preferences. The same object then goes to dockShapes, so the direction and the docking work
    // from one set of settings. The selection is the one current at this moment.
    dockShapes(currentSelection(), dockCommandDirection(command, prefs), prefs);
}

// The name follows Qt's on_object_signal pattern, which connectSlotsByName matches as text at run
// time. Where the connection is made that way, renaming the slot or the action breaks the link
// without a compile error.
void MainWindow::on_actionDock_Left_triggered()
{
    dockSelection(DockCommand::Left);
}

void MainWindow::on_actionDock_Right_triggered()
{
    dockSelection(DockCommand::Right);
}

void MainWindow::on_actionDock_Up_triggered()
{
    dockSelection(DockCommand::Up);
}

void MainWindow::on_actionDock_Down_triggered()
{
    dockSelection(DockCommand::Down);
}

// Routed to the print-and-cut pair of the job controls.
void MainWindow::on_actionSet_First_Target_Position_triggered()
{
    setFirstTargetPosition();
}

// Serves both switching on and switching off, since checked is passed on as it came. QAction emits
// triggered when the user picks the action or trigger() is called, but not on setChecked(), so
// code that only sets the check mark does not get here.
void MainWindow::on_actionAlign_Output_to_Targets_triggered(bool checked)
{
    alignOutputToTargets(checked);
}

// Same path as the slot above but into the unscaled method. Neither slot touches the other
// action's check mark, so anything that keeps the two exclusive has to act elsewhere.
void MainWindow::on_actionAlign_Output_to_Targets_no_scaling_triggered(bool checked)
{
    alignOutputToTargetsUnscaled(checked);
}

void MainWindow::on_actionFrame_Selection_triggered()
{
    // The string repeats the method's name by hand, here and in the slots below. The compiler does
    // not tie the two together, so a rename has to change both.
    leastForm("on_actionFrame_Selection_triggered");
}

void MainWindow::on_actionEdit_BarCode_triggered()
{
    leastForm("on_actionEdit_BarCode_triggered");
}

// No signal name follows an object name here, so Qt's connection by name cannot match this method.
// It is reached through an explicit connect or a direct call.
void MainWindow::on_doWindowSizeCheck()
{
    leastForm("on_doWindowSizeCheck");
}

void MainWindow::CheckLinuxArch()
{
    leastForm("CheckLinuxArch");
}

void MainWindow::on_actionExit_triggered()
{
    leastForm("on_actionExit_triggered");
}

void MainWindow::on_actionUndo_triggered()
{
    leastForm("on_actionUndo_triggered");
}

void MainWindow::on_actionRedo_triggered()
{
    leastForm("on_actionRedo_triggered");
}

void MainWindow::on_actionDelete_triggered()
{
    leastForm("on_actionDelete_triggered");
}

void MainWindow::on_actionCut_triggered()
{
    leastForm("on_actionCut_triggered");
}

void MainWindow::on_actionCopy_triggered()
{
    leastForm("on_actionCopy_triggered");
}

void MainWindow::on_actionDuplicate_triggered()
{
    leastForm("on_actionDuplicate_triggered");
}

void MainWindow::on_actionPaste_triggered()
{
    leastForm("on_actionPaste_triggered");
}

void MainWindow::on_actionPaste_in_place_triggered()
{
    leastForm("on_actionPaste_in_place_triggered");
}

// The bool stays in the signature to fit triggered(bool) and is left unnamed because it is not
// read. The other debug slots do the same.
void MainWindow::on_actionDebug_Drawing_triggered(bool)
{
    leastForm("on_actionDebug_Drawing_triggered");
}

void MainWindow::on_actionDebug_BezierPoints_triggered(bool)
{
    leastForm("on_actionDebug_BezierPoints_triggered");
}

void MainWindow::on_actionDebug_BoundingBox_triggered(bool)
{
    leastForm("on_actionDebug_BoundingBox_triggered");
}

void MainWindow::on_actionDebug_ClosingPrim_triggered(bool)
{
    leastForm("on_actionDebug_ClosingPrim_triggered");
}

void MainWindow::on_actionZoom_to_Page_triggered()
{
    leastForm("on_actionZoom_to_Page_triggered");
}

void MainWindow::on_actionZoom_In_triggered()
{
    leastForm("on_actionZoom_In_triggered");
}

void MainWindow::on_actionZoom_Out_triggered()
{
    leastForm("on_actionZoom_Out_triggered");
}

// A button emits clicked for a user's click or a call of click(), not for setChecked(). Restoring
// a stored check state through setChecked() therefore does not run a slot tied to this signal.
void MainWindow::on_cbCutSelected_clicked(bool)
{
    leastForm("on_cbCutSelected_clicked");
}

void MainWindow::on_cbSelectionOrigin_clicked(bool)
{
    leastForm("on_cbSelectionOrigin_clicked");
}

void MainWindow::ShowMachineStatusMsg()
{
    leastForm("ShowMachineStatusMsg");
}

void MainWindow::on_pbHome_clicked()
{
    leastForm("on_pbHome_clicked");
}

void MainWindow::on_pbHomeAlternate_clicked()
{
    leastForm("on_pbHomeAlternate_clicked");
}

void MainWindow::on_pbGotoUserOrigin_clicked()
{
    leastForm("on_pbGotoUserOrigin_clicked");
}

// QComboBox has no popupShown signal of its own, so a match by name needs a widget class that
// declares one.
void MainWindow::on_cbSerialPort_popupShown()
{
    leastForm("on_cbSerialPort_popupShown");
}

// Without the on_ prefix Qt does not connect a slot by name, so f1 to f4 depend on explicit
// connects. Renaming one breaks a function-pointer connect at compile time, but a SIGNAL/SLOT
// string only at run time.
void MainWindow::f1_action_triggered()
{
    leastForm("f1_action_triggered");
}

void MainWindow::f2_action_triggered()
{
    leastForm("f2_action_triggered");
}

void MainWindow::f3_action_triggered()
{
    leastForm("f3_action_triggered");
}

void MainWindow::f4_action_triggered()
{
    leastForm("f4_action_triggered");
}

void MainWindow::on_pbFocus_clicked(bool)
{
    leastForm("on_pbFocus_clicked");
}

// The name has no object and signal pair, so this handler needs an explicit connect, as does
// on_EditOriginChanged below.
void MainWindow::on_JobOriginChanged(ALIGN_H, ALIGN_V)
{
    leastForm("on_JobOriginChanged");
}

// Unlike triggered, toggled also fires when code changes the check mark with setChecked(), though
// only if the state really changes. Setting an action that is already on to on again emits
// nothing.
void MainWindow::on_actionEnable_Debug_Log_toggled(bool)
{
    leastForm("on_actionEnable_Debug_Log_toggled");
}

void MainWindow::on_pbShowLaserPos_clicked(bool)
{
    leastForm("on_pbShowLaserPos_clicked");
}

void MainWindow::on_actionSelect_open_vectors_triggered()
{
    leastForm("on_actionSelect_open_vectors_triggered");
}

// Underscores inside an object name do no harm to matching by name: Qt compares whole object names
// and takes what follows as the signal.
void MainWindow::on_actionSelect_open_shapes_set_to_scan_triggered()
{
    leastForm("on_actionSelect_open_shapes_set_to_scan_triggered");
}

void MainWindow::on_EditOriginChanged(ALIGN_H, ALIGN_V)
{
    leastForm("on_EditOriginChanged");
}

// The parameter fits the triggered signal of QMenu and QActionGroup, which passes the chosen
// action, so one connection can serve a whole group of entries.
void MainWindow::slotLanguageChanged(QAction *)
{
    leastForm("slotLanguageChanged");
}

void MainWindow::on_actionOpen_prefs_folder_triggered()
{
    leastForm("on_actionOpen_prefs_folder_triggered");
}

void MainWindow::on_actionImport_Prefs_triggered()
{
    leastForm("on_actionImport_Prefs_triggered");
}

void MainWindow::on_actionLoad_Prefs_Backup_triggered()
{
    leastForm("on_actionLoad_Prefs_Backup_triggered");
}

void MainWindow::on_actionSubtract_triggered()
{
    leastForm("on_actionSubtract_triggered");
}

void MainWindow::on_actionIntersection_triggered()
{
    leastForm("on_actionIntersection_triggered");
}

void MainWindow::on_actionUnion_triggered()
{
    leastForm("on_actionUnion_triggered");
}

void MainWindow::on_actionRefresh_Image_triggered()
{
    leastForm("on_actionRefresh_Image_triggered");
}

void MainWindow::on_actionReplace_Image_triggered()
{
    leastForm("on_actionReplace_Image_triggered");
}

// This action's name begins with that of the action above, yet the two slots stay apart: after
// actionReplace_Image the rest would read To_Fit_triggered, which is no QAction signal.
void MainWindow::on_actionReplace_Image_To_Fit_triggered()
{
    leastForm("on_actionReplace_Image_To_Fit_triggered");
}

void MainWindow::on_actionView_Wireframe_Coarse_triggered()
{
    leastForm("on_actionView_Wireframe_Coarse_triggered");
}

void MainWindow::on_actionView_Wireframe_Smooth_triggered()
{
    leastForm("on_actionView_Wireframe_Smooth_triggered");
}

void MainWindow::on_actionView_Filled_Coarse_triggered()
{
    leastForm("on_actionView_Filled_Coarse_triggered");
}

void MainWindow::on_actionView_Filled_Smooth_triggered()
{
    leastForm("on_actionView_Filled_Smooth_triggered");
}

// stateChanged carries a Qt::CheckState as an int, not a bool: 0 is unchecked, 1 partially checked
// and 2 checked. A comparison with 1 would miss a ticked box. It also fires when code changes the
// state.
void MainWindow::on_cbRotaryEnabled_stateChanged(int)
{
    leastForm("on_cbRotaryEnabled_stateChanged");
}

void MainWindow::action_selectNext()
{
    leastForm("action_selectNext");
}

void MainWindow::action_selectPrev()
{
    leastForm("action_selectPrev");
}

void MainWindow::on_actionCrop_Image_triggered()
{
    leastForm("on_actionCrop_Image_triggered");
}

void MainWindow::on_actionCapture_Camera_Image_triggered()
{
    leastForm("on_actionCapture_Camera_Image_triggered");
}

void MainWindow::on_actionEdit_Array_triggered()
{
    leastForm("on_actionEdit_Array_triggered");
}

void MainWindow::on_actionAdd_To_Array_triggered()
{
    leastForm("on_actionAdd_To_Array_triggered");
}

void MainWindow::on_actionRemove_From_Array_triggered()
{
    leastForm("on_actionRemove_From_Array_triggered");
}

void MainWindow::on_actionDuplicate_Array_triggered()
{
    leastForm("on_actionDuplicate_Array_triggered");
}

void MainWindow::on_actionExit_Array_triggered()
{
    leastForm("on_actionExit_Array_triggered");
}

void MainWindow::on_actionGet_Controller_Info_triggered()
{
    leastForm("on_actionGet_Controller_Info_triggered");
}

void MainWindow::on_actionOrvix_Device_Information_triggered()
{
    leastForm("on_actionOrvix_Device_Information_triggered");
}

void MainWindow::pbUnits_clicked(bool)
{
    leastForm("pbUnits_clicked");
}

void MainWindow::SwitchUnits()
{
    leastForm("SwitchUnits");
}

void MainWindow::on_actionShow_Properties_triggered()
{
    leastForm("on_actionShow_Properties_triggered");
}

void MainWindow::on_actionToggle_Wireframe_Filled_triggered()
{
    leastForm("on_actionToggle_Wireframe_Filled_triggered");
}

// Qt emits this signal only while the widget's context menu policy is Qt::CustomContextMenu. The
// point is in the widget's own coordinates, so a menu opened there needs mapToGlobal first.
void MainWindow::on_cbDeviceList_customContextMenuRequested(const QPoint &)
{
    leastForm("on_cbDeviceList_customContextMenuRequested");
}

void MainWindow::action_measureToolClosed(int)
{
    leastForm("action_measureToolClosed");
}

void MainWindow::recent_font_timer()
{
    leastForm("recent_font_timer");
}

void MainWindow::on_actionInspect_Project_Shapes_triggered()
{
    leastForm("on_actionInspect_Project_Shapes_triggered");
}

void MainWindow::on_actionPrint_triggered()
{
    leastForm("on_actionPrint_triggered");
}

void MainWindow::on_actionPrint_Color_triggered()
{
    leastForm("on_actionPrint_Color_triggered");
}

void MainWindow::ShowMove_Clicked(bool)
{
    leastForm("ShowMove_Clicked");
}

void MainWindow::ShowScale_Clicked(bool)
{
    leastForm("ShowScale_Clicked");
}

void MainWindow::ShowRotate_Clicked(bool)
{
    leastForm("ShowRotate_Clicked");
}

void MainWindow::ShowShear_Clicked(bool)
{
    leastForm("ShowShear_Clicked");
}

void MainWindow::DockMoveAsGroup_Clicked(bool)
{
    leastForm("DockMoveAsGroup_Clicked");
}

void MainWindow::DockLockInner_Clicked(bool)
{
    leastForm("DockLockInner_Clicked");
}

void MainWindow::DockPadding_Clicked(const QString &)
{
    leastForm("DockPadding_Clicked");
}

void MainWindow::on_pbRescan_clicked()
{
    leastForm("on_pbRescan_clicked");
}

void MainWindow::on_actionRemove_Backup_Path_triggered()
{
    leastForm("on_actionRemove_Backup_Path_triggered");
}

void MainWindow::EnableRedLight_StateChanged(int)
{
    leastForm("EnableRedLight_StateChanged");
}

// The int is again a Qt::CheckState, so a ticked box arrives as 2.
void MainWindow::on_cbCylCorEnabled_stateChanged(int)
{
    leastForm("on_cbCylCorEnabled_stateChanged");
}

void MainWindow::on_actionJog_Laser_Left_triggered()
{
    leastForm("on_actionJog_Laser_Left_triggered");
}

void MainWindow::on_actionJog_Laser_Right_triggered()
{
    leastForm("on_actionJog_Laser_Right_triggered");
}

void MainWindow::on_actionJog_Laser_Down_triggered()
{
    leastForm("on_actionJog_Laser_Down_triggered");
}

void MainWindow::on_actionJog_Laser_Up_triggered()
{
    leastForm("on_actionJog_Laser_Up_triggered");
}

void MainWindow::on_actionStartLaser_triggered()
{
    leastForm("on_actionStartLaser_triggered");
}

void MainWindow::on_actionSend_to_Laser_triggered()
{
    leastForm("on_actionSend_to_Laser_triggered");
}

// The menu action and the home button have separate slots, and neither calls the other. A change
// in behaviour meant for both has to be made in both.
void MainWindow::on_actionHome_Laser_triggered()
{
    leastForm("on_actionHome_Laser_triggered");
}

void MainWindow::on_actionGo_to_User_Origin_triggered()
{
    leastForm("on_actionGo_to_User_Origin_triggered");
}

void MainWindow::on_actionFrame_Laser_triggered()
{
    leastForm("on_actionFrame_Laser_triggered");
}

void MainWindow::on_actionRubber_Band_Frame_Laser_triggered()
{
    leastForm("on_actionRubber_Band_Frame_Laser_triggered");
}

void MainWindow::on_actionNew_Window_triggered()
{
    leastForm("on_actionNew_Window_triggered");
}

void MainWindow::on_actionProfile_Manager_triggered()
{
    leastForm("on_actionProfile_Manager_triggered");
}

void MainWindow::on_actionRepeat_Marking_triggered()
{
    leastForm("on_actionRepeat_Marking_triggered");
}

void MainWindow::on_actionTaper_Warp_triggered()
{
    leastForm("on_actionTaper_Warp_triggered");
}

void MainWindow::on_action9_Point_Correction_triggered()
{
    leastForm("on_action9_Point_Correction_triggered");
}

void MainWindow::on_actionOmbrel_Labs_triggered()
{
    leastForm("on_actionOmbrel_Labs_triggered");
}

void MainWindow::on_actionConnect_to_WIFI_triggered()
{
    leastForm("on_actionConnect_to_WIFI_triggered");
}

void MainWindow::on_actionMaintenance_Guides_triggered()
{
    leastForm("on_actionMaintenance_Guides_triggered");
}

void MainWindow::on_actionShow_Installed_Firmware_triggered()
{
    leastForm("on_actionShow_Installed_Firmware_triggered");
}

