// The slot table's forwarding bodies and the canvas host's operations.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/shapes/shxfontfolder.h"
#include "model/undo/undohooks.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/mainwindow/startup/windowgeometry.h"
#include "ui/text/qtextoptions.h"
#include "ui/widgets/multiactionbutton.h"
#include "ui/quicklayersettings.h"

#include "ui_mainwindow.h"

#include <QDialog>
#include <QTimer>
#include <QLabel>

// ---- the modeless dialog's end ----

void MainWindow::modeless_closed(int result)
{
    // Stops a finished signal that comes when no dialog is held, for example a second reject after
    // the first close has run: the callback has been dropped by then, and the closing steps must
    // run once per dialog.
    if (!modelessDialog)
        return;
    if (debugLogFlag)
        qDebug() << "Modeless Closed " << result;
    // The closing steps below are the dialog's own.
    if (UndoManager *undo = appState().undoManager)
        undo->removePendingOwner(this);
    // Covers the same direct children that showModelessDialog went through when it disabled them.
    // It comes before the callback, so a widget that the callback disables is not switched back on
    // by this loop.
    for (QObject *child : children()) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            widget->setEnabled(true);
    }
    // The dialog must still be held here. The tool callbacks reach it through modelessDialog, and
    // with the pointer already cleared beginToolDialogClose would return false and an accepted
    // offset or array would not be recorded. Cancel arrives as 0: actionOffset_closed then skips
    // saveSettings and the recording, but still restores the tool and restarts the auto-save
    // timer.
    if (modelessCallback)
        modelessCallback(result);
    // This slot runs inside the dialog's own finished signal, so the deletion waits for the event
    // loop; a direct delete would destroy the sender while it is still emitting.
    modelessDialog->deleteLater();
    // Up to this point showModelessDialog refuses another dialog, so a callback cannot open a
    // follow-up dialog directly; it would have to defer that until this slot has returned.
    modelessDialog = nullptr;
    modelessCallback = nullptr;
    // Comes after the pointer is cleared, so the action states are worked out with no tool dialog
    // open.
    updateActionStates();
}

// There are no native messages on Linux.
bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    (void)eventType;
    (void)message;
    (void)result;
    // False tells Qt that the event was not consumed, and its normal handling goes on.
    return false;
}

// The leading :: in the body picks the free function. Without it the name would resolve to this
// member, which takes no arguments, and the call would not compile.
void MainWindow::restoreWindowGeometry()
{
    ::restoreWindowGeometry(*this, m_firstShow);
}

// ---- tools ----

void MainWindow::on_actionSelect_triggered()
{
    selectTool(ToolSelection);
}

void MainWindow::on_actionDraw_Lines_triggered()
{
    // The number is a tool id of the same kind as m_toolId, which prepareToolDialog saves and
    // beginToolDialogClose selects again. The ids in this group do not form an unbroken run: 16 is
    // followed by 18, and 25 by 27, so an id cannot be worked out from a slot's position.
    selectTool(2);
}

void MainWindow::on_actionRectangle_triggered()
{
    // Eight shape actions, tools 3 to 10, share one button. It is told its current action here, so
    // it follows the tool also when the action is triggered from somewhere other than the button.
    // A new shape tool on that button needs both lines.
    m_shapeButton->setCurrentAction(ui->actionRectangle);
    selectTool(3);
}

void MainWindow::on_actionEllipse_triggered()
{
    m_shapeButton->setCurrentAction(ui->actionEllipse);
    selectTool(4);
}

void MainWindow::on_actionTriangle_triggered()
{
    m_shapeButton->setCurrentAction(ui->actionTriangle);
    selectTool(5);
}

void MainWindow::on_actionPentagon_triggered()
{
    m_shapeButton->setCurrentAction(ui->actionPentagon);
    selectTool(6);
}

void MainWindow::on_actionPolygon_triggered()
{
    m_shapeButton->setCurrentAction(ui->actionPolygon);
    selectTool(7);
}

