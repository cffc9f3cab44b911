/*
 * Checks the texts, sizes and check marks that the main window derives from the application state:
 * its title, undo and redo names, font and button sizes, the active tool and the dock options. A
 * test usually sets a field in appState(), calls the window method that reads it, and compares the
 * widget with a literal or a computed value. The state is changed before the call, as the method
 * reads it then. Preferences and unit modes that a test changes are put back at its end, while the
 * fixture resets the device and the undo stack.
 */
#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/undo/undomanager.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/widgets/multiactionbutton.h"
#include "ui/widgets/qnumentry.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Adds to the common window fixture the cleanup these tests share, so that a test can set a device
// or push steps without undoing that itself.
class MainWindowTexts : public WindowTest
{
protected:
    void TearDown() override
    {
        // Both resets come before the base teardown, so no device pointer or undo step from a test
        // is still in the state when the base class does its part.
        appState().device = nullptr;
        appState().undoManager->clear();
        WindowTest::TearDown();
    }
};

// A named step that changes nothing.
class NamedStep : public UndoNode
{
public:
    explicit NamedStep(QString name) : m_name(std::move(name)) {}
    // The window appends this name to the action text, so "Move" shows as "Undo Move" or "Redo
    // Move".
    QString name() const override { return m_name; }
    void undo() override {}
    void redo() override {}

private:
    QString m_name;
};

// Finds the button by its text, so the window has to be showing "mm" at that moment. Returns null
// when no button matches, and the caller then skips its test.
QPushButton *unitsButton(MainWindow &w)
{
    for (QPushButton *b : w.ui->tbNumericEdits->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("mm"))
            return b;
    return nullptr;
}

} // namespace

TEST_F(MainWindowTexts, TheTitleNamesTheProjectItsStateTheDeviceAndTheMode)
{
    MainWindow &w = window();
    AppState &state = appState();
    ProjectDocument *document = state.document;
    auto *device = new LaserDevice;
    device->displayName = QStringLiteral("Shop");
    state.prefs->devices.append(device);

    // The title takes the file name without folder and extension: this path gives "sign". The
    // modified mark follows it, then the device's display name.
    document->filePath = QStringLiteral("/work/signs/sign.vtrn2");
    document->modified = true;
    state.device = device;
    w.updateWindowTitle(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("sign * - Shop"));

    // Saving clears the mark through the forced rebuild; a device change of
    // a modified project keeps it.
    document->modified = false;
    w.updateWindowTitle(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("sign - Shop"));
    document->modified = true;
    device->displayName = QStringLiteral("Garage");
    w.updateWindowTitle(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("sign * - Garage"));

    // An empty path gives "<untitled>", a null device drops the dash and the name after it, and
    // simple mode adds its suffix at the end.
    document->filePath.clear();
    document->modified = false;
    state.device = nullptr;
    state.prefs->simpleMode = true;
    w.updateWindowTitle(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("<untitled> (Beginner Mode)"));
    state.prefs->simpleMode = false;
}

TEST_F(MainWindowTexts, AnUnforcedTitleUpdateChangesNothingWhileTheMarkStands)
{
    MainWindow &w = window();
    ProjectDocument *document = appState().document;
    // Starts from a title without the mark, so the unforced update below meets a changed state and
    // has to rebuild.
    document->modified = false;
    w.updateWindowTitle(true);
    document->modified = true;
    w.updateWindowTitle(false);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" *")));
    // The title set by hand has no mark although the project is modified. That it survives shows
    // that the unforced update does not judge by the title's text.
    w.setWindowTitle(QStringLiteral("kept"));
    w.updateWindowTitle(false);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("kept"));
}

TEST_F(MainWindowTexts, UndoAndRedoNameTheirSteps)
{
    MainWindow &w = window();
    UndoManager &undo = *appState().undoManager;
    undo.clear();
    // Called directly to show the empty stack. The later stages go through events, which the
    // window answers by refreshing the same two actions.
    w.updateUndoRedoActions();
    EXPECT_EQ(w.ui->actionUndo->text(), QStringLiteral("Undo"));
    EXPECT_FALSE(w.ui->actionUndo->isEnabled());
    EXPECT_EQ(w.ui->actionRedo->text(), QStringLiteral("Redo"));
    EXPECT_FALSE(w.ui->actionRedo->isEnabled());

    undo.push(new NamedStep(QStringLiteral("Move")));
    // Sent by hand, so the check does not depend on whether push sends the event itself.
    LaserEvent::send(UndoStackChanged);
    EXPECT_EQ(w.ui->actionUndo->text(), QStringLiteral("Undo Move"));
    EXPECT_TRUE(w.ui->actionUndo->isEnabled());
    EXPECT_FALSE(w.ui->actionRedo->isEnabled());

    undo.undo();
    LaserEvent::send(UndoPerformed);
    // The single step has moved to the redo side, so Undo loses its name and Redo takes it over.
    EXPECT_EQ(w.ui->actionUndo->text(), QStringLiteral("Undo"));
    EXPECT_EQ(w.ui->actionRedo->text(), QStringLiteral("Redo Move"));
    EXPECT_TRUE(w.ui->actionRedo->isEnabled());
}

