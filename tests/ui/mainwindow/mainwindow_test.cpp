/*
 * Tests of the main window as a whole, run against a real window instead of parts of it. Most
 * tests build a window through a fixture, drive it by direct calls, events or triggered actions,
 * then read the result from the window, its form, the canvas or the program-wide state returned by
 * appState(). That state outlives a single test, so tests that change the protocol, bed size,
 * vendor keys or history put them back or clear them. Tests about teardown put the fixture in an
 * inner block, so that the window is already gone when the remaining checks run.
 */
#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "app/core/laserevent.h"
#include "app/core/mainwindowobject.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "platform/displaystate.h"
#include "ui/canvas/editwindow.h"
#include "ui/cutsettingtreeitem.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/widgets/qdragtreewidget.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QKeyEvent>
#include <QLabel>

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The roles are checked twice: inside the block they must point at this window, and after it each
// one must read null or unregistered.
TEST(MainWindow, TakesAndGivesBackItsStartUpRoles)
{
    {
        // The inner block destroys the window before the last five checks, which read what its
        // teardown left behind.
        WindowFixture fixture;
        MainWindow &window = *fixture.window;
        // The preference set-up names the new untitled project in the title.
        EXPECT_EQ(window.windowTitle(), "<untitled>");
        EXPECT_NE(appState().prefs, nullptr);
        EXPECT_NE(appState().document, nullptr);
        EXPECT_EQ(LaserEvent::receiver(), &window);
        EXPECT_EQ(mainWindowObject(), &window);
        EXPECT_TRUE(displayStateNotificationRegistered());
        // A project that is not there is said to be missing, and a new
        // one takes its place.
        QStringList boxes;
        // The handler answers 0 in place of a real box and collects the titles. It captures a
        // local list by reference, so it is taken off again before that list goes out of scope.
        setAlertHandler([&](const AlertBoxRequest &box) {
            boxes << box.title;
            return 0;
        });
        // Nothing creates this file, so the load has to take the path for a missing project.
        const QString missing = fixture.settingsPath("a.vtrn");
        window.loadProjectFile(missing, true, true, false);
        setAlertHandler(nullptr);
        EXPECT_EQ(window.lastRequestedFile(), missing);
        EXPECT_EQ(boxes, QStringList({"Project not found"}));
        EXPECT_NE(appState().document, nullptr);
    }
    EXPECT_EQ(appState().prefs, nullptr);
    EXPECT_EQ(appState().document, nullptr);
    EXPECT_EQ(LaserEvent::receiver(), nullptr);
    EXPECT_EQ(mainWindowObject(), nullptr);
    EXPECT_FALSE(displayStateNotificationRegistered());
}

TEST(MainWindow, DocksTheSelectionAndReportsOnItsMessageLine)
{
    // The bed size is program-wide state, so it is kept here and put back once the window has
    // gone.
    const Point2 savedBed = appState().workspace.bedSize;
    appState().workspace.bedSize = {100, 100};
    {
        WindowFixture fixture;
        MainWindow &window = *fixture.window;
        Selection &selection = window.selection();
        auto *square = new PathShape;
        // A square of side 1 with its left edge at x = 50. On the empty 100 by 100 bed nothing
        // stands between it and the left edge, so docking has to move it by 50, to x = 0.
        for (const Point2 &p : {Point2(50, 0), Point2(51, 0), Point2(51, 1), Point2(50, 1)})
            square->verts.append(Vert(p.x, p.y));
        // Each line joins vertex i to the next one; for i = 3, (3 + 1) % 4 gives 0, which closes
        // the outline.
        for (int i = 0; i < 4; ++i)
            square->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
        appState().document->addShape(square, true);
        selection.add(square);
        // Taking the messages empties the queue, so the count of two further down belongs to the
        // docking alone.
        window.takeProtocolMessages();
        window.dockSelection(DockCommand::Left);
        EXPECT_FLOAT_EQ(square->bounds().x, 0.0f);
        const auto messages = window.takeProtocolMessages();
        // The size must be asserted before last() is read, because last() on an empty list is not
        // allowed.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages.last().first, "1 shapes docked");
        EXPECT_EQ(messages.last().second, 0);
        // The selection and the history are emptied while the window and its document still exist,
        // since the document pointer becomes null on teardown.
        selection.clear();
        appState().undoManager->clear();
    }
    appState().workspace.bedSize = savedBed;
}

