/*
 * Checks which commands of the main window are enabled for a given selection, tool and document
 * state. Most tests build a small design in the application's document, select it through the
 * window, refresh the states by hand and read the actions back by object name. The last test takes
 * the user's way instead: it sends mouse and key events to the shown canvas and relies on the
 * window to refresh the states itself. The window and the document are shared through the fixture
 * and the application state, so a fixture must exist before shapes are added.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"
#include "canvaskit.h"

#include "model/shapes/bitmapshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/widgets/qnumedit.h"
#include "ui/widgets/qxycontrol.h"

#include "ui_mainwindow.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Adds the image to the document itself, so a caller must not pass the result to addToDocument as
// it does with squares and lines.
BitmapShape *imageAt(float x, float y)
{
    auto *image = new BitmapShape;
    QImage pixels(8, 8, QImage::Format_ARGB32);
    pixels.fill(Qt::gray);
    image->setImage(pixels, false, true, false);
    // Starts from the transform the image has after setImage and replaces just the translation, so
    // its other terms are kept.
    Matrix2 m = image->transform;
    m.setTranslation(Point2(x, y));
    image->setTransform(m);
    appState().document->addShape(image, false);
    return image;
}

// Every action of the action-state table, by object name.
QList<QAction *> tableActions(MainWindow &window)
{
    // The names must match the object names in the window's form, since they are looked up as
    // strings at run time. An action added here must also be off under a refusing tool, unless
    // that test lists it as allowed.
    static const char *const names[] = {
        "actionCopy", "actionDuplicate", "actionCut", "actionDelete", "actionPaste", "actionPaste_in_place",
        "actionPush_backward_in_draw_order", "actionPush_forward_in_draw_order", "actionPush_to_front",
        "actionPush_to_back", "actionGroup", "actionClose_Path", "actionClose_selected_shapes_with_tolerance",
        "actionAuto_Join_selected_shapes", "actionUngroup", "actionConvert_to_Path", "actionConvert_to_Bitmap",
        "actionBreak_apart", "actionApply_Path_to_Text", "actionApply_Crop_Path_to_Image", "actionCrop_Image",
        "actionCopy_Along_Path", "actionRefresh_Image", "actionReplace_Image", "actionReplace_Image_To_Fit",
        "actionFlip_Horizontal", "actionFlip_Vertical", "actionRotate_90_Clockwise",
        "actionRotate_90_Counter_Clockwise", "actionFrame_Selection", "actionMirror_Across_Line",
        "actionTwo_Point_Rotate_Scale", "actionAlignment_Tools", "actionAlign_Centers", "actionAlign_Bottom",
        "actionAlign_Top", "actionAlign_Left", "actionAlign_Right", "actionAlign_Horizontal_Centers",
        "actionAlign_Vertical_Centers", "actionAlign_Vertically", "actionAlign_Horizontally",
        "actionDistribute_Vertically", "actionDistribute_Horizontally", "actionDistribute_Horizontal_Centered",
        "actionDistribute_Horizontal_Spaced", "actionDistribute_Vertical_Centered",
        "actionDistribute_Vertical_Spaced", "actionMove_H_Together", "actionMove_V_Together",
        "actionMake_same_width", "actionMake_same_height", "actionMove_Selection", "actionMove_to_Lower_Left",
        "actionMove_to_Lower_Right", "actionMove_to_Upper_Left", "actionMove_to_Upper_Right", "actionMove_to_Left",
        "actionMove_to_Right", "actionMove_to_Top", "actionMove_to_Bottom", "actionMove_to_Page_Center",
        "actionMove_to_Laser_Position", "actionMove_Laser_to_Selection_Center",
        "actionMove_Laser_to_Top_of_Selection", "actionMove_Laser_to_Bottom_of_Selection",
        "actionMove_Laser_to_Left_of_Selection", "actionMove_Laser_to_Right_of_Selection",
        "actionMove_Laser_to_Lower_Left_of_Selection", "actionMove_Laser_to_Upper_Left_of_Selection",
        "actionMove_Laser_to_Lower_Right_of_Selection", "actionMove_Laser_to_Upper_Right_of_Selection",
        "actionDock_Left", "actionDock_Right", "actionDock_Up", "actionDock_Down", "actionGrid_Array",
        "actionCircularArray", "actionOffset", "actionSet_First_Target_Position",
        "actionSet_Second_Target_Position", "actionResize_Slots", "actionWeld_Shapes", "actionCut_Shapes",
        "actionLock_Selected_Shapes", "actionUnlock_Selected_Shapes", "actionBoolean_Tools", "actionUnion",
        "actionSubtract", "actionIntersection", "actionWarp_Selection", "actionDeform_Selection",
        "actionTaper_Warp", "actionTrace_Image", "actionSave_Processed_Bitmap",
        "actionRubber_band_outline_from_selection", "actionSelect_layer_vectors", "actionFlash_layer_shapes",
        "actionSelect_Contained_Shapes", "actionAdjust_Image", "actionSelect_shapes_smaller_than_selected",
    };
    QList<QAction *> actions;
    for (const char *name : names) {
        auto *action = window.findChild<QAction *>(QLatin1String(name));
        // A name that is not found fails the test but is left out of the result, so callers can
        // use each pointer without a null check.
        EXPECT_NE(action, nullptr) << name;
        if (action)
            actions << action;
    }
    return actions;
}

// A missing action reads as disabled, just like one that is switched off, so names expected to be
// off must be spelt exactly.
bool enabled(MainWindow &window, const char *name)
{
    auto *action = window.findChild<QAction *>(QLatin1String(name));
    return action && action->isEnabled();
}

// One row of the table: a design and the actions expected on and off for it. Actions in neither
// list are not checked.
struct Case
{
    const char *name;
    // Builds the design and answers the selection, in selection order.
    std::function<QList<Shape *>()> build;
    // The object names expected to be enabled once the selection is made; an empty list leaves
    // this side unchecked.
    QStringList on;
    QStringList off;
};

} // namespace

// The edge cases of the table, each a small design selected in order.
TEST(MainWindowActionStates, TheTableHoldsForItsEdgeCases)
{
    // A sample of the commands that move or turn shapes, kept apart so that a row can add it to
    // its own list.
    const QStringList moves{"actionFlip_Horizontal", "actionRotate_90_Clockwise", "actionMove_to_Left",
                            "actionDock_Left", "actionMove_Selection"};
    const Case cases[] = {
        {"only locked shapes",
         [] {
             PathShape *a = squareAt(0, 0);
             PathShape *b = squareAt(20, 0);
             // Both shapes are locked, so no unlocked one is left to keep the moving commands on
             // or to give Lock something to do. Copy and Delete stay on.
             a->setLocked(true);
             b->setLocked(true);
             addToDocument({a, b});
             return QList<Shape *>{a, b};
         },
         {"actionCopy", "actionDelete", "actionUnlock_Selected_Shapes"},
         moves + QStringList{"actionLock_Selected_Shapes"}},
        {"two shapes, the last a straight line",
         [] {
             PathShape *a = squareAt(0, 0);
             PathShape *line = lineFrom(0, 20, 30, 20);
             addToDocument({a, line});
             // The order matters: the line comes last in the selection, which is where the mirror
             // command looks for its axis.
             return QList<Shape *>{a, line};
         },
         {"actionMirror_Across_Line"},
         {}},
        {"one straight line alone",
         [] {
             // The line would be the axis here, and nothing else is selected that could be
             // mirrored across it.
             PathShape *line = lineFrom(0, 20, 30, 20);
             addToDocument({line});
             return QList<Shape *>{line};
         },
         {},
         {"actionMirror_Across_Line"}},
        {"two closed shapes",
         [] {
             PathShape *a = squareAt(0, 0);
             PathShape *b = squareAt(5, 5);
             addToDocument({a, b});
             return QList<Shape *>{a, b};
         },
         {"actionUnion", "actionSubtract", "actionIntersection", "actionBoolean_Tools", "actionWeld_Shapes"},
         // The context menu's own commands have nothing to act on.
         {"actionEdit_Array", "actionAdd_To_Array", "actionRemove_From_Array", "actionExit_Array",
          "actionEdit_Text", "actionEdit_BarCode", "actionRemove_Backup_Path"}},
        {"three closed shapes",
         [] {
             // The third shape makes the difference to the row above: the two-operand commands go
             // off, while Weld stays on and Distribute is on.
             PathShape *a = squareAt(0, 0);
             PathShape *b = squareAt(5, 5);
             PathShape *c = squareAt(10, 10);
             addToDocument({a, b, c});
             return QList<Shape *>{a, b, c};
         },
         {"actionWeld_Shapes", "actionDistribute_Vertically"},
         {"actionUnion", "actionSubtract", "actionIntersection", "actionBoolean_Tools"}},
        {"a group and a loose shape",
         [] {
             GroupShape *g = groupOf({squareAt(0, 0), squareAt(20, 0)});
             PathShape *loose = squareAt(40, 0);
             // Just the loose shape is added here; the group is used as groupOf returns it. With
             // both selected, Group and Ungroup are on together.
             addToDocument({loose});
             return QList<Shape *>{g, loose};
         },
         {"actionGroup", "actionUngroup"},
         {}},
        {"two members of one array, then a shape outside it",
         [] {
             PathShape *a = squareAt(0, 0);
             PathShape *b = squareAt(20, 0);
             PathShape *outside = squareAt(40, 0);
             addToDocument({a, b, outside});
             // The array is made after its members are in the document, and the shape outside
             // stays out of it. This mixed selection allows adding to the array but neither
             // removing from it nor grouping.
             arrayOver({a, b});
             return QList<Shape *>{a, b, outside};
         },
         {"actionAdd_To_Array", "actionEdit_Array", "actionDuplicate_Array", "actionExit_Array"},
         {"actionGroup", "actionRemove_From_Array"}},
        {"one image",
         [] { return QList<Shape *>{imageAt(0, 0)}; },
         {"actionAdjust_Image", "actionTrace_Image", "actionSave_Processed_Bitmap", "actionRefresh_Image"},
         {"actionOffset", "actionResize_Slots", "actionConvert_to_Bitmap"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window and document for each row, so no selection or shape carries over. It must
        // come before build(), which adds its shapes to the document of the application state.
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        window.setSelectionAndNotify(c.build());
        // Refreshed by hand, so the row tests the rules of the table and not when the window
        // applies them.
        window.updateActionStates();
        for (const QString &name : c.on)
            EXPECT_TRUE(enabled(window, name.toLatin1().constData())) << name.toStdString();
        for (const QString &name : c.off)
            EXPECT_FALSE(enabled(window, name.toLatin1().constData())) << name.toStdString();
    }
}

// The edit bar's position, size and scale controls and its rotate entry.
TEST(MainWindowActionStates, LockedShapesAlsoDisableTheTransformEntries)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    // Collected by widget class and not by name, so the test covers whatever controls of these two
    // kinds the window has.
    QList<QWidget *> entries;
    for (QXYControl *c : window.findChildren<QXYControl *>())
        entries << c;
    for (QNumEdit *e : window.findChildren<QNumEdit *>())
        entries << e;
    // Guards the search above: with no entries found the loops below would pass without checking
    // anything, and a further control of these kinds shows up here.
    ASSERT_EQ(entries.size(), 4);
    PathShape *a = squareAt(0, 0);
    a->setLocked(true);
    addToDocument({a});
    window.setSelectionAndNotify({a});
    window.updateActionStates();
    for (QWidget *entry : entries)
        EXPECT_FALSE(entry->isEnabled()) << entry->objectName().toStdString();
    // The same shape, still selected, is unlocked: the entries coming back on shows that the lock
    // alone had disabled them. The flag is changed directly on the shape, so the states are
    // refreshed by hand again.
    a->setLocked(false);
    window.updateActionStates();
    for (QWidget *entry : entries)
        EXPECT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();
}

// While the tool refuses edit commands only these of the table can be on.
TEST(MainWindowActionStates, ARefusingToolLeavesOnlyTheCommandsThatDoNotEdit)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *a = squareAt(0, 0);
    PathShape *b = squareAt(5, 5);
    PathShape *line = lineFrom(0, 30, 20, 30);
    // One locked shape among unlocked ones gives both Lock and Unlock something to do, so the two
    // can be expected on at the same time.
    a->setLocked(true);
    addToDocument({a, b, line});
    window.setSelectionAndNotify({a, b, line});
    // Installed after the selection is made and before the refresh below, so the states are worked
    // out with this tool in place.
    installRefusingTool(window.canvas());
    // The "Move Laser to" actions are offered (shown) only for a communicating
    // gantry machine, and a hidden action reads disabled: offer them as that
    // machine's activation does.
    const QList<QAction *> actions = tableActions(window);
    for (QAction *action : actions) {
        // The prefix leaves out actionMove_to_Laser_Position, which moves the shapes and so
        // belongs to the commands that must be off.
        if (action->objectName().startsWith("actionMove_Laser_to_"))
            action->setVisible(true);
    }
    window.updateActionStates();

    QStringList allowed{"actionCopy", "actionLock_Selected_Shapes", "actionUnlock_Selected_Shapes",
                        "actionFrame_Selection"};
    // Checks both directions: the allowed commands must be on, and each other action of the table
    // must be off.
    for (QAction *action : actions) {
        const QString name = action->objectName();
        if (allowed.contains(name) || name.startsWith("actionMove_Laser_to_"))
            EXPECT_TRUE(action->isEnabled()) << name.toStdString();
        else
            EXPECT_FALSE(action->isEnabled()) << name.toStdString();
    }
}

// Switches the drawing actions off and on through one call and compares them with the radius label
// and entry, which follow different rules: the label goes with the drawing actions, the entry with
// the current tool.
TEST(MainWindowActionStates, TheDrawingActionsFollowTheDocumentAndTheRadiusEntryTheFilletTool)
{
    const char *const drawing[] = {
        "action_Save", "actionExport", "actionSelect", "actionDraw_Lines", "actionRectangle", "actionEllipse",
        "actionTriangle", "actionPentagon", "actionPolygon", "actionOctagon", "actionStar", "actionDualStar",
        "actionEditNodes", "actionScissors", "actionAddTabs", "actionStart_Points", "actionPan_Drag_View",
        "actionPosition_Laser", "actionEditText", "actionRound_Corners", "actionImport",
    };
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    QLabel *label = nullptr;
    // The label is found by its text, so a changed caption makes the check for null below fail.
    // With several matches the last one counts.
    for (QLabel *l : window.findChildren<QLabel *>())
        label = l->text() == "Radius:" ? l : label;
    auto *entry = window.findChild<QWidget *>(QStringLiteral("sbRadius"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(entry, nullptr);
    // Position Laser is offered (shown) only for a communicating gantry
    // machine, and a hidden action reads disabled: offer it as that machine's
    // activation does.
    EXPECT_FALSE(enabled(window, "actionPosition_Laser"));
    window.ui->actionPosition_Laser->setVisible(true);
    // Off first, then on, so each action is seen to change. The radius entry stays off both times,
    // because the tool it belongs to is not current.
    for (const bool on : {false, true}) {
        window.setDrawingActionsEnabled(on);
        for (const char *name : drawing)
            EXPECT_EQ(enabled(window, name), on) << name;
        EXPECT_EQ(label->isEnabled(), on);
        EXPECT_FALSE(entry->isEnabled());
    }
    // With this tool current the entry is on although the drawing actions are being switched off,
    // so it depends on the tool and not on that flag.
    window.selectTool(13);
    window.setDrawingActionsEnabled(false);
    EXPECT_TRUE(entry->isEnabled());
    // Import is left as it was while the tool refuses edit commands.
    window.selectTool(ToolSelection);
    // Import is switched on first under a tool that accepts edits. The later call with false would
    // turn it off, as in the loop above, but under the refusing tool it stays on.
    window.setDrawingActionsEnabled(true);
    installRefusingTool(window.canvas());
    window.setDrawingActionsEnabled(false);
    EXPECT_TRUE(enabled(window, "actionImport"));
}

// The road a user takes: a shape picked by a click on the real canvas, or
// drawn there (the selection changes while the button is still down), can
// be cut, duplicated, deleted and offset, and the Delete key deletes it; the
// same after a Shift-click and a click on a group.
TEST(MainWindowActionStates, ASelectionMadeOnTheCanvasEnablesTheEditCommandsAndDeletes)
{
    // The shapes a gesture can aim at, remade for each case; the gestures receive it once the
    // group has been filled in.
    struct Design
    {
        PathShape *a;
        PathShape *b;
        GroupShape *group;
    };
    using Gesture = std::function<void(MainWindow &, EditWindow *, const Design &)>;
    // A point on a shape's bottom edge, where a click picks it.
    const auto onEdge = [](EditWindow *canvas, Shape *s) {
        const Rect2 box = s->bounds();
        // A quarter of the way along also works for the group: its box is 60 wide, with two
        // squares of 20 at its ends, so 15 lies on the first square, while the middle at 30 would
        // fall in the gap between them.
        return canvasPixel(canvas, Point2(box.x + box.width / 4, box.y));
    };
    const struct
    {
        const char *name;
        Gesture gesture;
        // How many shapes the gesture must leave selected; the group counts as one.
        int selected;
        // Expected on in addition to Cut, Duplicate and Delete, which are checked in each case.
        QStringList on;
    } cases[] = {
        {"a click",
         [onEdge](MainWindow &, EditWindow *canvas, const Design &d) {
             QTest::mouseClick(canvas, Qt::LeftButton, {}, onEdge(canvas, d.a));
         },
         1, {"actionOffset"}},
        {"a Shift-click",
         [onEdge](MainWindow &, EditWindow *canvas, const Design &d) {
             // With nothing selected before, a Shift-click selects the shape as a plain click
             // does.
             QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, onEdge(canvas, d.a));
         },
         1, {"actionOffset"}},
        {"a click, then a Shift-click",
         [onEdge](MainWindow &, EditWindow *canvas, const Design &d) {
             QTest::mouseClick(canvas, Qt::LeftButton, {}, onEdge(canvas, d.a));
             // Shift adds the second square to the first. Two closed shapes are what Union needs,
             // so the row can expect it to be on.
             QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, onEdge(canvas, d.b));
         },
         2, {"actionWeld_Shapes", "actionAlign_Left", "actionUnion"}},
        {"a click on a group",
         [onEdge](MainWindow &, EditWindow *canvas, const Design &d) {
             QTest::mouseClick(canvas, Qt::LeftButton, {}, onEdge(canvas, d.group));
         },
         1, {"actionUngroup", "actionOffset"}},
        {"a rectangle drawn with the Rectangle tool",
         [](MainWindow &window, EditWindow *canvas, const Design &) {
             window.selectTool(ToolRect);
             // Dragged across a free area above the squares and the group, so the press does not
             // land on an existing shape.
             dragOnCanvas(canvas, canvasPixel(canvas, Point2(40, 110)), canvasPixel(canvas, Point2(60, 125)));
         },
         1, {"actionOffset"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        window.show();
        // The window has to be on screen and at its final size before the zoom is set, since the
        // gestures turn document points into canvas pixels by that view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.resize(1900, 1200);
        QCoreApplication::processEvents();
        window.selectTool(ToolSelection);
        EditWindow *canvas = window.canvas();
        // The visible area, 30 to 110 across and 30 to 130 up, takes in the squares, the group and
        // the rectangle drawn up to 125.
        canvas->zoomToPage(Point2(30, 30), Point2(110, 130));
        Design design{squareAt(40, 40, 20), squareAt(80, 40, 20), nullptr};
        addToDocument({design.a, design.b});
        design.group = groupOf({squareAt(40, 80, 20), squareAt(80, 80, 20)});
        // Lists top-level shapes only, so deleting a group removes one entry and its members are
        // not looked for.
        const auto topLevel = [] {
            QList<Shape *> out;
            for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
                out << s;
            return out;
        };

        c.gesture(window, canvas, design);
        // Stops the test here if the gesture missed, as the checks below would then be about a
        // different selection.
        ASSERT_EQ(window.selection().shapes.size(), c.selected);
        // No refresh by hand this time: the change of selection made on the canvas must have
        // updated the actions by itself.
        for (const QString &name : QStringList{"actionCut", "actionDuplicate", "actionDelete"} + c.on)
            EXPECT_TRUE(enabled(window, name.toLatin1().constData())) << name.toStdString();

        // Taken after the gesture, so a drawn rectangle is included, and before the deletion,
        // while the selection can still be read. After a click on the first square, the second
        // square and the group are expected to remain.
        QList<Shape *> kept = topLevel();
        for (Shape *s : window.selection().shapes)
            kept.removeAll(s);
        // Sent to the canvas itself, so the deletion goes by its key handling and not through the
        // Delete action.
        QTest::keyClick(canvas, Qt::Key_Delete);
        EXPECT_TRUE(window.selection().shapes.isEmpty());
        // Compares pointers in order: the selected shapes are gone, and the others are untouched
        // and in the same sequence.
        EXPECT_EQ(topLevel(), kept);
        // Hidden before the fixture goes out of scope, so the window is no longer on screen when
        // it is torn down.
        window.hide();
    }
}
