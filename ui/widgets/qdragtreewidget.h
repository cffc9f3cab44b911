#pragma once

// A flat tree whose top-level rows the user reorders by dragging, leaving the
// reordering of the records behind the rows to its listener (the layer list,
// the saved positions).

#include <QTreeWidget>

class QTreeWidgetItem;

// A drop on another row moves the dragged top-level row to that row's number
// (a child's row within its parent) and reports both row numbers. Drops on
// the same row, below the last one, beyond the last top-level row, or of
// child items, change nothing; the dragged item is then kept until the next
// drag enter.
class QDragTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit QDragTreeWidget(QWidget *parent = nullptr);
    ~QDragTreeWidget() override;

    // Moves the top-level row from to the place of row to, as a drop does;
    // false (nothing moved, nothing emitted) for equal or invalid rows.
    bool moveTopLevelRow(int from, int to);

signals:
    void itemMoved(int oldRow, int newRow);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidgetItem *dragged = nullptr;
};
