#pragma once

// The base of the panels that control the machine head: every live panel is
// registered with the program's one tool model, so a change of the shared
// jog and go-to settings made in one panel reaches all the others.

#include <QWidget>

class ToolPosition;

class ControlWidgetBase : public QWidget
{
public:
    explicit ControlWidgetBase(QWidget *parent = nullptr);
    ~ControlWidgetBase() override;

    // sender is the panel that changed the shared settings; a panel other
    // than that one reloads its fields from them, the sender keeps its own.
    virtual void onToolSettingsChanged(QObject *sender) = 0;
    // Shows a machine position record.
    virtual void showToolPosition(const ToolPosition &position) = 0;
    // Connects the panel's buttons to the machine-control actions.
    virtual void connectMachineControl() = 0;
};
