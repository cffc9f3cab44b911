// The controller list's rows and held-button text, and the readings'
// meta-types for queued connections.

#include "ui/gamecontroller/gamecontrollereditor.h"

#include <QCoreApplication>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct Pad
{
    Pad(GameControllerManager &manager, const QString &id, const QString &name, bool active)
    {
        controller.id = id;
        controller.name = name;
        controller.active = active;
        controller.buttonCount = 3;
        controller.buttonNames = {"A", "B", "C"};
        manager.byId.insert(id, &controller);
    }
    GameController controller;
};

GameControllerState pressed(QList<bool> buttons)
{
    GameControllerState state;
    state.buttons = buttons;
    return state;
}

} // namespace

TEST(GameControllerEditor, RowsByIdAndTheHeldButtonsNames)
{
    GameControllerManager manager;
    Pad second(manager, "b", "Second Pad", false);
    Pad first(manager, "a", "First Pad", true);
    GameControllerEditor editor(&manager);
    QObject::connect(&manager, &GameControllerManager::changed, &editor, &GameControllerEditor::listChanged);
    QObject::connect(&manager, &GameControllerManager::button_event, &editor, &GameControllerEditor::buttonEvent);
    emit manager.changed();
    QTreeWidget *tree = editor.tree();
    EXPECT_EQ(tree->columnCount(), 3);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "First Pad");
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "Active");
    EXPECT_EQ(tree->topLevelItem(1)->text(1), "inactive");

    const struct
    {
        QList<bool> buttons;
        const char *shown;
    } cases[] = {
        {{true, false, true}, "A C "},
        {{false, true, false}, "B "},
        {{true, true, true, true}, "A B C "}, // beyond the button count: ignored
        {{true}, "A "},                      // a shorter reading
        {{false, false, false}, ""},
    };
    for (const auto &c : cases) {
        emit manager.button_event(&first.controller, pressed(c.buttons), 0);
        EXPECT_EQ(tree->topLevelItem(0)->text(2), c.shown);
    }
    EXPECT_EQ(tree->topLevelItem(1)->text(2), "");

    // A controller without a row is ignored; a new list forgets the rows.
    GameController stranger;
    stranger.id = "z";
    editor.buttonEvent(&stranger, pressed({true}), 0);
    manager.byId.remove("a");
    emit manager.changed();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    editor.buttonEvent(&first.controller, pressed({true}), 0);
    EXPECT_EQ(tree->topLevelItem(0)->text(2), "");
}

TEST(GameControllerEditor, ReadingsCrossThreadsByValue)
{
    registerGameControllerTypes();
    EXPECT_TRUE(QMetaType::fromName("GameControllerState").isValid());
    EXPECT_TRUE(QMetaType::fromName("GameController*").isValid());

    GameController controller;
    QThread thread;
    QObject sender;
    sender.moveToThread(&thread);
    GameControllerState received;
    int button = -1;
    QObject::connect(&controller, &GameController::button_event, &controller,
                     [&](GameControllerState state, int index) {
                         received = state;
                         button = index;
                     });
    thread.start();
    GameControllerState state;
    state.buttons = {false, true};
    state.switches = {4};
    state.axes = {-0.5};
    QMetaObject::invokeMethod(&sender, [&controller, state] { emit controller.button_event(state, 1); });
    for (int i = 0; i < 200 && button < 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    thread.quit();
    thread.wait();
    EXPECT_EQ(button, 1);
    EXPECT_EQ(received.buttons, (QList<bool>{false, true}));
    EXPECT_EQ(received.switches, QList<int32_t>{4});
    EXPECT_EQ(received.axes, QList<double>{-0.5});
}
