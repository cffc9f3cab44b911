// Builds the window on its form: the canvas in the middle, the layer list on
// the Cuts dock and palette bar, and the hooks the lower floors call; tears it
// down in the order that keeps every hook's target alive while it is set.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/mainwindowobject.h"
#include "app/core/statictables.h"
#include "CoreGui/laser/connection/connectiontype.h"
#include "geometry/boolean/statustext.h"
#include "geometry/dock/dockmessages.h"
#include "io/translatoralert.h"
#include "model/document/devicelayers.h"
#include "model/document/envsettings.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/imagecache.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/undo/undohooks.h"
#include "platform/displaystate.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/properties/numericentrydialog.h"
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
#include "ui/help/core_docs.h"
#include "ui/hotkeys/hotkeyregistry.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/mainwindow/startup/dockstateregistry.h"
#include "ui/mainwindow/projects/mainwindow_bundlehost.h"
#include "ui/mainwindow/startup/windowgeometry.h"
#include "ui/prefs/preferencefiles.h"
#include "ui/profiles/profiles.h"
#include "ui/text/qtextoptions.h"
#include "ui/widgets/multiactionbutton.h"
#include "ui/widgets/qnumedit.h"
#include "ui/widgets/qxycontrol.h"
#include "ui/widgets/qnumentry.h"
#include "vision/cameracap.h"
#include "ui/quicklayersettings.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSoundEffect>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUdpSocket>
#include <QUrl>

#include <utility>

namespace {

// The least width of the text options bar on a screen too narrow for its
// whole least width: the font field and its label.
constexpr int kNarrowScreenTextBarWidth = 160;

void milestone(const char *text)
{
    if (debugLogFlag)
        qDebug().noquote() << text;
}

// A plain function, because installHooks passes its address to ArrayShape. It reads the
// preferences at the time of each call, so a changed mirror setting is seen without installing
// anything again, and without preferences it gives the default state.
ArrayMirrorState prefsMirrorState()
{
    const AppPrefs *prefs = appState().prefs;
    return prefs ? ArrayMirrorState{prefs->mirrorX, prefs->mirrorY} : ArrayMirrorState();
}

} // namespace

// The limit itself does not count: 100.0 gives false and 100.1 gives true.
bool MainWindow::fixesToolButtonSizes(qreal physicalDpiX)
{
    return physicalDpiX > 100.0;
}

