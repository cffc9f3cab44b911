// The reorderable tree driven by drag-enter and drop events over its own
// rows: which drops move a row, where it lands, and what is reported.

#include "ui/widgets/qdragtreewidget.h"

#include "tests/support/treedrag.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Tree
{
    explicit Tree(int rows)
    {
        tree.setColumnCount(1);
        for (int i = 0; i < rows; ++i)
            tree.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("r%1").arg(i)}));
        tree.resize(300, 400);
        tree.show();
    }
    QTreeWidgetItem *row(int i) const { return tree.topLevelItem(i); }
    QString order() const
    {
        QStringList names;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            names << tree.topLevelItem(i)->text(0);
        return names.join(' ');
    }
    QDragTreeWidget tree;
};

TEST(QDragTreeWidget, MovesTheDraggedTopLevelRowToTheRowDroppedOn)
{
    struct Case
    {
        int from, onto; // onto -1: below the last row
        const char *order;
        bool reported;
    };
    const Case cases[] = {
        {0, 3, "r1 r2 r3 r0 r4", true}, // position 3 of the list after the removal
        {3, 1, "r0 r3 r1 r2 r4", true},
        {4, 0, "r4 r0 r1 r2 r3", true},
        {2, 2, "r0 r1 r2 r3 r4", false},
        {1, -1, "r0 r1 r2 r3 r4", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from * 10 + c.onto);
        Tree t(5);
        QSignalSpy moved(&t.tree, &QDragTreeWidget::itemMoved);
        QTreeWidgetItem *dragged = t.row(c.from);
        dragTreeRow(&t.tree, dragged, c.onto >= 0 ? t.row(c.onto) : nullptr);
        EXPECT_EQ(t.order(), QLatin1String(c.order));
        ASSERT_EQ(moved.count(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(moved.at(0).at(0).toInt(), c.from);
            EXPECT_EQ(moved.at(0).at(1).toInt(), c.onto);
            EXPECT_EQ(t.tree.currentItem(), dragged);
        }
        EXPECT_EQ(t.tree.topLevelItemCount(), 5);
    }
}

// A drop on a child row aims at the child's row within its parent; a child
// itself never moves, and a row number past the top-level rows moves nothing.
TEST(QDragTreeWidget, ChildRowsAreTargetsByTheirOwnRowButNeverMove)
{
    Tree t(3);
    for (int i = 0; i < 5; ++i)
        t.row(0)->addChild(new QTreeWidgetItem({QStringLiteral("c%1").arg(i)}));
    t.row(0)->setExpanded(true);
    QSignalSpy moved(&t.tree, &QDragTreeWidget::itemMoved);

    dragTreeRow(&t.tree, t.row(0)->child(1), t.row(2));
    EXPECT_EQ(t.order(), QStringLiteral("r0 r1 r2"));
    EXPECT_EQ(t.row(0)->childCount(), 5);

    dragTreeRow(&t.tree, t.row(2), t.row(0)->child(4));
    EXPECT_EQ(t.order(), QStringLiteral("r0 r1 r2"));
    EXPECT_EQ(moved.count(), 0);

    dragTreeRow(&t.tree, t.row(1), t.row(0)->child(2));
    EXPECT_EQ(t.order(), QStringLiteral("r0 r2 r1"));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 2);
    EXPECT_EQ(t.row(0)->childCount(), 5);
}

// A drop that moves nothing keeps the dragged row for the next drop of the
// same drag; a move lets it go.
TEST(QDragTreeWidget, KeepsTheDraggedRowUntilItMoves)
{
    Tree t(4);
    QSignalSpy moved(&t.tree, &QDragTreeWidget::itemMoved);
    dragTreeRow(&t.tree, t.row(1), t.row(1));
    EXPECT_EQ(moved.count(), 0);

    dragTreeRow(&t.tree, nullptr, t.row(3), false);
    EXPECT_EQ(t.order(), QStringLiteral("r0 r2 r3 r1"));
    ASSERT_EQ(moved.count(), 1);

    dragTreeRow(&t.tree, nullptr, t.row(0), false);
    EXPECT_EQ(t.order(), QStringLiteral("r0 r2 r3 r1"));
    EXPECT_EQ(moved.count(), 1);
}

} // namespace
