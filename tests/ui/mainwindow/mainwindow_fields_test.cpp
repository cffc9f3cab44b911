/*
 * Checks how the window's number fields, labels, text bar and edit bar follow the unit sets, the
 * preferences and the selection. The tests change the shared appState(), call the window's refresh
 * method and then read the widgets, so a change of state without that call is not what they
 * measure. One fixture handles the two unit sets, for the UI and for the device, and the other
 * handles selections; both put back the shared values they change before the base teardown runs.
 * The last two tests go the other way, from the widgets into the stored preferences and into a
 * shape's position.
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/windowfixture.h"
#include "tests/support/linepath.h"
#include "tests/ui/canvas/refusingtool.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/projectdocument.h"
#include "model/shapes/textshape.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"
#include "ui/text/qtextoptions.h"
#include "ui/widgets/originwidget.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QLineEdit>
#include <QApplication>

#include <gtest/gtest.h>

class MainWindowUnitFields : public WindowTest
{
protected:
    // Both sets are written before the one refresh, so the widgets never show a mix of the old and
    // the new pair. The first number drives the labels, speeds and heights, the second the edit
    // bar and the unit button.
    void setUnits(int uiMode, int deviceMode)
    {
        appState().uiUnits.setMode(uiMode);
        appState().deviceUnits.setMode(deviceMode);
        window().applyUnitsToUi();
    }
    // The unit sets live in the shared appState(), so a mode left at 2 would reach the next test's
    // window in inches.
    void TearDown() override
    {
        appState().uiUnits.setMode(0);
        appState().deviceUnits.setMode(0);
        WindowTest::TearDown();
    }
};

TEST_F(MainWindowUnitFields, LabelsAndRangesFollowTheUnitSets)
{
    MainWindow &w = window();
    // The interval has a flag of its own because it does not follow the lengths in each mode: in 4
    // and 5 the heights are in inches while the interval and the speeds stay metric.
    struct Case
    {
        int uiMode;
        bool intervalInches;
        const char *interval, *speed, *support, *material;
    } cases[] = {
        {0, false, "Interval (mm)", "Speed (mm/s)", "Support (mm)", "Material (mm)"},
        {1, false, "Interval (mm)", "Speed (mm/m)", "Support (mm)", "Material (mm)"},
        {2, true, "Interval (in)", "Speed (in/s)", "Support (in)", "Material (in)"},
        {3, true, "Interval (in)", "Speed (in/m)", "Support (in)", "Material (in)"},
        // Inch lengths with metric speeds: the interval stays metric.
        {4, false, "Interval (mm)", "Speed (mm/s)", "Support (in)", "Material (in)"},
        {5, false, "Interval (mm)", "Speed (mm/m)", "Support (in)", "Material (in)"},
    };
    for (const Case &c : cases) {
        setUnits(c.uiMode, 0);
        // A unitMode() of 1 means inches, so the comparison yields a bool to hold against the
        // flag. The mode is streamed to name the failing row, as the loop goes on after a
        // mismatch.
        EXPECT_EQ(w.ui->sbInterval->unitMode() == 1, c.intervalInches) << c.uiMode;
        EXPECT_EQ(w.ui->lblInterval->text(), c.interval) << c.uiMode;
        EXPECT_EQ(w.ui->lblSpeed->text(), c.speed) << c.uiMode;
        EXPECT_EQ(w.ui->lblSupportHeight->text(), c.support) << c.uiMode;
        EXPECT_EQ(w.ui->lblMaterialHeight->text(), c.material) << c.uiMode;
    }

    // The loop ends in mode 5, so the metric set has to return before the millimetre ranges are
    // read.
    setUnits(0, 0);
    EXPECT_DOUBLE_EQ(w.ui->sbSpeed->minimum(), 0.02);
    EXPECT_DOUBLE_EQ(w.ui->sbSpeed->maximum(), 15000.0);
    EXPECT_DOUBLE_EQ(w.ui->sbSpeed->singleStep(), 5.0);
    EXPECT_EQ(w.ui->sbSpeed->decimals(), 2);
    EXPECT_DOUBLE_EQ(w.ui->sbSupportHeight->maximum(), 50.0);
    EXPECT_DOUBLE_EQ(w.ui->sbSupportHeight->singleStep(), 0.1);
    EXPECT_EQ(w.ui->sbSupportHeight->decimals(), 1);
    EXPECT_DOUBLE_EQ(w.ui->sbMaterialHeight->maximum(), 300.0);
    // The UI set in inches: 50 mm shown as inches.
    setUnits(2, 0);
    // 50 / 25.4 is 1.9685, and a spin box rounds its limits to its decimals, so the check allows
    // 0.001.
    EXPECT_NEAR(w.ui->sbSupportHeight->maximum(), 50.0 / 25.4, 1e-3);
}

TEST_F(MainWindowUnitFields, TheDeviceSetSwitchesTheEditBarAndTheUnitButton)
{
    MainWindow &w = window();
    // The two sets are put at odds on purpose: with UI 0 and device 2 the button says "in", and
    // with UI 2 and device 1 further down it says "mm". A widget reading the wrong set would fail
    // in both halves.
    setUnits(0, 2);
    EXPECT_EQ(w.unitsButton()->text(), "in");
    EXPECT_EQ(w.radiusEntry()->unitMode(), 1);
    // The UI set stays metric: speeds and heights are not the edit bar's.
    EXPECT_EQ(w.ui->lblSupportHeight->text(), "Support (mm)");
    setUnits(2, 1);
    EXPECT_EQ(w.unitsButton()->text(), "mm");
    EXPECT_EQ(w.radiusEntry()->unitMode(), 0);
}

TEST_F(MainWindowUnitFields, HeightFieldsChangeOnlyBeyondTheTolerance)
{
    MainWindow &w = window();
    AppPrefs &prefs = *appState().prefs;
    setUnits(0, 0);
    prefs.setSupportHeight(10.0f);
    w.syncHeightFields();
    ASSERT_DOUBLE_EQ(w.ui->sbSupportHeight->value(), 10.0);
    // The spy is attached after the first refresh, so the change to 10.0 is not counted and the
    // numbers below belong to the later steps alone.
    QSignalSpy changes(w.ui->sbSupportHeight, &QDoubleSpinBox::valueChanged);
    prefs.setSupportHeight(10.00005f);
    w.syncHeightFields();
    EXPECT_EQ(changes.count(), 0);
    prefs.setSupportHeight(12.0f);
    w.syncHeightFields();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_DOUBLE_EQ(w.ui->sbSupportHeight->value(), 12.0);

    // Without a document the material box goes to 0.
    w.ui->sbMaterialHeight->setValue(4.0);
    // The document is lifted out for this one call and put back at once. The 4.0 set before makes
    // the 0 a real change and not a value the box already had.
    ProjectDocument *document = std::exchange(appState().document, nullptr);
    w.syncHeightFields();
    appState().document = document;
    EXPECT_DOUBLE_EQ(w.ui->sbMaterialHeight->value(), 0.0);
}

TEST_F(MainWindowUnitFields, RefreshingTheHeightsWritesNothingBack)
{
    MainWindow &w = window();
    AppPrefs &prefs = *appState().prefs;
    prefs.setSupportHeight(10.0f);
    appState().document->materialHeight = 3.0f;
    // Cleared after the set-up, so an undo step found at the end can come only from the refresh.
    appState().undoManager->clear();
    // In inches the boxes round to 0.394 and 0.118: neither rounded value
    // may reach the preferences or the document's history.
    setUnits(2, 0);
    w.syncHeightFields();
    EXPECT_NEAR(w.ui->sbSupportHeight->value(), 10.0 / 25.4, 0.0005);
    EXPECT_NEAR(w.ui->sbMaterialHeight->value(), 3.0 / 25.4, 0.0005);
    // Writing back would show here: 0.394 in is 10.0076 mm and 0.118 in is 2.9972 mm, both well
    // outside what a float comparison accepts.
    EXPECT_FLOAT_EQ(prefs.supportHeight(), 10.0f);
    EXPECT_FLOAT_EQ(appState().document->materialHeight, 3.0f);
    EXPECT_FALSE(appState().undoManager->canUndo());
}

class MainWindowSelectionFields : public WindowTest
{
protected:
    void TearDown() override
    {
        // The selection holds plain pointers to shapes, so it is emptied before the base class
        // takes the window and its document down.
        window().selection().clear();
        appState().prefs->mirrorX = false;
        WindowTest::TearDown();
    }
    // Adds the shape to the document but does not select it; each test builds its own selection
    // and then calls updateSelectionFields().
    TextShape *addText()
    {
        auto *text = new TextShape;
        text->text = QStringLiteral("A");
        appState().document->addShape(text, false);
        return text;
    }
};

TEST_F(MainWindowSelectionFields, TextOptionsTakeOnlyAllTextSelections)
{
    MainWindow &w = window();
    TextShape *a = addText();
    TextShape *b = addText();
    w.selection().add(a);
    w.selection().add(b);
    w.updateSelectionFields();
    // The list must hold the texts in the order they were selected. The outer parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(w.textOptions()->textShapes, (QList<TextShape *>{a, b}));
    EXPECT_TRUE(w.textOptions()->isEnabled());

    // One shape that is no text is enough to empty the list and switch the bar off, although both
    // texts stay selected.
    PathShape *rect = linePath(nullptr, {{0, 0}, {10, 0}, {10, 20}, {0, 20}}, true);
    appState().document->addShape(rect, false);
    w.selection().add(rect);
    w.updateSelectionFields();
    EXPECT_TRUE(w.textOptions()->textShapes.isEmpty());
    EXPECT_FALSE(w.textOptions()->isEnabled());

    // The Text tool keeps the bar as it is, enabled.
    w.selectTool(ToolText);
    w.updateSelectionFields();
    EXPECT_TRUE(w.textOptions()->isEnabled());
    // Back to the Selection tool, or the Text tool's exception would still hold in the next part.
    w.selectTool(ToolSelection);

    // Texts under a tool that refuses edits are not handed over.
    w.selection().remove(rect);
    // With the rectangle gone the selection is all text again, so the empty list below can be due
    // only to the tool.
    w.canvas()->tool = std::make_unique<RefusingTool>(w.canvas());
    w.updateSelectionFields();
    EXPECT_TRUE(w.textOptions()->textShapes.isEmpty());
}

TEST_F(MainWindowSelectionFields, EditBarShowsTheMirroredAnchorAndTheSize)
{
    MainWindow &w = window();
    PathShape *rect = linePath(nullptr, {{2, 3}, {12, 3}, {12, 23}, {2, 23}}, true);
    appState().document->addShape(rect, false);
    w.selection().add(rect);
    appState().prefs->mirrorX = true;
    w.editOrigin()->setOrigin(0, 0); // upper left, shown as upper right
    w.updateSelectionFields();
    // The rectangle spans x 2 to 12 and y 3 to 23. The left anchor is mirrored to the right edge,
    // 12, and the upper edge is 23 because y grows upwards; the size is 12 - 2 = 10 by 23 - 3 =
    // 20, whatever the anchor.
    EXPECT_FLOAT_EQ(w.positionControl()->xEntry()->valueInUnits(0, false), 12.0f);
    EXPECT_FLOAT_EQ(w.positionControl()->yEntry()->valueInUnits(0, false), 23.0f);
    EXPECT_FLOAT_EQ(w.sizeControl()->xEntry()->valueInUnits(0, false), 10.0f);
    EXPECT_FLOAT_EQ(w.sizeControl()->yEntry()->valueInUnits(0, false), 20.0f);
    EXPECT_DOUBLE_EQ(w.scaleControl()->xEntry()->valueInUnits(2, false), 100.0);
    EXPECT_DOUBLE_EQ(w.scaleControl()->yEntry()->valueInUnits(2, false), 100.0);
    EXPECT_TRUE(w.ui->actionLock_Aspect->isEnabled());
    EXPECT_TRUE(w.editOrigin()->isEnabled());
    EXPECT_TRUE(w.ui->actionOptimize_selected_shapes->isEnabled());

    // An empty selection disables the three and keeps the last values.
    w.selection().clear();
    w.updateSelectionFields();
    EXPECT_FALSE(w.ui->actionLock_Aspect->isEnabled());
    EXPECT_FALSE(w.editOrigin()->isEnabled());
    EXPECT_FALSE(w.ui->actionOptimize_selected_shapes->isEnabled());
    EXPECT_FLOAT_EQ(w.sizeControl()->xEntry()->valueInUnits(0, false), 10.0f);
}

TEST_F(MainWindowSelectionFields, FilletRadiusControlsShowAndHide)
{
    MainWindow &w = window();
    // A tool bar lays its widgets out only once it is shown.
    w.show();
    w.showFilletRadius(true);
    EXPECT_TRUE(w.radiusLabel()->isVisible());
    EXPECT_TRUE(w.radiusEntry()->isVisible());
    w.showFilletRadius(false);
    EXPECT_FALSE(w.radiusLabel()->isVisible());
    EXPECT_FALSE(w.radiusEntry()->isVisible());
    // Shown a second time, since hiding must not be final.
    w.showFilletRadius(true);
    EXPECT_TRUE(w.radiusLabel()->isVisible());
}

TEST_F(MainWindowUnitFields, StoresItsSettingsAndSavesThem)
{
    MainWindow &w = window();
    ArtLibrary first;
    first.path = QStringLiteral("/art/first.vtart");
    ArtLibrary second;
    second.path = QStringLiteral("/art/second.vtart");
    // The list now points at two objects on this test's stack. It has to be swapped back before
    // they go out of scope, which is done right after the settings are stored.
    const QList<ArtLibrary *> savedLibraries = std::exchange(appState().artLibraries, {&first, &second});

    // The UI set in inches and 0.5 in the support box: 12.7 mm is stored.
    setUnits(2, 2);
    {
        const QSignalBlocker quiet(w.ui->sbSupportHeight); // the box's own handler stores too
        w.ui->sbSupportHeight->setValue(0.5);
    }
    w.ui->actionLock_Aspect->setChecked(false);
    w.editOrigin()->setOrigin(2, 0);
    // Reads the values out of the widgets, so all of them must be set before this call. The
    // support box counts as inches in mode 2, and 0.5 * 25.4 gives 12.7.
    w.storeUiSettings();
    appState().artLibraries = savedLibraries;

    const AppPrefs &prefs = *appState().prefs;
    EXPECT_NEAR(prefs.supportHeight(), 12.7f, 1e-4);
    EXPECT_FALSE(prefs.lockAspect);
    EXPECT_EQ(prefs.anchorH, 2);
    EXPECT_EQ(prefs.anchorV, 0);
    EXPECT_EQ(prefs.artLibraries, (QStringList{"/art/first.vtart", "/art/second.vtart"}));

    QFile file(fixture->settingsPath(QStringLiteral("prefs.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds JSON in spite of its "ini" suffix.
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_NEAR(saved.value("SupportHeight").toDouble(), 12.7, 1e-4);
    // The default of true makes a missing key fail here; with the usual default of false it would
    // pass unnoticed.
    EXPECT_EQ(saved.value("LockAspect").toBool(true), false);
    EXPECT_EQ(saved.value("AnchorH").toInt(), 2);
    EXPECT_EQ(saved.value("AnchorV").toInt(), 0);
}

// The edit bar as a user works it: a press on a unit label selects the
// field, and a typed length moves the selection by millimetres whatever the
// units shown.
TEST_F(MainWindowUnitFields, TypedPositionsMoveTheSelectionInMillimetres)
{
    MainWindow &w = window();
    w.show();
    // The focus check further down needs a window that is on screen and active, so the test stops
    // here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    PathShape *rect = linePath(nullptr, {{2, 3}, {12, 3}, {12, 23}, {2, 23}}, true);
    appState().document->addShape(rect, false);
    // Lower left, so the X field stands for the rectangle's left edge and can be compared with
    // bounds().x directly.
    w.editOrigin()->setOrigin(0, 2);
    setUnits(2, 2);
    w.setSelectionAndNotify({rect});

    QXYControl *position = w.positionControl();
    EXPECT_EQ(position->lblXPostfix->text(), QStringLiteral("in"));
    // The press alone is enough to focus the field and select its content, so the keys typed next
    // replace the old value.
    QTest::mousePress(position->lblXPostfix, Qt::LeftButton);
    ASSERT_TRUE(position->xEntry()->hasFocus());
    // 3 * 25.4 + 5 is 81.2 mm, and 81.2 / 25.4 is 3.19685, shown as 3.1969. Moving again by the
    // shown text would give 81.2013 mm, which the tolerance of 0.0001 below rejects.
    QTest::keyClicks(position->xEntry(), QStringLiteral("3 in + 5 mm"));
    QTest::keyClick(position->xEntry(), Qt::Key_Return);
    // The field shows 3.1969 in, but the shape goes to what was typed,
    // 81.2 mm: the field's rounding is no second move.
    EXPECT_EQ(position->xEntry()->findChild<QLineEdit *>()->text(), QStringLiteral("3.1969"));
    EXPECT_NEAR(rect->bounds().x, 81.2f, 1e-4f);
    // One undoable move.
    ASSERT_TRUE(appState().undoManager->canUndo());
    appState().undoManager->undo();
    EXPECT_NEAR(rect->bounds().x, 2.0f, 1e-3f);
    w.setSelectionAndNotify({});
}
