// Output bounds and the job utilities of the window.

#include "ui/mainwindow/mainwindow.h"

#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/layerpalette.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/ui/mainwindow/actionskit.h"

#include "ui_mainwindow.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

// Two layers that differ in their output switch: shapes on the second count only when a caller
// asks for everything.
struct BoundsLayers
{
    BoundsLayers() { off.doOutput = false; }
    CutSetting on;
    CutSetting off;
};

} // namespace

TEST(MainWindowOutputBounds, OutputLayersOnlyWithoutIncludeEverythingAndTheAreaFlagOnlyWhenAsked)
{
    BoundsLayers layers;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    appState().workspace.setBedSize(Point2(100.0f, 100.0f));
    addToDocument({squareAt(10, 10, 10, &layers.on), squareAt(50, 50, 40, &layers.off)});

    Rect2 b;
    // Starts as true, so the false expected below proves that the call writes the flag and does
    // not just leave it.
    bool out = true;
    ASSERT_TRUE(window.checkOutputBounds(b, false, false, out));
    // Only the square from 10 to 20 counts; the one from 50 to 90 is on the layer without output.
    EXPECT_EQ(b, Rect2(10, 10, 10, 10));
    EXPECT_FALSE(out);

    // Everything counts; a shape partly off the bed flags only when asked.
    addToDocument({squareAt(95, 10, 10, &layers.on)});
    b = Rect2();
    ASSERT_TRUE(window.checkOutputBounds(b, true, false, out));
    // The new square spans 95 to 105 in x. Together with the others that is x 10 to 105 and y 10
    // to 90, hence 95 by 80, past the edge of the 100 wide bed.
    EXPECT_EQ(b, Rect2(10, 10, 95, 80));
    EXPECT_FALSE(out);
    b = Rect2();
    ASSERT_TRUE(window.checkOutputBounds(b, true, true, out));
    EXPECT_TRUE(out);
    // When the flag is asked for, the square that crosses the edge at 100 also drops out of the
    // area: what remains is 10 to 90 both ways, 80 by 80.
    EXPECT_EQ(b, Rect2(10, 10, 80, 80));
    // The canvas's marker sits at the real output anchor now.
    b = Rect2();
    EXPECT_TRUE(window.outputBounds(b));
}

TEST(MainWindowOutputBounds, CutSelectedWithSelectionOriginMeasuresTheSelection)
{
    BoundsLayers layers;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *a = squareAt(0, 0, 10, &layers.on);
    // Both squares are on an output layer, so without the two switches the area would reach from 0
    // to 60. A result of 10 by 10 can only come from the selection.
    addToDocument({a, squareAt(50, 50, 10, &layers.on)});
    window.ui->cbCutSelected->setChecked(true);
    window.ui->cbSelectionOrigin->setChecked(true);
    window.setSelectionAndNotify({a});
    Rect2 b;
    bool out = false;
    ASSERT_TRUE(window.checkOutputBounds(b, true, false, out));
    EXPECT_EQ(b, Rect2(0, 0, 10, 10));
}

TEST(MainWindowOutputBounds, ImpossibleCylinderCorrectionWithoutAQuestionStillGivesTheArea)
{
    BoundsLayers layers;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    appState().workspace.setBedSize(Point2(100.0f, 100.0f));
    RecordingProtocol galvo{QStringLiteral("JCZ Fiber")};
    galvo.galvo = true;
    galvo.cylinderCorrection = true;
    LaserDevice device;
    galvo.device = &device;
    galvo.setCylinderCorrection(true, 0, 10.0f, 100.0f, true);
    appState().protocol = &galvo;
    // Far wider than a 10 mm cylinder can carry.
    QList<Shape *> shapes{squareAt(0, 0, 90, &layers.on)};
    addToDocument({shapes[0]});
    Rect2 area;
    // With no question allowed, the misfit is told by the return value alone, and the area is
    // still filled in for the caller.
    EXPECT_EQ(window.cylinderCorrectionCheck(shapes, area, false, false), MainWindow::CylinderUnfitNotAsked);
    EXPECT_GT(area.width, 0.0f);

    // The recorder answers with a button index. 2 is the third caption checked below, and it is
    // what turns the result into CylinderUnfitShowArea.
    AlertRecorder boxes(2); // "&Show Valid Boundary"
    EXPECT_EQ(window.cylinderCorrectionCheck(shapes, area, true, false), MainWindow::CylinderUnfitShowArea);
    ASSERT_EQ(boxes.titles, QStringList{"Impossible Cylinder Correction"});
    EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8("With the given cylinder correction parameters (\u2300 10")));
    EXPECT_TRUE(boxes.texts[0].contains("X axis"));
    EXPECT_EQ(boxes.captions, (QStringList{"&Yes", "&No", "&Show Valid Boundary"}));
    // galvo and its device are locals, so the application state must let go of the protocol before
    // they are destroyed.
    appState().protocol = nullptr;
}

TEST(MainWindowOutputBounds, SwitchesAnswerTheirPreviousState)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    // Each setter returns the state from before the call, so a caller can switch temporarily and
    // pass the answer back to restore it.
    EXPECT_FALSE(window.setCutSelected(true));
    EXPECT_TRUE(window.ui->cbCutSelected->isChecked());
    EXPECT_TRUE(window.setCutSelected(false));
    appState().prefs->optimizeCuts = true;
    EXPECT_TRUE(window.swapOptimizeCuts(false));
    EXPECT_FALSE(appState().prefs->optimizeCuts);
    EXPECT_FALSE(window.swapOptimizeCuts(true));
}

TEST(MainWindowOutputBounds, ValidCorrectionAreaIsOneUndoStepOnT1AndSelected)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    // The depth is compared with its value before the call, so steps already on the stack do not
    // matter.
    const int depth = undoDepth();
    window.showCorrectionArea(Rect2(10, 20, 30, 40));
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(appState().undoManager->undoName(), QString("Show Valid Correction Area"));
    Shape *rect = appState().document->lastShape();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->type(), ShapeType::Rect);
    // The rectangle must use the shared setting of layer 30, the T1 of the test's name, and not a
    // setting of its own.
    EXPECT_EQ(rect->layer, defaultCutSettingForLayer(30, false));
    EXPECT_EQ(rect->bounds(), Rect2(10, 20, 30, 40));
    EXPECT_EQ(window.selection().shapes, QList<Shape *>{rect});
    appState().undoManager->undo();
    // Only the addresses are compared. After the undo the rectangle has left the document, so it
    // is not read through the pointer any more.
    EXPECT_NE(appState().document->lastShape(), rect);
}
