#include "ui/mainwindow/mainwindow.h"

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

TEST(MainWindowStandIn, TakesAndGivesBackItsStartUpRoles)
{
    {
        MainWindow window;
        EXPECT_EQ(window.windowTitle(), "Vantor 2.0.02");
        EXPECT_NE(appState().prefs, nullptr);
        EXPECT_NE(appState().document, nullptr);
        EXPECT_EQ(LaserEvent::receiver(), &window);
        EXPECT_EQ(mainWindowObject(), &window);
        EXPECT_TRUE(displayStateNotificationRegistered());
        window.loadProjectFile("/tmp/a.vtrn", true, true, false);
        EXPECT_EQ(window.lastRequestedFile(), "/tmp/a.vtrn");
    }
    EXPECT_EQ(appState().prefs, nullptr);
    EXPECT_EQ(appState().document, nullptr);
    EXPECT_EQ(LaserEvent::receiver(), nullptr);
    EXPECT_EQ(mainWindowObject(), nullptr);
    EXPECT_FALSE(displayStateNotificationRegistered());
}

TEST(MainWindowStandIn, DocksTheSelectionAndReportsOnItsMessageLine)
{
    const Point2 savedBed = appState().workspace.bedSize;
    appState().workspace.bedSize = {100, 100};
    {
        MainWindow window;
        Selection &selection = window.selection();
        auto *square = new PathShape;
        for (const Point2 &p : {Point2(50, 0), Point2(51, 0), Point2(51, 1), Point2(50, 1)})
            square->verts.append(Vert(p.x, p.y));
        for (int i = 0; i < 4; ++i)
            square->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
        appState().document->addShape(square, true);
        selection.add(square);
        window.takeProtocolMessages();
        window.dockSelection(DockCommand::Left);
        EXPECT_FLOAT_EQ(square->bounds().x, 0.0f);
        const auto messages = window.takeProtocolMessages();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages.last().first, "1 shapes docked");
        EXPECT_EQ(messages.last().second, 0);
        selection.clear();
        appState().undoManager->clear();
    }
    appState().workspace.bedSize = savedBed;
}

TEST(MainWindowStandIn, MarksAMissingShxFolder)
{
    QTemporaryDir dir;
    MainWindow window;
    EXPECT_FALSE(window.shxFolderMissing());
    appState().prefs->shxFontFolder = dir.filePath("gone");
    window.reloadShxFonts();
    EXPECT_TRUE(window.shxFolderMissing());
    appState().prefs->shxFontFolder = dir.path();
    window.reloadShxFonts();
    EXPECT_FALSE(window.shxFolderMissing());
}

TEST(MainWindowStandIn, CarriesTheCanvasAndItsSelection)
{
    {
        MainWindow window;
        EditWindow *canvas = window.canvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas, window.ui->ewEdit);
        EXPECT_EQ(canvas->parentWidget(), window.centralWidget());
        EXPECT_EQ(canvas->objectName(), QStringLiteral("ewEdit"));
        EXPECT_EQ(programCanvas(), canvas);
        EXPECT_EQ(canvas->host(), static_cast<CanvasHost *>(&window));
        EXPECT_EQ(canvas->toolId, 1);
        EXPECT_EQ(undoSelection(), &window.selection());

        // The change events reach the canvas; 1024 hands back to Select.
        window.selectTool(15);
        LaserEvent::send(SelectDefaultTool);
        EXPECT_EQ(window.currentToolId(), 1);
        EXPECT_EQ(canvas->toolId, 1);

        // The letter commands and dialogs are not built yet: nothing happens.
        window.on_actionAlign_Left_triggered();
        EXPECT_EQ(window.startFromMode(), 2);
        Rect2 bounds;
        EXPECT_FALSE(window.outputBounds(bounds));
        window.showHighlitMessage(QStringLiteral("hint"), true);
        EXPECT_EQ(window.highlitLabel()->text(), QStringLiteral("hint"));
        static_cast<CanvasHost &>(window).ClearHighlitMessage_Slot();
        EXPECT_TRUE(window.highlitLabel()->text().isEmpty());
        canvas->positionText(Point2(1, 2));
        EXPECT_EQ(window.positionLabel()->text(), QStringLiteral("x: 1.00, y: 2.00 mm  "));
    }
    EXPECT_EQ(programCanvas(), nullptr);
    EXPECT_EQ(undoSelection(), nullptr);
}

TEST(MainWindowStandIn, RotatesTheSelectionAboutItsCentre)
{
    MainWindow window;
    window.rotateSelection(0.5f); // nothing selected: nothing pushed
    EXPECT_EQ(appState().undoManager->undoList.count, 0);
    auto *square = new PathShape;
    for (const Point2 &p : {Point2(10, 10), Point2(30, 10), Point2(30, 20), Point2(10, 20)})
        square->verts.append(Vert(p.x, p.y));
    for (int i = 0; i < 4; ++i)
        square->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    appState().document->addShape(square, true);
    window.selection().add(square);
    for (bool mirror : {false, true}) {
        appState().prefs->mirrorX = mirror;
        window.rotateSelection(0.25f);
        auto *rotate = static_cast<UndoRotateShapes *>(appState().undoManager->undoList.head);
        ASSERT_NE(rotate, nullptr);
        EXPECT_FLOAT_EQ(rotate->angle, mirror ? -0.25f : 0.25f);
        EXPECT_EQ(rotate->centre, Point2(20, 15));
    }
    window.selection().clear();
    appState().undoManager->clear();
}

