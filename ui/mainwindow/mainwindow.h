#pragma once

// The program's one top-level window: the form with its menus, tool bars and
// docks, the canvas in the middle, the extra docks, the numeric edit bar, the
// status bar, the local command socket and the timers. Protocols post their
// messages to it from any thread; the canvas and its tools reach it through
// CanvasHost, everything else through mainWindowObject() and the lower
// floors' hooks.
//
// The class is split by concern into mainwindow_*.cpp files.

#include "CoreGui/laser/protocolmessages.h"
#include "app/core/matrix2.h"
#include "geometry/dock/dockshapes.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/fontentry.h"
#include "model/shapes/selection.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/canvashost.h"
#include "ui/commands/commandhost.h"
#include "ui/docks/cutlibrary/cutlibraryhost.h"
#include "ui/galvo/galvowindowhost.h"
#include "ui/machine/heldmachine.h"
#include "ui/mainwindow/job/jobroadrules.h"
#include "ui/widgets/originwidget.h"
#include "ui/widgets/qnumeditchange.h"
#include "ui/widgets/qxycontrolchange.h"

#include <QAction>
#include <QByteArray>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QShowEvent>
#include <QString>
#include <QTranslator>
#include <QTreeWidgetItem>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ArtBrowser;
class LaserDevice;
class CameraControlWidget;
class Connection;
class ConsoleWidget;
class LaserDevice;
class CheckForUpdatesDialog;
class Core_Docs;
class CutLibraryWidget;
class GridArrayDialog;
class RadialArrayDialog;
class EditWindow;
class LaserFilesWidget;
class LayerListCommands;
class LayerListPanel;
class MacroDock;
class MeasureToolDialog;
class MoveLaserDock;
class MultiActionButton;
class PrintCutRegistration;
class Protocol;
class QActionGroup;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QHostAddress;
class QLabel;
class QMenu;
class QNumEdit;
class QNumEntry;
class QPushButton;
class QShortcut;
class QSoundEffect;
class QTextOptions;
class QMimeData;
class QRect;
class QTimer;
class QTimerEvent;
class QToolBar;
class QUdpSocket;
class QXYControl;
class QuickLayerSettings;
class Shape;
class ShapePropertiesWidget;
class VariableTextWidget;
struct CutPlan;
struct JobOptions;
struct Rect2;
struct SerialPortRecord;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow,
                   public QNumEditChange,
                   public QXYControlChange,
                   public ProtocolMsgCallback,
                   public CommandHost,
                   public CanvasHost,
                   public GalvoWindowHost,
                   public CutLibraryHost,
                   public PendingShapeOwner,
                   public ShapeHolder
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The form: one pointer per object of it, for the window's whole life.
    Ui::MainWindow *const ui;

    // The UDP port the command socket binds on 127.0.0.1: the instance port
    // unless a test chose another (0 picks a free one).
    static quint16 commandPort();
    static void setCommandPort(quint16 port);
    // Where the channel's replies go on the sender's host (the second
    // start listens there).
    static quint16 commandReplyPort();
    static void setCommandReplyPort(quint16 port);
    QUdpSocket *commandSocketForTest() const { return commandSocket; }
    // Tool buttons get fixed sizes for 24-pixel icons on a screen of more
    // than 100 dpi.
    static bool fixesToolButtonSizes(qreal physicalDpiX);

    // ---- messages (the protocols' receiver, any thread) and the edit bar ----
    void postMessage(const QString &text, int kind) override;
    QList<QPair<QString, int>> takeProtocolMessages() { return m_protocolMessages.takeAll(); }
    void numEditChanged(QNumEdit *edit, float value) override;
    void xyControlChanged(QXYControl *control, bool isX, float value) override;

    // ---- projects and devices ----
    // Opens a project, or imports another design file as a new project.
    // remember: the folder and the recent-files entry; showNotes: the notes
    // dialog may open; noSwitchPrompt: switch to the project's device
    // without asking.
    // False, after saying why, for a project-named file that is no project;
    // nothing is closed then.
    bool opensAsProject(const QString &path);
    void loadProjectFile(const QString &path, bool remember, bool showNotes, bool noSwitchPrompt);
    QString lastRequestedFile() const { return m_lastRequested; }
    // Asks to save a modified project, then deletes it; false: cancelled
    // (or the save failed) and nothing was closed. Every window holding
    // shapes of the project has let go before the question.
    bool closeProject() override;
    // The first step wherever a document goes (Close, New, Open, a file
    // handed over, a restore, the window's teardown): the modeless tool
    // dialog ends as Cancel ends it and forgets its shapes, and the canvas's
    // tool ends (its own step recorded).
    void releaseDocumentHolders();
    // Releases the active protocol and its connection.
    void disconnectProtocol();
    // Makes the device's protocol and connection the active pair (the old
    // pair goes first), sets the connection up for the port text, connects
    // when asked, and shows the controls the controller offers.
    void applyDeviceCapabilities(LaserDevice *device, const QString &port, bool connectNow);
    void enumeratePorts();
    // Appends the current device's remembered port when it is not listed.
    void addMissingPort(const QString &remembered, const QString &rememberedPort);
    // The serial port box takes a typed device path (Return): a listed port
    // is chosen, a character device under /dev/ joins the list and is
    // chosen, anything else is refused with a message.
    void setPortBoxEditable(bool editable);
    void enterSerialPort();
    void setRotaryOutputMirror(bool mirror);
    void applyPreferences(bool force);
    bool importPrefsFile(const QString &path);
    // Before the preferences are loaded over the live record: refused with
    // a message while the machine is in use, else the active device is
    // released.
    bool releaseDeviceForPreferences();
    // The same before the device list's commit (CanvasHost).
    bool releaseDeviceForDeviceList() override;
    // While the machine is in use (a job runs or is paused, a transfer or
    // the File List's deletion waits) the device list stays as it is: true,
    // after the message that says so.
    bool deviceListHeldByJob();
    // True, after the message under title that what ("The device list
    // cannot be changed") cannot be done now, while the machine is in use.
    bool refusedWhileInUse(const QString &title, const QString &what);
    void finishPreferencesSetup();
    void buildLanguageMenu();
    void rebuildProfileMenu();
    void updateRecentFilesMenu();
    void enableAlignmentChoices(bool bothTargets);
    void updatePrintAndCutAlignment();
    void applyRotaryState(bool applyMirror);
    void focusCanvasAndCommitEdits();
    // Ends a tool whose pieces stand in the drawing in place of the user's
    // shapes (the shape maker), the way a tool change does, so that what is
    // saved, cut, framed, previewed or copied is the user's design.
    void endTemporaryTool();
    // Galvo framing through the live-framing dialog: what the user may do
    // to the design there (move; scale and rotate; apply the moves to the
    // shapes), whether jobs run inside the dialog, and where its start
    // request goes (may be null).
    void frameGalvo(bool allowMove = true, bool allowScaleRotate = true, bool applyToShapes = true,
                    bool runInDialog = true, bool *completed = nullptr);
    // The auto-save timer's tick: saves a modified project's restore copy.
    void autoSave();

    // ---- job control ----
    // The display is off or dimmed (set by nativeEvent, which Linux never
    // reaches; tests set it): Start, Pause and Stop may then be ignored.
    bool monitorOff = false;
    // pbPause reads "Pause" (true) or "Resume" (false).
    bool pauseShowsPause() const { return m_pauseShowsPause; }
    // The rubber-band frame's outline points: the shapes that take part, or
    // the selection with every array it touches once; false (after its
    // warning) when nothing takes part. The caller frees temporaries.
    bool collectRubberBandHull(class ConvexHull &hull, bool clip, QList<Shape *> &temporaries);
    // The mode label of the status bar.
    QLabel *modeLabel() const { return m_statusLabel3; }
    // The port combo's context menu for its current port (the caller owns
    // it); null when the current device is not serial or nothing is offered.
    QMenu *buildSerialPortMenu();