TEST_F(MainWindowTexts, FontSizesAreAbsoluteAboveSevenOrStepsWithHighDpi)
{
    MainWindow &w = window();
    AppPrefs &prefs = *appState().prefs;
    QPushButton *units = unitsButton(w);
    if (!units)
        GTEST_SKIP() << "the window was built without its edit bar";
    // Has to be read before the first applyFontSize, as the style sheet changes the button's font.
    // The expected sizes below are counted from it.
    const float base = float(QFontInfo(units->font()).pixelSize()); // measured on the first change
    struct Case
    {
        float size;
        bool highDpi;
        float widgets, menus;
    };
    // Without high DPI a size above 7 is used as it stands, and 7 or less falls back to the base.
    // With it the value is a step added to the base: at a base of 13, a 9 is held to 4 and gives
    // 17, and -2 gives 11. Menus are one larger in each case.
    const Case cases[] = {
        {7.0f, false, base, base + 1.0f},
        {5.0f, false, base, base + 1.0f},
        {10.0f, false, 10.0f, 11.0f},
        {9.0f, true, base + 4.0f, base + 5.0f}, // a step, clamped to 4
        {-2.0f, true, base - 2.0f, base - 1.0f},
    };
    for (const Case &c : cases) {
        prefs.highDpi = c.highDpi;
        w.applyFontSize(c.size);
        // The whole sheet is compared, so the font rules have to follow the base sheet and replace
        // those of the previous case instead of piling up.
        EXPECT_EQ(w.styleSheet(), mainWindowBaseStyleSheet() + MainWindow::fontSizeStyleSheet(c.widgets, c.menus))
            << c.size;
        QFont font = units->font();
        // The expected width is measured in points, although the style sheet sets pixels, and with
        // the fraction cut off. The button may be as wide as "mm" in that font plus 10.
        font.setPointSize(int(c.widgets));
        EXPECT_EQ(units->maximumWidth(), QFontMetrics(font).horizontalAdvance(QStringLiteral("mm")) + 10) << c.size;
    }
    prefs.highDpi = false;
    // A whole size is written without decimals, while 11.5 keeps its fraction.
    EXPECT_EQ(MainWindow::fontSizeStyleSheet(10.0f, 11.5f),
              QStringLiteral("QWidget { font-size: 10px; }\nQStatusBar { font-size: 10px; }\n"
                             "QMenu { font-size: 11.5px; }"));
}

TEST_F(MainWindowTexts, ToolButtonStepsPickTheTableSidesOrGrowFrom24)
{
    MainWindow &w = window();
    AppPrefs &prefs = *appState().prefs;
    struct Case
    {
        int step;
        bool highDpi;
        int bars, jog;
    };
    // Without high DPI the step picks a pair of sides, and steps beyond the ends still give a
    // size. With it the bars get 24 plus the step, held between -5 and 5: 9 gives 29 and -7 gives
    // 19. The jog buttons are then 6 smaller than the bars.
    const Case cases[] = {
        {9, false, 64, 40}, {-1, false, 12, 12}, {3, false, 32, 24},
        {9, true, 29, 23},  {-7, true, 19, 13},  {2, true, 26, 20},
    };
    for (const Case &c : cases) {
        // Set before the call, because it decides how the same step is read: 9 means 64 without
        // high DPI and 29 with it.
        prefs.highDpi = c.highDpi;
        w.setToolButtonSize(c.step);
        for (QToolBar *bar : {w.ui->tbMain, w.ui->tbTools, w.ui->tbDocking, w.ui->tbCutPalette})
            EXPECT_EQ(bar->iconSize(), QSize(c.bars, c.bars)) << c.step << " " << bar->objectName().toStdString();
        MoveLaserDock *move = w.findChild<MoveLaserDock *>();
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->moveWidget()->jogButtonSize(), QSize(c.jog, c.jog)) << c.step;
    }
    prefs.highDpi = false;
}

TEST_F(MainWindowTexts, FixedButtonSizesFollowTheBarAndLeaveMultiActionButtonsAlone)
{
    MainWindow &w = window();
    QToolBar bar;
    QAction plain(QStringLiteral("Plain"));
    bar.addAction(&plain);
    auto *multi = new MultiActionButton;
    QAction grouped(QStringLiteral("Grouped"));
    multi->addAction(&grouped);
    // The bar takes ownership of the button, so it is not deleted here.
    bar.addWidget(multi);
    // Read once the button is in the bar and before the sizes are fixed, so a difference
    // afterwards can come only from the call.
    const QSize multiMaximum = multi->maximumSize();
    bar.setOrientation(Qt::Horizontal);
    w.fixToolButtonSizes(&bar, 24);
    auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(&plain));
    ASSERT_NE(button, nullptr);
    // A horizontal bar with 24-pixel icons gives buttons 2 wider and 5 higher than the icon. The
    // vertical bar below keeps the width of 26 but allows no more height than the icon's 24.
    EXPECT_EQ(button->minimumSize(), QSize(26, 29));
    EXPECT_EQ(button->maximumSize(), QSize(26, 29));
    EXPECT_EQ(multi->maximumSize(), multiMaximum);

    bar.setOrientation(Qt::Vertical);
    w.fixToolButtonSizes(&bar, 24);
    EXPECT_EQ(button->maximumSize(), QSize(26, 24));
}