void MainWindow::on_actionOctagon_triggered()
{
    m_shapeButton->setCurrentAction(ui->actionOctagon);
    selectTool(8);
}

void MainWindow::on_actionStar_triggered()
{
    m_shapeButton->setCurrentAction(ui->actionStar);
    selectTool(9);
}

void MainWindow::on_actionDualStar_triggered()
{
    m_shapeButton->setCurrentAction(ui->actionDualStar);
    selectTool(10);
}

// Not to be confused with on_actionEdit_Text_triggered, whose name differs by one underscore: that
// one opens the editor dialog for a selected text shape, while this one just switches the canvas
// tool and needs no selection.
void MainWindow::on_actionEditText_triggered()
{
    selectTool(11);
}

void MainWindow::on_actionPosition_Laser_triggered()
{
    selectTool(12);
}

void MainWindow::on_actionRound_Corners_triggered()
{
    selectTool(13);
}

void MainWindow::on_actionCreate_BarCode_triggered()
{
    selectTool(14);
}

void MainWindow::on_actionPan_Drag_View_triggered()
{
    selectTool(15);
}

void MainWindow::on_actionEditNodes_triggered()
{
    selectTool(16);
}

void MainWindow::on_actionStart_Points_triggered()
{
    selectTool(18);
}

void MainWindow::on_actionTwo_Point_Rotate_Scale_triggered()
{
    selectTool(19);
}

void MainWindow::on_actionWarp_Selection_triggered()
{
    selectTool(20);
}

void MainWindow::on_actionDeform_Selection_triggered()
{
    selectTool(21);
}

void MainWindow::on_actionShape_Maker_triggered()
{
    selectTool(22);
}

void MainWindow::on_actionScissors_triggered()
{
    selectTool(23);
}

void MainWindow::on_actionAddTabs_triggered()
{
    selectTool(24);
}

// The measure dialog closes with this tool. The text editor relies on that: it accepts an open
// measure dialog and lets its own selectTool call close it before showing the editor.
void MainWindow::on_actionMeasure_triggered()
{
    selectTool(25);
}

void MainWindow::on_actionPathTree_Debug_triggered()
{
    selectTool(27);
}

// ---- the canvas host ----

void MainWindow::setPositionText(const QString &text)
{
    m_statusLabel1->setText(text);
}

void MainWindow::refreshSelectionPanels() {}

void MainWindow::setSaveBackgroundCaptureEnabled(bool enabled)
{
    ui->actionSave_Background_Capture->setEnabled(enabled);
}

// The check mark of the action is itself the setting; no copy is kept that would have to be
// updated when the action is toggled.
bool MainWindow::debugDrawing() const
{
    return ui->actionDebug_Drawing->isChecked();
}

// The keypad jogs through the machine-control service, which looks up the
// active protocol itself on every call.
bool MainWindow::continuousJogAvailable() { return ::continuousJogAvailable(); }
// Press and release are forwarded separately for each direction, so the service sees both ends of
// a key press and the window keeps no record of which key is held.
void MainWindow::JogXPos_pressed() { appState().machineControl->JogXPos_pressed(); }
void MainWindow::JogXNeg_pressed() { appState().machineControl->JogXNeg_pressed(); }
void MainWindow::JogYPos_pressed() { appState().machineControl->JogYPos_pressed(); }
void MainWindow::JogYNeg_pressed() { appState().machineControl->JogYNeg_pressed(); }
void MainWindow::JogXPos_released() { appState().machineControl->JogXPos_released(); }
void MainWindow::JogXNeg_released() { appState().machineControl->JogXNeg_released(); }
void MainWindow::JogYPos_released() { appState().machineControl->JogYPos_released(); }
void MainWindow::JogYNeg_released() { appState().machineControl->JogYNeg_released(); }
void MainWindow::JogXY(float dx, float dy) { appState().machineControl->JogXY(dx, dy, true); }

TextShape *MainWindow::createTextShape()
{
    return m_textOptions->createTextShape();
}

void MainWindow::setTextShape(TextShape *text, bool existing)
{
    m_textOptions->setTextShape(text, existing);
}

