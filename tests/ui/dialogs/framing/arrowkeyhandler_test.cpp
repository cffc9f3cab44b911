#include "ui/dialogs/framing/arrowkeyhandler.h"

#include <QDialog>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// QTest presses and releases the modifier keys themselves around a key;
// those are not what is looked at here.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control;
}

// A dialog that notes the keys its own handler receives, with one filtered
// and one unfiltered spin box.
class KeyDialog : public QDialog
{
public:
    KeyDialog()
    {
        filtered = new QSpinBox(this);
        plain = new QSpinBox(this);
        for (QSpinBox *box : {filtered, plain}) {
            box->setRange(0, 100);
            box->setValue(50);
        }
        handler.target = this;
        filtered->installEventFilter(&handler);
    }

    struct Press
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool operator==(const Press &) const = default;
    };
    QList<Press> presses;
    QSpinBox *filtered = nullptr, *plain = nullptr;
    ArrowKeyHandler handler{this};

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!isModifierKey(event->key()))
            presses.append({event->key(), event->modifiers(), event->isAutoRepeat()});
    }
};

// Sees what the handler lets through to the control (filters installed
// earlier run later).
class Through : public QObject
{
public:
    QList<std::pair<QEvent::Type, int>> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            !isModifierKey(static_cast<QKeyEvent *>(event)->key()))
            keys.append({event->type(), static_cast<QKeyEvent *>(event)->key()});
        return false;
    }
};

TEST(ArrowKeyHandlerTest, ArrowPressesGoToTheDialogWithTheirModifiersAndNothingElseDoes)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool forwarded;
    } cases[] = {
        {Qt::Key_Up, Qt::NoModifier, true},
        {Qt::Key_Down, Qt::ShiftModifier, true},
        {Qt::Key_Left, Qt::ControlModifier, true},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, true},
        {Qt::Key_PageUp, Qt::NoModifier, false},
        {Qt::Key_Home, Qt::NoModifier, false},
        {Qt::Key_Tab, Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        KeyDialog dialog;
        dialog.show();
        Through through;
        dialog.filtered->installEventFilter(&through);
        dialog.filtered->installEventFilter(&dialog.handler); // runs first
        QTest::keyPress(dialog.filtered, Qt::Key(c.key), c.modifiers);
        QTest::keyRelease(dialog.filtered, Qt::Key(c.key), c.modifiers);
        if (c.forwarded) {
            EXPECT_EQ(dialog.presses, (QList<KeyDialog::Press>{{c.key, c.modifiers, false}}));
            EXPECT_EQ(dialog.filtered->value(), 50); // the spin box never saw it
            // Only the release reaches the control.
            EXPECT_EQ(through.keys,
                      (QList<std::pair<QEvent::Type, int>>{{QEvent::KeyRelease, c.key}}));
        } else {
            EXPECT_TRUE(dialog.presses.isEmpty());
            EXPECT_EQ(through.keys, (QList<std::pair<QEvent::Type, int>>{{QEvent::KeyPress, c.key},
                                                                        {QEvent::KeyRelease, c.key}}));
        }
    }
}

TEST(ArrowKeyHandlerTest, AutoRepeatIsForwardedAndAnUnfilteredControlKeepsItsArrows)
{
    KeyDialog dialog;
    dialog.show();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(dialog.filtered, &repeat);
    EXPECT_EQ(dialog.presses, (QList<KeyDialog::Press>{{Qt::Key_Up, Qt::NoModifier, true}}));
    EXPECT_EQ(dialog.filtered->value(), 50);

    // Page Up passes the filter: the spin box pages.
    QTest::keyClick(dialog.filtered, Qt::Key_PageUp);
    EXPECT_EQ(dialog.filtered->value(), 60);

    QTest::keyClick(dialog.plain, Qt::Key_Up);
    EXPECT_EQ(dialog.plain->value(), 51);
    EXPECT_EQ(dialog.presses.size(), 1);
}

} // namespace
