/*
 * Drives a MultiActionButton with simulated mouse input and checks how it stands for one action of
 * a group. A plain click runs the current action, while the corner marker or a long press opens a
 * menu whose pick becomes current. An open menu holds up the test, so a MenuAnswer has to exist
 * before the press that opens one; its timer then answers the menu and records what it saw. The
 * last test samples pixels of the icon instead.
 */
#include "ui/widgets/multiactionbutton.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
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
    // Adding an action again changes nothing: the group keeps two entries in the order they first
    // came.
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
    // On a 32 x 32 button this point is far from the marker at the lower right, so the click runs
    // the action and opens no menu.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(ellipseRuns.count(), 1);
    EXPECT_EQ(rectangleRuns.count(), 0);

    // The button follows its current action's state, not a former one's.
    ellipse.setChecked(false);
    // The click had toggled this checkable action on, so unchecking it was a real change for the
    // button to follow.
    EXPECT_FALSE(button.isChecked());
    ellipse.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    button.setCurrentAction(&rectangle);
    ellipse.setEnabled(true);
    // Ellipse stays unchecked, so a checked button can only be following rectangle.
    rectangle.setChecked(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(button.isEnabled());
}

namespace {

// Answers the next popup menu from inside its own event loop: picks the
// action of that text, or closes the menu when the text is empty. Bounded:
// gives up after a second.
class MenuAnswer : public QObject
{
public:
    explicit MenuAnswer(QString pick) : m_pick(std::move(pick))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    bool opened = false;
    QPoint position;
    QStringList offered;

private:
    void poll()
    {
        // 200 polls of 5 ms make up the second; the next one stops the timer.
        if (++m_polls > 200) {
            m_timer.stop();
            return;
        }
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopping first makes this a single answer: no later tick can append to offered again or
        // take another menu.
        m_timer.stop();
        opened = true;
        // Position and texts are copied while the menu is open, so the test can check them after
        // it has closed.
        position = menu->pos();
        for (QAction *a : menu->actions())
            offered << a->text();
        QAction *chosen = nullptr;
        // Should two actions share the text, the last one wins.
        for (QAction *a : menu->actions())
            if (a->text() == m_pick)
                chosen = a;
        if (chosen) {
            // Return triggers the active action, so that has to be set first.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // Also reached when the wanted text is not offered: the test then fails on its checks
            // instead of staying inside the menu's event loop.
            menu->close();
        }
    }

    QString m_pick;
    QTimer m_timer;
    int m_polls = 0;
};

// The button is declared last and so destroyed first, while the actions it refers to still exist.
struct Group
{
    QAction rectangle{QStringLiteral("Rectangle")};
    QAction ellipse{QStringLiteral("Ellipse")};
    MultiActionButton button;

    Group()
    {
        button.addAction(&rectangle);
        button.addAction(&ellipse);
        button.setCurrentAction(&rectangle);
        button.setFixedSize(32, 32);
        // At the top left there is room below the button, which the check of the menu's position
        // relies on.
        button.move(0, 0);
        button.show();
    }
};

} // namespace

TEST(MultiActionButton, TheCornerMarkerOpensTheMenuAndAPickBecomesCurrent)
{
    Group g;
    QSignalSpy rectangleRuns(&g.rectangle, &QAction::triggered);
    QSignalSpy ellipseRuns(&g.ellipse, &QAction::triggered);

    MenuAnswer answer(QStringLiteral("Ellipse"));
    // The menu opens and is answered before this call returns, so the results can be read at once.
    QTest::mouseClick(&g.button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_TRUE(answer.opened);
    EXPECT_EQ(answer.offered, (QStringList{QStringLiteral("Rectangle"), QStringLiteral("Ellipse")}));
    EXPECT_EQ(rectangleRuns.count(), 0);
    EXPECT_EQ(ellipseRuns.count(), 1) << "the menu runs the pick";
    EXPECT_EQ(g.button.currentAction(), &g.ellipse);
    EXPECT_FALSE(g.button.isDown());

    // Horizontal, left to right, room below: under the left edge, 1 px down.
    EXPECT_EQ(answer.position, g.button.mapToGlobal(QPoint(0, 32)) + QPoint(0, 1));

    // Away from the corner the click runs the (new) current action.
    QTest::mouseClick(&g.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // One run came from the menu, the second from this click.
    EXPECT_EQ(ellipseRuns.count(), 2);
    EXPECT_EQ(rectangleRuns.count(), 0);
}

TEST(MultiActionButton, HoldingOpensTheMenuAndAShortPressIsAClick)
{
    Group g;
    QSignalSpy rectangleRuns(&g.rectangle, &QAction::triggered);

    // Released well before the hold time: an ordinary click, no menu.
    {
        MenuAnswer answer{QString()};
        QTest::mousePress(&g.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(&g.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5), 20);
        // Waiting past the hold time would expose a hold timer that the release had left running.
        QTest::qWait(MultiActionButton::HoldMs + 100);
        EXPECT_FALSE(answer.opened);
        EXPECT_EQ(rectangleRuns.count(), 1);
    }
    // Held past it: the menu, and the release afterwards runs nothing.
    {
        // A fresh MenuAnswer in its own scope: the earlier one is gone and cannot take this menu.
        MenuAnswer answer{QString()};
        QTest::mousePress(&g.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The wait runs the event loop, so the menu opens and is closed in here while the mouse
        // button is still down.
        QTest::qWait(MultiActionButton::HoldMs + 150);
        EXPECT_TRUE(answer.opened);
        QTest::mouseRelease(&g.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Still the one run from the short press.
        EXPECT_EQ(rectangleRuns.count(), 1);
        EXPECT_EQ(g.button.currentAction(), &g.rectangle);
        EXPECT_FALSE(g.button.isDown());
    }
}

TEST(MultiActionButton, TheIconCarriesTheMarkerInTheCurrentActionsColours)
{
    QPixmap white(32, 32);
    white.fill(Qt::white);
    QAction tool(QIcon(white), QStringLiteral("Tool"));
    tool.setToolTip(QStringLiteral("Draws"));
    MultiActionButton button;
    button.addAction(&tool);
    button.setCurrentAction(&tool);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Draws"));

    // s = 32, t = 16: the triangle (32, 16), (32, 32), (16, 32).
    const QImage normal = button.icon().pixmap(QSize(32, 32), QIcon::Normal, QIcon::Off).toImage();
    // The slanted edge is x + y = 48: (28, 28) gives 56 and lies inside, (4, 4) gives 8 and must
    // keep the white of the action's own icon.
    const QColor inside = normal.pixelColor(28, 28);
    // Little red with equal, strong green and blue is a cyan; the bounds leave the exact shade
    // open.
    EXPECT_LT(inside.red(), 100);
    EXPECT_GT(inside.green(), 150);
    EXPECT_EQ(inside.green(), inside.blue());
    EXPECT_EQ(normal.pixelColor(4, 4), QColor(Qt::white)) << "outside the corner";
    const QImage disabled = button.icon().pixmap(QSize(32, 32), QIcon::Disabled, QIcon::Off).toImage();
    const QColor grey = disabled.pixelColor(28, 28);
    // Equal channels are what makes a grey, whatever its brightness.
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
}