private:
    // The job buttons' shared checks: true when the slot may go on.
    bool monitorAllowsStart();
    bool deviceAnswers(bool criticalBox);
    // "Not connected", naming the port, while the machine has not answered
    // on a known serial port; true when it refused.
    bool refuseUnansweredMachine(bool criticalBox);
    // The window's Start refusal, for every road that starts or frames on
    // the machine: busy with a job or a transfer (said only with sayBusy; the window's own
    // buttons refuse it quietly), or never answered. True when it refused.
    bool machineRefusesStart(bool criticalBox, bool sayBusy);
    // Start's refusal, for every road that starts a job: the host's (no
    // protocol, a busy machine, a transfer under way; nothing said), or a
    // machine that has not answered (said). True when it refused.
    bool refusesStart(bool criticalBox) override;
    // The one set of questions before a job runs on, or is sent to, the
    // machine; every start road passes it (the job road, the machine job of
    // live framing, the dialogs' starts).
    bool refusesJobStart(bool run = true, QWidget *parent = nullptr) override;
    // Reads the rotary state from the controller once per protocol.
    void syncRotaryState();
    void setPauseCaption(bool showsPause);
    // Framing's shared road: an idle protocol that answers, the data file
    // reopened, a galvo marker sent to its own framing (false then); true
    // once the output pass has begun, which endOutputPass ends, each with
    // variable text regenerated.
    bool beginFraming(bool criticalBox);
    void endOutputPass();
    // Absolute coordinates with out-of-bounds shapes discarded.
    bool clipsToBed();
    // The device switch and the port choice over the combos' current data.
    LaserDevice *deviceOfCombo() const;
    // What the device switch does before the next device is prepared: the
    // old pair goes, the old device keeps its layers and docks, none stays
    // current.
    void releaseActiveDevice();
    // The combo shows the device in force again, its signal held.
    void showActiveDeviceInCombo();
    // The active protocol runs or holds a job; nothing may take the machine
    // from under it then.
    bool jobRunning() const;
    // A job, a transfer that waits with the events running (a card upload
    // or firmware write), or the File List deleting the controller's files
    // one by one, holds the machine: no other device, port, device list or
    // preferences until it ends.
    bool machineInUse() const;
    // Before a road moves or starts the machine: the test fire and the tool
    // go off. false when the test fire is on and its off did not go out.
    bool laserOffBeforeRun() override;
    // A running or paused job is stopped as Stop does, and given the stop
    // wait to take the stop and its tool-off before the pair is torn down;
    // the laser goes off too. For closing the program.
    void stopMachineBeforeTeardown();
    // The program ends once no transfer holds the machine: the close
    // refuses to cut a file the machine is still taking (a forced close
    // has taken its run back).
    void quitOnceTransferEnds();
    // Into the device the port was chosen for, never another.
    void storePortChoice(LaserDevice *device, const QString &chosen);
    void setStartFromColour(int mode);
    static constexpr int kKeepPrintAndCut = 1;
    bool m_pauseShowsPause = true;
    bool m_highlightShown = false;

public:
    void setFirstTargetPosition();
    void alignOutputToTargets(bool checked);
    void alignOutputToTargetsUnscaled(bool checked);
    // Shows the panels it hid when panelsHidden, else hides the visible ones.
    void toggleSidePanels(bool panelsHidden);
    void updateModeIndicator();
    // Switches off the modes that exclude the one kept: 0 the rotary, 1
    // print-and-cut, 2 cylinder correction.
    void disableConflictingModes(int keep);
    // The machine-control service, owned by the window.
    void createMachineControl();

    // ---- print-and-cut targets, dialog launchers and Faelite commands ----
    // The Move panel's dock, which the target dialogs keep usable.
    MoveLaserDock *moveDock() const { return m_moveDock; }
    CameraControlWidget *cameraDock() const { return m_cameraDock; }
    CutLibraryWidget *cutLibraryDock() const { return m_cutLibraryDock; }
    // The side panels in the order Toggle Side Panels visits them.
    QList<QWidget *> sidePanels() const;
    bool sidePanelsHidden() const { return m_panelsHidden; }
    // The test-run dialog's three layers, made on the first Material Test and
    // kept for the run; empty before.
    static QList<CutSetting *> materialTestLayers();
    // The lens wizard's move out of the way on the Faelite card machines.
    static constexpr const char *kFaeliteLensClearMove = "G0 X500 Y100 Z50 F3000";
    static constexpr float kFaeliteOffsetMin = -10.0f;
    static constexpr float kFaeliteOffsetMax = 15.0f;

private:
    // What the wizard and the centre finder do on opening; their slots
    // refuse first while another modeless dialog is open.
    bool openTargetDialog(QDialog *dialog, void (MainWindow::*closed)(int));
    // Align Output to Targets with (scaled) or without scaling.
    void applyAlignmentChoice(bool scaled);
    // A wizard needs the Camera Control dock's camera; false after the
    // warning (or without the dock).
    bool cameraChosen();
    QList<QWidget *> m_hiddenPanels; // hidden by Toggle Side Panels, shown in this order
    bool m_panelsHidden = false;

public:
    // ---- the layer list of the form's Cuts dock ----
    LayerListPanel *layerList() const { return m_layerList; }
    void rebuildLayerTree();
    LayerListCommands *layerCommands() const { return m_layerCommands; }
    QuickLayerSettings *quickSettings() const { return m_quickSettings; }

    // Loads the preferences' SHX folder into the font library and registry;
    // called at start-up and whenever the folder preference changes.
    // Marks the loaded fonts of one kind that the preferences list as favourites.
    void applyFontFavourites(bool shx);
    // The text bar takes the preferences' default font, height or both for
    // the next new text (a text it shows keeps its own), and shows its values
    // with the preferences' right-to-left switch.
    void applyTextDefaults(bool font, bool height);
    void loadShxFonts() override;
    // Set while the SHX folder of the preferences does not exist.
    bool shxFolderMissing() const { return m_shxFolderMissing; }

    // Dock Left, Right, Up or Down on the current selection.
    void dockSelection(DockCommand command);

    // ---- title, texts and sizes ----
    void updateWindowTitle(bool force);
    void syncToolActions();
    void updateUndoRedoActions();
    void applyFontSize(float size) override;
    void setToolButtonSize(int step) override;
    void setToolBarButtonSize(QToolBar *bar, int iconSize);
    void fixToolButtonSizes(QToolBar *bar, int iconSize);
    void buildDockOptions();
    void retranslateDockOptions();
    void markLabsAction(QAction *action);

    // ---- services ----
    void startAutoSaveTimer();
    void stopAutoSaveTimer();
    bool showCylinderCorrectionOnMain();
    bool showRotaryOnMain();
    void recordRecentFont(const FontEntry &font);
    bool advanceVariableText();
    void collectGalvoFrameShapes(Shape *shape, const Rect2 &area, QList<Shape *> &out, QSet<Shape *> &arrays,
                                 QList<Shape *> &temporaries, bool &outside);

    // ---- edit commands, tools and action states ----
    bool booleanShapes(int operation) override;
    void selectOpenShapes(bool onlyScanLayers);
    void unlockShapes(const QList<Shape *> &shapes, bool asUndoGroup);
    void setSelectionAndNotify(const QList<Shape *> &shapes);
    void updateActionStates();
    void toolPressEnded() override;
    void setDrawingActionsEnabled(bool enabled);
    // Millimetres, whatever unit the entry shows.
    float filletRadius() const override;
    void recountLayerUse() override;

    // ---- output shapes and buttons ----
    bool collectOutputShapes(QList<Shape *> &shapes);
    void updateOutputButtons();

    // ---- units, selection fields and stored settings ----
    void applyUnitsToUi();
    void updateSelectionFields();
    // The edit bar's values as a fresh document shows them.
    void resetSelectionFields();
    void syncHeightFields() override;
    double supportHeightBox() const override;
    void setSupportHeightBox(double shown) override;
    // Copies the window's values into the preferences and saves them; a
    // failed save is told once, until a save succeeds or fails otherwise.
    void storeUiSettings();
    void showFilletRadius(bool show) override;

    // ---- modeless tool dialogs ----
    // Refused (false) while one is open: the window then deletes the dialog
    // later, so an opener hands it on only after it was accepted.
    bool showModelessDialog(QDialog *dialog, const QList<QWidget *> &keepEnabled, std::function<void(int)> closed);
    bool showModelessDialog(QDialog *dialog, QWidget *keepEnabled, std::function<void(int)> closed);
    bool showModelessDialog(QDialog *dialog, std::function<void(int)> closed) override;
    bool modelessDialogOpen() const override { return !modelessDialog.isNull(); }
    QDialog *openModelessDialog() const { return modelessDialog.data(); }
    MeasureToolDialog *measureDialog() const;
    // The open tool dialog holds shapes of the design while it is open: its
    // preview (Offset, Grid Array, Circular Array) or its live edit (Bar
    // Code Properties, Edit Text, Resize Slots). The window then answers for
    // it at the undo manager's door: the edit commands and Undo and Redo are
    // refused, and a step that comes anyway finds a preview recorded first
    // (as one step, the selection as it is) and its dialog closed.
    static bool toolDialogHoldsShapes(const QDialog *dialog);
    void recordStanding() override;
    // Cancel takes back what stood; then the dialog forgets its shapes.
    void releaseToolDialogShapes();
    bool allowsHistoryMove(const UndoNode *, bool) const override { return false; }
    bool refusesOtherSteps() const override { return true; }
    // The selection, the text bar and the measure dialog let go of what
    // left the design; the panels that show the selection follow it.
    void letGoOfShapesThatLeft() override;

    // ---- CanvasHost ----
    EditWindow *canvas() const { return m_canvas; }
    int currentToolId() const { return m_toolId; }
    QLabel *positionLabel() const { return m_statusLabel1; }
    QLabel *highlitLabel() const { return m_statusLabel2; }
    QTextOptions *textOptions() const { return m_textOptions; }
    void selectTool(int id) override;
    void deleteSelection(bool cut) override;
    Selection &selection() override { return m_selection; }
    void setPositionText(const QString &text) override;
    void refreshSelectionPanels() override;
    void showHighlitMessage(const QString &text, bool info) override;
    // Values held to what the boxes take, each named in the log already: the
    // first said on the status line, the others counted.
    void sayHeldValues(const QStringList &held);
    void rotateSelection(float radians) override;
    void setSaveBackgroundCaptureEnabled(bool enabled) override;
    int startFromMode() override;
    bool outputBounds(Rect2 &bounds) override;
    bool isGenerating() const override;
    bool isWindowActive() const override { return isActiveWindow(); }
    bool debugDrawing() const override;
    bool continuousJogAvailable() override;
    void JogXPos_pressed() override;
    void JogXNeg_pressed() override;
    void JogYPos_pressed() override;
    void JogYNeg_pressed() override;
    void JogXPos_released() override;
    void JogXNeg_released() override;
    void JogYPos_released() override;
    void JogYNeg_released() override;
    void JogXY(float dx, float dy) override;
    void setTextToolFlag(bool on) override;
    TextShape *createTextShape() override;
    void setTextShape(TextShape *text, bool existing) override;
    void SetLaserPosition(const Point2 &position) override;

    // The layout and dock visibility the user left, on the first show only.
    void restoreWindowGeometry();

    // ---- the slot table ----
