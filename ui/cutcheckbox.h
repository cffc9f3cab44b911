#pragma once

// The switch cells of the layer list's rows, which turn a user's click into
// one undo command on the row's layer.

#include <QCheckBox>

class QTreeWidgetItem;

// Column 3 frame, 4 output, 5 show, 6 air. While updating is set the
// program is writing and nothing is recorded.
class CutCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CutCheckBox(QWidget *parent = nullptr);
    ~CutCheckBox() override;

    QTreeWidgetItem *item = nullptr; // the row, owned by the table
    int column = 4;
    bool updating = false;

public slots:
    void checkChanged(int state);
};