TEST(MainWindow, MarksAMissingShxFolder)
{
    // Declared before the fixture, so the folder is removed after the window that was pointed at
    // it has been destroyed.
    QTemporaryDir dir;
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    EXPECT_FALSE(window.shxFolderMissing());
    // This path lies inside the temporary folder but is never created. Switching to the folder
    // itself later shows that a new load clears the mark as well as setting it.
    appState().prefs->shxFontFolder = dir.filePath("gone");
    window.loadShxFonts();
    EXPECT_TRUE(window.shxFolderMissing());
    appState().prefs->shxFontFolder = dir.path();
    window.loadShxFonts();
    EXPECT_FALSE(window.shxFolderMissing());
}

TEST(MainWindow, ShowsAPartnersSupportEntryOnlyForItsVendorKey)
{
    // One pass has no keys and the other has one. The first entry stays hidden in both passes,
    // while the second must follow the key: hidden for the empty list, shown for the other.
    for (const QStringList &keys : {QStringList{}, QStringList{"Peonix"}}) {
        // The keys are set before the fixture, because the visibility is read straight after
        // construction with no call in between to refresh it.
        appState().vendorKeys = keys;
        WindowFixture fixture;
        auto *marrowind = fixture.window->findChild<QAction *>("actionContact_Marrowind_Support");
        auto *peonix = fixture.window->findChild<QAction *>("actionContact_Peonix_Support");
        ASSERT_TRUE(marrowind && peonix);
        EXPECT_FALSE(marrowind->isVisible());
        EXPECT_EQ(peonix->isVisible(), !keys.isEmpty());
    }
    appState().vendorKeys.clear();
}

TEST(MainWindow, CarriesTheCanvasAndItsSelection)
{
    {
        WindowFixture fixture;
        MainWindow &window = *fixture.window;
        EditWindow *canvas = window.canvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas, window.ui->ewEdit);
        EXPECT_EQ(canvas->parentWidget(), window.centralWidget());
        EXPECT_EQ(canvas->objectName(), QStringLiteral("ewEdit"));
        EXPECT_EQ(programCanvas(), canvas);
        // The window is cast to its CanvasHost base first, since a base part of an object with
        // several bases can have a different address from the whole.
        EXPECT_EQ(canvas->host(), static_cast<CanvasHost *>(&window));
        EXPECT_EQ(canvas->toolId, 1);
        EXPECT_EQ(undoSelection(), &window.selection());

        // The change events reach the canvas; 1024 hands back to Select.
        window.selectTool(15);
        // Tool 15 was chosen just before, so finding tool 1 in both the window and the canvas
        // proves that the event made the change.
        LaserEvent::send(SelectDefaultTool);
        EXPECT_EQ(window.currentToolId(), 1);
        EXPECT_EQ(canvas->toolId, 1);

        // With nothing selected these commands change nothing.
        window.on_actionAlign_Left_triggered();
        EXPECT_EQ(window.startFromMode(), 2);
        Rect2 bounds;
        // An empty selection has no extent to report, so the call answers false and the rectangle
        // is not read.
        EXPECT_FALSE(window.outputBounds(bounds));
        window.showHighlitMessage(QStringLiteral("hint"), true);
        EXPECT_EQ(window.highlitLabel()->text(), QStringLiteral("hint"));
        // The slot is called through the CanvasHost interface, which is the type the canvas holds
        // its host as.
        static_cast<CanvasHost &>(window).ClearHighlitMessage_Slot();
        EXPECT_TRUE(window.highlitLabel()->text().isEmpty());
        canvas->positionText(Point2(1, 2));
        // The match is exact: two decimals, the unit, and two trailing spaces.
        EXPECT_EQ(window.positionLabel()->text(), QStringLiteral("x: 1.00, y: 2.00 mm  "));
    }
    EXPECT_EQ(programCanvas(), nullptr);
    EXPECT_EQ(undoSelection(), nullptr);
}