public slots:
    void main_first_shown();
    void on_actionAlign_Vertically_triggered();
    void on_actionAlign_Left_triggered() override;
    void on_actionAlign_Right_triggered() override;
    void on_actionAlign_Vertical_Centers_triggered() override;
    void on_actionMove_to_Page_Center_triggered() override;
    void on_actionAlign_Horizontally_triggered();
    void on_actionAlign_Top_triggered() override;
    void on_actionAlign_Bottom_triggered() override;
    void on_actionAlign_Horizontal_Centers_triggered() override;
    void on_actionAlign_Centers_triggered() override;
    void on_actionBreak_apart_triggered();
    void on_actionDistribute_Horizontally_triggered();
    void on_actionDistribute_Horizontal_Centered_triggered();
    void on_actionDistribute_Horizontal_Spaced_triggered();
    void on_actionDistribute_Vertically_triggered();
    void on_actionDistribute_Vertical_Centered_triggered();
    void on_actionDistribute_Vertical_Spaced_triggered();
    void on_actionMove_H_Together_triggered();
    void on_actionMove_V_Together_triggered();
    void on_actionFlip_Vertical_triggered() override;
    void on_actionFlip_Horizontal_triggered() override;
    void on_actionMirror_Across_Line_triggered();
    void on_actionRotate_90_Clockwise_triggered();
    void on_actionRotate_90_Counter_Clockwise_triggered();
    void on_doWindowSizeCheck();
    void on_actionCylinderProject_triggered();
    void on_actionPrint_and_Cut_triggered();

