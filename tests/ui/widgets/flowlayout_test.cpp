/*
 * Gives a FlowLayout fixed-size widgets and checks where it puts them: how rows wrap, where the
 * spacing comes from, what an empty layout measures and who owns the items. Since no size depends
 * on the style, positions can be added up by hand from margin, item size and spacing.
 * heightForWidth only measures, so a test calls setGeometry before it reads a new position.
 */
#include "ui/widgets/flowlayout.h"

#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The parent owns the widget, so the tests never delete it. With minimum and maximum both w x h,
// the layout has no other size to choose.
QWidget *fixedWidget(QWidget *parent, int w, int h)
{
    auto *widget = new QWidget(parent);
    widget->setFixedSize(w, h);
    return widget;
}

// Counts its own deletion, to see the layout free what it holds.
class CountedItem : public QSpacerItem
{
public:
    // The counter is borrowed and must outlive the item, whose destructor writes to it.
    explicit CountedItem(int *deleted) : QSpacerItem(10, 10), m_deleted(deleted) {}
    ~CountedItem() override { ++*m_deleted; }

private:
    int *m_deleted;
};

} // namespace

TEST(FlowLayout, WrapsRowsAndLeavesAWideItemAloneAndWhole)
{
    QWidget host;
    auto *flow = new FlowLayout(5, 4, 3);
    host.setLayout(flow);
    QWidget *a = fixedWidget(&host, 30, 10);
    QWidget *wide = fixedWidget(&host, 200, 20);
    QWidget *c = fixedWidget(&host, 30, 10);
    QWidget *d = fixedWidget(&host, 30, 12);
    for (QWidget *w : {a, wide, c, d})
        flow->addWidget(w);

    // Inside the margins x runs 5 to 94: the wide one cannot follow a (5 + 30
    // + 4 + 200 passes it), nor can c follow the wide one; d fits beside c.
    EXPECT_EQ(flow->heightForWidth(100), 5 + 10 + 3 + 20 + 3 + 12 + 5);
    EXPECT_EQ(a->pos(), QPoint(0, 0)) << "measuring moves nothing";
    flow->setGeometry(QRect(0, 0, 100, 300));
    // Rows start at y = 5, 5 + 10 + 3 = 18 and 18 + 20 + 3 = 41, and d at x = 5 + 30 + 4 = 39. The
    // last row is as high as its tallest item, 12.
    EXPECT_EQ(a->geometry(), QRect(5, 5, 30, 10));
    EXPECT_EQ(wide->geometry(), QRect(5, 18, 200, 20));
    EXPECT_EQ(c->geometry(), QRect(5, 41, 30, 10));
    EXPECT_EQ(d->geometry(), QRect(39, 41, 30, 12));

    // A first item wider than the room stays on the first row.
    FlowLayout alone(0, 0, 0);
    QWidget other;
    QWidget *huge = fixedWidget(&other, 500, 8);
    alone.addWidget(huge);
    // The rectangle starts away from the origin, which shows that items are placed relative to its
    // top left corner.
    alone.setGeometry(QRect(10, 20, 100, 50));
    EXPECT_EQ(huge->geometry(), QRect(10, 20, 500, 8));
    EXPECT_EQ(alone.heightForWidth(100), 8);
}

TEST(FlowLayout, SpacingComesFromTheLayoutItsParentOrTheStyle)
{
    // Spacing 0: the items touch.
    {
        QWidget host;
        auto *flow = new FlowLayout(0, 0, 0);
        host.setLayout(flow);
        QWidget *a = fixedWidget(&host, 30, 10);
        QWidget *b = fixedWidget(&host, 30, 10);
        flow->addWidget(a);
        flow->addWidget(b);
        flow->setGeometry(QRect(0, 0, 200, 50));
        EXPECT_EQ(b->pos(), QPoint(30, 0));
    }
    // -1 on a widget: the style's layout spacing, else a push button pair's.
    {
        QWidget host;
        auto *flow = new FlowLayout(0, -1, -1);
        host.setLayout(flow);
        QWidget *a = fixedWidget(&host, 30, 10);
        QWidget *b = fixedWidget(&host, 30, 10);
        flow->addWidget(a);
        flow->addWidget(b);
        const int metric = host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host);
        EXPECT_EQ(flow->horizontalSpacing(), metric);
        // A style may answer -1 when its spacing depends on the pair of controls.
        // horizontalSpacing() passes that -1 on, and the real gap is found only while the items
        // are placed.
        const int expected = metric >= 0 ? metric
                                         : b->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                                     Qt::Horizontal);
        flow->setGeometry(QRect(0, 0, 200, 50));
        EXPECT_EQ(b->x(), 30 + expected);
    }
    // -1 inside another layout: that layout's spacing; with no parent, -1.
    {
        QWidget host;
        auto *box = new QVBoxLayout(&host);
        box->setSpacing(7);
        auto *flow = new FlowLayout(0, -1, -1);
        // The same object answers -1 here and 7 once it has a parent, so the spacing is not fixed
        // at construction.
        EXPECT_EQ(flow->horizontalSpacing(), -1);
        EXPECT_EQ(flow->verticalSpacing(), -1);
        box->addLayout(flow);
        EXPECT_EQ(flow->horizontalSpacing(), 7);
        EXPECT_EQ(flow->verticalSpacing(), 7);
    }
}

TEST(FlowLayout, AnEmptyLayoutIsItsMarginsAndOutOfRangeIsNull)
{
    FlowLayout flow(0, 2, 2);
    flow.setContentsMargins(1, 2, 3, 4);
    // Width 0 is less than the side margins 1 + 3 need, yet the height stays top plus bottom.
    for (int width : {0, 50, 1000})
        EXPECT_EQ(flow.heightForWidth(width), 2 + 4) << width;
    // From the invalid -1 x -1 start, one pixel short of the margins.
    EXPECT_EQ(flow.minimumSize(), QSize(1 + 3 - 1, 2 + 4 - 1));
    EXPECT_EQ(flow.sizeHint(), flow.minimumSize());
    EXPECT_TRUE(flow.hasHeightForWidth());
    EXPECT_EQ(flow.expandingDirections(), Qt::Orientations());
    EXPECT_EQ(flow.itemAt(0), nullptr);
    EXPECT_EQ(flow.takeAt(-1), nullptr);

    QWidget host;
    QWidget *big = fixedWidget(&host, 40, 5);
    QWidget *tall = fixedWidget(&host, 10, 25);
    flow.addWidget(big);
    flow.addWidget(tall);
    // Width and height are maximised separately: 40 comes from one widget, 25 from the other.
    EXPECT_EQ(flow.minimumSize(), QSize(40 + 1 + 3, 25 + 2 + 4));
    EXPECT_EQ(flow.itemAt(-1), nullptr);
    EXPECT_EQ(flow.itemAt(2), nullptr);
    EXPECT_EQ(flow.takeAt(2), nullptr);
    QLayoutItem *taken = flow.takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), big);
    EXPECT_EQ(flow.count(), 1);
    // takeAt hands the item to the caller, so the layout will not free it. Deleting it leaves the
    // widget alone, which belongs to host.
    delete taken;
}

TEST(FlowLayout, FreesTheItemsItStillHolds)
{
    // Declared outside the inner block, so it is still there when the layout's destructor deletes
    // the items.
    int deleted = 0;
    {
        FlowLayout flow(0, 0, 0);
        flow.addItem(new CountedItem(&deleted));
        flow.addItem(new CountedItem(&deleted));
    }
    EXPECT_EQ(deleted, 2);
}
