// Undo and Redo through the window's actions give back exactly what the user
// had: the cut order of the layers, the selection and its order, the places
// of the shapes, and Undo actions only for work that is still there.

#include "ui/mainwindow/mainwindow.h"

#include "tests/support/layerusecheck.h"
#include "tests/support/linepath.h"
#include "tests/ui/layerwindowkit.h"
#include "tests/ui/mainwindow/canvaskit.h"

#include "model/document/appprefs.h"
#include "model/document/layeruse.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/polygonshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/starshape.h"
#include "model/shapes/textshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/shapes/convertbitmapdialog.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"

#include "ui_mainwindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>

namespace {

PathShape *squareOn(CutSetting *layer, float x, float y, float side = 20.0f)
{
    return linePath(layer, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

// One path of two closed squares apart: (0, 0) side 40 and (100, 0) side 10.
PathShape *twoSquaresOn(CutSetting *layer)
{
    PathShape *p = squareOn(layer, 0, 0, 40);
    const int base = int(p->verts.size());
    for (const Point2 &v : {Point2(100, 0), Point2(110, 0), Point2(110, 10), Point2(100, 10)})
        p->verts.append(Vert(v.x, v.y));
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, base + i, base + (i + 1) % 4));
    return p;
}

// The first line where two saved projects differ, or empty when they are
// the same byte for byte.
std::string firstDifference(const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return {};
    const QList<QByteArray> la = a.split('\n');
    const QList<QByteArray> lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QByteArray x = la.value(i);
        const QByteArray y = lb.value(i);
        if (x != y)
            return "line " + std::to_string(i + 1) + ":\n  " + x.toStdString() + "\n  " + y.toStdString();
    }
    return "same lines, other bytes";
}

// Runs an action as its menu entry does; the action states are not what
// these tests look at.
void run(QAction *action)
{
    action->setEnabled(true);
    action->trigger();
}

} // namespace