private slots:
    void CheckLinuxArch();
    void ClearHighlitMessage_Slot() override;
    void on_action_New_triggered();
    void on_action_Open_triggered();
    void on_action_Save_triggered();
    void on_actionSave_As_triggered();
    void on_actionExit_triggered();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void OpenRecentProject();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionSelect_triggered();
    void on_actionDraw_Lines_triggered();
    void on_actionRectangle_triggered();
    void on_actionEllipse_triggered();
    void on_actionTriangle_triggered();
    void on_actionPentagon_triggered();
    void on_actionPolygon_triggered();
    void on_actionOctagon_triggered();
    void on_actionStar_triggered();
    void on_actionDualStar_triggered();
    void on_actionEditNodes_triggered();
    void on_actionScissors_triggered();
    void on_actionAddTabs_triggered();
    void on_actionPan_Drag_View_triggered();
    void on_actionEditText_triggered() override;
    void on_actionCreate_BarCode_triggered();
    void on_actionPosition_Laser_triggered();
    void on_actionImport_triggered();
    void on_actionExport_triggered();
    void on_actionGroup_triggered();
    void on_actionUngroup_triggered();
    void on_actionDelete_triggered();
    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionDuplicate_triggered();
    void on_actionPaste_triggered();
    void on_actionPaste_in_place_triggered();
    void on_actionCut_0_triggered();
    void on_actionCut_1_triggered();
    void on_actionCut_2_triggered();
    void on_actionCut_3_triggered();
    void on_actionCut_4_triggered();
    void on_actionCut_5_triggered();
    void on_actionCut_6_triggered();
    void on_actionCut_7_triggered();
    void on_actionCut_8_triggered();
    void on_actionCut_9_triggered();
    void on_actionCut_10_triggered();
    void on_actionCut_11_triggered();
    void on_actionCut_12_triggered();
    void on_actionCut_13_triggered();
    void on_actionCut_14_triggered();
    void on_actionCut_15_triggered();
    void on_actionCut_16_triggered();
    void on_actionCut_17_triggered();
    void on_actionCut_18_triggered();
    void on_actionCut_19_triggered();
    void on_actionCut_20_triggered();
    void on_actionCut_21_triggered();
    void on_actionCut_22_triggered();
    void on_actionCut_23_triggered();
    void on_actionCut_24_triggered();
    void on_actionCut_25_triggered();
    void on_actionCut_26_triggered();
    void on_actionCut_27_triggered();
    void on_actionCut_28_triggered();
    void on_actionCut_29_triggered();
    void on_actionToolCut_1_triggered();
    void on_actionToolCut_2_triggered();
    void on_actionMove_Selected_Layer_Up_triggered();
    void on_actionMove_Selected_Layer_Down_triggered();
    void on_tvCutSettings_itemSelectionChanged();
    void RedrawQuickCutSettings();
    void ReloadQuickCutTabs(CutSetting *pSel);
    void on_sbMinPower_editingFinished();
    void on_sbMinPower_valueChanged(double arg1);
    void on_sbMaxPower_editingFinished();
    void on_sbMaxPower_valueChanged(double arg1);
    void on_sbNumberOfPasses_editingFinished();
    void on_sbNumberOfPasses_valueChanged(int);
    void on_pbDecPriority_clicked();
    void DecLayerPriority();
    void on_pbIncPriority_clicked();
    void IncLayerPriority();
    void on_pbDeleteLayer_clicked();
    void on_sbSpeed_editingFinished();
    void on_sbSpeed_valueChanged(double arg1);
    void on_tvCutSettings_doubleClicked(const QModelIndex &index);
    void on_sbFrequency_editingFinished();
    void on_sbFrequency_valueChanged(double);
    void on_sbQPulseWidth_editingFinished();
    void on_sbQPulseWidth_valueChanged(double);
    void on_actionOffset_triggered();
    void actionOffset_closed(int result);
    void FinalizeOffset();
    void on_actionWeld_Shapes_triggered();
    void on_actionGrid_Array_triggered();
    void actionGrid_Array_closed(int result);
    void on_actionDebug_Drawing_triggered(bool checked);
    void on_actionDebug_BezierPoints_triggered(bool checked);
    void on_actionDebug_BoundingBox_triggered(bool checked);
    void on_actionDebug_ClosingPrim_triggered(bool checked);
    void on_actionZoom_to_Page_triggered();
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionFrame_Selection_triggered() override;
    void on_actionSettingsMenu_triggered();
    void on_actionSettingsTool_triggered();
    void ShowSettingsDialog();
    void on_actionConvert_to_cut_triggered();
    void on_cbCutSelected_clicked(bool checked);
    void on_cbSelectionOrigin_clicked(bool checked);
    void on_pbStart_clicked() override;
    void on_pbSaveToUFile_clicked();
    void on_pbRunFile_clicked();
    void on_pbSendFile_clicked();
    void on_pbDevices_clicked();
    void on_pbDevices_customContextMenuRequested(const QPoint &pos);
    void runStartupChecks();
    void runUpdateCheck();
    void ShowAlarm2Help();
    void ShowConnectionLostHelp();
    void ShowMachineStatusMsg();
    void on_pbStop_clicked() override;
    void on_pbPause_clicked();
    void on_pbFrame_clicked() override;
    void on_pbHome_clicked();
    void on_pbHomeAlternate_clicked();
    void on_pbGotoUserOrigin_clicked();
    void on_sbInterval_editingFinished();
    void on_actionConvert_to_Path_triggered();
    void on_actionConvert_to_Bitmap_triggered();
    void on_actionMake_same_width_triggered();
    void on_actionMake_same_height_triggered();
    void ShowMachineSizeMismatch();
    void on_actionClose_Path_triggered();
    void on_cbSerialPort_popupShown();
    void on_cbSerialPort_currentIndexChanged(int);
    void on_cbDeviceList_currentIndexChanged(int index);
    void on_pbOptimizationSettings_clicked();
    void on_actionPreview_triggered();
    void f1_action_triggered();
    void f2_action_triggered();
    void f3_action_triggered();
    void f4_action_triggered();
    void on_pbFocus_clicked(bool);
    void help_action_triggered();
    void on_actionHelp_and_Notes_triggered();
    void on_actionAbout_Vantor_triggered();
    void on_actionGenerate_Support_Data_triggered();
    void on_cbCutOrigin_currentIndexChanged(int index);
    void on_JobOriginChanged(ALIGN_H hAlign, ALIGN_V vAlign);
    void on_actionSelect_All_triggered();
    void on_actionInvert_Selection_triggered();
    void on_actionAuto_Join_selected_shapes_triggered();
    void on_actionOptimize_selected_shapes_triggered();
    void on_actionEnable_Debug_Log_toggled(bool arg1);
    void on_actionCalibrate_Your_Faelite2_triggered();
    void on_actionClean_Your_Faelite2_Lens_triggered();
    void on_actionClean_Your_Faelite2_Lens_2_triggered();
    void cutSettingsHeader_customContextMenuRequested(const QPoint &pos);
    void on_tvCutSettings_customContextMenuRequested(const QPoint &pos);
    void on_pbOFrame_clicked();
    void on_actionTest_Fire_Faelite_triggered();
    void on_actionCircularArray_triggered();
    void actionCircularArray_closed(int result);
    void on_actionCheck_for_Updates_triggered();
    void on_actionReset_to_Default_Layout_triggered();
    void on_actionOnline_Documentation_triggered();
    void on_actionPDF_Documentation_Link_triggered();
    void on_actionOnline_Video_Tutorials_triggered();
    void on_actionVisit_the_Ombrel_Labs_Community_triggered();
    void on_actionVisit_the_Ombrel_Labs_Help_Center_triggered();
    void on_actionOmbrel_Labs_Help_Center_triggered();
    void on_actionOmbrelCommunity_triggered();
    void on_actionDelete_Duplicate_Shapes_triggered();
    void on_actionMove_Selection_triggered();
    void on_actionMove_to_Upper_Left_triggered();
    void on_actionMove_to_Upper_Right_triggered();
    void on_actionMove_to_Lower_Left_triggered();
    void on_actionMove_to_Lower_Right_triggered();
    void on_actionMove_Laser_to_Selection_Center_triggered();
    void on_actionMove_Laser_to_Upper_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Upper_Right_of_Selection_triggered();
    void on_actionMove_Laser_to_Lower_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Lower_Right_of_Selection_triggered();
    void on_actionMove_to_Left_triggered();
    void on_actionMove_to_Right_triggered();
    void on_actionMove_to_Top_triggered();
    void on_actionMove_to_Bottom_triggered();
    void on_actionMove_Laser_to_Top_of_Selection_triggered();
    void on_actionMove_Laser_to_Bottom_of_Selection_triggered();
    void on_actionMove_Laser_to_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Right_of_Selection_triggered();
    void on_actionDevice_Settings_triggered();
    void on_actionUpload_new_Firmware_triggered();
    void on_actionMove_to_Laser_Position_triggered();
    void on_actionTrace_Image_triggered();
    void on_sbMaterialHeight_editingFinished();
    void on_sbMaterialHeight_valueChanged(double);
    void on_sbSupportHeight_editingFinished();
    void on_sbSupportHeight_valueChanged(double);
    void on_actionEdit_Calibration_Value_triggered();
    void on_actionRotary_Setup_triggered();
    void on_actionFeeder_Setup_triggered();
    void on_pbShowLaserPos_clicked(bool checked);
    void on_actionSelect_open_vectors_triggered();
    void on_actionSelect_open_shapes_set_to_scan_triggered();
    void on_actionSelect_layer_vectors_triggered();
    void on_EditOriginChanged(ALIGN_H hAlign, ALIGN_V vAlign);
    void slotLanguageChanged(QAction *action);
    void on_actionMachine_Settings_triggered();
    void on_actionPush_forward_in_draw_order_triggered();
    void on_actionPush_backward_in_draw_order_triggered();
    void on_actionPush_to_front_triggered();
    void on_actionPush_to_back_triggered();
    void on_tvCutSettings_itemClicked(QTreeWidgetItem *item, int column);
    void on_tvCutSettings_itemMoved(int from, int to);
    void on_pbCopyCut_clicked();
    void on_pbPasteCut_clicked();
    void on_actionCamera_Calibrate_triggered();
    void on_actionCamera_Calibrate_Lens_triggered();
    void on_actionCamera_Calibrate_Alignment_triggered();
    void on_actionScan_for_WIFI_Faelite_2_devices_triggered();
    void on_actionFind_Wifi_Device_triggered();
    void on_actionOpen_prefs_folder_triggered();
    void on_actionExport_Prefs_triggered();
    void on_actionImport_Prefs_triggered();
    void on_actionLoad_Prefs_Backup_triggered();
    void on_actionStart_Points_triggered();
    void on_actionSubtract_triggered();
    void on_actionIntersection_triggered();
    void on_actionUnion_triggered();
    void on_action_ShowNotes_triggered();
    void on_actionRefresh_Image_triggered();
    void on_actionReplace_Image_triggered();
    void on_actionReplace_Image_To_Fit_triggered();
    void on_actionView_Wireframe_Coarse_triggered();
    void on_actionView_Wireframe_Smooth_triggered();
    void on_actionView_Filled_Coarse_triggered();
    void on_actionView_Filled_Smooth_triggered();
    void readCommandData();
    void on_cbRotaryEnabled_stateChanged(int arg1);
    void on_actionDelete_Overlapping_Lines_triggered();
    void action_selectNext();
    void action_selectPrev();
    void on_actionTest_QNumEntry_triggered();
    void on_actionSelect_Contained_Shapes_triggered();
    void on_actionApply_Path_to_Text_triggered();
    void on_actionEdit_Text_triggered();
    void ShowEditTextDialog() override;
    void Edit_Text_closed_callback(int result);
    void on_actionApply_Crop_Path_to_Image_triggered();
    void on_actionRemove_Crop_from_Image_triggered();
    void on_actionFlatten_Image_Crop_triggered();
    void on_actionCrop_Image_triggered();
    void on_actionCopy_Along_Path_triggered();
    void on_actionCapture_Camera_Image_triggered();
    void on_actionEdit_Array_triggered();
    void on_actionAdd_To_Array_triggered();
    void on_actionRemove_From_Array_triggered();
    void on_actionDuplicate_Array_triggered();
    void on_actionFlatten_Array_triggered();
    void on_actionExit_Array_triggered();
    void on_actionGet_Controller_Info_triggered();
    void on_cbLaserEnabled_stateChanged(int arg1);
    void on_rbLaser1_clicked(bool checked);
    void on_rbLaser2_clicked(bool checked);
    void on_actionRound_Corners_triggered();
    void on_actionOrvix_Help_Center_triggered();
    void on_actionOrvix_Device_Information_triggered();
    void on_actionEnable_all_cut_layers_triggered();
    void on_actionDisable_all_cut_layers_triggered();
    void on_actionInvert_enabled_cut_layers_triggered();
    void on_actionShow_all_cut_layers_triggered();
    void on_actionHide_all_cut_layers_triggered();
    void on_actionInvert_visible_cut_layers_triggered();
    void on_actionCorelDraw_macro_setup_help_triggered();
    void on_actionSupport_Forum_triggered();
    void on_actionClose_selected_shapes_with_tolerance_triggered();
    void on_actionFocus_Test_triggered();
    void pbUnits_clicked(bool checked);
    void SwitchUnits();
    void on_ewEdit_customContextMenuRequested(const QPoint &pos);
    void on_actionSave_Processed_Bitmap_triggered();
    void on_actionShow_Properties_triggered();
    void on_actionSave_Background_Capture_triggered();
    void on_actionCenter_Finder_triggered();
    void actionCenter_Finder_closed(int result);
    void on_actionSet_First_Target_Position_triggered();
    void on_actionSet_Second_Target_Position_triggered();
    void on_actionReset_Print_Cut_triggered();
    void on_actionAlign_Output_to_Targets_triggered(bool checked);
    void on_actionAlign_Output_to_Targets_no_scaling_triggered(bool checked);
    void on_actionPnCWizard_triggered();
    void actionPnCWizard_closed(int result);
    void on_actionContact_Marrowind_Support_triggered();
    void on_actionContact_Peonix_Support_triggered();
    void on_actionBoolean_Tools_triggered();
    void on_actionAlignment_Tools_triggered();
    void on_actionCamera_Chooser_triggered();
    void on_actionLock_Selected_Shapes_triggered();
    void on_actionUnlock_Selected_Shapes_triggered();
    void on_actionToggle_Wireframe_Filled_triggered();
    void on_cbDeviceList_customContextMenuRequested(const QPoint &pos);
    void on_actionCut_Shapes_triggered();
    void on_actionPathTree_Debug_triggered();
    void on_actionEdit_BarCode_triggered() override;
    void CreateBarCode_CallBack(int result) override;
    void EditBarCode_CallBack(int result);
    void on_actionMeasure_triggered();
    void action_measureToolClosed(int result);
    void on_actionRubber_band_outline_from_selection_triggered();
    void recent_font_timer();
    void modeless_closed(int result);
    void update_dialog_closed(int result);
    void start_auto_update_check();
    void on_actionInspect_Project_Shapes_triggered();
    void on_actionSave_cut_file_triggered();
    void on_actionPrint_triggered();
    void on_actionPrint_Color_triggered();
    void on_actionInterval_Test_triggered();
    void on_actionAdjust_Image_triggered();
    void on_actionNest_Selected_triggered();
    void on_actionEnable_all_air_triggered();
    void on_actionDisable_all_air_triggered();
    void on_actionInvert_all_air_triggered();
    void on_actionTwo_Point_Rotate_Scale_triggered();
    void on_actionWarp_Selection_triggered();
    void on_actionDeform_Selection_triggered();
    void on_actionShape_Maker_triggered();
    void on_actionSort_Cuts_Last_triggered();
    void ShowMove_Clicked(bool checked);
    void ShowScale_Clicked(bool checked);
    void ShowRotate_Clicked(bool checked);
    void ShowShear_Clicked(bool checked);
    void DockMoveAsGroup_Clicked(bool checked);
    void DockLockInner_Clicked(bool checked);
    void DockPadding_Clicked(const QString &value);
    void on_pbRescan_clicked();
    void on_actionRemove_Backup_Path_triggered();
    void on_actionAuto_Group_triggered();
    void on_actionDock_Left_triggered();
    void on_actionDock_Right_triggered();
    void on_actionDock_Up_triggered();
    void on_actionDock_Down_triggered();
    void EnableRedLight_StateChanged(int newState);
    void on_cbCylCorEnabled_stateChanged(int arg1);
    void on_actionMaterial_Test_triggered();
    void on_pbUnlinkLayer_clicked();
    void on_actionJog_Laser_Left_triggered();
    void on_actionJog_Laser_Right_triggered();
    void on_actionJog_Laser_Down_triggered();
    void on_actionJog_Laser_Up_triggered();
    void on_tabCuts_currentChanged(int index);
    void on_quickCutTabMoved(int from, int to);
    void on_actionLens_Correction_Test_triggered();
    void on_actionResize_Slots_triggered();
    void actionResize_Slots_closed(int);
    void on_actionEdit_Hotkeys_triggered();
    void on_actionStartLaser_triggered();
    void on_actionSend_to_Laser_triggered();
    void on_actionPause_Laser_triggered();
    void on_actionStop_Laser_triggered();
    void on_actionHome_Laser_triggered();
    void on_actionGo_to_User_Origin_triggered();
    void on_actionFrame_Laser_triggered();
    void on_actionRubber_Band_Frame_Laser_triggered();
    void on_actionNew_Window_triggered();
    void on_actionProfile_Manager_triggered();
    void ProfileSelect_Triggered();
    void on_actionSelect_shapes_smaller_than_selected_triggered();
    void on_actionRepeat_Marking_triggered();
    void on_actionTaper_Warp_triggered();
    void on_action9_Point_Correction_triggered();
    void on_actionExport_Vendor_Bundle_triggered();
    void on_actionExport_Bundle_triggered();
    void on_actionImport_Bundle_triggered();
    void on_cbSerialPort_customContextMenuRequested(const QPoint &pos);
    void on_SerialExcludePort();
    void on_SerialIncludePort();
    void on_SerialShowExcluded();
    void on_SerialHideExcluded();
    void on_actionToggle_Side_Panels_triggered();
    void on_actionOmbrel_Labs_triggered();
    void on_actionConnect_to_WIFI_triggered();
    void on_actionDevice_Management_triggered();
    void on_actionEnd_User_License_Agreement_triggered();
    void on_actionMaintenance_Guides_triggered();
    void on_actionShow_Installed_Firmware_triggered();
    void on_actionMulti_Trace_triggered();
    void on_actionFlash_layer_shapes_triggered();