// The numbered steps depend on each other: preferences come before the canvas, the machine control
// before the focus shortcut, the docks before the Window menu, the status labels before the hooks.
// Check what a step reads before moving it.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    AppState &state = appState();
    // 1. The members start empty; the window is the program's window, and
    // fills its own controls until the first-shown shot is queued.
    state.protocol = nullptr;
    state.connection = nullptr;
    // This and the registrations that follow make the window reachable through program-wide
    // pointers. The destructor takes back its own before it starts to pull the window down.
    setMainWindowObject(this);
    LaserEvent::setReceiver(this);
    setGalvoWindowHost(this);
    new WindowBundleHost(this);
    setJobRoadHost(this);
    m_updateGuard = true;
    // Registering the pointer types lets them travel as arguments of queued signals and inside a
    // QVariant.
    qRegisterMetaType<CutSetting *>();
    qRegisterMetaType<QAction *>();
    qRegisterMetaType<QTreeWidgetItem *>();

    // 2.
    QIcon icon(QStringLiteral(":/res/icons/vantor-square-256.png"));
    const ActiveProfile &profile = activeProfile();
    // A profile's own icon is used only if the profile does not use the core folder and names one;
    // a name of abc loads :/res/icons/abc.svg. Otherwise the program's icon stands.
    if (!profile.usesCoreFolder && !profile.icon.isEmpty())
        icon = QIcon(QStringLiteral(":/res/icons/%1.svg").arg(profile.icon));
    QApplication::setWindowIcon(icon);

    // 3.
    m_activityClock.start();

    // 4.
    state.prefs = new AppPrefs;
    // The preferences have to exist by now: createCanvas in step 9 reads them without a null test.
    // The window owns them and deletes them near the end of its destructor.
    state.prefs->highDpi = EnvSettings().highDpiScaling();

    // 5.
    ui->setupUi(this);
    setWindowTitle(programTitle());
    setStyleSheet(mainWindowBaseStyleSheet());
    milestone("UI initialized");

    // 6.
    removeToolBar(ui->tbTools);
    removeToolBar(ui->tbBoolTools);
    // Tool bars line up in the order they are added, so the tools come before the boolean tools in
    // the left area.
    addToolBar(Qt::LeftToolBarArea, ui->tbTools);
    addToolBar(Qt::LeftToolBarArea, ui->tbBoolTools);
    // removeToolBar also hides a bar, and adding it again does not show it, hence the explicit
    // show calls.
    ui->tbTools->show();
    ui->tbBoolTools->show();

    // 7.
    m_shapeButton = new MultiActionButton(this);
    m_shapeButton->setObjectName(QStringLiteral("mbShapes"));
    for (QAction *action : {ui->actionRectangle, ui->actionEllipse, ui->actionTriangle, ui->actionPentagon,
                            ui->actionPolygon, ui->actionOctagon, ui->actionStar, ui->actionDualStar})
        m_shapeButton->addAction(action);
    m_shapeButton->setCurrentAction(ui->actionRectangle);
    ui->tbTools->insertWidget(ui->actionEditNodes, m_shapeButton);

    // 8.
    m_booleanButton = new MultiActionButton(this);
    m_booleanButton->setObjectName(QStringLiteral("mbBooleans"));
    for (QAction *action : {ui->actionUnion, ui->actionSubtract, ui->actionIntersection, ui->actionBoolean_Tools})
        m_booleanButton->addAction(action);
    m_booleanButton->setCurrentAction(ui->actionBoolean_Tools);
    // insertWidget can only place something before an action, so the button lands before Weld.
    // Taking Weld out and inserting it before the button's own action turns the order round: Weld
    // first, then the button.
    QAction *booleanButtonAction = ui->tbBoolTools->insertWidget(ui->actionWeld_Shapes, m_booleanButton);
    ui->tbBoolTools->removeAction(ui->actionWeld_Shapes);
    ui->tbBoolTools->insertAction(booleanButtonAction, ui->actionWeld_Shapes);

    // 9.
    createCanvas();

    // 10. Their shortcuts work anywhere in the window.
    for (QAction *action : {ui->actionTest_Fire_Faelite, ui->actionStartLaser, ui->actionSend_to_Laser,
                            ui->actionPause_Laser, ui->actionStop_Laser, ui->actionHome_Laser,
                            ui->actionGo_to_User_Origin, ui->actionFrame_Laser, ui->actionRubber_Band_Frame_Laser,
                            ui->actionMove_Selected_Layer_Up, ui->actionMove_Selected_Layer_Down})
        addAction(action);

    // 11.
    buildLanguageMenu();
    milestone("Language menu initialized");

    // 12.
    ui->sbInterval->setRange(0.01, 100.0, 0.01, 3, 0);
    // The last argument picks which unit system a range belongs to, so this second call adds a
    // range and does not replace the first. The two match through 25.4: 0.01 becomes about 0.0004
    // and 100 about 3.9, rounded up to 4.
    ui->sbInterval->setRange(0.0004, 4.0, 0.004, 4, 1);
    ui->sbInterval->setDisplayValue(0.1);
    ui->sbInterval->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->actionDelete_Overlapping_Lines->setVisible(false);
    ui->actionTest_QNumEntry->setVisible(false);
    ui->actionPathTree_Debug->setVisible(false);

    // 13.
    m_redLight = new QCheckBox(tr("Enable Red Light"), ui->dwLaser);
    m_redLight->setObjectName(QStringLiteral("cbEnableRedLight"));
    ui->gridLayout->addWidget(m_redLight, 4, 2, 1, 2);
    connect(m_redLight, &QCheckBox::stateChanged, this, &MainWindow::EnableRedLight_StateChanged);

    // 14.
    m_radiusLabel = new QLabel(tr("Radius:"), this);
    m_radiusLabel->setAlignment(Qt::AlignCenter);
    m_radiusEntry = new QNumEntry(this);
    m_radiusEntry->setObjectName(QStringLiteral("sbRadius"));
    m_radiusEntry->setAlignment(Qt::AlignCenter);
    m_radiusEntry->setRange(-990.0, 990.0, 1.0, 1, 0);
    // The same pairing as for the interval: 990 divided by 25.4 is just under 39. Negative radii
    // are allowed in both ranges.
    m_radiusEntry->setRange(-39.0, 39.0, 0.125, 3, 1);
    m_radiusEntry->setValueInUnits(5.0, 0);
    ui->tbBoolTools->addWidget(m_radiusLabel);
    ui->tbBoolTools->addWidget(m_radiusEntry);

    // 15.
    buildDockOptions();

    // 16.
    ui->actionHelp_and_Notes->setText(ui->actionHelp_and_Notes->text() + QStringLiteral("\tF1"));
    // The position in this array has to follow the key order, because the loop pairs entry i with
    // Qt::Key_F1 + i: i = 2 gives F3 and f3_action_triggered.
    const std::array<void (MainWindow::*)(), 4> fSlots = {&MainWindow::f1_action_triggered, &MainWindow::f2_action_triggered,
                                                          &MainWindow::f3_action_triggered, &MainWindow::f4_action_triggered};
    for (int i = 0; i < 4; ++i) {
        // The F1 in the help entry's text is for display; the key itself is handled by this
        // shortcut. Giving the action the same key as well would make it ambiguous, and Qt would
        // then run neither handler normally.
        m_fKeys[size_t(i)] = new QShortcut(QKeySequence(Qt::Key(Qt::Key_F1 + i)), this);
        m_fKeys[size_t(i)]->setContext(Qt::WindowShortcut);
        connect(m_fKeys[size_t(i)], &QShortcut::activated, this, fSlots[size_t(i)]);
    }

    // 17.
    if (fixesToolButtonSizes(screen() ? screen()->physicalDotsPerInchX() : 96.0)) {
        // A window without a screen is taken as 96 dpi, which is under the limit, so its bars are
        // left as they are.
        for (QToolBar *bar : {ui->tbCutPalette, ui->tbArrangement, ui->tbMain, ui->tbNumericEdits, ui->tbText,
                              ui->tbTools, ui->tbBoolTools, ui->tbArrangeLong})
            fixToolButtonSizes(bar, 24);
    }
    ui->tbArrangeLong->hide();

    // 18.
    DockStateRegistry &docks = dockStateRegistry();
    // The registry is emptied first so that it holds the docks of this window only. Each dock is
    // entered under the key passed to add.
    docks.clear();
    m_moveDock = new MoveLaserDock(this);
    docks.add("DockState_Move", m_moveDock);
    m_consoleDock = new ConsoleWidget(this);
    m_consoleDock->setMessageCallback(this);
    m_consoleDock->setVerboseHandler([this](bool on) { setConsoleFlag(on); });
    docks.add("DockState_Console", m_consoleDock);
    m_macroDock = new MacroDock(this);
    docks.add("DockState_Macros", m_macroDock);
    m_laserFilesDock = new LaserFilesWidget(this);
    m_laserFilesDock->setUploadHandler([this] { runMachineFile(true); });
    docks.add("DockState_LaserFiles", m_laserFilesDock);
    m_variableTextDock = new VariableTextWidget(this);
    // The record, not the form's defaults, from the first show on.
    m_variableTextDock->refresh();
    docks.add("DockState_VariableText", m_variableTextDock);
    m_shapePropertiesDock = new ShapePropertiesWidget(this);
    docks.add("DockState_ShapeProperties", m_shapePropertiesDock);
    m_cameraDock = new CameraControlWidget(this);
    docks.add("DockState_Camera", m_cameraDock);
    // The element type is spelled out because the docks are of different classes and a plain
    // braced list would have no common type. All of them become tabs beside the Cuts dock, which
    // the form has already placed.
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{m_moveDock, m_consoleDock, m_macroDock,
                                                                  m_laserFilesDock, m_cameraDock, m_variableTextDock,
                                                                  m_shapePropertiesDock})
        tabifyDockWidget(ui->dwCuts, dock);
    // Hidden at first; its entry in the Window menu brings it back.
    m_shapePropertiesDock->hide();

    // 19. Without a parent: the window's dock area takes it.
    m_artBrowser = new ArtBrowser;
    docks.add("DockState_ArtBrowser", m_artBrowser);
    addDockWidget(Qt::LeftDockWidgetArea, m_artBrowser);
    m_artBrowser->hide();

    // 20.
    connect(ui->owJobOrigin, &OriginWidget::originChanged, this, &MainWindow::on_JobOriginChanged);

    // 21.
    m_cutLibraryDock = new CutLibraryWidget(this);
    m_cutLibraryDock->setHost(this);
    docks.add("DockState_CutLibrary", m_cutLibraryDock);
    tabifyDockWidget(ui->dwLaser, m_cutLibraryDock);
    // Tabbing other docks onto these two can leave a different tab in front, so Cuts and Laser are
    // raised once their groups are complete.
    ui->dwCuts->raise();
    ui->dwLaser->raise();
    // The two dock columns on a 720-pixel laptop screen.
    letDocksShrink(*this, kDockMinimumHeight);

    // 22.
    for (QToolBar *bar : {ui->tbMain, ui->tbNumericEdits, ui->tbTools, ui->tbText, ui->tbBoolTools,
                          ui->tbArrangement, ui->tbArrangeLong, ui->tbCutPalette, ui->tbDocking, ui->tbModes})
        ui->menuWindow->addAction(bar->toggleViewAction());
    ui->menuWindow->addSeparator();
    // toggleViewAction belongs to the dock itself, so this loop has to come after every dock in it
    // has been made. The action also keeps its check mark in step with the dock's visibility.
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{
             m_artBrowser, m_cameraDock, m_consoleDock, ui->dwCuts, ui->dwLaser, m_laserFilesDock, m_macroDock,
             m_cutLibraryDock, m_moveDock, m_shapePropertiesDock, m_variableTextDock})
        ui->menuWindow->addAction(dock->toggleViewAction());

    // 23. The canvas has no separate debug flags yet: they start off.
    for (QAction *action : {ui->actionDebug_BezierPoints, ui->actionDebug_BoundingBox, ui->actionDebug_ClosingPrim}) {
        action->setChecked(false);
        // The three detail switches show up only while the general drawing debug action is
        // checked.
        action->setVisible(ui->actionDebug_Drawing->isChecked());
    }

    // 24.
    createMachineControl();

    // 25.
    ui->actionInvert_Selection->setShortcutContext(Qt::WidgetShortcut);
    // Ties a key to the canvas alone: with the widget context it fires only while the canvas has
    // the focus. That is what leaves Tab free to move between entry fields elsewhere in the
    // window.
    auto widgetShortcut = [this](const QKeySequence &keys, auto slot) {
        auto *shortcut = new QShortcut(keys, ui->ewEdit);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    widgetShortcut(QKeySequence(QStringLiteral("Tab")), &MainWindow::action_selectNext);
    widgetShortcut(QKeySequence(QStringLiteral("Shift+Tab")), &MainWindow::action_selectPrev);
    // The action's own shortcut was just narrowed to the widget context, so the key reaches the
    // slot through the canvas.
    widgetShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")), &MainWindow::on_actionInvert_Selection_triggered);
    auto *focusKey = new QShortcut(QKeySequence(QStringLiteral("Alt+Shift+Z")), this);
    // Both connections take state.machineControl as their receiver, so createMachineControl in
    // step 24 has to run first.
    connect(focusKey, &QShortcut::activated, state.machineControl, &Core_MachineControl::Focus_clicked);
    connect(ui->pbFocus, &QAbstractButton::clicked, state.machineControl, &Core_MachineControl::Focus_clicked);

    // 26.
    ui->actionRotate_90_Counter_Clockwise->setParent(ui->ewEdit);
    // With the canvas as parent, the two rotate actions are deleted along with it in the
    // destructor, before the form record goes.
    ui->actionRotate_90_Clockwise->setParent(ui->ewEdit);
    ui->ewEdit->addAction(ui->actionRotate_90_Counter_Clockwise);
    ui->ewEdit->addAction(ui->actionRotate_90_Clockwise);
    // Comma and period are ordinary typing characters. The widget context, together with adding
    // the actions to the canvas, keeps them from rotating shapes while the user types in a field.
    ui->actionRotate_90_Counter_Clockwise->setShortcutContext(Qt::WidgetShortcut);
    ui->actionRotate_90_Clockwise->setShortcutContext(Qt::WidgetShortcut);
    ui->actionRotate_90_Counter_Clockwise->setShortcut(QKeySequence(Qt::Key_Comma));
    ui->actionRotate_90_Clockwise->setShortcut(QKeySequence(Qt::Key_Period));
    ui->actionPush_forward_in_draw_order->setShortcutContext(Qt::WidgetShortcut);
    ui->actionPush_backward_in_draw_order->setShortcutContext(Qt::WidgetShortcut);
    widgetShortcut(QKeySequence(QStringLiteral("PgUp")), &MainWindow::on_actionPush_forward_in_draw_order_triggered);
    widgetShortcut(QKeySequence(QStringLiteral("PgDown")), &MainWindow::on_actionPush_backward_in_draw_order_triggered);

    // 27. The registry builds itself; this only makes sure it is there.
    (void)connectionTypes();

    // 28.
    const QString lengthSuffix = state.deviceUnits.lengthAbbrev;
    m_positionControl = new QXYControl(this, this);
    m_positionControl->setObjectName(QStringLiteral("xyPosition"));
    m_positionControl->setRange(-9000.0f, 9000.0f, 1.0f, 3, QXYControl::Millimetres);
    // Both ranges cover nearly the same span: 354 inches are 8991.6 mm, just inside the 9000 of
    // the millimetre range.
    m_positionControl->setRange(-354.0f, 354.0f, 0.0625f, 4, QXYControl::Inches);
    m_positionControl->setValues(0.0f, 0.0f);
    m_positionControl->setLabels(QStringLiteral("XPos"), QStringLiteral("YPos"));
    m_positionControl->setPostfix(lengthSuffix);
    m_positionControl->setEnabled(false);
    // The position control goes in before the aspect lock, while the controls below are appended,
    // so the order in which they are built is their order on the bar.
    ui->tbNumericEdits->insertWidget(ui->actionLock_Aspect, m_positionControl);

    m_sizeControl = new QXYControl(this, this);
    m_sizeControl->setObjectName(QStringLiteral("xySize"));
    m_sizeControl->setRange(0.0f, 20000.0f, 1.0f, 3, QXYControl::Millimetres);
    m_sizeControl->setRange(0.0f, 780.0f, 0.0625f, 4, QXYControl::Inches);
    m_sizeControl->setValues(0.0f, 0.0f);
    m_sizeControl->setLabels(QStringLiteral("Width"), QStringLiteral("Height"));
    m_sizeControl->setPostfix(lengthSuffix);
    m_sizeControl->setEnabled(false);
    ui->tbNumericEdits->addWidget(m_sizeControl);
    // Each link names the control built before it, size to position and then scale to size, so the
    // three have to be created in this order.
    m_sizeControl->linkTo(m_positionControl);

    m_scaleControl = new QXYControl(this, this);
    m_scaleControl->setObjectName(QStringLiteral("xyScale"));
    // Scale is a percentage, so it runs in plain mode with its own range; 100 stands for the
    // unchanged size.
    m_scaleControl->setUnitMode(QXYControl::Plain);
    m_scaleControl->setRange(0.0f, 9000.0f, 1.0f, 3, QXYControl::Plain);
    m_scaleControl->setValues(100.0f, 100.0f, QXYControl::Plain);
    m_scaleControl->setLabels(QStringLiteral(" "), QStringLiteral(" "));
    m_scaleControl->setPostfix(QStringLiteral("%"));
    m_scaleControl->setEnabled(false);
    ui->tbNumericEdits->addWidget(m_scaleControl);
    m_scaleControl->linkTo(m_sizeControl);

    m_editOrigin = new OriginWidget(this);
    m_editOrigin->setObjectName(QStringLiteral("owEditOrigin"));
    m_editOrigin->setCompact();
    m_editOrigin->setOrigin(1, 1);
    ui->tbNumericEdits->addWidget(m_editOrigin);
    // Connected after setOrigin, so the starting origin does not reach on_EditOriginChanged as if
    // the user had picked it.
    connect(m_editOrigin, &OriginWidget::originChanged, this, &MainWindow::on_EditOriginChanged);

    m_rotateEdit = new QNumEdit(this, this);
    m_rotateEdit->setObjectName(QStringLiteral("neRotate"));
    m_rotateEdit->setDecimals(2);
    m_rotateEdit->setRange(-360.0f, 360.0f);
    m_rotateEdit->setName(QStringLiteral("Rotate"));
    m_rotateEdit->setEnabled(false);
    ui->tbNumericEdits->addWidget(m_rotateEdit);
    ui->tbNumericEdits->addSeparator();
    m_unitsButton = new QPushButton(QStringLiteral("mm"), this);
    m_unitsButton->setObjectName(QStringLiteral("pbUnits"));
    ui->tbNumericEdits->addWidget(m_unitsButton);
    connect(m_unitsButton, &QPushButton::clicked, this, &MainWindow::pbUnits_clicked);
    // The text options were created with the canvas in step 9 and are only placed on their bar
    // here.
    m_textOptions->setEnabled(false);
    // The bar is its tool bar's only item, which a tool bar never folds
    // away, and squeezed below its layout's minimum its controls overlap:
    // it keeps that minimum, and the numeric edits beside it fold their last
    // controls into their extension instead. Only a screen narrower than the
    // window's least width with it clips the bar, which would otherwise hold
    // the window wider than the screen.
    ui->tbText->addWidget(m_textOptions);
    // If the window needs 1500 pixels and the screen offers 1366, the bar's minimum drops to 160;
    // on a screen 1920 wide it keeps its own minimum.
    if (const QScreen *shownOn = screen(); shownOn && minimumSizeHint().width() > shownOn->availableGeometry().width())
        m_textOptions->setMinimumWidth(kNarrowScreenTextBarWidth);

    // 29.
    createStatusBar();

    // 30.
    m_toolId = ToolSelection;
    m_modifiedMirror = false;
    milestone("Window setup complete");
    createLayerList();
    milestone("Cut list initialized");

    // 31. Played through the replaceable sound player.
    m_jobCompletedSound = new QSoundEffect;
    // The sounds have no parent, so the destructor deletes them itself. QSoundEffect takes a URL,
    // hence the qrc: form where the icons use a plain :/ path.
    m_jobCompletedSound->setSource(QUrl(QStringLiteral("qrc:/res/audio/JobCompleted.wav")));
    m_transferErrorSound = new QSoundEffect;
    m_transferErrorSound->setSource(QUrl(QStringLiteral("qrc:/res/audio/TransferError.wav")));

    // 32.
    m_recentMenu = new QMenu(tr("&Recent Projects", "recent project files menu item name"), ui->menu_File);
    m_recentMenu->setObjectName(QStringLiteral("menuRecentProjects"));
    m_recentMenu->setIcon(QIcon(QStringLiteral(":/res/icons/blank.png")));
    ui->menu_File->insertMenu(ui->action_Open, m_recentMenu);
    // The loop variable is a reference to the pointer, so each new action is stored in the member
    // array. The actions stay hidden until there is a project to show in them.
    for (QAction *&action : m_recentActions) {
        action = new QAction(this);
        action->setVisible(false);
        m_recentMenu->addAction(action);
        connect(action, &QAction::triggered, this, &MainWindow::OpenRecentProject);
    }
    milestone("Recent projects initialized");

    // 33. A taken port leaves no socket; the tick tries again.
    bindCommandSocket();

    // 34.
    m_canvas->setTool(m_toolId);
    syncToolActions();
    updateActionStates();
    // The document is created only in step 36, so the start, send, save and frame buttons come out
    // disabled here.
    updateOutputButtons();
    updateSelectionFields();
    updateUndoRedoActions();

    // 35. The layer list was drawn at step 30 and has no document to count
    // uses in yet; the preference set-up of step 38 rebuilds it.
    applyPreferences(false);
    moveLegacyBackups();
    applyDeviceCapabilities(nullptr, QString(), false);
    setDrawingActionsEnabled(true);

    // 36.
    state.document = new ProjectDocument;
    state.document->setListSharing(true);
    state.document->filePath.clear();

    // 37.
    registerDisplayStateNotification(quintptr(winId()));
    milestone("Power notifications registered");

    // 38.
    ui->dwCuts->raise();
    ui->actionView_Style->setEnabled(false);
    finishPreferencesSetup();

    // 39.
    ui->actionContact_Marrowind_Support->setVisible(state.vendorKeys.contains(QStringLiteral("Marrowind")));
    ui->actionContact_Peonix_Support->setVisible(state.vendorKeys.contains(QStringLiteral("Peonix")));

    // 40.
    m_tickTimerId = startTimer(250, Qt::CoarseTimer);
    // The guard goes down once the window has filled its controls; from here on a change in them
    // counts as the user's.
    m_updateGuard = false;
    // A single shot cannot fire before the event loop runs, so main_first_shown finds the
    // constructor finished, including the steps below this line.
    QTimer::singleShot(10, this, &MainWindow::main_first_shown);
    LaserEvent::send(ViewChanged);

    // 41.
    applyDeviceDefaultLayers();
    milestone("Default layers loaded");

    // 42.
    m_recentFontTimer = new QTimer(this);
    // The timer is only created and connected here, not started.
    connect(m_recentFontTimer, &QTimer::timeout, this, &MainWindow::recent_font_timer);
    // The text is looked up in the gcode_thread context, not the window's own, because a
    // translation is found only under the context it was filed in.
    m_connectionLostText = QCoreApplication::translate("gcode_thread", "Connection lost");

    // 43.
    ui->actionInspect_Project_Shapes->setEnabled(false);
    ui->actionInspect_Project_Shapes->setVisible(false);
    ui->actionLens_Correction_Test->setEnabled(false);
    ui->actionLens_Correction_Test->setVisible(false);
    const QList<QAction *> dockActions = ui->tbDocking->actions();
    // The size test guards a docking bar with fewer than four actions; on a longer bar only the
    // first four lose their shortcuts.
    for (int i = 0; i < 4 && i < dockActions.size(); ++i)
        dockActions.at(i)->setShortcut(QKeySequence());
    for (QAction *action : ui->menuDock->actions())
        action->setShortcut(QKeySequence());
    ui->actionShape_Maker->setEnabled(false);
    ui->actionShape_Maker->setVisible(false);

    // 44.
    m_layerTypeIcons = {QIcon(QStringLiteral(":/res/icons/type_cut.png")),
                        QIcon(QStringLiteral(":/res/icons/type_fill.png")),
                        QIcon(QStringLiteral(":/res/icons/type_offset_fill.png"))};
    connect(ui->tabCuts, &QTabBar::tabMoved, this, &MainWindow::on_quickCutTabMoved);

    // 45.
    // The program's one registry, which the hot-key editor reads too.
    hotkeyRegistry().initialize(this);

    // 46.
    ui->menuProfiles->menuAction()->setVisible(false);
    m_docs = new Core_Docs(this);
    m_docs->loadIndex();

    // 47.
    markLabsAction(ui->actionCamera_Calibrate_Lens);
    markLabsAction(ui->actionMulti_Trace);

    // The hooks come last because they can be called as soon as they are set and they reach into
    // finished parts, such as the second status label from step 29.
    installHooks();
}

