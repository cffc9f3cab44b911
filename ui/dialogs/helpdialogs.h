#pragma once

// Least form of the help window, made and run through the dialog factory:
// HelpDialog (hot keys, usage notes, about page) comes with the settings and
// help dialogs' own work, under this name.

#include "ui/dialogs/dialogfactory.h"

// The help window's tabs by index: 0 hot keys, 1 usage notes, 2 about.
class HelpDialog : public LeastDialog
{
    Q_OBJECT
public:
    static constexpr int kNotesTab = 1;
    static constexpr int kAboutTab = 2;

    explicit HelpDialog(QWidget *parent);

    // Choose the tab shown first.
    void showAboutTab() { m_currentTab = kAboutTab; }
    void showNotesTab() { m_currentTab = kNotesTab; }
    int currentTab() const { return m_currentTab; }

private:
    int m_currentTab = kNotesTab; // the form's current tab after construction
};
