/*
 * Shows the manager's controllers as tree rows and keeps a map from controller id to row.
 * listChanged builds the rows that buttonEvent later fills, so an event for a controller not yet
 * listed is ignored.
 */
#include "ui/gamecontroller/gamecontrollereditor.h"

#include <QTreeWidget>
#include <QVBoxLayout>

GameControllerEditor::GameControllerEditor(GameControllerManager *manager, QWidget *parent)
    : QWidget(parent), manager(manager)
{
    auto *layout = new QVBoxLayout(this);
    treeWidget = new QTreeWidget(this);
    treeWidget->setColumnCount(3);
    layout->addWidget(treeWidget);
}

void GameControllerEditor::listChanged()
{
    treeWidget->clear();
    // Clearing the tree deleted the rows, so the pointers to them must go too.
    items.clear();
    if (!manager)
        return;
    for (GameController *controller : manager->controllers()) {
        auto *item = new QTreeWidgetItem(treeWidget);
        item->setText(0, controller->name);
        item->setText(1, controller->active ? tr("Active") : tr("inactive"));
        items.insert(controller->id, item);
    }
}

void GameControllerEditor::buttonEvent(GameController *controller, GameControllerState state, int)
{
    QTreeWidgetItem *item = controller ? items.value(controller->id) : nullptr;
    if (!item)
        return;
    QString held;
    // Bounded by both counts, as a reading may hold fewer buttons than the controller declares.
    for (int i = 0; i < controller->buttonCount && i < state.buttons.size(); ++i)
        if (state.buttons.at(i))
            held += controller->buttonNames.value(i) + QLatin1Char(' ');
    item->setText(2, held);
}
