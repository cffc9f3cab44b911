#pragma once

// The Variable Text dock in its least form. Stand-in: the serial fields, the
// CSV file and its test come with the variable-text panel's own work.

#include <QDockWidget>

class VariableTextWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit VariableTextWidget(QWidget *parent = nullptr);
    ~VariableTextWidget() override;

    // Shows the program's variable-text record again (after a load or an
    // advance); writes nothing back.
    void refresh();
    void retranslate();
};