TEST(MainWindowStandIn, FlashShapesInCurrentLayerBlinksOnTheCanvas)
{
    MainWindow window;
    CutSetting *layer = appState().defaultVectorCuts.at(2);
    auto *square = new PathShape;
    square->verts.append(Vert(10, 10));
    square->verts.append(Vert(20, 10));
    square->prims.append(Prim(Prim::Line, 0, 1));
    square->layer = layer;
    appState().document->addShape(square, true);
    window.rebuildLayerTree();
    LayerListPanel *panel = window.layerList();
    for (int i = 0; i < panel->tvCutSettings->topLevelItemCount(); ++i) {
        auto *row = static_cast<CutSettingTreeItem *>(panel->tvCutSettings->topLevelItem(i));
        row->setSelected(row->cutSetting == layer);
    }
    window.layerCommands()->actionFlash_layer_shapes->trigger();
    EditWindow *canvas = window.canvas();
    EXPECT_EQ(canvas->flashLayer, layer);
    EXPECT_EQ(canvas->flashTicks, 10);
    for (int i = 0; i < 10; ++i)
        canvas->tick();
    EXPECT_EQ(canvas->flashLayer, nullptr);
}

TEST(MainWindowStandIn, KeypadJogsReachTheMachineControlService)
{
    RecordingProtocol protocol;
    LaserDevice device;
    device.width = 300;
    device.height = 200;
    AppState &state = appState();
    Protocol *protocolBefore = state.protocol;
    LaserDevice *deviceBefore = state.device;
    ToolSettings &jog = state.toolModel.settings();
    const float distanceBefore = jog.jogDistance();
    jog.setJogDistance(10, nullptr);
    QList<AlertBoxRequest> boxes;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes << box;
        return 0;
    });
    {
        MainWindow window;
        // The window starts without an active protocol.
        state.protocol = &protocol;
        state.device = &device;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_6, Qt::KeypadModifier);
        QApplication::sendEvent(window.canvas(), &press);
        EXPECT_TRUE(press.isAccepted());
        ASSERT_FALSE(protocol.calls.isEmpty());
        EXPECT_TRUE(protocol.calls.last().startsWith(QStringLiteral("JogXY("))) << protocol.calls.join(", ").toStdString();
        EXPECT_TRUE(boxes.isEmpty());
    }
    setAlertHandler({});
    jog.setJogDistance(distanceBefore, nullptr);
    state.protocol = protocolBefore;
    state.device = deviceBefore;
}

// The program's window is the form: its docks and bars under the form's
// names, and every widget and action the layer classes use built once.
TEST(MainWindowStandIn, ShowsTheFormWithOneObjectPerName)
{
    MainWindow window;
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.findChild<QObject *>(QStringLiteral("dockCuts")), nullptr);
    auto *cuts = window.findChild<QDockWidget *>(QStringLiteral("dwCuts"));
    ASSERT_NE(cuts, nullptr);
    EXPECT_TRUE(cuts->isVisible());
    EXPECT_EQ(window.dockWidgetArea(cuts), Qt::RightDockWidgetArea);
    EXPECT_EQ(window.toolBarArea(window.ui->tbCutPalette), Qt::BottomToolBarArea);
    for (const char *name :
         {"tvCutSettings", "pbDecPriority", "pbIncPriority", "pbDeleteLayer", "pbCopyCut", "pbPasteCut",
          "stackCutInfo", "sbSpeed", "sbInterval", "cbLaserEnabled", "tbCutPalette", "actionCut_0", "actionCut_29",
          "actionToolCut_2", "actionSelect_layer_vectors", "actionFlash_layer_shapes",
          "actionSet_First_Target_Position", "actionSet_Second_Target_Position", "dwCuts", "dwLaser"})
        EXPECT_EQ(window.findChildren<QObject *>(QLatin1String(name)).size(), 1) << name;
    EXPECT_EQ(window.layerCommands()->actionSelect_layer_vectors, window.ui->actionSelect_layer_vectors);

    // A click on a palette button triggers the form's action, once.
    QAction *layer3 = window.ui->actionCut_3;
    QSignalSpy triggered(layer3, &QAction::triggered);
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

TEST(MainWindowStandIn, TheMeasureToolGetsTheDialogTheWindowShowsAndLosesItWithTheTool)
{
    MainWindow window;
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.measureDialog(), nullptr);

    // With another tool dialog open the window refuses the measure dialog,
    // and the tool is left without one.
    auto *other = new QDialog(&window);
    ASSERT_TRUE(window.showModelessDialog(other, {}));
    window.selectTool(ToolMeasure);
    tool = dynamic_cast<MeasureTool *>(window.canvas()->tool.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog, nullptr);
    EXPECT_EQ(window.openModelessDialog(), other);
}
