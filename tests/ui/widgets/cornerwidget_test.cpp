/*
 * Checks that a position on a 3 x 3 grid and four radio buttons stay in step: a click stores the
 * column and row of its corner, and setCorner checks the matching button or none. Columns count
 * from the left and rows from the top, 0 to 2, so lower left is (0, 2).
 */
#include "ui/widgets/cornerwidget.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::pair<int, int> cornerOf(const CornerWidget &chooser)
{
    // No test expects -1, so a corner() that wrote nothing would fail the comparison.
    int column = -1, row = -1;
    chooser.corner(column, row);
    return {column, row};
}

TEST(CornerWidget, AFreshChooserIsLowerLeftAndAClickStoresItsCorner)
{
    CornerWidget chooser;
    chooser.show();
    EXPECT_EQ(cornerOf(chooser), std::make_pair(0, 2));
    EXPECT_TRUE(chooser.rb_BL->isChecked());
    EXPECT_EQ(chooser.grpCorner->title(), QStringLiteral("Corner"));

    struct Case
    {
        QRadioButton *button;
        int column;
        int row;
    };
    // Lower left comes last: it is checked at the start, so only after another click is its own a
    // real change.
    const Case cases[] = {{chooser.rb_UR, 2, 0}, {chooser.rb_UL, 0, 0}, {chooser.rb_BR, 2, 2}, {chooser.rb_BL, 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(cornerOf(chooser), std::make_pair(c.column, c.row));
    }
}

TEST(CornerWidget, SetCornerChecksItsButtonOrNone)
{
    CornerWidget chooser;
    chooser.setCorner(2, 0);
    EXPECT_TRUE(chooser.rb_UR->isChecked());
    EXPECT_EQ(cornerOf(chooser), std::make_pair(2, 0));

    // The middle of an edge is no corner: kept, nothing checked.
    chooser.setCorner(1, 2);
    EXPECT_EQ(cornerOf(chooser), std::make_pair(1, 2));
    for (QRadioButton *b : {chooser.rb_UL, chooser.rb_UR, chooser.rb_BL, chooser.rb_BR})
        EXPECT_FALSE(b->isChecked());
    chooser.setCorner(2, 2);
    EXPECT_TRUE(chooser.rb_BR->isChecked());

    chooser.setTitle(QStringLiteral("Origin"));
    EXPECT_EQ(chooser.grpCorner->title(), QStringLiteral("Origin"));
}

} // namespace