void MainWindow::createStatusBar()
{
    m_statusLabel1 = new QLabel;
    m_statusLabel1->setObjectName(QStringLiteral("statusLabel1"));
    m_statusLabel1->setMinimumWidth(300);
    m_statusLabel2 = new QLabel;
    m_statusLabel2->setObjectName(QStringLiteral("statusLabel2"));
    m_statusLabel3 = new QLabel;
    m_statusLabel3->setObjectName(QStringLiteral("statusLabel3"));
    // Builds one of the four drag switches, checked from the start. It listens to clicked, which
    // only a user's click emits, so setting a box from code does not run its slot.
    auto makeBox = [this](const QString &text, const QString &tip, void (MainWindow::*slot)(bool)) {
        auto *box = new QCheckBox(text);
        box->setToolTip(tip);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        box->setChecked(true);
        connect(box, &QCheckBox::clicked, this, slot);
        return box;
    };
    m_showMove = makeBox(tr("Move", "Status Bar") + QStringLiteral("  "),
                         tr("Allow drag-movement of selected objects"), &MainWindow::ShowMove_Clicked);
    m_showScale = makeBox(tr("Size", "Status Bar") + QStringLiteral("  "),
                          tr("Allow drag-scaling of selected objects"), &MainWindow::ShowScale_Clicked);
    m_showRotate = makeBox(tr("Rotate", "Status Bar") + QStringLiteral("  "),
                           tr("Allow drag-rotation of selected objects"), &MainWindow::ShowRotate_Clicked);
    m_showShear = makeBox(tr("Shear", "Status Bar") + QStringLiteral("     "),
                          tr("Allow drag-shearing of selected objects"), &MainWindow::ShowShear_Clicked);
    // The second argument is a stretch factor, not a position. The boxes have a fixed width, so
    // the three labels share the remaining width about 5 to 6 to 2, as far as their minimum widths
    // allow.
    statusBar()->addWidget(m_showMove, 1);
    statusBar()->addWidget(m_showScale, 2);
    statusBar()->addWidget(m_showRotate, 3);
    statusBar()->addWidget(m_showShear, 4);
    statusBar()->addWidget(m_statusLabel1, 5);
    statusBar()->addWidget(m_statusLabel2, 6);
    statusBar()->addWidget(m_statusLabel3, 2);
}

