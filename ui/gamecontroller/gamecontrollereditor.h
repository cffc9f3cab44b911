#pragma once

// The controller list: one row per controller of the manager with its name,
// whether it is active, and the names of the buttons held.

#include <QMap>
#include <QString>
#include <QWidget>

#include "ui/gamecontroller/gamecontroller.h"

class QTreeWidget;
class QTreeWidgetItem;

class GameControllerEditor : public QWidget
{
    Q_OBJECT
public:
    explicit GameControllerEditor(GameControllerManager *manager, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return treeWidget; }

public slots:
    // Rebuilds the rows from the manager's controllers.
    void listChanged();
    // Column 2 of the controller's row: the held buttons' names, each
    // followed by a space.
    void buttonEvent(GameController *controller, GameControllerState state, int button_index);

private:
    GameControllerManager *manager = nullptr; // not owned
    QTreeWidget *treeWidget = nullptr;
    QMap<QString, QTreeWidgetItem *> items; // owned by the tree
};
