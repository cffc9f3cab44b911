// Turns a drag and drop in the layer table into one move of a top-level row
// and its itemMoved report, never the base class's reparenting or copying.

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
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    const int from = dragged ? indexOfTopLevelItem(dragged) : -1;
    const int to = target ? indexOfTopLevelItem(target) : -1;
    dragged = nullptr;
    // The base class would reparent or copy; rows only ever move here.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    moveTopLevelRow(from, to);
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
