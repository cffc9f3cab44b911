#pragma once

// The layer list's table: a flat tree whose top-level rows the user reorders
// by dragging, leaving the reordering of the layers to its listener.

#include <QTreeWidget>

class QTreeWidgetItem;

// A drop on another top-level row moves the dragged row there and reports
// both row numbers. Drops on the same row, or of child items, change nothing.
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
