#pragma once

// Least forms of the help window and the support-data viewer, made and run
// through the dialog factory. Stand-ins: HelpDialog (hot keys, usage notes,
// about page) comes with the settings and help dialogs' own work, HelpData
// (the pasted report as a tree) with the image, art and support dialogs'
// work, each under this name.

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

// Reads a support data report from the clipboard and shows it.
class HelpData : public LeastDialog
{
    Q_OBJECT
public:
    explicit HelpData(QWidget *parent);
};