// Most of these callbacks capture this, so whatever is set here needs its counterpart in
// clearHooks; a hook left behind would call into a destroyed window.
void MainWindow::installHooks()
{
    setStatusTextHook([this](const QString &text) { m_statusLabel2->setText(text); });
    setDockMessageHook([this](const QString &text, int kind) { postMessage(text, kind); });
    createPrintCutActions();
    setSelectionNotifier([this](const QList<Shape *> &shapes) { setSelectionAndNotify(shapes); });
    // The window registers as a holder of shapes with the undo manager if there is one. clearHooks
    // makes the same test before removing it.
    if (UndoManager *undo = appState().undoManager)
        undo->addShapeHolder(this);
    setRecentFontRecorder([this](FontEntry font) { recordRecentFont(font); });
    ArrayShape::setMirrorStateReader(&prefsMirrorState);
    ImageCache::setPreferenceReader([] {
        const AppPrefs *prefs = appState().prefs;
        // Without preferences the cache counts as on.
        return !prefs || prefs->useImageCache;
    });
    BitmapShape::setPrefsReader([] {
        const AppPrefs *prefs = appState().prefs;
        // Bitmaps can ask while no preferences exist, and then get a default record. Otherwise the
        // record is built afresh for each call and carries the current settings.
        if (!prefs)
            return BitmapPrefs();
        return BitmapPrefs{true, prefs->useImageCache, prefs->mirrorX, prefs->mirrorY, prefs->curveTolerance};
    });
    // The answer comes back in two parts: the chosen page through value, and whether the question
    // was answered through the returned bool.
    setTranslatorPageQuestionHook(
        [this](const QString &title, const QString &label, int minimum, int maximum, int &value) {
            return askPageWithNumericEntryDialog(this, title, label, minimum, maximum, value);
        });
}