protected:
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // ---- construction and teardown ----
    void createCanvas();
    void createStatusBar();
    void createLayerList();
    void createPrintCutActions();
    void installHooks();
    void clearHooks();
    // (Re)binds the command socket; false while the port is taken.
    bool bindCommandSocket();
    // One 250 ms tick, and the message part of it.
    void tick();
    void drainProtocolMessages();
    // A palette button's layer goes to the selection.
    void applyPaletteAction(QAction *action);

    // The members of the window, in the order they are made.
    int m_toolId = 1;
    QElapsedTimer m_activityClock;
    int m_tickTimerId = 0;
    int m_autoSaveTimerId = 0;
    qint64 m_autoSaveStart = 0; // whole seconds
    int m_galvoTimerId = 0;
    bool m_modifiedMirror = false;
    QTranslator m_appTranslator;
    QTranslator m_qtTranslator;
    Selection m_selection{Selection::CanvasSelection};
    Selection m_clipboard{Selection::OwningList};
    ProtocolMessageQueue m_protocolMessages;
    Matrix2 m_outputTransform = Matrix2::identity;
    FontEntry m_recentFont;
    QTimer *m_recentFontTimer = nullptr;

    MoveLaserDock *m_moveDock = nullptr;
    ConsoleWidget *m_consoleDock = nullptr;
    MacroDock *m_macroDock = nullptr;
    LaserFilesWidget *m_laserFilesDock = nullptr;
    VariableTextWidget *m_variableTextDock = nullptr;
    ShapePropertiesWidget *m_shapePropertiesDock = nullptr;
    CameraControlWidget *m_cameraDock = nullptr;
    ArtBrowser *m_artBrowser = nullptr;
    CutLibraryWidget *m_cutLibraryDock = nullptr;

    QXYControl *m_positionControl = nullptr;
    QXYControl *m_sizeControl = nullptr;
    QXYControl *m_scaleControl = nullptr;
    OriginWidget *m_editOrigin = nullptr;
    QNumEdit *m_rotateEdit = nullptr;
    QPushButton *m_unitsButton = nullptr;
    QTextOptions *m_textOptions = nullptr;

    QCheckBox *m_redLight = nullptr;
    QLabel *m_radiusLabel = nullptr;
    QNumEntry *m_radiusEntry = nullptr;

    QCheckBox *m_showMove = nullptr;
    QCheckBox *m_showScale = nullptr;
    QCheckBox *m_showRotate = nullptr;
    QCheckBox *m_showShear = nullptr;
    QLabel *m_statusLabel1 = nullptr; // the cursor position
    QLabel *m_statusLabel2 = nullptr; // the message label: status texts and highlighted notices
    QLabel *m_statusLabel3 = nullptr; // the enabled output modes

    QCheckBox *m_dockMoveAsGroup = nullptr;
    QCheckBox *m_dockLockInner = nullptr;
    QLabel *m_dockPaddingLabel = nullptr;
    QNumEntry *m_dockPadding = nullptr;

    MultiActionButton *m_shapeButton = nullptr;
    MultiActionButton *m_booleanButton = nullptr;
    std::array<QShortcut *, 4> m_fKeys{};
    QMenu *m_recentMenu = nullptr;
    std::array<QAction *, 24> m_recentActions{};
    QSoundEffect *m_jobCompletedSound = nullptr;
    QSoundEffect *m_transferErrorSound = nullptr;
    QUdpSocket *commandSocket = nullptr;
    std::array<QIcon, 3> m_layerTypeIcons;
    float m_baseFontPixelSize = 0.0f;
    bool m_updateGuard = false;
    bool m_closing = false;
    QPointer<QDialog> modelessDialog;
    std::function<void(int)> modelessCallback;
    int toolToRestore = 0;
    QString m_connectionLostText;
    Core_Docs *m_docs = nullptr;
    // The tool time-out of the Position Laser tool.
    int toolTimeoutMs = 0;
    QElapsedTimer toolTimer;

    // The canvas, the layer panels and the window's own first-show flags.
    EditWindow *m_canvas = nullptr;
    QString m_lastRequested;
    LayerListPanel *m_layerList = nullptr;
    LayerListCommands *m_layerCommands = nullptr;
    QuickLayerSettings *m_quickSettings = nullptr;
    bool m_builtLayers = false; // this window made the program's layers
    bool m_shxFolderMissing = false;
    bool m_firstShow = true;
    QPointer<MeasureToolDialog> m_measureDialog;
    // The running update check's dialog (a child of the window).
    QPointer<CheckForUpdatesDialog> m_updateDialog;

    // ---- events, texts, sizes and services ----
public:
    // What closing stores of the window's place: a maximised window keeps
    // its normal geometry, moved by the frame's offsets; the size is the
    // client's.
    struct StoredPlacement
    {
        int x = 0, y = 0, width = 0, height = 0;
        bool maximised = false;
    };
    static StoredPlacement storedPlacement(const QRect &frame, const QRect &client, const QRect &normal,
                                           bool maximised);
    // A locale name cut at its last underscore ("de_DE" gives "de"); empty
    // without one.
    static QString languageCodeOfLocale(const QString &localeName);
    // The font-size part of the window's style sheet.
    static QString fontSizeStyleSheet(float widgetSize, float menuSize);
    // Icon sides by tool-button step: the tool bars and the shape button,
    // and the Move dock's jog buttons.
    static constexpr std::array<int, 7> kToolBarIconSides{12, 18, 24, 32, 40, 52, 64};
    static constexpr std::array<int, 7> kMoveDockIconSides{12, 14, 18, 24, 28, 32, 40};
    static constexpr int kAutoSaveTickMs = 10000;
    // The most a dock may insist on, in pixels: two docks stacked, the tool
    // bars and the bars above and below fit a 720-pixel screen.
    static constexpr int kDockMinimumHeight = 150;
    static constexpr int kRecentFontDelayMs = 3000;
    // The clock auto-save takes its start time from; tests set their own.
    static qint64 (*wallClockMs)();
    int autoSaveTimerId() const { return m_autoSaveTimerId; }
    qint64 autoSaveStartTime() const { return m_autoSaveStart; }
    QTimer *recentFontTimer() const { return m_recentFontTimer; }
    const FontEntry &recentFont() const { return m_recentFont; }
    // "Save %1" and "Run %1" with the active protocol's machine-file type,
    // and the SnapMaker's focus label; nothing without a protocol.
    void setMachineFileTexts();
    // The edit bar's labels and suffixes and the status bar's drag boxes.
    void retranslateEditBar();

private:
    // The table's work for one LaserEvent type; false for a type the
    // window leaves to the base class.
    bool handleLaserEvent(QEvent *event);
    void markDocumentModified();
    void modificationTail(bool updateJobButtons);
    void revalidatePrintCut();
    void showMaterialHeight(bool tolerant);
    static bool canPaste(const QMimeData *data);
    void checkClipboardAndArt();
    void refuseClose(QCloseEvent *event);
    void retranslateWindow();
    // "Support (unit)", or "Focus Height" for a SnapMaker; the unit set and
    // the machine texts both set it.
    QString supportHeightLabel() const;
    // Select Layer Vectors and Flash Layer Shapes follow the chosen layer row.
    void enableLayerActions(const CutSetting *selected);
    static int iconSide(const std::array<int, 7> &table, int step, bool highDpi, int minStep, int maxStep);
    // The device box and the start-from box, refilled on device changes.
    void reloadDeviceList(const QString &preferredName);
    void fillStartFromCombo();

    // ---- small commands ----