void MainWindow::SetLaserPosition(const Point2 &position)
{
    // Without a machine-control service the position is dropped, not stored for later.
    if (appState().machineControl)
        appState().machineControl->SetLaserPosition(position);
}

// ---- the layer tree ----

void MainWindow::rebuildLayerTree()
{
    // Signals of the form may come before the layer list exists or after it went.
    if (m_layerList)
        m_layerList->rebuildLayerTree();
}

// ---- the layer list: one path per signal, through these slots ----

void MainWindow::applyPaletteAction(QAction *action)
{
    // Both objects are needed: the list turns the action into an index, and the commands apply
    // that index to the selection.
    if (!m_layerList || !m_layerCommands)
        return;
    // The position in paletteActions decides the layer, not the number in the action's name. If
    // actionCut_3 stands at position 3, the selection gets layer index 3; if the list were
    // reordered, the same action would apply another layer. An action that is not in the list
    // gives -1 and changes nothing.
    const qsizetype index = m_layerList->paletteActions.indexOf(action);
    if (index >= 0)
        m_layerCommands->applyLayerToSelection(int(index));
}

// ---- the slot table ----

void MainWindow::on_actionCut_0_triggered()
{
    // The palette slots differ only in the action they pass. Slots named on_object_signal are what
    // Qt's connectSlotsByName matches by text, so renaming the action or the slot alone would
    // break such a connection without a compile error.
    applyPaletteAction(ui->actionCut_0);
}

void MainWindow::on_actionCut_1_triggered()
{
    applyPaletteAction(ui->actionCut_1);
}

void MainWindow::on_actionCut_2_triggered()
{
    applyPaletteAction(ui->actionCut_2);
}

void MainWindow::on_actionCut_3_triggered()
{
    applyPaletteAction(ui->actionCut_3);
}

void MainWindow::on_actionCut_4_triggered()
{
    applyPaletteAction(ui->actionCut_4);
}

void MainWindow::on_actionCut_5_triggered()
{
    applyPaletteAction(ui->actionCut_5);
}

void MainWindow::on_actionCut_6_triggered()
{
    applyPaletteAction(ui->actionCut_6);
}

void MainWindow::on_actionCut_7_triggered()
{
    applyPaletteAction(ui->actionCut_7);
}

void MainWindow::on_actionCut_8_triggered()
{
    applyPaletteAction(ui->actionCut_8);
}

void MainWindow::on_actionCut_9_triggered()
{
    applyPaletteAction(ui->actionCut_9);
}

void MainWindow::on_actionCut_10_triggered()
{
    applyPaletteAction(ui->actionCut_10);
}

void MainWindow::on_actionCut_11_triggered()
{
    applyPaletteAction(ui->actionCut_11);
}

void MainWindow::on_actionCut_12_triggered()
{
    applyPaletteAction(ui->actionCut_12);
}

void MainWindow::on_actionCut_13_triggered()
{
    applyPaletteAction(ui->actionCut_13);
}

void MainWindow::on_actionCut_14_triggered()
{
    applyPaletteAction(ui->actionCut_14);
}

void MainWindow::on_actionCut_15_triggered()
{
    applyPaletteAction(ui->actionCut_15);
}

void MainWindow::on_actionCut_16_triggered()
{
    applyPaletteAction(ui->actionCut_16);
}

void MainWindow::on_actionCut_17_triggered()
{
    applyPaletteAction(ui->actionCut_17);
}

void MainWindow::on_actionCut_18_triggered()
{
    applyPaletteAction(ui->actionCut_18);
}

void MainWindow::on_actionCut_19_triggered()
{
    applyPaletteAction(ui->actionCut_19);
}

void MainWindow::on_actionCut_20_triggered()
{
    applyPaletteAction(ui->actionCut_20);
}

void MainWindow::on_actionCut_21_triggered()
{
    applyPaletteAction(ui->actionCut_21);
}

void MainWindow::on_actionCut_22_triggered()
{
    applyPaletteAction(ui->actionCut_22);
}

