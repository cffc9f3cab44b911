/*
 * Runs the group, ungroup and single-shape ungroup commands against a document of six squares and
 * checks order, parents, selection, links and transforms. The commands have already changed the
 * document when their constructor returns, so the tests look at the result first and push
 * afterwards. From then on the history owns the command and drives undo and redo. takeEvents()
 * hands over the notifications gathered since its last call, which is why it is called just before
 * a step whose event list is compared.
 */
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undogroupshapes.h"
#include "undocommandfixture.h"

namespace {

class GroupCommandTest : public UndoCommandTest
{
protected:
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        for (int i = 0; i < 6; ++i)
            s.append(add(float(i)));
        takeEvents();
    }

    PathShape *add(float x)
    {
        PathShape *p = square(x);
        document->addShape(p, true);
        return p;
    }

    // Maps one local point through the whole chain of parents. The point lies off the origin, so a
    // lost rotation shows as well as a lost shift.
    static Point2 pageCorner(Shape *shape)
    {
        return shape->globalTransform().map(Point2(1, 1));
    }

    QList<Shape *> s;
};

TEST_F(GroupCommandTest, GroupingRestoresPlacesAndTheSelectionInItsOrder)
{
    const QList<Shape *> before = order();
    // The picking order 3, 1, 5 differs from the document order 1, 3, 5, so undo has to bring back
    // two separate orders.
    setSelectionAndNotify({s.at(3), s.at(1), s.at(5)});
    takeEvents();
    auto *cmd = new UndoGroupShapes({s.at(3), s.at(1), s.at(5)});
    EXPECT_EQ(takeEvents(), (QList<int>{1013, 1012}));
    EXPECT_EQ(order(), (QList<Shape *>{s.at(0), s.at(2), s.at(4), cmd->group}));
    EXPECT_EQ(cmd->group->childCount(), 3);
    EXPECT_EQ(currentSelection(), QList<Shape *>{cmd->group});
    history().push(cmd);
    history().undo();
    EXPECT_EQ(order(), before);
    EXPECT_EQ(currentSelection(), (QList<Shape *>{s.at(3), s.at(1), s.at(5)}));
    history().redo();
    EXPECT_EQ(order().size(), 4);
    history().undo();
    history().push(new UndoGroupShapes({s.at(0), s.at(2)})); // drops the undone group
    EXPECT_EQ(order().size(), 5);
}

TEST_F(GroupCommandTest, LockedShapesStayOut)
{
    s.at(2)->setLocked(true);
    // One of the two shapes is locked, so a group with a single entry is made rather than none.
    auto *cmd = new UndoGroupShapes({s.at(1), s.at(2)});
    EXPECT_EQ(cmd->entries.size(), 1);
    EXPECT_EQ(s.at(2)->parent, nullptr);
    history().push(cmd);
}

TEST_F(GroupCommandTest, SourcesOfOneArrayGroupIntoOneSource)
{
    auto *array = new ArrayShape;
    array->addSourceShapes({s.at(0), s.at(1)});
    document->addShape(array, true);
    // The group takes the shapes' place as the array's source, and the owningArray pointer moves
    // from them to it.
    auto *cmd = new UndoGroupShapes({s.at(0), s.at(1)});
    EXPECT_EQ(cmd->commonArray, array);
    EXPECT_EQ(array->sourceShapes(), QList<Shape *>{cmd->group});
    EXPECT_EQ(cmd->group->owningArray, array);
    EXPECT_EQ(s.at(0)->owningArray, nullptr);
    history().push(cmd);
    history().undo();
    EXPECT_EQ(array->sourceShapes().size(), 2);
    EXPECT_EQ(s.at(0)->owningArray, array);
    EXPECT_EQ(s.at(1)->owningArray, array);
}

TEST_F(GroupCommandTest, UngroupOfARotatedGroupKeepsPlacement)
{
    auto *group = new UndoGroupShapes({s.at(1), s.at(2)});
    history().push(group);
    GroupShape *g = group->group;
    Matrix2 turn;
    turn.rotate(0.7f);
    turn = turn * Matrix2::fromTranslation(Point2(5, -3));
    g->setTransform(turn);
    const Point2 p1 = pageCorner(s.at(1));
    const Point2 p2 = pageCorner(s.at(2));
    const Matrix2 m1 = s.at(1)->transform;
    takeEvents();

    // The shapes lose the group's rotation and shift with their parent, so their own transforms
    // must take both over for the page corners to stay put.
    auto *cmd = new UndoUngroupShapes({g}, true);
    EXPECT_EQ(takeEvents(), (QList<int>{1013, 1012}));
    EXPECT_EQ(s.at(1)->parent, nullptr);
    EXPECT_NEAR(pageCorner(s.at(1)).x, p1.x, 1e-4);
    EXPECT_NEAR(pageCorner(s.at(1)).y, p1.y, 1e-4);
    EXPECT_NEAR(pageCorner(s.at(2)).x, p2.x, 1e-4);
    EXPECT_EQ(currentSelection(), (QList<Shape *>{s.at(1), s.at(2)}));
    EXPECT_FALSE(document->containsShape(g));
    history().push(cmd);
    history().undo();
    EXPECT_EQ(s.at(1)->parent, g);
    EXPECT_EQ(s.at(1)->transform, m1);
    EXPECT_EQ(currentSelection(), QList<Shape *>{g});
    history().redo(); // the emptied group now belongs to the command
}