// Also undoes hooks set outside installHooks: the palette index setter from createLayerList and
// the undo selection from createCanvas. It has to run before the layer list, the labels and the
// preferences go, since the callbacks use them.
void MainWindow::clearHooks()
{
    setStatusTextHook({});
    setDockMessageHook({});
    setPrintCutWindowHooks({});
    setSelectionNotifier({});
    if (UndoManager *undo = appState().undoManager)
        undo->removeShapeHolder(this);
    setRecentFontRecorder({});
    ArrayShape::setMirrorStateReader(nullptr);
    ImageCache::setPreferenceReader({});
    BitmapShape::setPrefsReader({});
    setTranslatorPageQuestionHook({});
    setPaletteIndexSetter(nullptr);
    // Cleared only if it is still this window's selection, so that one set by somebody else stays
    // in place.
    if (undoSelection() == &m_selection)
        setUndoSelection(nullptr);
}

void MainWindow::createCanvas()
{
    // Undo commands get a pointer to the window's own selection member, not a copy, so it must be
    // withdrawn before the window ends; clearHooks does that.
    setUndoSelection(&m_selection);
    m_textOptions = new QTextOptions(this);
    // Enabled while the canvas holds a background capture.
    ui->actionSave_Background_Capture->setEnabled(false);

    m_canvas = ui->ewEdit;
    m_canvas->setHost(this);
    // There is no null test here: the preferences from step 4 must already exist.
    m_canvas->gesturesEnabled = appState().prefs->useGestures;
    setProgramCanvas(m_canvas);
    // Qt sends input method events only to widgets that ask for them; without this, composed
    // characters could not be typed on the canvas.
    m_canvas->setAttribute(Qt::WA_InputMethodEnabled);
}

