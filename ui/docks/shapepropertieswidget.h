#pragma once

// The Shape Properties dock in its least form: it takes the selection and
// shape-edit events the main window hands it. Stand-in: the property rows
// and their undo steps come with the shape properties panel's own work.

#include <QDockWidget>

class ShapePropertiesWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit ShapePropertiesWidget(QWidget *parent = nullptr);
    ~ShapePropertiesWidget() override;

    // LaserEvent 1013 (selection changed) and 1014 (shapes edited), then the
    // dock's own handling.
    bool event(QEvent *event) override;
    void refresh();
    void retranslate();
};
