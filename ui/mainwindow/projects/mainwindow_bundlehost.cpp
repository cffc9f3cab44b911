// The main window's answers to the bundle import.

#include "ui/mainwindow/projects/mainwindow_bundlehost.h"

#include "ui/docks/artbrowser.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/mainwindow/mainwindow.h"

WindowBundleHost::WindowBundleHost(MainWindow *window) : QObject(window), m_window(window)
{
    setBundleImportHost(this);
}

WindowBundleHost::~WindowBundleHost()
{
    if (bundleImportHost() == this)
        setBundleImportHost(nullptr);
}

bool WindowBundleHost::releasePreferences()
{
    // Stored with a dated backup of the previous file, as on every save.
    m_window->storeUiSettings();
    return m_window->releaseDeviceForPreferences();
}

void WindowBundleHost::cutLibrariesChanged()
{
    if (CutLibraryWidget *dock = m_window->cutLibraryDock())
        dock->populateLibraryChoice();
}

void WindowBundleHost::artLibraryAdded(ArtLibrary *library)
{
    if (auto *browser = m_window->findChild<ArtBrowser *>())
        browser->insertLibraryItem(library, false);
}
