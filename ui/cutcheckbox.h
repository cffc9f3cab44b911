#pragma once

#include <QCheckBox>

class QTreeWidgetItem;

// A switch cell of a layer row (column 3 frame, 4 output, 5 show, 6 air).
// A user's click becomes one undo command; while updating is set the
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
