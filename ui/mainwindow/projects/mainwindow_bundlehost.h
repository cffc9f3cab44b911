#pragma once

// What a bundle import asks of the main window: its state stored and its
// device let go before the preferences are replaced, the material library
// list and the art browser brought up to date. Made as a child of the
// window, installed for as long as it lives.

#include "ui/dialogs/bundles/bundleimportactions.h"

#include <QObject>

class MainWindow;

class WindowBundleHost : public QObject, public BundleImportHost
{
public:
    explicit WindowBundleHost(MainWindow *window);
    ~WindowBundleHost() override;

    bool releasePreferences() override;
    void cutLibrariesChanged() override;
    void artLibraryAdded(ArtLibrary *library) override;

private:
    MainWindow *m_window; // the parent
};