TEST(MainWindow, RotatesTheSelectionAboutItsCentre)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    // The count below stays 0, so a rotation of nothing leaves no empty step for the user to undo.
    window.rotateSelection(0.5f); // nothing selected: nothing pushed
    EXPECT_EQ(appState().undoManager->undoList.count, 0);
    auto *square = new PathShape;
    // The corners span x 10 to 30 and y 10 to 20, so the centre is ((10 + 30) / 2, (10 + 20) / 2)
    // = (20, 15).
    for (const Point2 &p : {Point2(10, 10), Point2(30, 10), Point2(30, 20), Point2(10, 20)})
        square->verts.append(Vert(p.x, p.y));
    for (int i = 0; i < 4; ++i)
        square->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    appState().document->addShape(square, true);
    window.selection().add(square);
    // With mirrorX set, the same request of 0.25 must be stored as -0.25. The second turn starts
    // from an already turned rectangle, yet its centre is still (20, 15), because turning a
    // rectangle about its own centre leaves the centre in place.
    for (bool mirror : {false, true}) {
        appState().prefs->mirrorX = mirror;
        window.rotateSelection(0.25f);
        // The head of the list is the newest command. The static cast does no check of its own and
        // relies on the rotation just made having pushed a command of this type.
        auto *rotate = static_cast<UndoRotateShapes *>(appState().undoManager->undoList.head);
        ASSERT_NE(rotate, nullptr);
        EXPECT_FLOAT_EQ(rotate->angle, mirror ? -0.25f : 0.25f);
        EXPECT_EQ(rotate->centre, Point2(20, 15));
    }
    window.selection().clear();
    appState().undoManager->clear();
}

TEST(MainWindow, FlashShapesInCurrentLayerBlinksOnTheCanvas)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    CutSetting *layer = appState().defaultVectorCuts.at(2);
    auto *square = new PathShape;
    square->verts.append(Vert(10, 10));
    square->verts.append(Vert(20, 10));
    square->prims.append(Prim(Prim::Line, 0, 1));
    // The layer is assigned before the tree is rebuilt, so that the tree can have a row for it
    // when the loop below looks for one.
    square->layer = layer;
    appState().document->addShape(square, true);
    window.rebuildLayerTree();
    LayerListPanel *panel = window.layerList();
    for (int i = 0; i < panel->tvCutSettings->topLevelItemCount(); ++i) {
        auto *row = static_cast<CutSettingTreeItem *>(panel->tvCutSettings->topLevelItem(i));
        // Rows of other layers are deselected in the same pass, so the flash command finds this
        // layer as the single choice.
        row->setSelected(row->cutSetting == layer);
    }
    window.layerCommands()->actionFlash_layer_shapes->trigger();
    EditWindow *canvas = window.canvas();
    EXPECT_EQ(canvas->flashLayer, layer);
    EXPECT_EQ(canvas->flashTicks, 10);
    // The ticks are called by hand, so the test needs no timer. The count starts at 10, and after
    // the tenth tick the canvas has let go of the layer.
    for (int i = 0; i < 10; ++i)
        canvas->tick();
    EXPECT_EQ(canvas->flashLayer, nullptr);
}

TEST(MainWindow, KeypadJogsReachTheMachineControlService)
{
    // The protocol and device are locals declared ahead of the window's block, so they outlive the
    // window that uses them through the program-wide pointers.
    RecordingProtocol protocol;
    LaserDevice device;
    device.width = 300;
    device.height = 200;
    AppState &state = appState();
    Protocol *protocolBefore = state.protocol;
    LaserDevice *deviceBefore = state.device;
    ToolSettings &jog = state.toolModel.settings();
    // The jog distance lives in the program's tool model and not in the window, so its old value
    // is kept for restoring at the end.
    const float distanceBefore = jog.jogDistance();
    jog.setJogDistance(10, nullptr);
    QList<AlertBoxRequest> boxes;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes << box;
        return 0;
    });
    {
        WindowFixture fixture;
        MainWindow &window = *fixture.window;
        // The window starts without an active protocol.
        state.protocol = &protocol;
        state.device = &device;
        // The keypad modifier is what tells the 6 on the numeric pad from the 6 in the top row.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_6, Qt::KeypadModifier);
        // sendEvent delivers at once and returns after handling, so the recorded calls can be
        // checked without running the event loop.
        QApplication::sendEvent(window.canvas(), &press);
        EXPECT_TRUE(press.isAccepted());
        ASSERT_FALSE(protocol.calls.isEmpty());
        // Just the start of the call is compared, so the distances are left open; a failure prints
        // all recorded calls.
        EXPECT_TRUE(protocol.calls.last().startsWith(QStringLiteral("JogXY("))) << protocol.calls.join(", ").toStdString();
        EXPECT_TRUE(boxes.isEmpty());
    }
    // The handler refers to the local list of boxes, so it must be removed before the test
    // returns.
    setAlertHandler({});
    jog.setJogDistance(distanceBefore, nullptr);
    state.protocol = protocolBefore;
    state.device = deviceBefore;
}