public:
    // The menus' zoom steps about the view centre.
    static constexpr float kZoomInFactor = 1.25f;
    static constexpr float kZoomOutFactor = 0.8f;
    // A padding change smaller than this (mm) is not stored.
    static constexpr float kDockPaddingStep = 0.001f;
    static constexpr int kSwitchUnitsDelayMs = 10;
    // The unit mode the unit button switches the default units to.
    static int switchedUnitMode(int mode);

private:
    // The first selected shape, when it is an image, takes the file's
    // picture (replace and fit as replaceFromFile); a failure says why.
    void reloadSelectedImage(const QString &path, bool replace, bool fit);
    void replaceSelectedImage(bool fit);
    // True once the selection is on the clipboard: Cut deletes only then,
    // so shapes never vanish without a copy.
    bool copySelection();
    void pasteShapes(bool offsetPaste, bool atMenuPoint);
    // Taller than its screen can show (the default layout's test).
    bool isWindowTooTall() const;
    static constexpr int kTallWindowMargin = 50; // pixels of the screen kept free
    // The modes disableConflictingModes keeps here.
    static constexpr int kKeepRotary = 0;
    static constexpr int kKeepCylinderCorrection = 2;

    // Set while the window itself sets cbRotaryEnabled from the rotary
    // state, so the box's handler leaves the machine alone.
    bool m_settingRotaryBox = false;

    // ---- messages, edit bar and fields ----
public:
    // The edit bar's controls and the round-corner controls.
    QXYControl *positionControl() const { return m_positionControl; }
    QXYControl *sizeControl() const { return m_sizeControl; }
    QXYControl *scaleControl() const { return m_scaleControl; }
    QNumEdit *rotateEdit() const { return m_rotateEdit; }
    OriginWidget *editOrigin() const { return m_editOrigin; }
    QPushButton *unitsButton() const { return m_unitsButton; }
    QLabel *radiusLabel() const { return m_radiusLabel; }
    QNumEntry *radiusEntry() const { return m_radiusEntry; }

private:
    // Whether a typed value may become an undo step on the selection: an
    // open document, a selection, and a tool that allows edit commands.
    bool editBarMayPush() const;
    // The point of bounds the edit-origin chooser names, mirrored on the
    // axes the device's origin mirrors.
    Point2 editBarPivot(const Rect2 &bounds) const;
    // Sets the layer-field guard when it is clear; true when this call set
    // it, and only then does the release clear it.
    bool holdLayerFieldGuard();
    void releaseLayerFieldGuard(bool held);
    void refreshMovePanelUnits();

    // ---- edit commands, action states, output shapes, modeless dialogs ----
public:
    // A job stopped for a close has this long to take the stop; tests
    // shorten it.
    static constexpr int kJobStopWaitMs = 5000;
    static void setJobStopWaitMs(int ms) { s_jobStopWaitMs = ms; }
    // The Position Laser tool falls back to Select after this long unused;
    // tests shorten it.
    static constexpr int kPositionLaserTimeoutMs = 15000;
    static void setPositionLaserTimeoutMs(int ms) { s_positionLaserTimeoutMs = ms; }
    // The current tool's time-out in ms, 0 for none.
    int toolTimeout() const { return toolTimeoutMs; }
    // Whether commands may change the selection now: no tool is current, or
    // it is idle and allows edit commands (the warp and deform tools'
    // preview copies must never reach the undo history).
    bool editCommandsAllowed() const;

private:
    static inline int s_positionLaserTimeoutMs = kPositionLaserTimeoutMs;
    static inline int s_jobStopWaitMs = kJobStopWaitMs;
    // Paste has something to take: the system clipboard's formats, or the
    // internal clipboard when the system one is off.
    bool pasteAvailable() const;
    bool m_booleanBusy = false; // a boolean operation runs

    // ---- projects, open, save and auto-save ----
public:
    // Replaces the document with a new empty one.
    void newProject() override;
    // The one place the open document is deleted: its holders let go, the
    // selection and the history (whose steps hold its shapes) go with it.
    void discardDocument();
    // Save (false) or Save As (true); true when the file was written.
    bool saveProject(bool askForName);
    // Opens or imports every local file the URLs name, in order; the first
    // project, device profile or bundle ends the walk.
    void openFileBySuffix(const QMimeData *data, const Point2 &dropPoint);
    // Switches print-and-cut alignment off before a new document comes.
    void clearPrintAndCutState();
    // ---- file import and export (mainwindow_fileactions.cpp) ----
    // Imports a design file (an image as a bitmap) into the open project,
    // centred on position unless quiet ("CenterImportedShapes": on the bed's
    // centre always); with undo one step. A project file imported into an
    // empty project first asks whether to open it instead. False only when
    // no shape was produced.
    bool importFile(const QString &path, const Point2 &position, bool withUndo, bool quiet);
    // The file as one new shape owned by the caller, or null after the
    // file's message; placed at position when place is set (images always).
    // The one door of every file import: memory running out in it ends with
    // a box, not the program.
    Shape *loadFileAsShape(const QString &path, const Point2 &position, bool place) override;
    // Centres the shape's bounds on position, unless Shift is held.
    static void placeImportedShape(Shape *shape, const Point2 &position);
    // The Export action's body: the selection, or every top-level shape,
    // to a file of an exportable format or (one bitmap) an image file.
    void exportShapes();
    QStringList importFileFilters() const;
    QStringList exportFileFilters() const;
    // The Replace Image picker: one image file, or empty when cancelled.
    QString askImageFile();
    // Refreshes the documentation index and starts an update check; a
    // silent one shows itself only when an update is offered.
    void checkForUpdates(bool silent);
    CheckForUpdatesDialog *updateDialog() const;
    // Saves a picture, asking where when the path is empty (the folder is
    // remembered as "LastExportPath"); PNG unless the name says BMP.
    void saveBitmap(const QImage &image, QString path);
    // A path named from outside that is no regular file once links are
    // followed (a FIFO, device, socket or folder), or is larger than the
    // import limit, gets the loader's message and true: the caller reads
    // nothing and leaves the open project as it is. A missing file is left
    // to the caller's own message.
    bool refusesNonRegularFile(const QString &path, bool asProject);
    // Deletes the restore marker and the current auto-save file.
    void removeRestoreFiles();
    // Deletes only the marker.
    void removeRestoreMarker();
    // The start-up offer of an auto-saved copy left by a crash.
    void offerRestore();
    QString autoSaveFilePath() const { return m_autoSaveFilePath; }
    // "/restore.vt" in the settings folder.
    static QString restoreMarkerPath();
    // The untitled project's auto-save name for this process.
    static QString untitledAutoSavePath();
    // "<base>_backup.vtrn2" beside a named project.
    static QString namedAutoSavePath(const QString &projectPath);
    // The name a restored untitled project keeps.
    static constexpr const char *kUntitledName = "<untitled>";
    // The device of a ".vtdev" file just imported, for the device list's
    // report, and the name its file gave it.
    LaserDevice *importedDevice() const { return m_importedDevice; }
    QString importedDeviceName() const { return m_importedDeviceName; }

private:
    // loadFileAsShape within its door.
    Shape *readFileAsShape(const QString &path, const Point2 &position, bool place);
    // The auto-save timer's tick: postponed under a modal widget, runs
    // autoSave once the interval has passed.
    void autoSaveTick();
    // Whether the project's suffix is "vtrn" or "vtrn2", in any case.
    static bool isProjectSuffix(const QString &suffix);
    QString m_autoSaveFilePath;
    LaserDevice *m_importedDevice = nullptr;
    QString m_importedDeviceName;

    // ---- clipboard, paste and drag-and-drop ----
public:
    // Pastes what the data holds by the first of its formats the window
    // takes: art-library items, a shape list, SVG, Illustrator data, an
    // image, file URLs, text. With centre the shapes are centred on the
    // target (or, when it is not valid, the canvas's last pointer position);
    // offset comes back as the move the pasted shapes got.
    void pasteFromMimeData(const QMimeData *data, const Point2 &target, bool useTarget, bool centre,
                           Point2 &offset);
    // Reads shape-list bytes (the clipboard's XML) and pastes them as one
    // step, mirrored first when they were copied for the other mirror state.
    void pasteShapeList(const QByteArray &bytes, bool centre, bool useTarget, Point2 &offset,
                        const Point2 &target) override;
    // The canvas context menu opened here (global pixels): Paste from the
    // menu goes to this point.
    void setPasteMenuPoint(const QPoint &global);
    // The copies Copy keeps while the system clipboard is off.
    const Selection &privateClipboard() const { return m_clipboard; }
    // The clipboard formats the window asks for by name.
    static constexpr const char *kShapeListMimeType = "Vantor/shapeList";
    static constexpr const char *kSvgMimeType = "image/svg+xml";
    static constexpr const char *kIllustratorMimeType = "ADOBE AI3";

