#include "ui/widgets/multiactionbutton.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(MultiActionButton, AClickTriggersTheCurrentActionAndFollowsIt)
{
    QAction rectangle(QStringLiteral("Rectangle"));
    QAction ellipse(QStringLiteral("Ellipse"));
    QAction outsider(QStringLiteral("Other"));
    for (QAction *a : {&rectangle, &ellipse})
        a->setCheckable(true);
    MultiActionButton button;
    button.addAction(&rectangle);
    button.addAction(&ellipse);
    button.addAction(&rectangle);
    EXPECT_EQ(button.groupActions(), (QList<QAction *>{&rectangle, &ellipse}));
    EXPECT_EQ(button.currentAction(), nullptr);

    button.setCurrentAction(&outsider); // not in the group
    EXPECT_EQ(button.currentAction(), nullptr);
    button.setCurrentAction(&ellipse);
    ASSERT_EQ(button.currentAction(), &ellipse);
    EXPECT_EQ(button.text(), QStringLiteral("Ellipse"));

    button.resize(32, 32);
    button.show();
    QSignalSpy ellipseRuns(&ellipse, &QAction::triggered);
    QSignalSpy rectangleRuns(&rectangle, &QAction::triggered);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(ellipseRuns.count(), 1);
    EXPECT_EQ(rectangleRuns.count(), 0);

    // The button follows its current action's state, not a former one's.
    ellipse.setChecked(false);
    EXPECT_FALSE(button.isChecked());
    ellipse.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    button.setCurrentAction(&rectangle);
    ellipse.setEnabled(true);
    rectangle.setChecked(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(button.isEnabled());
}
