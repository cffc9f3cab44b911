// Turns a drag and drop in the tree into one move of a top-level row and its
// itemMoved report, never the base class's reparenting or copying.

#include "ui/widgets/qdragtreewidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>

QDragTreeWidget::QDragTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

QDragTreeWidget::~QDragTreeWidget() = default;

void QDragTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    dragged = currentItem();
    QTreeWidget::dragEnterEvent(event);
}

void QDragTreeWidget::dropEvent(QDropEvent *event)
{
    // The base class would reparent or copy; rows only ever move here.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    const QModelIndex target = indexAt(event->position().toPoint());
    if (!target.isValid() || !dragged)
        return;
    // A child row, or an item the owner has since removed, is not a top-level
    // row; the look-up compares pointers only, so a stale one is harmless.
    const int from = indexOfTopLevelItem(dragged);
    if (from < 0)
        return;
    // A drop on a child row aims at that child's row within its parent.
    if (moveTopLevelRow(from, target.row()))
        dragged = nullptr;
}

bool QDragTreeWidget::moveTopLevelRow(int from, int to)
{
    const int n = topLevelItemCount();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return false;
    // Cell widgets do not survive taking the item out; the move's handler
    // rebuilds the rows anyway.
    QTreeWidgetItem *item = takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    setCurrentItem(item);
    emit itemMoved(from, to);
    return true;
}
