#pragma once

// The mode cell of the layer list's rows, which turns a user's choice into
// one undo command on the row's layer.

#include <QComboBox>

class QTreeWidgetItem;

// While updating is set the program is writing and nothing is recorded.
class CutComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CutComboBox(QWidget *parent = nullptr);
    ~CutComboBox() override;

    QTreeWidgetItem *item = nullptr; // the row, owned by the table
    int column = 2;
    bool updating = false;

public slots:
    void changeItem(int index);

protected:
    // The wheel scrolls the table, never the mode.
    void wheelEvent(QWheelEvent *event) override;
};