// The program's window is the form: its docks and bars under the form's
// names, and every widget and action the layer classes use built once.
TEST(MainWindow, ShowsTheFormWithOneObjectPerName)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    window.show();
    // Showing a window queues events; they are handled here so that the visibility and dock areas
    // read below are settled.
    QApplication::processEvents();
    EXPECT_EQ(window.findChild<QObject *>(QStringLiteral("dockCuts")), nullptr);
    auto *cuts = window.findChild<QDockWidget *>(QStringLiteral("dwCuts"));
    ASSERT_NE(cuts, nullptr);
    EXPECT_TRUE(cuts->isVisible());
    EXPECT_EQ(window.dockWidgetArea(cuts), Qt::RightDockWidgetArea);
    EXPECT_EQ(window.toolBarArea(window.ui->tbCutPalette), Qt::BottomToolBarArea);
    // findChildren searches the whole tree below the window. A size of 0 means a missing object
    // and 2 means that one was built again beside the form's own.
    for (const char *name :
         {"tvCutSettings", "pbDecPriority", "pbIncPriority", "pbDeleteLayer", "pbCopyCut", "pbPasteCut",
          "stackCutInfo", "sbSpeed", "sbInterval", "cbLaserEnabled", "tbCutPalette", "actionCut_0", "actionCut_29",
          "actionToolCut_2", "actionSelect_layer_vectors", "actionFlash_layer_shapes",
          "actionSet_First_Target_Position", "actionSet_Second_Target_Position", "dwCuts", "dwLaser"})
        EXPECT_EQ(window.findChildren<QObject *>(QLatin1String(name)).size(), 1) << name;
    // Comparing pointers shows that the layer commands use the form's action itself and not a
    // second one with the same name.
    EXPECT_EQ(window.layerCommands()->actionSelect_layer_vectors, window.ui->actionSelect_layer_vectors);

    // A click on a palette button triggers the form's action, once.
    QAction *layer3 = window.ui->actionCut_3;
    QSignalSpy triggered(layer3, &QAction::triggered);
    // The bar returns null for an action it does not carry, hence the check before the click.
    QWidget *button = window.ui->tbCutPalette->widgetForAction(layer3);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.size(), 1);
    // The click makes C03 the current layer, as an undoable step of the
    // program-wide history.
    EXPECT_EQ(appState().currentLayerIndex, 3);
    appState().undoManager->clear();
}

#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/tools/measure/measuretool.h"

TEST(MainWindow, TheMeasureToolGetsTheDialogTheWindowShowsAndLosesItWithTheTool)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    window.selectTool(ToolMeasure);
    MeasureToolDialog *dialog = window.measureDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window.openModelessDialog(), dialog);
    EXPECT_TRUE(window.modelessDialogOpen());
    auto *tool = dynamic_cast<MeasureTool *>(window.canvas()->tool.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog, dialog);

    window.selectTool(ToolSelection);
    EXPECT_FALSE(window.modelessDialogOpen());
    // A dialog released with deleteLater goes away when its DeferredDelete event is delivered. No
    // event loop runs here, so the test delivers those events itself; the window must report the
    // dialog as closed even before that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.measureDialog(), nullptr);

    // With another tool dialog open the window refuses the measure dialog,
    // and the tool is left without one.
    auto *other = new QDialog(&window);
    // The window is the parent of this dialog and so deletes it with its other children.
    ASSERT_TRUE(window.showModelessDialog(other, {}));
    window.selectTool(ToolMeasure);
    // The tool is fetched again because the earlier pointer belonged to a tool that has since been
    // replaced.
    tool = dynamic_cast<MeasureTool *>(window.canvas()->tool.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog, nullptr);
    EXPECT_EQ(window.openModelessDialog(), other);
}

// ---- construction, teardown and hooks ----