private:
    // Art-library items dragged out of the art browser's own view.
    bool isArtLibraryDrag(const QMimeData *data, const QObject *source) const;
    QPoint m_pasteMenuPoint;

    // ---- devices, ports, Start-from, activation, capabilities and simple mode ----
public:
    // The first port item's data: its caption is translated, the marker not.
    static constexpr const char *kAutoPort = "(Auto)";
    static constexpr const char *kChoosePort = "(Choose)";
    // The port settles this long before the protocol starts.
    static constexpr int kConnectSettleMs = 50;
    static constexpr int kGalvoPollMs = 50;
    static constexpr int kLaserDockHeight = 270;
    static constexpr int kSimpleLaserDockHeight = 120;
    // Ports with a USB vendor or product id first, then the others, each in
    // list order; candidates flags which pass the protocol's USB ids (or the
    // wildcard id when it gives none).
    static QList<SerialPortRecord> orderedPortCandidates(const QList<SerialPortRecord> &ports,
                                                         const QList<quint32> &usbIds, QList<bool> *candidates);
    // "PORT #:<first field>" for a "<a|b>" device string, else the string.
    static QString libUsbPortCaption(const QString &deviceString);
    // A mode the controller cannot take is ignored; Absolute Coords on a
    // Trocen with warn asks for soft origin unless the controller has it.
    void setStartFromMode(int mode, bool warn) override;
    void applySimpleMode(bool simple);
    void setCameraCaptureEnabled(bool enabled) override;
    QList<QAction *> cameraActions() override;
    void setConsoleFlag(bool on);
    // The layer list's galvo and non-galvo columns by the active protocol.
    void refreshDeviceLayerColumns();
    // The card-machine and Orvix commands are on only for their device type.
    void enableFamilyCommands(const QString &typeName);
    bool machineConnected() const { return m_machineConnected; }
    bool nonGalvoDevice() const { return m_nonGalvo; }

private:
    void hideMachineControls();
    bool m_deviceComboBusy = false; // the port or device list is being rebuilt
    // A device switch runs; one asked for meanwhile (a key, a datagram while
    // the old pair is torn down) is run by it once its own step is done.
    bool m_deviceSwitching = false;
    bool m_deviceSwitchAgain = false;
    // Prepares the device the list shows; false when the list changed
    // during one of its waits (the switch then starts over).
    bool switchToListedDevice();
    QString m_portInForce;          // the port box's item data the connection was made for
    bool m_startFromBusy = false;   // the Start-from combo is being refilled
    // The pair this window made; a pair installed by someone else is only
    // let go, never deleted here.
    QPointer<Protocol> m_ownProtocol;
    QPointer<Connection> m_ownConnection;
    bool m_machineConnected = false;
    bool m_nonGalvo = true;

    // ---- preferences, SHX fonts, default layout and run-time menus ----
public:
    void importPrefsFromDialog(bool flag);
    void checkLanguageAction(const QString &languageCode);
    void restoreDefaultLayout();
    void arrangeDefaultDocks(bool tall);
    // Where the language menu finds the "Vantor_*.qm" files besides the
    // program's folder.
    QString translationsFolder;
    // Set when the preferences file did not load; the first show reports it.
    bool prefsLoadFailed() const { return m_prefsLoadFailed; }
    // The argument that follows "--devname"; empty without one.
    static QString deviceNameArgument(const QStringList &arguments);
    // The program's folder, whose "languages" folder the language menu
    // lists, and the system locale's name ("de_DE"); tests set their own.
    static QString (*programFolder)();
    static QString (*systemLocaleName)();

private:
    // The language menu's entries by language code, in their exclusive group.
    QActionGroup *m_languageGroup = nullptr;
    QMap<QString, QAction *> m_languageActions;
    QString m_currentLanguage; // the code last applied
    bool m_prefsLoadFailed = false;
    QString m_prefsSaveFailure; // the reason last told; empty while saves succeed
    // What became of a prefs.ini that did not read, for the user; said once
    // the window shows.
    QString m_prefsRestoreNote;
    void sayPrefsRestore();

    // ---- output bounds, job utilities and the job road ----
public:
    // What outputJob and sendJob do with the design.
    enum JobOutputMode : int {
        JobBuildOnly = 0, // the caller takes the built plan
        JobStart = 1,
        JobSend = 2,      // into the controller's memory
        JobSave = 3,      // a machine file
        JobPreview = 4,
    };
    // The codes of cylinderCorrectionCheck.
    enum CylinderCheck : int {
        CylinderFits = 0,
        CylinderUnfitNotAsked = 1,
        CylinderUnfitContinue = 2,
        CylinderUnfitDeclined = 3,
        CylinderUnfitShowArea = 4,
    };
    // Extends bounds (design units) by the shapes a job would output, through
    // the output transform; with checkWorkArea a shape not inside the bed
    // sets outOfArea and is left out. True when any shape contributed.
    bool checkOutputBounds(Rect2 &bounds, bool includeEverything, bool checkWorkArea, bool &outOfArea);
    int cylinderCorrectionCheck(const QList<Shape *> &shapes, Rect2 &validArea, bool askUser, bool force);
    // The valid area as a rectangle on T1, one undo step, selected.
    void showCorrectionArea(const Rect2 &area);
    static QByteArray incrementTrailingNumber(const QByteArray &name);
    int sendGCodeToController(const QByteArray &gcode, bool fromFile, bool upload, bool last) override;
    // The advanced framing dialog over the shapes; its start request and its
    // live offset come back through the out values.
    void runAdvancedFraming(QWidget *parent, const QList<Shape *> &shapes, bool &startRequested,
                            Point2 &offset) override;
    // A group's children inside rect go to out (groups not inside are
    // entered); every other child crossing it counts.
    void collectShapesInRect(Shape *group, const Rect2 &rect, QList<Shape *> &out, int &crossing);
    void frameCheckFocused();
    // Each answers the previous state.
    bool setCutSelected(bool on) override;
    bool swapOptimizeCuts(bool on) override;
    void setFirstTargetChecked(bool checked);

    // The Start button's road after its own checks: checklist, presence,
    // port, test fire off, the rotary mirror once per activation, output.
    void startJob();
    // The one entry of Start, Send, Save, Preview and the build-only callers
    // (who pass their plan).
    // True when the mode's work was done: built, started, sent or saved.
    bool outputJob(int mode, CutPlan *plan) override;
    // Outputs shapes of the caller's own (tests and wizards).
    void runJob(QList<Shape *> &shapes, const Rect2 &bounds, int mode, CutPlan *plan,
                QWidget *previewParent) override;
    // The road proper; shapes outside the bed may leave the list.
    bool sendJob(QList<Shape *> &shapes, const Rect2 &bounds, int mode, int startFrom, CutPlan *plan,
                 QWidget *previewParent);
    void jobOptionsFromDevice(JobOptions &options, const Point2 &origin, float zStart, const Rect2 &bounds);
    // Encodes a built plan inside the protocol and drops the bytes; false,
    // said, when the machine did not take it.
    bool generateMachineJob(CutPlan &plan) override;
    // After a successful galvo job: the cut layers' per-run increments.
    bool applyLayerRunIncrements();
    // Set by the first Start after a device activation; activation clears it.
    bool rotaryOutputApplied() const { return m_rotaryOutputApplied; }
    void clearRotaryOutputApplied() { m_rotaryOutputApplied = false; }
    bool modalJobDialogOpen() const { return m_modalJobDialog; }
    bool framingInProgress() const { return m_framingInProgress; }

    // How machine files are written, chunk by chunk; tests put a failing
    // writer here (empty: the plain one).
    static void setMachineFileWriter(jobroad::ChunkWriter writer) { s_machineFileWriter = std::move(writer); }

private:
    // Mode 3's ending: asks for the file and writes the bytes; false when
    // nothing was saved.
    bool saveMachineFile(const QByteArray &data);
    // sendJob's steps: the discarding rule (false: nothing to output), the
    // starting Z height (false: the user stopped), the built job's bounds
    // check (false: the user stopped), and the galvo rotary runner.
    bool dropShapesOutsideArea(QList<Shape *> &shapes);
    bool startingZ(int mode, int startFrom, float &zStart);
    bool builtJobInBounds(CutPlan &plan, const Point2 &anchor, int startFrom);
    // The bounds question of a frame, before the head moves: the outline
    // where the machine traces it, against the work area. False when the
    // user stopped.
    bool frameInBounds(const QList<Point2> &outline, const JobOptions &options);
    // Where the machine puts the design in a Start-from mode, as the move
    // from where it was drawn: its anchor on the head (Current Position) or
    // on the user origin the protocol holds (User Origin). False when that
    // place cannot be learned.
    bool placementShift(int startFrom, const Point2 &anchor, Point2 &shift);
    // The question asked when the place cannot be learned: true to go on.
    bool goOnUnchecked();
    void runGalvoRotary(CutPlan &plan, const QList<Shape *> &shapes);
    static jobroad::ChunkWriter s_machineFileWriter;
    // The preview's "from here" choice, consumed by the next output.
    bool m_previewOverride = false;
    std::array<int32_t, 3> m_resumePoint{};
    int m_generating = 0; // nested scopes of the road that set the flag
    bool m_modalJobDialog = false;
    bool m_framingInProgress = false;
    bool m_rotaryOutputApplied = false;

    // ---- framing, print-and-cut alignment, rotary state, job log and machine files ----
