#pragma once

// The "Move" dock: the Move panel in any of the four dock areas, closable,
// movable and floatable. The main window keeps its state under
// "DockState_Move".

#include <QDockWidget>

class MoveLaserWidget;

class MoveLaserDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit MoveLaserDock(QWidget *parent = nullptr);
    ~MoveLaserDock() override;

    MoveLaserWidget *moveWidget() const { return m_widget; }
    // The title and the panel's texts in the language now in force.
    void retranslate();

private:
    MoveLaserWidget *m_widget = nullptr; // child of the dock
};
