/*
 * Checks the commands that select or lock shapes: select all, invert, contained, smaller, by
 * layer, and lock or unlock. Each case compares the resulting selection, the undo step's name and
 * the number of steps, including refusals that must leave the history alone. Some commands also
 * lift shapes out of their groups, so parents are checked as well. One case needs a real window,
 * because Select All depends on the widget that has the focus. The moc file is included at the end
 * because a class with Q_OBJECT is defined in this source file.
 */
#include "ui/commands/selectioncommands.h"

#include "designcommandskit.h"

#include "model/shapes/rectshape.h"
#include "ui/widgets/qnumentry.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class SelectionCommandsTest : public DesignCommandTest
{
};

// A spin box the program might derive for its own use: not a number field.
class DerivedSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;
};

QLineEdit *fieldText(QAbstractSpinBox *box)
{
    // The spin box's own accessor for its editor is protected, so the editor is looked up as a
    // direct child.
    return box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// Invert Selection takes what Select All would, less what is selected: no
// shape of a hidden layer (nor so a virtual array object).
TEST_F(SelectionCommandsTest, SelectAllAndInvertSkipHiddenLayers)
{
    CutSetting *hidden = vectorLayer(1);
    hidden->hide = true;
    PathShape *a = square(0, 0);
    PathShape *b = square(20, 0, 10, hidden);
    PathShape *c = square(40, 0);

    selectAllShapes(host);
    EXPECT_EQ(host.shapes.shapes, (QList<Shape *>{a, c}));
    EXPECT_EQ(history().undoName(), "Select objects");
    EXPECT_EQ(host.finishedTools, 1);
    // Select All also ends the current tool action and switches to tool 1.
    EXPECT_EQ(host.tools, QList<int>{1});

    // Everything visible is selected already, so inverting leaves nothing and is recorded as
    // clearing the selection.
    invertSelection(host);
    EXPECT_TRUE(host.shapes.shapes.isEmpty());
    EXPECT_EQ(history().undoName(), "Clear selection");

    select({a});
    invertSelection(host);
    EXPECT_EQ(host.shapes.shapes, QList<Shape *>{c});
    EXPECT_EQ(history().undoName(), "Select object");

    // The shape on the hidden layer is put into the selection by hand here, and the inverted
    // selection is still empty.
    select({a, b, c});
    invertSelection(host);
    EXPECT_TRUE(host.shapes.shapes.isEmpty());
    EXPECT_EQ(history().undoName(), "Clear selection");
    // The layer belongs to the application state's list, not to this case, so its flag is put
    // back.
    hidden->hide = false;
}

TEST_F(SelectionCommandsTest, SelectAllInAPlainNumberFieldSelectsItsTextOnly)
{
    PathShape *a = square(0, 0);
    QWidget window;
    auto *entry = new QNumEntry(&window);
    auto *spin = new QSpinBox(&window);
    auto *derived = new DerivedSpinBox(&window);
    // Each field is given a value so that it has text which can be selected.
    entry->setDisplayValue(12.5f);
    spin->setValue(7);
    derived->setValue(3.0);
    window.show();
    struct Case
    {
        const char *name;
        QAbstractSpinBox *field;
        bool selectsShapes;
    };
    const Case cases[] = {
        {"unit-aware entry", entry, false},
        {"spin box", spin, false},
        {"subclass of a spin box", derived, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with nothing selected, so any shape found afterwards was selected by
        // this call.
        select({});
        QApplication::setActiveWindow(&window);
        c.field->setFocus();
        // Taking the focus can select the text by itself, which would hide whether the command did
        // it.
        fieldText(c.field)->deselect();
        // Steps add up over the rows, so each row is measured against the depth just before its
        // call.
        const int before = depth();
        selectAllShapes(host);
        // Without focus the checks below would mean nothing; the skip leaves the whole test, not
        // just this row.
        if (QApplication::focusWidget() != c.field)
            GTEST_SKIP() << "the offscreen platform gave no focus";
        EXPECT_EQ(depth(), before + (c.selectsShapes ? 1 : 0));
        EXPECT_EQ(host.shapes.shapes.isEmpty(), !c.selectsShapes);
        EXPECT_EQ(fieldText(c.field)->hasSelectedText(), !c.selectsShapes);
    }
    (void)a;
}

TEST_F(SelectionCommandsTest, NothingToSelectRecordsNothing)
{
    // The document is empty and no layer is chosen, so each command has to return before it
    // records a step or ends a tool action.
    selectAllShapes(host);
    invertSelection(host);
    selectContainedShapes(host);
    selectLayerShapes(host);
    selectSmallerShapes(host);
    setSelectionLocked(host, true);
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(host.finishedTools, 0);
}

TEST_F(SelectionCommandsTest, ContainedShapesComeAfterTheOutline)
{
    auto *frame = add(new RectShape);
    // The frame spans -20 to 20. The first square, from -5 to 5, lies inside; the one from 15 to
    // 25 crosses the right edge at 20 and must be left out.
    frame->halfWidth = 20;
    frame->halfHeight = 20;
    frame->invalidate();
    PathShape *inside = square(-5, -5);
    square(30, 30); // outside
    PathShape *crossing = square(15, 0);
    select({frame});
    selectContainedShapes(host);
    EXPECT_EQ(host.shapes.shapes, (QList<Shape *>{frame, inside}));
    EXPECT_EQ(history().undoName(), "Select objects");
    (void)crossing;
}

TEST_F(SelectionCommandsTest, ContainedShapesRefuseWhatIsNoSingleClosedOutline)
{
    const QString groupText = "The selected object is either a group or bitmap\nYou must select a basic closed path.";
    const QString compoundText =
        "The selected object is either a compound shape or an open shape\nYou must select a basic closed path.";
    // The letter O: two closed parts in one path.
    PathShape *ring = add(linePath(nullptr, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true));
    ring->verts.append({Vert(3, 3), Vert(7, 3), Vert(7, 7), Vert(3, 7)});
    // The hole uses vertices 4 to 7; the remainder wraps the last side back, giving 4-5, 5-6, 6-7
    // and 7-4.
    for (int i = 0; i < 4; ++i)
        ring->prims.append(Prim(Prim::Line, 4 + i, 4 + (i + 1) % 4));
    // Vertices and sides were appended directly, so the shape has to be told that its geometry
    // changed.
    ring->invalidate();
    PathShape *open = add(linePath(nullptr, {{0, 0}, {10, 0}, {10, 10}}, false));
    GroupShape *group = add(new GroupShape);
    // The member is itself a closed path, yet the group around it is still refused.
    group->addChild(linePath(nullptr, {{0, 0}, {1, 0}, {1, 1}}, true), true);
    struct Case
    {
        const char *name;
        Shape *first;
        QString text;
    };
    const Case cases[] = {
        {"group", group, groupText},
        {"letter with a hole", ring, compoundText},
        {"open path", open, compoundText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the command runs, so that the message box is recorded and answered
        // rather than shown; it is removed at the end of the row.
        DesignCommandsAlerts alerts;
        select({c.first});
        const int before = depth();
        selectContainedShapes(host);
        EXPECT_EQ(alerts.titles, QStringList{"Not a compatible shape"});
        EXPECT_EQ(alerts.texts, QStringList{c.text});
        EXPECT_EQ(depth(), before);
        EXPECT_EQ(host.shapes.shapes, QList<Shape *>{c.first});
    }
}

TEST_F(SelectionCommandsTest, SmallerThanSelectedTakesEqualAreasAndGroupMembersInOneStep)
{
    // The areas are 100 for the reference, 100 for the equal square, 121 for the larger one, 4 for
    // the locked one and 12.5 for the triangle in the group.
    PathShape *reference = square(0, 0, 10);
    PathShape *equal = square(20, 0, 10);
    square(40, 0, 11); // larger
    PathShape *locked = square(60, 0, 2);
    locked->setLocked(true);
    auto *group = add(new GroupShape);
    PathShape *member = linePath(nullptr, {{0, 50}, {5, 50}, {5, 55}}, true);
    group->addChild(member, true);

    select({reference, equal});
    selectSmallerShapes(host);
    EXPECT_EQ(depth(), 0) << "two selected shapes do nothing";

    select({reference});
    selectSmallerShapes(host);
    // The reference stays first. The locked square is left out although it is smaller than the
    // triangle.
    EXPECT_EQ(host.shapes.shapes, (QList<Shape *>{reference, equal, member}));
    EXPECT_EQ(history().undoName(), "Select smaller shapes");
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(member->parent, nullptr) << "lifted out of its group";

    history().undo();
    // Undoing that one step restores both the group membership and the former selection.
    EXPECT_EQ(member->parent, group);
    EXPECT_EQ(host.shapes.shapes, QList<Shape *>{reference});
}

TEST_F(SelectionCommandsTest, LayerShapesLiftGroupMembersAndSelectAlone)
{
    CutSetting *layer = vectorLayer(3);
    PathShape *loose = square(0, 0, 10, layer);
    square(20, 0); // another layer
    auto *group = add(new GroupShape);
    PathShape *member = linePath(layer, {{0, 50}, {5, 50}, {5, 55}}, true);
    group->addChild(member, true);
    // A member on another layer, which must not be selected along with its neighbour.
    group->addChild(linePath(vectorLayer(5), {{9, 50}, {12, 50}, {12, 55}}, true), true);

    selectLayerShapes(host);
    EXPECT_EQ(depth(), 0) << "no layer chosen";
    host.chosenLayer = layer;
    selectLayerShapes(host);
    EXPECT_EQ(host.shapes.shapes.size(), 2);
    EXPECT_TRUE(host.shapes.shapes.contains(loose));
    EXPECT_TRUE(host.shapes.shapes.contains(member));
    EXPECT_EQ(history().undoName(), "Select layer shapes");
    EXPECT_EQ(member->parent, nullptr);

    // This layer holds a single loose shape, so nothing has to be lifted and the step is named as
    // a plain selection change.
    PathShape *alone = square(40, 0, 10, vectorLayer(6));
    host.chosenLayer = vectorLayer(6);
    selectLayerShapes(host);
    EXPECT_EQ(history().undoName(), "Select object") << "without group members the change stands alone";
    EXPECT_EQ(host.shapes.shapes, QList<Shape *>{alone});
}

TEST_F(SelectionCommandsTest, LockPushesOnlyWhenAShapeChanges)
{
    PathShape *a = square(0, 0);
    PathShape *b = square(20, 0);
    select({a, b});
    setSelectionLocked(host, true);
    EXPECT_EQ(history().undoName(), "Lock Shapes");
    EXPECT_TRUE(a->isLocked() && b->isLocked());
    // Repeating the lock changes no shape, so the depth stays at one.
    setSelectionLocked(host, true);
    EXPECT_EQ(depth(), 1) << "all locked already";
    setSelectionLocked(host, false);
    EXPECT_EQ(history().undoName(), "Unlock Shapes");
    EXPECT_FALSE(a->isLocked() || b->isLocked());
    setSelectionLocked(host, false);
    // One step for locking and one for unlocking; the two repeated calls added none.
    EXPECT_EQ(depth(), 2);
}

#include "selectioncommands_test.moc"
