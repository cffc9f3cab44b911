#include "ui/widgets/blockedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A block editor beside another field, entered and left by mouse clicks.
class BlockEditFocus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        other = new QLineEdit(&window);
        editor = new BlockEdit(&window);
        editor->setGeometry(0, 40, 200, 80);
        window.resize(220, 140);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        click(other);
    }
    static void click(QWidget *w)
    {
        QWidget *target = w;
        if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
            target = edit->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
    }
    void enter() { click(editor); }
    void leave() { click(other); }

    QWidget window;
    QLineEdit *other = nullptr;
    BlockEdit *editor = nullptr;
};

} // namespace

TEST_F(BlockEditFocus, AnUntouchedDefaultKeepsStandingForTheDefault)
{
    editor->setPlaceholderText("G28");
    enter();
    ASSERT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->toPlainText(), "G28"); // copied in to be changed
    leave();
    EXPECT_EQ(editor->toPlainText(), "");

    // An edit of the default stays; undone back to the default, it goes.
    enter();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, ".1");
    leave();
    EXPECT_EQ(editor->toPlainText(), "G28.1");
    enter();
    EXPECT_EQ(editor->toPlainText(), "G28.1");
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), "G28");
    leave();
    EXPECT_EQ(editor->toPlainText(), "");

    // Text of its own is left as it stands on entering.
    editor->setPlainText("$H");
    enter();
    EXPECT_EQ(editor->toPlainText(), "$H");
    leave();
    EXPECT_EQ(editor->toPlainText(), "$H");
}

TEST_F(BlockEditFocus, WithoutADefaultItIsAPlainEditor)
{
    enter();
    EXPECT_EQ(editor->toPlainText(), "");
    QTest::keyClicks(editor, "M5");
    leave();
    EXPECT_EQ(editor->toPlainText(), "M5");
    // Emptied by the user, it can still take the deletion back.
    enter();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    leave();
    EXPECT_EQ(editor->toPlainText(), "");
    enter();
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), "M5");
}
