#pragma once

// A drag and drop over a reorderable tree's own rows as the user's mouse
// makes it: the pressed row becomes current, the drag enters and drops at a
// row's centre (or below the last row when none is given), in viewport
// coordinates. The handlers are reached directly: outside a real drag Qt
// hands a drop only to the widget that accepted the drag's entry, and an
// internal-move view accepts only drags that it started itself.

#include "ui/widgets/qdragtreewidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

struct TreeDragAccess : QDragTreeWidget
{
    static void enter(QDragTreeWidget *tree, QDragEnterEvent *e) { (tree->*(&TreeDragAccess::dragEnterEvent))(e); }
    static void drop(QDragTreeWidget *tree, QDropEvent *e) { (tree->*(&TreeDragAccess::dropEvent))(e); }
};

inline void dragTreeRow(QDragTreeWidget *tree, QTreeWidgetItem *pressed, QTreeWidgetItem *onto, bool enter = true)
{
    if (pressed)
        tree->setCurrentItem(pressed);
    const QPoint at = onto ? tree->visualItemRect(onto).center() : QPoint(4, tree->viewport()->height() - 2);
    QMimeData data;
    if (enter) {
        QDragEnterEvent e(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        TreeDragAccess::enter(tree, &e);
    }
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    TreeDragAccess::drop(tree, &drop);
}