void MainWindow::on_actionCut_23_triggered()
{
    applyPaletteAction(ui->actionCut_23);
}

void MainWindow::on_actionCut_24_triggered()
{
    applyPaletteAction(ui->actionCut_24);
}

void MainWindow::on_actionCut_25_triggered()
{
    applyPaletteAction(ui->actionCut_25);
}

void MainWindow::on_actionCut_26_triggered()
{
    applyPaletteAction(ui->actionCut_26);
}

void MainWindow::on_actionCut_27_triggered()
{
    applyPaletteAction(ui->actionCut_27);
}

void MainWindow::on_actionCut_28_triggered()
{
    applyPaletteAction(ui->actionCut_28);
}

// A further palette entry needs more than a slot like this: its action must also be in
// paletteActions, or applyPaletteAction ignores it.
void MainWindow::on_actionCut_29_triggered()
{
    applyPaletteAction(ui->actionCut_29);
}

// The tool layers take the same path as the numbered ones, so their indices too come from their
// places in paletteActions.
void MainWindow::on_actionToolCut_1_triggered()
{
    applyPaletteAction(ui->actionToolCut_1);
}

void MainWindow::on_actionToolCut_2_triggered()
{
    applyPaletteAction(ui->actionToolCut_2);
}

void MainWindow::on_actionMove_Selected_Layer_Up_triggered()
{
    // Up lowers the priority value and Down raises it. The 10 ms timer lets the current event
    // handler return before the layers are moved, and with m_layerCommands as its context the call
    // is dropped if that object is destroyed in the meantime.
    if (m_layerCommands)
        QTimer::singleShot(10, m_layerCommands, &LayerListCommands::DecLayerPriority);
}

void MainWindow::on_actionMove_Selected_Layer_Down_triggered()
{
    if (m_layerCommands)
        QTimer::singleShot(10, m_layerCommands, &LayerListCommands::IncLayerPriority);
}

void MainWindow::on_tvCutSettings_itemSelectionChanged()
{
    if (m_layerList)
        m_layerList->on_tvCutSettings_itemSelectionChanged();
}

void MainWindow::RedrawQuickCutSettings()
{
    // A request made while there is no quick settings panel is lost, not queued, so whoever
    // creates the panel later has to fill it.
    if (m_quickSettings)
        m_quickSettings->RedrawQuickCutSettings();
}

void MainWindow::ReloadQuickCutTabs(CutSetting *pSel)
{
    if (m_quickSettings)
        m_quickSettings->ReloadQuickCutTabs(pSel);
}

void MainWindow::on_sbMinPower_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbMinPower_editingFinished();
}

// Power and speed hand the new value to a valueChanged handler of their own, apart from the one
// for finished editing. Several other boxes below use a single handler for both signals.
void MainWindow::on_sbMinPower_valueChanged(double arg1)
{
    if (m_quickSettings)
        m_quickSettings->on_sbMinPower_valueChanged(arg1);
}

void MainWindow::on_sbMaxPower_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbMaxPower_editingFinished();
}

void MainWindow::on_sbMaxPower_valueChanged(double arg1)
{
    if (m_quickSettings)
        m_quickSettings->on_sbMaxPower_valueChanged(arg1);
}

void MainWindow::on_sbNumberOfPasses_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbNumberOfPasses_editingFinished();
}

// A change counts as finished editing here, so the handler gets no value and must tolerate
// repeated runs. With Qt's default keyboard tracking, typing 12 over a 5 runs it for 1, for 12 and
// once more when editing ends. A setValue from code that changes the number also lands here unless
// signals are blocked.
void MainWindow::on_sbNumberOfPasses_valueChanged(int)
{
    if (m_quickSettings)
        m_quickSettings->on_sbNumberOfPasses_editingFinished();
}

void MainWindow::on_pbDecPriority_clicked()
{
    if (m_layerCommands)
        QTimer::singleShot(10, m_layerCommands, &LayerListCommands::DecLayerPriority);
}

