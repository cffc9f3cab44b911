#pragma once

// The Macros dock in its least form. Stand-in: the macro buttons, their
// editor and their files come with the macros' own work.

#include <QDockWidget>

class MacroDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit MacroDock(QWidget *parent = nullptr);
    ~MacroDock() override;

    // Reloads the macros of the current device.
    void refresh();
    void retranslate();
};
