/*
 * Drives the shape properties panel over real shapes, a real document and the application's undo
 * manager, with a recording host in place of the canvas window. The tests select shapes, find a
 * row by its label and edit it with simulated keys or clicks, then look at the shapes, the editors
 * and the undo list. Edits run from editor to undo command to shape, and edit notices return
 * through the host to the panel. Document, preferences and units are global, so the fixture swaps
 * in its own and later puts the old ones back.
 */
#include "ui/docks/shapepropertieswidget.h"

#include "fakes/recordingcanvashost.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undoshapepropertycommands.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The window's part: the selection, and 1013 and 1014 handed to the panel.
class PanelHost : public RecordingCanvasHost
{
public:
    // The base class handles the event first and its answer goes back to the sender; the panel's
    // result is dropped. A null panel is skipped, which covers the time before SetUp connects it
    // and after TearDown lets it go.
    bool event(QEvent *event) override
    {
        const bool handled = RecordingCanvasHost::event(event);
        const int type = int(event->type());
        if (panel && (type == TextOrLayerEdited || type == ShapePropertiesChanged))
            panel->event(event);
        return handled;
    }
    // Not owned. TearDown clears it before destroying the panel, so a late notice cannot reach a
    // deleted widget.
    ShapePropertiesWidget *panel = nullptr;
};

class ShapePropertiesPanel : public ::testing::Test
{
protected:
    // The test's preferences, document and units are in place before the host and panel are built,
    // so neither starts from the application's own state. The cleared undo list lets tests compare
    // depth() with plain numbers.
    void SetUp() override
    {
        savedPrefs = appState().prefs;
        appState().prefs = &prefs;
        savedDocument = appState().document;
        appState().document = new ProjectDocument;
        savedUnits = appState().deviceUnits.mode;
        appState().deviceUnits.setMode(0);
        appState().undoManager->clear();
        host = std::make_unique<PanelHost>();
        panel = std::make_unique<ShapePropertiesWidget>();
        // Check boxes take clicks only on screen.
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        host->panel = panel.get();
    }
    void TearDown() override
    {
        // The selection is emptied while the shapes still exist, so the panel drops its rows
        // before the document is deleted.
        setSelectionAndNotify({});
        host->panel = nullptr;
        panel.reset();
        // Undo commands hold shape pointers, so they go before the document does.
        appState().undoManager->clear();
        host.reset();
        delete appState().document;
        appState().document = savedDocument;
        appState().prefs = savedPrefs;
        appState().deviceUnits.setMode(savedUnits);
    }

    template <class T>
    T *add(T *shape)
    {
        appState().document->addShape(shape, false);
        return shape;
    }
    // Takes the numbers the panel shows, a full width and a power in percent, and stores them as
    // the shape does: rect(20, 50) gives halfWidth 10 and powerScale 0.5. The full height is fixed
    // at 10.
    RectShape *rect(float width = 20.0f, float power = 100.0f)
    {
        auto *r = new RectShape;
        r->halfWidth = width / 2;
        r->halfHeight = 5.0f;
        r->powerScale = power / 100.0f;
        return r;
    }
    // New rows show and get their place once the events are handled.
    void select(const QList<Shape *> &shapes)
    {
        setSelectionAndNotify(shapes);
        QCoreApplication::processEvents();
    }

    // Keeps the panel's order, so comparing the list checks the order of the rows as well as their
    // presence.
    QStringList names() const
    {
        QStringList out;
        for (const auto &row : panel->rows())
            out << row.label->text();
        return out;
    }
    // Null when no label matches. The result points into the panel's rows, so look it up again
    // after the selection changes instead of keeping it.
    const ShapePropertiesWidget::Row *row(const QString &name) const
    {
        for (const auto &r : panel->rows()) {
            if (r.label->text() == name)
                return &r;
        }
        return nullptr;
    }
    // Null when the row is missing and also when its editor is of another kind, so one null check
    // tests both.
    template <class Box>
    Box *editor(const QString &name) const
    {
        const auto *r = row(name);
        return r ? qobject_cast<Box *>(r->editor) : nullptr;
    }
    // Types a value as a user does: select all, type, Enter.
    void type(QAbstractSpinBox *box, const QString &text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // On the box's indicator, where a click takes.
    void click(QCheckBox *box)
    {
        QStyleOptionButton option;
        option.initFrom(box);
        // The style is asked for the rectangle because the indicator's place and size vary between
        // platforms.
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    }
    int depth() const { return appState().undoManager->undoList.count; }

    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    ProjectDocument *savedDocument = nullptr;
    int savedUnits = 0;
    std::unique_ptr<PanelHost> host;
    std::unique_ptr<ShapePropertiesWidget> panel;
};

// The rows every non-empty selection below shows, in order; a shape's own rows come after them.
const QStringList kBase = {"Cut Order Priority", "Power Scale", "Locked"};

} // namespace