#include "app/core/debuglog.h"
#include "geometry/boolean/statustext.h"
#include "geometry/dock/dockmessages.h"
#include "io/translatoralert.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/mainwindow/startup/dockstateregistry.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QMenu>
#include <QShortcut>
#include <QSizeGrip>
#include <QStatusBar>

using MainWindowConstruction = WindowTest;

TEST_F(MainWindowConstruction, MakesTheNineDocksWithTheirKeysAndTabGroups)
{
    const DockStateRegistry &docks = dockStateRegistry();
    // The flag beside each key is the registered default visibility, which is used when no stored
    // state decides otherwise.
    const QList<std::pair<QByteArray, bool>> expected = {
        {"DockState_Move", true},          {"DockState_Console", false},  {"DockState_Macros", false},
        {"DockState_LaserFiles", false},   {"DockState_VariableText", true},
        {"DockState_ShapeProperties", false}, {"DockState_Camera", true}, {"DockState_ArtBrowser", false},
        {"DockState_CutLibrary", true}};
    ASSERT_EQ(docks.docks.size(), 9);
    // value() gives null for a key that is absent, so a misspelt or dropped key fails here by
    // name.
    for (const auto &[key, visible] : expected) {
        ASSERT_TRUE(docks.docks.value(key)) << key.constData();
        EXPECT_EQ(docks.defaults.value(key), visible) << key.constData();
    }
    EXPECT_TRUE(docks.docks.value("DockState_ShapeProperties")->isHidden());
    EXPECT_TRUE(docks.docks.value("DockState_ArtBrowser")->isHidden());

    // Qt leaves the dock that is asked about out of its answer. Seven docks share tabs with the
    // cuts dock, one with the laser dock, and one stands in the left area, which accounts for all
    // nine.
    const QList<QDockWidget *> cutsGroup = window().tabifiedDockWidgets(window().ui->dwCuts);
    for (const char *key : {"DockState_Move", "DockState_Console", "DockState_Macros", "DockState_LaserFiles",
                            "DockState_Camera", "DockState_VariableText", "DockState_ShapeProperties"})
        EXPECT_TRUE(cutsGroup.contains(docks.docks.value(key).data())) << key;
    EXPECT_TRUE(window().tabifiedDockWidgets(window().ui->dwLaser).contains(docks.docks.value("DockState_CutLibrary").data()));
    EXPECT_EQ(window().dockWidgetArea(docks.docks.value("DockState_ArtBrowser")), Qt::LeftDockWidgetArea);
}

TEST_F(MainWindowConstruction, StatusBarReadsLeftToRightWithItsStretches)
{
    QStatusBar *bar = window().statusBar();
    auto *box = bar->findChild<QBoxLayout *>();
    ASSERT_NE(box, nullptr);
    QStringList order;
    QList<int> stretches;
    // The walk calls itself for nested layouts, which needs a named std::function. Going depth
    // first, it yields the widgets in reading order whatever the nesting.
    std::function<void(QLayout *)> walk = [&](QLayout *layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->layout()) {
                walk(item->layout());
            } else if (QWidget *w = item->widget(); w && !qobject_cast<QSizeGrip *>(w)) {
                // Check boxes are listed by their visible text, trailing spaces included, and
                // other widgets by object name.
                order << (qobject_cast<QCheckBox *>(w) ? static_cast<QCheckBox *>(w)->text() : w->objectName());
                if (auto *b = qobject_cast<QBoxLayout *>(layout))
                    stretches << b->stretch(i);
            }
        }
    };
    walk(box);
    EXPECT_EQ(order, (QStringList{"Move  ", "Size  ", "Rotate  ", "Shear     ", "statusLabel1", "statusLabel2",
                                  "statusLabel3"}));
    EXPECT_EQ(stretches, (QList<int>{1, 2, 3, 4, 5, 6, 2}));
    EXPECT_GE(window().positionLabel()->minimumWidth(), 300);
    auto *move = bar->findChildren<QCheckBox *>().value(0);
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->isChecked());
    EXPECT_EQ(move->toolTip(), "Allow drag-movement of selected objects");
}