TEST_F(GroupCommandTest, UngroupSingleBakesTheChainAndRemovesTheEmptiedGroup)
{
    // outer { inner { s1 } }, both groups moved
    auto *innerCmd = new UndoGroupShapes({s.at(1)});
    history().push(innerCmd);
    GroupShape *inner = innerCmd->group;
    inner->setTransform(Matrix2::fromTranslation(Point2(10, 0)));
    auto *outerCmd = new UndoGroupShapes({inner});
    history().push(outerCmd);
    GroupShape *outer = outerCmd->group;
    Matrix2 turn;
    turn.rotate(1.1f);
    outer->setTransform(turn);
    const Point2 p = pageCorner(s.at(1));
    takeEvents();

    // Leaving both groups at once means folding the inner shift by 10 and the outer rotation into
    // the shape's own matrix.
    auto *cmd = new UndoUngroupSingleShapes({s.at(1)});
    EXPECT_EQ(takeEvents(), QList<int>{1012});
    EXPECT_EQ(s.at(1)->parent, nullptr);
    EXPECT_EQ(document->lastShape(), s.at(1));
    EXPECT_NEAR(pageCorner(s.at(1)).x, p.x, 1e-4);
    EXPECT_NEAR(pageCorner(s.at(1)).y, p.y, 1e-4);
    EXPECT_EQ(outer->childCount(), 0);
    // Removal stops at the direct parent: inner is gone, while outer stays in the document
    // although it has no children left.
    EXPECT_TRUE(document->containsShape(outer));
    history().push(cmd);
    history().undo();
    EXPECT_EQ(outer->firstChild(), inner);
    EXPECT_EQ(inner->firstChild(), s.at(1));
    // The shape is back inside inner, and containsShape() is false for it: the check covers the
    // top level and not the contents of groups.
    EXPECT_FALSE(document->containsShape(s.at(1)));
    history().redo(); // the inner group is owned by the command again
}

TEST_F(GroupCommandTest, TextAndItsPathAreGroupedTogether)
{
    // Picking either the text or its path has to pull in the other, so both rounds give three
    // entries: the pair and s.at(4).
    for (int pick : {0, 1}) {
        auto *text = new TextShape;
        document->addShape(text, true);
        Shape *path = s.at(2);
        text->path = path;
        text->flags.setState(ShapeFlags::UsesOther);
        path->usedBy = text;
        path->flags.setState(ShapeFlags::UsedByOther);
        document->linkShapes(text, path);
        auto *cmd = new UndoGroupShapes({pick == 0 ? static_cast<Shape *>(text) : path, s.at(4)});
        EXPECT_EQ(cmd->entries.size(), 3);
        EXPECT_EQ(text->parent, cmd->group);
        EXPECT_EQ(path->parent, cmd->group);
        history().push(cmd);
        history().undo();
        // The undone command still has entries for the text, so it goes before the text is
        // deleted. The lines below take the link apart and leave s.at(2) unlinked for the second
        // round.
        history().clearRedo();
        setSelectionAndNotify({}); // undo selected the text
        document->removeShapeLink(text);
        path->usedBy = nullptr;
        path->flags.setState(ShapeFlags::UsedByOther, false);
        text->flags.setState(ShapeFlags::UsesOther, false);
        text->path = nullptr;
        document->removeShape(text, true);
        delete text;
    }
}

TEST_F(GroupCommandTest, UngroupingAMaskGroupDropsAndRestoresTheMask)
{
    auto *cmdGroup = new UndoGroupShapes({s.at(0), s.at(1)});
    history().push(cmdGroup);
    GroupShape *g = cmdGroup->group;
    auto *image = new BitmapShape;
    document->addShape(image, true);
    image->maskShape = g;
    image->flags.setState(ShapeFlags::UsesOther);
    g->usedBy = image;
    g->flags.setState(ShapeFlags::UsedByOther);
    document->linkShapes(image, g);

    // The group leaves the document here, so the mask link is cut at both ends; undo must restore
    // both pointers and the flag.
    history().push(new UndoUngroupShapes({g}, false));
    EXPECT_EQ(image->maskShape, nullptr);
    EXPECT_EQ(g->usedBy, nullptr);
    history().undo();
    EXPECT_EQ(image->maskShape, g);
    EXPECT_EQ(g->usedBy, image);
    EXPECT_TRUE(image->flags.hasState(ShapeFlags::UsesOther));
    history().redo();
    EXPECT_EQ(image->maskShape, nullptr);
}

} // namespace