// The rectangle's own rows stay while all selected shapes are rectangles. Adding an ellipse leaves
// the base rows, and an empty selection leaves none.
TEST_F(ShapePropertiesPanel, TheRowsFollowTheSelection)
{
    RectShape *r1 = add(rect());
    RectShape *r2 = add(rect());
    auto *ellipse = add(new EllipseShape);
    auto *group = new GroupShape;
    group->addChild(rect(), true);
    add(group);

    struct Case
    {
        const char *name;
        QList<Shape *> selection;
        QStringList rows;
    };
    const Case cases[] = {
        {"one rectangle", {r1}, kBase + QStringList{"Width", "Height", "Corner Radius"}},
        {"two rectangles", {r1, r2}, kBase + QStringList{"Width", "Height", "Corner Radius"}},
        {"a rectangle and an ellipse", {r1, ellipse}, kBase},
        {"one group", {group}, kBase},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selection);
        EXPECT_EQ(names(), c.rows);
        for (const auto &r : panel->rows()) {
            // For an editor missing from the grid, indexOf gives -1 and getItemPosition leaves
            // these values alone, so the column check fails instead of passing by luck.
            int gridRow = -1, column = -1, rowSpan = 0, columnSpan = 0;
            panel->gridLayout->getItemPosition(panel->gridLayout->indexOf(r.editor), &gridRow, &column, &rowSpan,
                                               &columnSpan);
            EXPECT_EQ(gridRow, r.index);
            EXPECT_EQ(column, 1);
            EXPECT_GE(r.editor->minimumWidth(), 50);
        }
    }
    // The kinds the rectangle's descriptors give.
    select({r1});
    EXPECT_NE(editor<QSpinBox>("Cut Order Priority"), nullptr);
    EXPECT_NE(editor<QCheckBox>("Locked"), nullptr);
    ASSERT_NE(editor<QDoubleSpinBox>("Power Scale"), nullptr);
    EXPECT_EQ(editor<QDoubleSpinBox>("Power Scale")->decimals(), 3);
    EXPECT_DOUBLE_EQ(editor<QDoubleSpinBox>("Width")->value(), 20.0);
    EXPECT_FALSE(row("Cut Order Priority")->label->toolTip().isEmpty());
    EXPECT_EQ(panel->windowTitle(), "Shape Properties");
}

TEST_F(ShapePropertiesPanel, OneShapeIsEditedByOneCommandAndTheSameValuePushesNothing)
{
    RectShape *r = add(rect(20.0f));
    select({r});
    auto *width = editor<QDoubleSpinBox>("Width");
    ASSERT_NE(width, nullptr);

    // The box announcing the value the shape already holds.
    emit width->valueChanged(width->value());
    // A spin box does not signal when set to the value it has, hence the signal emitted by hand.
    EXPECT_EQ(depth(), 0);

    type(width, QStringLiteral("35"));
    // Typing 35 passes through 3; a depth of one shows that the passing value left no step of its
    // own.
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Edit Value");
    EXPECT_FLOAT_EQ(r->halfWidth * 2, 35.0f);
    appState().undoManager->undo();
    EXPECT_FLOAT_EQ(r->halfWidth * 2, 20.0f);
    // The pointer taken before the edit is read again, so the test counts on undo refreshing the
    // row in place.
    EXPECT_DOUBLE_EQ(width->value(), 20.0);
}

// The ellipse sits two groups deep. Typing 40 must give 0.4 to the groups themselves as well as
// their contents, and a single undo must restore all four.
TEST_F(ShapePropertiesPanel, AGroupChangeReachesEveryDepthInOneNamedStep)
{
    RectShape *outer = rect();
    auto *ellipse = new EllipseShape;
    auto *inner = new GroupShape;
    inner->addChild(ellipse, true);
    auto *group = new GroupShape;
    group->addChild(outer, true);
    group->addChild(inner, true);
    add(group);
    select({group});

    auto *power = editor<QDoubleSpinBox>("Power Scale");
    ASSERT_NE(power, nullptr);
    type(power, QStringLiteral("40"));
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Edit Shape Properties");
    for (Shape *s : QList<Shape *>{group, outer, inner, ellipse})
        EXPECT_FLOAT_EQ(s->powerScale, 0.4f);

    appState().undoManager->undo();
    for (Shape *s : QList<Shape *>{group, outer, inner, ellipse})
        EXPECT_FLOAT_EQ(s->powerScale, 1.0f);
    // The panel shows what the undo put back.
    EXPECT_DOUBLE_EQ(power->value(), 100.0);
}

// The group's own scale is 1.0 and its child's 0.5, so typing 100 changes nothing on the group.
// Comparing with the group alone would drop the edit and leave the child at 50.
TEST_F(ShapePropertiesPanel, TypingTheGroupsOwnValueStillReachesContentsThatDiffer)
{
    RectShape *inside = rect(20.0f, 50.0f);
    auto *group = new GroupShape;
    group->addChild(inside, true);
    add(group);
    select({group});
    auto *power = editor<QDoubleSpinBox>("Power Scale");
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->text(), "multi");

    type(power, QStringLiteral("100"));
    EXPECT_EQ(depth(), 1);
    EXPECT_FLOAT_EQ(inside->powerScale, 1.0f);
}