TEST_F(MainWindowConstruction, SetsUpTheFormsControlsAsDocumented)
{
    Ui::MainWindow *ui = window().ui;
    QNumEntry *interval = ui->sbInterval;
    EXPECT_FLOAT_EQ(interval->valueInUnits(0, false), 0.1f);
    EXPECT_EQ(interval->decimals(), 3);
    EXPECT_FLOAT_EQ(interval->minimum(), 0.01f);
    EXPECT_FLOAT_EQ(interval->singleStep(), 0.01f);
    EXPECT_TRUE(interval->alignment() & Qt::AlignRight);
    // Changing the unit mode must swap the limit, step and decimals together. Mode 0 is put back
    // so that the later checks see the control as it was built.
    interval->setUnitMode(1);
    EXPECT_DOUBLE_EQ(interval->maximum(), 4.0);
    EXPECT_FLOAT_EQ(interval->singleStep(), 0.004f);
    EXPECT_EQ(interval->decimals(), 4);
    interval->setUnitMode(0);

    // "Enable Red Light" at row 4, column 2 of the Laser dock's grid.
    auto *red = window().findChild<QCheckBox *>(QStringLiteral("cbEnableRedLight"));
    ASSERT_NE(red, nullptr);
    int row = -1, column = -1, rows = 0, columns = 0;
    ui->gridLayout->getItemPosition(ui->gridLayout->indexOf(red), &row, &column, &rows, &columns);
    // The four numbers are row, column, row span and column span, so the box is one row high and
    // two columns wide.
    EXPECT_EQ(std::tuple(row, column, rows, columns), std::tuple(4, 2, 1, 2));

    auto *radius = window().findChild<QNumEntry *>(QStringLiteral("sbRadius"));
    ASSERT_NE(radius, nullptr);
    EXPECT_DOUBLE_EQ(radius->valueInUnits(0, false), 5.0);
    EXPECT_DOUBLE_EQ(radius->minimum(), -990.0);
    EXPECT_EQ(radius->decimals(), 1);

    // The edit bar: both unit sets of the position and size controls.
    auto *position = window().findChild<QXYControl *>(QStringLiteral("xyPosition"));
    auto *size = window().findChild<QXYControl *>(QStringLiteral("xySize"));
    auto *scale = window().findChild<QXYControl *>(QStringLiteral("xyScale"));
    ASSERT_TRUE(position && size && scale);
    EXPECT_FALSE(position->isEnabled());
    EXPECT_DOUBLE_EQ(position->xEntry()->maximum(), 9000.0);
    EXPECT_DOUBLE_EQ(size->xEntry()->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(size->xEntry()->maximum(), 20000.0);
    position->setUnitMode(QXYControl::Inches);
    // The inch limit is a round figure of its own: 9000 mm is about 354.33 inches, and the control
    // stops at 354. The step of 0.0625 is a sixteenth of an inch.
    EXPECT_DOUBLE_EQ(position->xEntry()->maximum(), 354.0);
    EXPECT_DOUBLE_EQ(position->xEntry()->singleStep(), 0.0625);
    EXPECT_EQ(scale->unitMode(), int(QXYControl::Plain));
    EXPECT_DOUBLE_EQ(scale->xEntry()->valueInUnits(2, false), 100.0);
    EXPECT_DOUBLE_EQ(scale->xEntry()->maximum(), 9000.0);

    // "&Recent Projects" before Open, with 24 hidden actions.
    auto *recent = window().findChild<QMenu *>(QStringLiteral("menuRecentProjects"));
    ASSERT_NE(recent, nullptr);
    const QList<QAction *> fileActions = ui->menu_File->actions();
    // A submenu appears in its parent's list as its menuAction. indexOf gives -1 when it is
    // absent, which the next check catches before at + 1 is used.
    const qsizetype at = fileActions.indexOf(recent->menuAction());
    ASSERT_GE(at, 0);
    EXPECT_EQ(fileActions.value(at + 1), ui->action_Open);
    EXPECT_EQ(recent->actions().size(), 24);
    for (QAction *action : recent->actions())
        EXPECT_FALSE(action->isVisible());

    // Qt menus show the text after a tab in the shortcut column. The key itself is bound by a
    // separate QShortcut, looked for in the list below.
    EXPECT_TRUE(ui->actionHelp_and_Notes->text().endsWith(QStringLiteral("\tF1")));
    QStringList keys;
    // toString gives the portable spelling by default, so the names compared below are the same on
    // each platform.
    for (QShortcut *shortcut : window().findChildren<QShortcut *>())
        keys << shortcut->key().toString();
    for (const char *key : {"F1", "F2", "F3", "F4", "Tab", "Shift+Tab", "Ctrl+Shift+I", "Alt+Shift+Z", "PgUp", "PgDown"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    EXPECT_EQ(ui->actionRotate_90_Clockwise->shortcut(), QKeySequence(Qt::Key_Period));
    EXPECT_EQ(ui->actionRotate_90_Counter_Clockwise->shortcut(), QKeySequence(Qt::Key_Comma));
    EXPECT_EQ(ui->actionRotate_90_Clockwise->parent(), ui->ewEdit);
    EXPECT_FALSE(ui->actionShape_Maker->isVisible());
    // isVisibleTo asks whether the bar would appear if the window were shown, so the check also
    // holds for a window that is still hidden.
    EXPECT_FALSE(ui->tbArrangeLong->isVisibleTo(&window()));
    EXPECT_EQ(window().currentToolId(), 1);
}

TEST(MainWindowToolButtons, FixedSizesOnlyAboveOneHundredDpi)
{
    // The rule needs no window, and its limit is exclusive: 100.0 still leaves the sizes free,
    // while 100.5 fixes them.
    EXPECT_FALSE(MainWindow::fixesToolButtonSizes(96.0));
    EXPECT_FALSE(MainWindow::fixesToolButtonSizes(100.0));
    EXPECT_TRUE(MainWindow::fixesToolButtonSizes(100.5));
    EXPECT_TRUE(MainWindow::fixesToolButtonSizes(144.0));
}

TEST(MainWindowTeardown, ClearsEveryHookItInstalled)
{
    ScriptedDialogs dialogs;
    // The scripted answer stands in for a user, so asking for a page does not wait on a real
    // dialog.
    dialogs.answer("NumericEntryDialog", QDialog::Rejected);
    {
        WindowFixture fixture;
        EXPECT_TRUE(BitmapShape::prefs().present);
        // The preference is changed after the window was built, so the shape code must read it
        // live through the hook and not from a copy made at start-up.
        appState().prefs->mirrorX = true;
        EXPECT_TRUE(ArrayShape::mirrorState().mirrorX);
        int page = 3;
        translatorAskPage(QStringLiteral("t"), QStringLiteral("l"), 1, 5, page);
        EXPECT_EQ(dialogFactory().made.count("NumericEntryDialog"), 1);
        showStatusText(QStringLiteral("Welding"));
        EXPECT_EQ(fixture.window->findChild<QLabel *>(QStringLiteral("statusLabel2"))->text(), "Welding");
    }
    // The hooks point nowhere now: calling them reaches no freed window.
    EXPECT_FALSE(BitmapShape::prefs().present);
    EXPECT_FALSE(ArrayShape::mirrorState().mirrorX);
    int page = 3;
    translatorAskPage(QStringLiteral("t"), QStringLiteral("l"), 1, 5, page);
    // The count is still 1, so asking again with the window gone made no second dialog.
    EXPECT_EQ(dialogFactory().made.count("NumericEntryDialog"), 1);
    // These calls have no expectation of their own; the test passes if each one returns with
    // nothing installed behind it.
    showStatusText(QStringLiteral("after"));
    postDockMessage(QStringLiteral("after"));
    recordRecentFont(FontEntry());
    setSelectionAndNotify({});
    selectPaletteIndex(1);
    EXPECT_EQ(undoSelection(), nullptr);
    EXPECT_EQ(programCanvas(), nullptr);
    EXPECT_EQ(mainWindowObject(), nullptr);
}

// A protocol thread posting while the window goes: the window withdraws as
// its receiver before the queue is freed.
TEST(MainWindowTeardown, WithdrawsAsTheActiveProtocolsReceiver)
{
    // Declared outside the block, so its callback can still be read after the window has been
    // destroyed.
    RecordingProtocol protocol;
    {
        WindowFixture fixture;
        // The protocol is made the active one by hand, after construction, because the window
        // starts without one.
        appState().protocol = &protocol;
        protocol.msgCallback = fixture.window.get();
    }
    EXPECT_EQ(protocol.msgCallback, nullptr);
    // The program-wide pointer is cleared before the local protocol it refers to goes out of
    // scope.
    appState().protocol = nullptr;
}