public:
    // Traces rect; the origin follows the Start-from mode and jobBounds. A
    // power of 0 lets the device's laser-fire settings decide.
    void frameRectangle(const Rect2 &jobBounds, const Rect2 &rect, float power, bool refire) override;
    void frameJob(QList<Point2> outline, const JobOptions &options, float power, bool refire);
    void applyLaserFireSettings(LaserDevice *device);
    // One row of the job log; sentFile is empty for a started job. A row
    // that cannot be written is said once, until a row goes in again.
    void appendJobLog(const QString &sentFile);
    // Runs (or with upload stores and starts) a machine file the user picks;
    // a transfer the protocol fails is said ("Transfer failed").
    void sendMachineFile(bool upload);
    // Run File's road, which the File List's Upload takes too: Start's
    // refusal, the presence check and the test fire's off, then the file.
    void runMachineFile(bool upload);
    // The critical box of a hand-over the protocol failed (its answer 2).
    void showTransferFailed();
    // The device's "LaserFrame_Enable" as activation and the laser-fire
    // settings last read it: frames run with the laser on.
    bool frameWithLaser() const { return m_frameWithLaser; }
    void setFrameWithLaser(bool on) { m_frameWithLaser = on; }
    // Through which every shape is output: print-and-cut alignment or the
    // rotary mirror, whichever was applied last.
    const Matrix2 &outputTransform() const { return m_outputTransform; }
    // Frames at this speed when the jog speed gives none (continuous jog).
    static constexpr float kFrameSpeedFallback = 50.0f;
    // The start a live-framing dialog asks for waits this long, so that it
    // runs after the framing call has returned.
    static constexpr int kStartAfterFrameMs = 1;
    // The memory the system can still give (bytes, 0 unknown), for reading
    // a machine file whole; tests set their own.
    static uint64_t (*availableMemory)();

private:
    // Why nothing goes out: "Nothing Selected" under Cut Selected Graphics
    // (its second button unchecks the switch), else no output layers.
    void reportNothingToOutput();
    // A fresh record filled from the device, with the origin a frame of
    // these job bounds starts from.
    JobOptions frameOptionsFor(const Rect2 &jobBounds);
    // Set while the start a framing dialog asked for runs.
    bool m_startHasFramed = false;
    bool m_frameWithLaser = false;
    bool m_jobLogFailing = false; // the last row did not go in

    // ---- offset and array tool dialogs, array editing, nesting and preference export ----
private:
    // The opening steps every modeless tool dialog shares: auto-save
    // paused, the tool remembered and tool switched, the canvas locked.
    void prepareToolDialog(int tool);
    // The closing steps they share: tool restored, canvas unlocked; false
    // (auto-save resumed) when no dialog is registered.
    bool beginToolDialogClose();
    // Grid Array and Circular Array on a selection that touches a virtual
    // array open the array editor instead; true when they did.
    bool editsSelectedArray();
    // With `arrangeResults` false the results are neither selected nor
    // grouped, whatever the preferences say.
    void finishGridArray(GridArrayDialog &dialog, bool accepted, bool arrangeResults = true);
    void recordCircularArray(RadialArrayDialog &dialog, bool arrangeResults);

    // ---- status poll, galvo inputs and the local command channel ----
public:
    int statusTimerId() const { return m_tickTimerId; }
    int galvoTimerId() const { return m_galvoTimerId; }
    // The automatic help prompts follow the message that asks for them.
    static constexpr int kHelpPromptDelayMs = 50;
    // A refused external start's notice stays this long.
    static constexpr int kNoticeClearMs = 2000;
    // Told the prompt's slot name just before a scheduled help prompt runs
    // (tests).
    static std::function<void(const char *)> promptRunHook;
    // Ends the program in place of QCoreApplication::quit (tests).
    static std::function<void()> quitHook;

private:
    void showProtocolMessage(const Protocol &protocol, const QString &text, int code);
    void schedulePrompt(const char *name, void (MainWindow::*prompt)());
    // The galvo timer's tick: the external start and frame inputs, and the
    // caption of a pause the machine made itself.
    void pollGalvoInputs();
    // Some default vector or image layer is set to output and is no tool layer.
    static bool anyLayerSetToOutput();
    // One channel datagram from a loopback sender, answered; false when
    // the datagrams after it wait for the next tick.
    bool runCommandDatagram(const QByteArray &data, const QHostAddress &sender);

public:
    // A modal dialog waits for the user, or the dialog program stands for
    // one: the channel refuses work, the auto-save and the external start
    // wait.
    static bool modalDialogOpen();
    // A load handed over through the channel while a dialog was open, run
    // by the channel's reader once none is.
    bool loadWaiting() const { return m_waitingLoad.has_value(); }

private:
    // LOADFILE's and FORCELOAD's one road, direct or once the dialog closed.
    void loadFromChannel(bool force, const QString &path);
    void runWaitingLoad();
    struct WaitingLoad
    {
        bool force = false;
        QString path;
    };
    // One place: a later file replaces an earlier one.
    std::optional<WaitingLoad> m_waitingLoad;

    // ---- help prompts and context help ----
public:
    // The Help and Notes window was asked for before the window could show
    // it: the first show opens it on its notes tab, and the update check
    // waits for it.
    bool notesPending = false;
    // The documentation index the window opens its topics through.
    Core_Docs *docs() const { return m_docs; }

private:
    // F1 over the canvas with a tool that has a topic of its own.
    bool openCanvasToolTopic();
    void runHelpDialog(bool aboutTab);
    // The machine-size prompt and its reconnect wait while a job, homing,
    // a transfer or a dialog that may hold the protocol has the machine;
    // the status tick picks them up once it is free.
    bool machineFreeForSizePrompt() const;
    void resumeMachineSizePrompt();
    // The device made current again on its port, as the answer asks.
    void reconnectAfterSizeUpdate();
    bool m_sizePromptWaiting = false;
    // "Update Device Settings" answered while the machine was taken: the
    // reconnect of the machine it was answered for.
    std::optional<HeldMachine> m_sizeReconnectWaiting;
    // A documentation topic through the index; true when the desktop took it.
    bool openDocsTopic(const QString &key);

    // ---- start-up checks, first show and translations ----
public:
    // Number of device-list entries whose device type is registered.
    static int countUsableDevices();
    // How the start-up checks end the program (a declined licence, the
    // first-device dialog cancelled): leaves the event loop with the code.
    // Tests put their own.
    static void (*exitProgram)(int code);
    // Today's day of the year for the update check; tests set their own.
    static int (*dayOfYear)();
    // Whether the first show queues the start-up checks; the test programs
    // switch it off, so only a test that asks meets the licence and device
    // questions.
    static bool queueStartupChecks;
    // The program's own command line as the first show scans it; tests set
    // their own.
    static QStringList (*commandLineArguments)();
    // The file the first show opens: the last argument that is neither the
    // program path, an option word nor an option's value; empty without one.
    static QString commandLineFile(const QStringList &arguments);
    // The system's long form of a short path (identity on Linux); tests set
    // their own.
    static QString (*longPathOf)(const QString &path);
    // The entry says whether another instance was running at start-up; only
    // the first instance offers the restore of a crash copy.
    void setFirstInstance(bool first) { m_firstInstance = first; }
    // Switches the interface language: the program's and Qt's translation
    // files for the code; the same code again does nothing.
    void loadTranslations(const QString &languageCode);
    QString currentLanguage() const { return m_currentLanguage; }
    const QTranslator &appTranslator() const { return m_appTranslator; }

private:
    // "Work without a machine": the "No Machine" device in millimetres per
    // minute, simple mode off.
    void addNoMachineDevice();
    bool m_firstInstance = true;

    // ---- align, distribute, move to page and laser positions, flip, rotate, mirror, group and order ----
public:
    // The pop-up a tool-bar action opens (the align and distribute menus,
    // Move Selection): a new child menu of the window, which the caller
    // deletes; null for any other action.
    QMenu *arrangePopupMenu(QAction *opener);

private:
    // Runs the pop-up at the mouse cursor and deletes it when it closes.
    void runArrangePopup(QAction *opener);

    // ---- selection and lock, Auto Group, path editing, Cut Shapes and Convert to cut, clean-up ----
public:
    void finishToolAction() override;
    void setCommandBusy(bool busy) override;
    CutSetting *selectedCutSetting() const override;
    QWidget *commandParent() override { return this; }

    // ---- image commands, image and shape dialogs, the Open dialog and the canvas context menu ----
public:
    // Traces a bitmap into outlines laid over it; also the camera overlay's.
    void traceBitmap(class BitmapShape *bitmap) override;
    // The canvas's right-click menu for the current selection, with the
    // main window as parent, not yet run (the caller runs and deletes it).
    QMenu *buildCanvasContextMenu();
    // Enables the commands only that menu lists as it would offer them.
    void updateContextActionStates();
    // Set while the canvas context menu runs: Paste then goes to its point.
    bool contextMenuOpen = false;

    // ---- the job-road and galvo window hosts ----
    // The job road's operations above are JobRoadHost's overrides; the
    // window installs itself as the program's host of both while it lives.

};

// The internet probe of the vendor support entries: one GET of the online
// table's probe address, true when the reply carried any bytes. It waits at
// most timeoutMs (the window's events run meanwhile) and then gives false.
inline constexpr int kInternetProbeTimeoutMs = 5000;
bool isInternetReachable(int timeoutMs = kInternetProbeTimeoutMs);