TEST_F(ShapePropertiesPanel, DifferentValuesShowMultiUntilTheUserSetsOne)
{
    RectShape *a = add(rect(20.0f, 50.0f));
    RectShape *b = add(rect(30.0f, 70.0f));
    select({a, b});
    auto *power = editor<QDoubleSpinBox>("Power Scale");
    auto *width = editor<QDoubleSpinBox>("Width");
    auto *order = editor<QSpinBox>("Cut Order Priority");
    ASSERT_TRUE(power && width && order);
    EXPECT_EQ(power->text(), "multi");
    EXPECT_EQ(width->text(), "multi");
    EXPECT_NE(order->text(), "multi"); // both 0

    type(power, QStringLiteral("30"));
    ASSERT_EQ(depth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Edit Shape Properties");
    EXPECT_FLOAT_EQ(a->powerScale, 0.3f);
    EXPECT_FLOAT_EQ(b->powerScale, 0.3f);
    EXPECT_DOUBLE_EQ(power->value(), 30.0);
    // Width was not touched.
    EXPECT_FLOAT_EQ(b->halfWidth * 2, 30.0f);
    EXPECT_EQ(width->text(), "multi");

    // The edited row follows the first shape from now on.
    appState().undoManager->push(new UndoChangeShapeProperties(a, 1, ShapePropertyValue::ofFloat(80.0f), true));
    // Property 1 is Power Scale. Now a is at 80 and b at 30, yet the row shows 80 and not "multi",
    // because the user has already set it.
    EXPECT_DOUBLE_EQ(power->value(), 80.0);
    // An untouched row whose shapes come to agree shows their value.
    appState().undoManager->push(new UndoChangeShapeProperties(a, 3, ShapePropertyValue::ofFloat(30.0f), true));
    // Property 3 is Width: a goes from 20 to 30, which b already has.
    EXPECT_NE(width->text(), "multi");
    EXPECT_DOUBLE_EQ(width->value(), 30.0);

    // A row announcing the value every shape already holds pushes nothing.
    const int before = depth();
    emit order->valueChanged(order->value());
    EXPECT_EQ(depth(), before);
}

TEST_F(ShapePropertiesPanel, APartialLockBecomesCheckedForAll)
{
    RectShape *a = add(rect());
    RectShape *b = add(rect());
    b->setLocked(true);
    select({a, b});
    auto *locked = editor<QCheckBox>("Locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->checkState(), Qt::PartiallyChecked);

    click(locked);
    EXPECT_EQ(locked->checkState(), Qt::Checked);
    // With tristate left on, clicking an unchecked box would make it partial again, a state no
    // single shape can have.
    EXPECT_FALSE(locked->isTristate());
    EXPECT_TRUE(a->isLocked());
    EXPECT_TRUE(b->isLocked());
    EXPECT_EQ(depth(), 1);

    click(locked);
    EXPECT_EQ(locked->checkState(), Qt::Unchecked);
    EXPECT_FALSE(a->isLocked());
    EXPECT_FALSE(b->isLocked());
    EXPECT_EQ(depth(), 2);
}

TEST_F(ShapePropertiesPanel, LengthsShowAndAreTypedInTheDisplayUnits)
{
    // Mode 2 shows inches while the shape keeps millimetres: 25.4 reads as 1, and a typed 2 is
    // stored as 50.8.
    appState().deviceUnits.setMode(2);
    RectShape *r = add(rect(25.4f));
    select({r});
    auto *width = editor<QDoubleSpinBox>("Width");
    ASSERT_NE(width, nullptr);
    EXPECT_NEAR(width->value(), 1.0, 1e-4);
    type(width, QStringLiteral("2"));
    EXPECT_NEAR(r->halfWidth * 2, 50.8f, 1e-3f);

    // Back to millimetres: the window rebuilds the rows.
    appState().deviceUnits.setMode(0);
    panel->refresh();
    // Looked up again because the rebuild may have replaced the editor that width points to.
    EXPECT_NEAR(editor<QDoubleSpinBox>("Width")->value(), 50.8, 1e-3);
}

TEST_F(ShapePropertiesPanel, ShapesThatLeftTheSelectionAreNotRead)
{
    RectShape *a = add(rect(20.0f, 50.0f));
    RectShape *b = add(rect(30.0f, 70.0f));
    select({a, b});
    // The window's list changes without a selection notice; the next edit
    // notice takes the list again.
    host->selectionList.setShapes({b});
    // The notice goes to the host, whose event() passes it on to the panel.
    LaserEvent::send(ShapePropertiesChanged);
    EXPECT_EQ(panel->shapes(), QList<Shape *>{b});
    // b alone is 30 wide. Were a, at 20, still counted, the two widths would differ.
    EXPECT_EQ(editor<QDoubleSpinBox>("Width")->value(), 30.0);
}