void MainWindow::createLayerList()
{
    AppState &state = appState();
    // Noted before setupLayerList gets to work on the palette. The destructor frees the default
    // layers only if the palette was empty at this point, so layers that were there earlier are
    // left to their owner.
    m_builtLayers = state.palette.isEmpty();
    m_layerList = new LayerListPanel(ui->tvCutSettings, this);
    m_layerList->setupLayerList(ui->tbCutPalette, state.settingsFolder);
    // The callback uses m_layerList, so clearHooks has to remove it before the destructor deletes
    // the list.
    setPaletteIndexSetter([this](int index) {
        setCurrentPaletteIndex(appState(), m_layerList->paletteActions, index);
    });
    setCurrentPaletteIndex(state, m_layerList->paletteActions, 0);

    m_layerCommands = new LayerListCommands(m_layerList, this, this);
    m_quickSettings = new QuickLayerSettings(m_layerList, this, this);
    // The test matters during teardown: the quick settings are deleted before the layer list, and
    // their member is set to null first, so a redraw asked for in between does nothing.
    m_layerList->redrawQuickSettings = [this] {
        if (m_quickSettings)
            m_quickSettings->RedrawQuickCutSettings();
    };
    refreshDeviceLayerColumns();
    m_quickSettings->RedrawQuickCutSettings();
}