// The layer kit's fresh layers, with the window's own selection: the
// commands run from the window's actions as a user runs them.
class WindowUndoTest : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        LayerWindowTest::SetUp();
        setUndoSelection(&window->selection());
    }
    void TearDown() override
    {
        window->setSelectionAndNotify({});
        LayerWindowTest::TearDown();
    }

    Ui::MainWindow &form() { return *window->ui; }
    QList<Shape *> selected() const { return window->selection().shapes; }

    // The top-level shapes in document order.
    QList<Shape *> documentOrder() const
    {
        QList<Shape *> out;
        for (Shape *s = doc()->firstShape(); s; s = static_cast<Shape *>(s->next))
            out << s;
        return out;
    }

    // The open design as a project file saves it.
    QByteArray saved()
    {
        const QString path = saveFolder.filePath(QStringLiteral("design.vtrn2"));
        EXPECT_TRUE(doc()->saveToFile(path, 1, QString()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QTemporaryDir saveFolder;

    // Undo and Redo as the Edit menu offers them.
    void undoStep()
    {
        ASSERT_TRUE(form().actionUndo->isEnabled());
        form().actionUndo->trigger();
    }
    void redoStep()
    {
        ASSERT_TRUE(form().actionRedo->isEnabled());
        form().actionRedo->trigger();
    }

    PathShape *addSquare(CutSetting *layer, float x, float y, float side = 20.0f)
    {
        PathShape *s = squareOn(layer, x, y, side);
        doc()->addShape(s, true);
        return s;
    }

    // An empty design and history, every layer unused and unnumbered.
    void clearDesign()
    {
        window->setSelectionAndNotify({});
        undo().clear();
        // Arrays first, without their sources, which go after them.
        for (Shape *s : documentOrder()) {
            if (s->type() != ShapeType::VirtualArray)
                continue;
            auto *array = static_cast<ArrayShape *>(s);
            array->releaseSources();
            array->sources.clear();
            doc()->removeShape(array, true);
            delete array;
        }
        while (Shape *s = doc()->firstShape()) {
            doc()->removeShape(s, true);
            delete s;
        }
        forEachLayer([](CutSetting *c) { c->priority = -1; });
        rebuild();
    }

    // The rows of the layer list, first cut first.
    QList<CutSetting *> rows() const
    {
        QList<CutSetting *> out;
        for (int i = 0; i < tv->topLevelItemCount(); ++i)
            out << row(i)->cutSetting;
        return out;
    }

    // The palette numbers of the rows among `layers`, in the list's order.
    QList<int> rowsOf(const QList<CutSetting *> &layers) const
    {
        QList<int> out;
        for (CutSetting *c : rows()) {
            if (layers.contains(c))
                out << c->paletteIndex();
        }
        return out;
    }

    static QList<int> numbers(const QList<CutSetting *> &layers)
    {
        QList<int> out;
        for (const CutSetting *c : layers)
            out << c->paletteIndex();
        return out;
    }

    // Numbers `order` as the cut order and lets the list show it.
    void setCutOrder(const QList<CutSetting *> &order)
    {
        for (qsizetype i = 0; i < order.size(); ++i)
            order.at(i)->priority = qint32(i);
        rebuild();
        ASSERT_EQ(rows().mid(0, order.size()), order);
    }
};

// Every command that empties a layer, with that layer first, in the middle
// and last in the cut order: Undo gives the layer its place back and Redo
// takes it away again. A command whose results land on the layer it emptied
// (Cut Shapes) leaves it where it was.
TEST_F(WindowUndoTest, ACommandThatEmptiesALayerKeepsItsPlaceInTheCutOrderThroughUndoAndRedo)
{
    CutSetting *target = vec(2);
    CutSetting *a = vec(0);
    CutSetting *b = vec(1);
    struct Command
    {
        const char *name;
        std::function<void()> run;
        bool layerStays;
    };
    PathShape *shape = nullptr;
    PathShape *cutter = nullptr;
    const QList<Command> table = {
        {"Delete", [&] { form().actionDelete->trigger(); }, false},
        {"Edit > Cut", [&] { form().actionCut->trigger(); }, false},
        {"palette button", [&] {
             QWidget *button = form().tbCutPalette->widgetForAction(panel->paletteActions.at(9));
             ASSERT_NE(button, nullptr);
             QTest::mouseClick(button, Qt::LeftButton);
         }, false},
        {"palette menu action", [&] { form().actionCut_9->trigger(); }, false},
        {"Delete Layer", [&] {
             selectRow(target);
             QTest::mouseClick(commands->pbDeleteLayer, Qt::LeftButton);
             ASSERT_EQ(questions.size(), 1);
         }, false},
        {"Convert to Bitmap", [&] {
             ScriptedDialogs scripted;
             scripted.answer("ConvertToBitmapDialog", [](QDialog &d) {
                 auto &dialog = static_cast<ConvertToBitmapDialog &>(d);
                 QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
                 return dialog.result();
             });
             form().actionConvert_to_Bitmap->trigger();
         }, false},
        {"Cut Shapes", [&] {
             window->setSelectionAndNotify({shape, cutter});
             form().actionCut_Shapes->trigger();
         }, true},
    };
    for (const Command &command : table) {
        for (int place = 0; place < 3; ++place) {
            SCOPED_TRACE(std::string(command.name) + ", layer at " + std::to_string(place));
            clearDesign();
            questions.clear();
            shape = addSquare(target, 0, 0);
            addSquare(a, 100, 0);
            cutter = addSquare(a, 10, 10);
            addSquare(b, 200, 0);
            QList<CutSetting *> order = {a, b};
            order.insert(place, target);
            setCutOrder(order);
            QList<CutSetting *> without = order;
            without.removeOne(target);
            const QList<CutSetting *> after = command.layerStays ? order : without;
            window->setSelectionAndNotify({shape});
            const int depth = undoCount();

            command.run();
            ASSERT_EQ(undoCount(), depth + 1);
            EXPECT_EQ(rowsOf(order), numbers(after));
            EXPECT_EQ(layerUseMismatches(), "");
            undoStep();
            EXPECT_EQ(rowsOf(order), numbers(order));
            EXPECT_EQ(layerUseMismatches(), "");
            redoStep();
            EXPECT_EQ(rowsOf(order), numbers(after));
            EXPECT_EQ(layerUseMismatches(), "");
            undoStep();
            EXPECT_EQ(rowsOf(order), numbers(order));
            EXPECT_EQ(layerUseMismatches(), "");
        }
    }
    clearDesign();
}

// Edit > Invert Selection takes what Select All would, so never the virtual
// array object itself; and Add to Array never makes an array its own source
// (its change notices would go round until the stack overflows).
TEST_F(WindowUndoTest, InvertSelectionLeavesTheArrayObjectOutAndNoArrayJoinsItself)
{
    PathShape *member = addSquare(vec(0), 0, 0);
    PathShape *loose = addSquare(vec(0), 100, 0);
    auto *array = new ArrayShape;
    array->settings.numCols = 2;
    array->addSourceShapes({member});
    array->claimSources();
    doc()->addShape(array, true);
    window->setSelectionAndNotify({loose});
    undo().clear();

    run(form().actionInvert_Selection);
    EXPECT_EQ(selected(), QList<Shape *>{member});
    const int depth = undoCount();
    run(form().actionAdd_To_Array);
    EXPECT_EQ(undoCount(), depth);
    undoStep();
    EXPECT_EQ(selected(), QList<Shape *>{loose});

    // Picked together by hand, the array and its member add nothing either.
    window->setSelectionAndNotify({member, array});
    run(form().actionAdd_To_Array);
    EXPECT_EQ(array->owningArray, nullptr);
    EXPECT_FALSE(array->sourceShapes().contains(array));
    EXPECT_EQ(member->owningArray, array);
}

// Select A, then B; each command, then Undo: the selection is A, B again, so
// Align Left lines A up on B (the last selected is the reference) and
// Subtract cuts B out of A.
TEST_F(WindowUndoTest, UndoGivesTheSelectionBackInTheOrderItWasMade)
{
    struct Command
    {
        const char *name;
        QAction *action;
    };
    const Command table[] = {
        {"Delete", form().actionDelete},
        {"Cut", form().actionCut},
        {"Group", form().actionGroup},
        {"Weld", form().actionWeld_Shapes},
        {"Union", form().actionUnion},
        {"Subtract", form().actionSubtract},
        {"Intersection", form().actionIntersection},
        {"Break Apart", form().actionBreak_apart},
        {"Cut Shapes", form().actionCut_Shapes},
        {"Auto-Group", form().actionAuto_Group},
        {"Convert to Bitmap", form().actionConvert_to_Bitmap},
    };
    ScriptedDialogs scripted;
    scripted.answer("ConvertToBitmapDialog", [](QDialog &d) {
        auto &dialog = static_cast<ConvertToBitmapDialog &>(d);
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return dialog.result();
    });
    // Each command on its own, so a fault in one does not hide the others.
    const auto check = [&](const Command &command) {
        SCOPED_TRACE(command.name);
        clearDesign();
        PathShape *a = twoSquaresOn(vec(0));
        doc()->addShape(a, true);
        PathShape *b = addSquare(vec(1), 10, 10, 10);
        window->setSelectionAndNotify({a, b});
        const int depth = undoCount();

        run(command.action);
        ASSERT_EQ(undoCount(), depth + 1);
        EXPECT_EQ(layerUseMismatches(), "");
        undoStep();
        ASSERT_EQ(selected(), (QList<Shape *>{a, b}));
        EXPECT_EQ(layerUseMismatches(), "");

        run(form().actionAlign_Left);
        EXPECT_FLOAT_EQ(b->bounds().x, 10.0f);
        EXPECT_FLOAT_EQ(a->bounds().x, 10.0f);
        undoStep();
        const int before = undoCount();
        run(form().actionSubtract);
        EXPECT_EQ(undoCount(), before + 1);
    };
    for (const Command &command : table)
        check(command);
    clearDesign();
}

// A group in the middle of the list: Undo of Ungroup puts it back in its
// place, and Undo of Ungroup, Auto-Group and Duplicate Array selects what the
// user had selected.
TEST_F(WindowUndoTest, UndoOfUngroupAutoGroupAndDuplicateArrayGivesThePlaceAndTheSelectionBack)
{
    {
        SCOPED_TRACE("Ungroup");
        PathShape *first = addSquare(vec(0), 0, 0);
        auto *group = new GroupShape;
        group->addChild(squareOn(vec(0), 50, 0), true);
        group->addChild(squareOn(vec(0), 80, 0), true);
        doc()->addShape(group, true);
        PathShape *last = addSquare(vec(0), 200, 0);
        run(form().actionSelect_All);
        const QList<Shape *> all = {first, group, last};
        ASSERT_EQ(selected(), all);
        run(form().actionUngroup);
        ASSERT_EQ(documentOrder().size(), 4);
        undoStep();
        EXPECT_EQ(documentOrder(), all);
        EXPECT_EQ(selected(), all);
    }
    {
        SCOPED_TRACE("Auto-Group");
        clearDesign();
        PathShape *first = addSquare(vec(0), 0, 0);
        PathShape *outer = addSquare(vec(0), 50, 0, 40);
        PathShape *inner = addSquare(vec(0), 60, 10, 10);
        PathShape *last = addSquare(vec(0), 200, 0);
        run(form().actionSelect_All);
        const QList<Shape *> all = {first, outer, inner, last};
        ASSERT_EQ(selected(), all);
        run(form().actionAuto_Group);
        ASSERT_EQ(documentOrder().size(), 3);
        undoStep();
        EXPECT_EQ(documentOrder(), all);
        EXPECT_EQ(selected(), all);
    }
    {
        SCOPED_TRACE("Duplicate Array");
        clearDesign();
        PathShape *member = addSquare(vec(0), 0, 0);
        PathShape *other = addSquare(vec(0), 0, 50);
        auto *array = new ArrayShape;
        array->settings.numCols = 2;
        array->addSourceShapes({member, other});
        array->claimSources();
        doc()->addShape(array, true);
        window->setSelectionAndNotify({member});
        run(form().actionDuplicate_Array);
        ASSERT_EQ(undo().undoName(), QStringLiteral("Duplicate Array"));
        undoStep();
        EXPECT_EQ(selected(), QList<Shape *>{member});
    }
    clearDesign();
}

namespace {

// Types a value into an entry of the edit bar and ends it with Return.
void typeInto(QNumEntry *entry, const QString &text)
{
    entry->setFocus();
    QLineEdit *line = entry->findChild<QLineEdit *>();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

template <class T>
T *shapeAt(float x, float y, float rx, float ry)
{
    auto *s = new T;
    if constexpr (std::is_same_v<T, RectShape>) {
        s->halfWidth = rx;
        s->halfHeight = ry;
    } else {
        s->radiusX = rx;
        s->radiusY = ry;
    }
    s->setTransform(Matrix2::fromTranslation(Point2(x, y)));
    return s;
}

} // namespace

// Manual tabs hold the part in the sheet: Undo of a scale by the edit bar
// gives each shape kind back its tabs, where a scale re-projected onto the
// bigger, smaller or wider outline had dropped or moved them.
TEST_F(WindowUndoTest, UndoOfAScaleGivesTheManualTabsBack)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CutSetting *layer = vec(3);
    layer->subLayers[0].tabsEnabled = true;
    layer->manualTabs = true;
    struct Scale
    {
        const char *name;
        QString x;
        bool lockAspect;
    };
    const Scale scales[] = {{"x2", "200", true}, {"x0.5", "50", true}, {"x1.2 wide", "120", false}};
    const std::function<Shape *()> kinds[] = {
        [] { return shapeAt<RectShape>(60, 60, 20, 10); },
        [] { return shapeAt<EllipseShape>(60, 60, 20, 10); },
        [] { return shapeAt<PolygonShape>(60, 60, 20, 20); },
        [] { return shapeAt<StarShape>(60, 60, 20, 20); },
    };
    const bool lockBefore = form().actionLock_Aspect->isChecked();
    for (const auto &kind : kinds) {
        for (const Scale &scale : scales) {
            clearDesign();
            Shape *shape = kind();
            SCOPED_TRACE(std::string(scale.name) + ", shape type " + std::to_string(int(shape->type())));
            shape->layer = layer;
            doc()->addShape(shape, true);
            // Two tabs on the outline, half way along its first and its middle
            // piece, snapped to it as the tab tool places them.
            PathShape *outline = shape->toPath();
            ASSERT_NE(outline, nullptr);
            QList<Point2> tabs;
            for (qsizetype k : {qsizetype(0), outline->prims.size() / 2}) {
                const Prim &piece = outline->prims.at(k);
                const Vert &from = outline->verts.at(piece.start);
                const Vert &to = outline->verts.at(piece.end);
                Point2 p((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f);
                ASSERT_TRUE(shape->snapPointToPath(p, 5.0f));
                tabs << p;
            }
            shape->setTabs(tabs, true);
            const QList<Point2> before = shape->getTabs(false, false);
            ASSERT_EQ(before.size(), 2);
            window->setSelectionAndNotify({shape});
            form().actionLock_Aspect->setChecked(scale.lockAspect);
            const int depth = undoCount();

            typeInto(window->scaleControl()->xEntry(), scale.x);
            ASSERT_EQ(undoCount(), depth + 1);
            ASSERT_EQ(undo().undoName(), QStringLiteral("Scale Selection"));
            undoStep();
            // Laid on the outline again when the shape changes: the same
            // places, to the last few bits of a float.
            const QList<Point2> after = shape->getTabs(false, false);
            ASSERT_EQ(after.size(), before.size());
            for (qsizetype i = 0; i < before.size(); ++i) {
                EXPECT_NEAR(after.at(i).x, before.at(i).x, 1e-4f) << i;
                EXPECT_NEAR(after.at(i).y, before.at(i).y, 1e-4f) << i;
            }
        }
    }
    form().actionLock_Aspect->setChecked(lockBefore);
    clearDesign();
}

// A move, a run of quick moves merged into one step and the scale of a bent
// text, each undone: the saved project is the one saved before, byte for
// byte. Taking the summed offset away again, or dividing the bend point,
// leaves it off by a few hundred-thousandths.
TEST_F(WindowUndoTest, UndoOfMovesAndOfABentTextsScaleSavesTheProjectAsItWas)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    AppPrefs &prefs = *appState().prefs;
    const float increment = prefs.normalMoveIncrement;
    prefs.normalMoveIncrement = 0.1f;
    EditWindow *canvas = window->canvas();

    clearDesign();
    Shape *square = addSquare(vec(0), 0, 0, 7.7f);
    square->setTransform(Matrix2::fromTranslation(Point2(12.3f, 45.6f)));
    auto *text = new TextShape;
    text->text = QStringLiteral("Bent");
    text->layer = vec(0);
    text->height = 10.0f;
    text->bend = 1;
    text->bendPoint = Point2(3.3f, 7.7f);
    text->setTransform(Matrix2::fromTranslation(Point2(100.3f, 50.7f)));
    doc()->addShape(text, true);
    text->invalidate();
    // Laid out (its font found, its bend taken) and numbered in the layer
    // list, as the window has it once drawn.
    text->bounds();
    ASSERT_TRUE(text->bendValid);
    rebuild();
    const QByteArray start = saved();

    {
        SCOPED_TRACE("one move and merged moves");
        window->setSelectionAndNotify({square});
        canvas->setFocus();
        for (int moves : {1, 3}) {
            const int depth = undoCount();
            for (int i = 0; i < moves; ++i)
                QTest::keyClick(canvas, Qt::Key_Right);
            ASSERT_EQ(undoCount(), depth + 1) << moves;
            undoStep();
            EXPECT_EQ(firstDifference(saved(), start), "") << moves;
        }
    }
    {
        SCOPED_TRACE("bent text scaled");
        window->setSelectionAndNotify({text});
        form().actionLock_Aspect->setChecked(true);
        const Point2 bend = text->bendPoint;
        typeInto(window->scaleControl()->xEntry(), QStringLiteral("110"));
        ASSERT_EQ(undo().undoName(), QStringLiteral("Scale Selection"));
        ASSERT_NE(text->bendPoint, bend);
        undoStep();
        EXPECT_EQ(text->bendPoint, bend);
        EXPECT_EQ(firstDifference(saved(), start), "");
    }
    prefs.normalMoveIncrement = increment;
    clearDesign();
}

// Warp and Deform change the shapes only when a control point ends away from
// its start: a click on a corner, or a drag taken back with Undo, and then
// leaving the tool, leave the saved project as it was. A drag left standing
// is one step.
TEST_F(WindowUndoTest, WarpAndDeformChangeNothingWhenNoPointEndsAwayFromItsStart)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EditWindow *canvas = window->canvas();
    canvas->updateTransform();
    struct Tool
    {
        const char *name;
        QAction *action;
        QString step;
    };
    const Tool tools[] = {{"Warp", form().actionWarp_Selection, QStringLiteral("Warp shapes")},
                          {"Deform", form().actionDeform_Selection, QStringLiteral("Deform shapes")}};
    enum Road { Click, DragUndone, Drag };
    for (const Tool &tool : tools) {
        for (Road road : {Click, DragUndone, Drag}) {
            SCOPED_TRACE(std::string(tool.name) + (road == Click ? ", click" : road == Drag ? ", drag" : ", drag undone"));
            clearDesign();
            RectShape *rect = shapeAt<RectShape>(60, 60, 20, 10);
            rect->layer = vec(0);
            doc()->addShape(rect, true);
            rebuild();
            window->setSelectionAndNotify({rect});
            const QByteArray start = saved();
            const int depth = undoCount();

            run(tool.action);
            const QPoint corner = canvasPixel(canvas, Point2(40, 50));
            if (road == Click) {
                QTest::mouseClick(canvas, Qt::LeftButton, {}, corner);
            } else {
                dragOnCanvas(canvas, corner, corner + QPoint(-40, 30));
                if (road == DragUndone)
                    undoStep();
            }
            window->selectTool(ToolSelection);

            EXPECT_EQ(layerUseMismatches(), "");
            if (road == Drag) {
                EXPECT_EQ(undoCount(), depth + 1);
                EXPECT_EQ(undo().undoName(), tool.step);
                EXPECT_FALSE(documentOrder().contains(rect));
                undoStep();
                EXPECT_EQ(firstDifference(saved(), start), "");
                EXPECT_EQ(layerUseMismatches(), "");
                redoStep();
                EXPECT_EQ(layerUseMismatches(), "");
                continue;
            }
            EXPECT_EQ(undoCount(), depth);
            EXPECT_EQ(documentOrder(), QList<Shape *>{rect});
            EXPECT_EQ(firstDifference(saved(), start), "");
        }
    }
    clearDesign();
}
