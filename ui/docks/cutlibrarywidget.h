#pragma once

// The Material Library dock in its least form: it takes every LaserEvent
// the main window handles, knows whether its library changed and saves it.
// Stand-in: the library files, the entry tree and the merge come with the
// cut library's own work, under these names.

#include <QDockWidget>

class CutLibraryWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit CutLibraryWidget(QWidget *parent = nullptr);
    ~CutLibraryWidget() override;

    bool event(QEvent *event) override;

    // Unsaved changes in the open library.
    bool isModified() const { return m_modified; }
    // Saves the library (saveAs: asks for a name); false when it failed.
    bool saveLibrary(bool saveAs);
    // The device's library file; an empty path closes the open one.
    void setDeviceLibrary(const QString &path);
    void unloadLibrary(bool offerRemoval);
    QString libraryPath() const { return m_path; }
    // Re-ranges and re-labels the unit field for the UI unit set.
    void refreshUnits();
    void retranslate();

    // The device switch: the window sets the flag before a switch and clears
    // it after, also when no device was chosen; a change noted meanwhile is
    // pending until then, and clearing the flag forgets it.
    void setDeviceSwitching(bool switching);
    bool deviceSwitching() const { return m_switching; }
    bool changePending() const { return m_changePending; }
    void setChangePending(bool pending) { m_changePending = pending; }

private:
    QString m_path;
    bool m_modified = false;
    bool m_switching = false;
    bool m_changePending = false;
};