void MainWindow::createPrintCutActions()
{
    PrintCutWindowHooks hooks;
    hooks.showTargetState = [this](bool firstValid, bool secondValid) {
        ui->actionSet_First_Target_Position->setChecked(firstValid);
        ui->actionSet_Second_Target_Position->setChecked(secondValid);
        enableAlignmentChoices(firstValid && secondValid);
    };
    hooks.resetPrintCut = [this](PrintCutRegistration &registration) {
        // A record other than the window's own is reset directly. The handler on the next line
        // runs in either case and brings the window's side back to its unaligned state.
        if (&registration != printCutRegistration())
            registration.reset();
        on_actionReset_Print_Cut_triggered();
    };
    setPrintCutWindowHooks(std::move(hooks));
    enableAlignmentChoices(false);
}

// Output is aligned only to two set targets; until then neither choice is
// offered, so neither can be clicked to no effect.
void MainWindow::enableAlignmentChoices(bool bothTargets)
{
    ui->actionAlign_Output_to_Targets->setEnabled(bothTargets);
    ui->actionAlign_Output_to_Targets_no_scaling->setEnabled(bothTargets);
}

MainWindow::~MainWindow()
{
    AppState &state = appState();
    // What holds shapes of the document lets go while the window still
    // stands.
    releaseDocumentHolders();
    // Nobody reaches the window or its canvas while they go, and no lower
    // floor calls into it.
    if (mainWindowObject() == this)
        setMainWindowObject(nullptr);
    // Like the tests around it, this clears a program-wide pointer only if it still points at this
    // window's object, so a successor that has already registered is not cut off.
    if (programCanvas() == m_canvas)
        setProgramCanvas(nullptr);
    if (LaserEvent::receiver() == this)
        LaserEvent::setReceiver(nullptr);
    if (galvoWindowHost() == this)
        setGalvoWindowHost(nullptr);
    if (jobRoadHost() == this)
        setJobRoadHost(nullptr);
    // Runs before anything is deleted, while the objects the callbacks use are still whole.
    clearHooks();

    // 1.
    unregisterDisplayStateNotification();

    // 2.
    for (int *id : {&m_tickTimerId, &m_autoSaveTimerId, &m_galvoTimerId}) {
        // exchange puts 0 into the member as it hands over the id. Since 0 stands for no timer, an
        // id is never killed twice.
        if (*id)
            killTimer(std::exchange(*id, 0));
    }

    // 3. The protocol's thread may still post: it stops reaching the queue
    // before the queue goes.
    storeUiSettings();
    // The callback is withdrawn only if it is this window, and before disconnectProtocol, so that
    // messages sent while disconnecting no longer come here.
    if (state.protocol && state.protocol->msgCallback == this)
        state.protocol->msgCallback = nullptr;
    disconnectProtocol();
    // No event loop runs for the window again: the pair (and the protocol's
    // threads) go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // 4.
    cameraCap().ClearSources();

    // 5. The canvas and its tool go while the document and the window's
    // services still stand; the layer rows point into the layer lists, so
    // they go first, after the classes that work on them.
    if (hotkeyRegistry().actionByName(ui->action_New->objectName()) == ui->action_New)
        hotkeyRegistry().clear();
    // The tool is dropped first, while the canvas it works on still exists.
    m_canvas->setTool(0);
    delete std::exchange(m_canvas, nullptr);
    // Emptied before discardDocument, so the selection does not keep pointers to shapes that are
    // about to be freed.
    m_selection.clear();
    // The reverse of the order in createLayerList: the quick settings and the commands were both
    // built on the layer list, so they go before it. exchange nulls each member before its object
    // is destroyed.
    delete std::exchange(m_quickSettings, nullptr);
    delete std::exchange(m_layerCommands, nullptr);
    delete std::exchange(m_layerList, nullptr);
    ui->tvCutSettings->clear();
    delete std::exchange(m_textOptions, nullptr);
    // The form's objects go with the window; only the record is ours.
    delete ui;

    // 6.
    discardDocument();
    delete std::exchange(m_jobCompletedSound, nullptr);
    delete std::exchange(m_transferErrorSound, nullptr);

    // 7. The devices' stored layers point at the palette's entries, so the
    // preferences that own them go before the palette does.
    if (state.machineControl && state.machineControl->parent() == this)
        state.machineControl = nullptr;
    // The current device is forgotten only if it is in the preferences' own list and so goes with
    // them; a device held elsewhere keeps its pointer.
    if (state.prefs && state.prefs->devices.items().contains(state.device))
        state.device = nullptr;
    delete state.prefs;
    // Set to null so that later readers take their no-preferences branch, as updateless callers of
    // prefsMirrorState do, and do not touch freed memory.
    state.prefs = nullptr;
    // Matches the note taken in createLayerList: only a palette that was empty before this window
    // was built is freed here.
    if (m_builtLayers)
        freeDefaultLayers(state);
    // 8. The members go in reverse order of declaration.
}

