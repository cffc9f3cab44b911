#pragma once

// Stand-in for the base of the jog panels until the jog dialogs replace it:
// the widget the head model tells of settings changes.

#include <QWidget>

// A panel registers with the program's head model for as long as it exists.
class ControlWidgetBase : public QWidget
{
public:
    explicit ControlWidgetBase(QWidget *parent = nullptr);
    ~ControlWidgetBase() override;

    // sender is whoever changed the settings; a panel that is the sender
    // keeps what it shows.
    virtual void onToolSettingsChanged(QObject *sender) = 0;
};