// Runs at once, unlike the button's slot above: the move has been carried out when this returns,
// so a caller can go on with the new order.
void MainWindow::DecLayerPriority()
{
    if (m_layerCommands)
        m_layerCommands->DecLayerPriority();
}

void MainWindow::on_pbIncPriority_clicked()
{
    if (m_layerCommands)
        QTimer::singleShot(10, m_layerCommands, &LayerListCommands::IncLayerPriority);
}

void MainWindow::IncLayerPriority()
{
    if (m_layerCommands)
        m_layerCommands->IncLayerPriority();
}

void MainWindow::on_pbDeleteLayer_clicked()
{
    if (m_layerCommands)
        m_layerCommands->on_pbDeleteLayer_clicked();
}

void MainWindow::on_sbSpeed_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbSpeed_editingFinished();
}

void MainWindow::on_sbSpeed_valueChanged(double arg1)
{
    if (m_quickSettings)
        m_quickSettings->on_sbSpeed_valueChanged(arg1);
}

// A double click begins with an ordinary click, so on_tvCutSettings_itemClicked has normally been
// through the layer list before this reaches the commands.
void MainWindow::on_tvCutSettings_doubleClicked(const QModelIndex &index)
{
    if (m_layerCommands)
        m_layerCommands->on_tvCutSettings_doubleClicked(index);
}

void MainWindow::on_sbFrequency_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbFrequency_editingFinished();
}

// Forwarded as finished editing, like the number of passes; the pulse width and the two height
// boxes do the same.
void MainWindow::on_sbFrequency_valueChanged(double)
{
    if (m_quickSettings)
        m_quickSettings->on_sbFrequency_editingFinished();
}

void MainWindow::on_sbQPulseWidth_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbQPulseWidth_editingFinished();
}

void MainWindow::on_sbQPulseWidth_valueChanged(double)
{
    if (m_quickSettings)
        m_quickSettings->on_sbQPulseWidth_editingFinished();
}

// The interval is passed on only when editing ends, by Enter or loss of focus, so stepping with
// the arrows has no effect through this slot until then.
void MainWindow::on_sbInterval_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbInterval_editingFinished();
}

// The name lacks the on_ prefix, so Qt's matching by name passes it over and it needs an explicit
// connect. The position is in the sending widget's coordinates and is handed on unconverted; it
// has to be mapped to the screen before a menu is opened there.
void MainWindow::cutSettingsHeader_customContextMenuRequested(const QPoint &pos)
{
    if (m_layerCommands)
        m_layerCommands->cutSettingsHeader_customContextMenuRequested(pos);
}

void MainWindow::on_tvCutSettings_customContextMenuRequested(const QPoint &pos)
{
    if (m_layerCommands)
        m_layerCommands->on_tvCutSettings_customContextMenuRequested(pos);
}

void MainWindow::on_sbMaterialHeight_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbMaterialHeight_editingFinished();
}

void MainWindow::on_sbMaterialHeight_valueChanged(double)
{
    if (m_quickSettings)
        m_quickSettings->on_sbMaterialHeight_editingFinished();
}

void MainWindow::on_sbSupportHeight_editingFinished()
{
    if (m_quickSettings)
        m_quickSettings->on_sbSupportHeight_editingFinished();
}

void MainWindow::on_sbSupportHeight_valueChanged(double)
{
    if (m_quickSettings)
        m_quickSettings->on_sbSupportHeight_editingFinished();
}

void MainWindow::on_tvCutSettings_itemClicked(QTreeWidgetItem *item, int column)
{
    if (m_layerList)
        m_layerList->on_tvCutSettings_itemClicked(item, column);
}

// QTreeWidget has no itemMoved signal of its own, so the tree in the form must be a subclass that
// emits it with two ints for a connection by name to work.
void MainWindow::on_tvCutSettings_itemMoved(int from, int to)
{
    if (m_layerCommands)
        m_layerCommands->on_tvCutSettings_itemMoved(from, to);
}

