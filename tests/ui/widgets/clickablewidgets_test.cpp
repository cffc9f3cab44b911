#include "ui/widgets/clickablewidgets.h"
#include "support/waitfor.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

namespace {

TEST(ClickableLabel, OnlyALeftPressClicks)
{
    ClickableLabel label;
    label.setText(QStringLiteral("mm"));
    label.show();
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    QTest::mousePress(&label, Qt::RightButton);
    QTest::mouseRelease(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::MiddleButton);
    EXPECT_EQ(clicked.count(), 0);
    // The press reports, not the release.
    QTest::mousePress(&label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseRelease(&label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

// The mouse entering and leaving as the window system reports it; the rest
// arrives as the hover timer's own event, so no test waits 200 ms.
class HoverButtonTest : public ::testing::Test
{
protected:
    void enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&button, &event);
    }
    void deliverTimer(int id)
    {
        QTimerEvent event(id);
        QApplication::sendEvent(&button, &event);
    }
    // Signal names in the order they came.
    QStringList order;
    HoverPushButton button;
    void SetUp() override
    {
        QObject::connect(&button, &HoverPushButton::HoverEnter, [this] { order << "enter"; });
        QObject::connect(&button, &HoverPushButton::HoverLeave, [this] { order << "leave"; });
        QObject::connect(&button, &HoverPushButton::HoverTrigger, [this] { order << "trigger"; });
    }
};

TEST_F(HoverButtonTest, LeavingBeforeTheRestTriggersNothing)
{
    EXPECT_EQ(button.hoverTimerId(), 0);
    enter();
    const int id = button.hoverTimerId();
    EXPECT_NE(id, 0);
    leave();
    EXPECT_EQ(button.hoverTimerId(), 0);
    // A late event of the stopped timer is not the kept one.
    deliverTimer(id);
    EXPECT_EQ(order, (QStringList{"enter", "leave"}));
}

TEST_F(HoverButtonTest, RestingTriggersOnce)
{
    enter();
    const int id = button.hoverTimerId();
    deliverTimer(id + 1000); // another timer: dropped
    deliverTimer(id);
    EXPECT_EQ(button.hoverTimerId(), 0);
    deliverTimer(id);
    leave();
    EXPECT_EQ(order, (QStringList{"enter", "trigger", "leave"}));
}

// A shortcut clicks the button through the button's own timer.
TEST_F(HoverButtonTest, AnAnimatedClickStillClicks)
{
    QSignalSpy clicked(&button, &QPushButton::clicked);
    enter();
    button.animateClick();
    EXPECT_TRUE(clicked.wait(kHangMs));
    EXPECT_FALSE(button.isDown());
}

} // namespace