TEST_F(MainWindowTexts, TheCheckedToolFollowsTheToolIdAndTheFilletControls)
{
    MainWindow &w = window();
    // The measuring action has no case of its own; it is listed to show that it stays unchecked
    // throughout.
    const QList<QAction *> all = {w.ui->actionSelect, w.ui->actionDraw_Lines, w.ui->actionRectangle,
                                  w.ui->actionEllipse, w.ui->actionRound_Corners, w.ui->actionEditText,
                                  w.ui->actionMeasure, w.ui->actionPan_Drag_View, w.ui->actionEditNodes};
    // Neighbouring cases name different tools, so the check mark has to move each time. The last
    // one leaves the window on the select tool.
    const std::pair<int, QAction *> cases[] = {
        {2, w.ui->actionDraw_Lines},  {4, w.ui->actionEllipse},       {13, w.ui->actionRound_Corners},
        {11, w.ui->actionEditText},   {15, w.ui->actionPan_Drag_View}, {16, w.ui->actionEditNodes},
        {1, w.ui->actionSelect},
    };
    // Either control may be absent from the window; both are then null and the loop leaves out
    // their checks.
    auto *radiusLabel = w.ui->tbBoolTools->findChild<QLabel *>();
    auto *radius = w.ui->tbBoolTools->findChild<QNumEntry *>();
    for (const auto &[id, checked] : cases) {
        w.selectTool(id);
        w.syncToolActions();
        for (QAction *a : all)
            EXPECT_EQ(a->isChecked(), a == checked) << id << " " << a->objectName().toStdString();
        if (radiusLabel && radius) {
            // The radius matters to tool 13 alone, so its label and field are greyed for the other
            // tools.
            EXPECT_EQ(radiusLabel->isEnabled(), id == 13) << id;
            EXPECT_EQ(radius->isEnabled(), id == 13) << id;
        }
    }
}

TEST_F(MainWindowTexts, DockOptionsCarryTheirTextsAndPaddingRanges)
{
    MainWindow &w = window();
    const QList<QCheckBox *> boxes = w.ui->tbDocking->findChildren<QCheckBox *>();
    if (boxes.isEmpty())
        GTEST_SKIP() << "the window was built without its dock options";
    // Has to stop the test on failure, since both boxes are reached by index below.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("Move as group"));
    EXPECT_EQ(boxes[0]->toolTip(), QStringLiteral("Move all objects as a single group"));
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_EQ(boxes[1]->text(), QStringLiteral("Lock inner objects"));
    EXPECT_EQ(boxes[1]->toolTip(), QStringLiteral("Inner objects move with the object surrounding them"));
    EXPECT_TRUE(boxes[1]->isChecked());
    auto *label = w.ui->tbDocking->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Padding:"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Space kept between objects when docked"));

    auto *padding = w.ui->tbDocking->findChild<QNumEntry *>();
    ASSERT_NE(padding, nullptr);
    // The limits depend on the unit mode, so both modes are tried and the one found here is set
    // again at the end.
    const int mode = padding->unitMode();
    padding->setUnitMode(0);
    EXPECT_EQ(padding->minimum(), 0.0);
    EXPECT_EQ(padding->maximum(), 100.0);
    EXPECT_EQ(padding->singleStep(), 1.0);
    EXPECT_EQ(padding->decimals(), 1);
    EXPECT_EQ(padding->valueInUnits(0, false), 0.0f);
    padding->setUnitMode(1);
    // The second mode has its own round limits, not converted ones. Its step of 0.125 needs three
    // decimals to be shown in full.
    EXPECT_EQ(padding->maximum(), 4.0);
    EXPECT_EQ(padding->singleStep(), 0.125);
    EXPECT_EQ(padding->decimals(), 3);
    padding->setUnitMode(mode);
}

TEST_F(MainWindowTexts, MarkingTwiceAppendsTheLabsMarkTwice)
{
    MainWindow &w = window();
    QAction action(QStringLiteral("Trace"));
    // The method does not notice an existing mark, so each further call appends another one. A
    // caller has to mark an action once.
    w.markLabsAction(&action);
    w.markLabsAction(&action);
    EXPECT_EQ(action.text(), QStringLiteral("Trace (Labs) (Labs)"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Trace (Labs) (Labs)"));
    // The icon is checked only where the resource is present in the test program; the texts do not
    // depend on it.
    if (QFile::exists(QStringLiteral(":/res/icons/labs_128.png"))) {
        EXPECT_FALSE(action.icon().availableSizes().isEmpty());
    }
    // The construction marked its two.
    EXPECT_TRUE(w.ui->actionMulti_Trace->text().endsWith(QStringLiteral(" (Labs)")));
    EXPECT_TRUE(w.ui->actionCamera_Calibrate_Lens->text().endsWith(QStringLiteral(" (Labs)")));
}