void MainWindow::on_pbCopyCut_clicked()
{
    if (m_layerCommands)
        m_layerCommands->on_pbCopyCut_clicked();
}

void MainWindow::on_pbPasteCut_clicked()
{
    if (m_layerCommands)
        m_layerCommands->on_pbPasteCut_clicked();
}

// For a check box this argument is a Qt::CheckState, not a bool: 0 is unchecked, 1 partially
// checked and 2 checked, so comparing it with 1 would miss a ticked box.
void MainWindow::on_cbLaserEnabled_stateChanged(int arg1)
{
    if (m_quickSettings)
        m_quickSettings->on_cbLaserEnabled_stateChanged(arg1);
}

// The clicked signal comes from the user, not from setChecked, so setting the buttons from code
// does not come back through here. Clicking the button that is already chosen does send true
// again.
void MainWindow::on_rbLaser1_clicked(bool checked)
{
    if (m_quickSettings)
        m_quickSettings->on_rbLaser1_clicked(checked);
}

void MainWindow::on_rbLaser2_clicked(bool checked)
{
    if (m_quickSettings)
        m_quickSettings->on_rbLaser2_clicked(checked);
}

void MainWindow::on_actionEnable_all_cut_layers_triggered()
{
    if (m_layerCommands)
        m_layerCommands->setAllLayersOutput(true, -1);
}

void MainWindow::on_actionDisable_all_cut_layers_triggered()
{
    if (m_layerCommands)
        m_layerCommands->setAllLayersOutput(false, -1);
}

// Inverting has no single target value, so it cannot go through setAllLayersOutput as the two
// slots above do.
void MainWindow::on_actionInvert_enabled_cut_layers_triggered()
{
    if (m_layerCommands)
        m_layerCommands->on_actionInvert_enabled_cut_layers_triggered();
}

// The flag means hidden, so showing passes false and hiding passes true, the reverse of the output
// slots above.
void MainWindow::on_actionShow_all_cut_layers_triggered()
{
    if (m_layerCommands)
        m_layerCommands->setAllLayersHidden(false, -1);
}

void MainWindow::on_actionHide_all_cut_layers_triggered()
{
    if (m_layerCommands)
        m_layerCommands->setAllLayersHidden(true, -1);
}

void MainWindow::on_actionInvert_visible_cut_layers_triggered()
{
    if (m_layerCommands)
        m_layerCommands->on_actionInvert_visible_cut_layers_triggered();
}

void MainWindow::on_actionEnable_all_air_triggered()
{
    if (m_layerCommands)
        m_layerCommands->on_actionEnable_all_air_triggered();
}

void MainWindow::on_actionDisable_all_air_triggered()
{
    if (m_layerCommands)
        m_layerCommands->on_actionDisable_all_air_triggered();
}

void MainWindow::on_actionInvert_all_air_triggered()
{
    if (m_layerCommands)
        m_layerCommands->on_actionInvert_all_air_triggered();
}

void MainWindow::on_actionSort_Cuts_Last_triggered()
{
    if (m_layerCommands)
        m_layerCommands->sortCutsLast();
}

void MainWindow::on_pbUnlinkLayer_clicked()
{
    if (m_quickSettings)
        m_quickSettings->on_pbUnlinkLayer_clicked();
}

// Qt also emits currentChanged when tabs are added or removed by code, and with -1 once none are
// left, so the index is not proof of a user's click nor of an existing tab.
void MainWindow::on_tabCuts_currentChanged(int index)
{
    if (m_quickSettings)
        m_quickSettings->on_tabCuts_currentChanged(index);
}

// Despite the prefix, this name has no object and signal parts for Qt to match, so the connection
// has to be made explicitly.
void MainWindow::on_quickCutTabMoved(int from, int to)
{
    if (m_quickSettings)
        m_quickSettings->on_quickCutTabMoved(from, to);
}

void MainWindow::on_actionFlash_layer_shapes_triggered()
{
    if (m_layerCommands)
        m_layerCommands->on_actionFlash_layer_shapes_triggered();
}

