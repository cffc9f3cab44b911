#pragma once

// The "Material Library" dock: the current cut library as a tree of
// materials, thicknesses and entries, the actions on entries (create from
// the selected layer, edit, duplicate, delete, assign and link to a layer)
// and on the library as a file (choose from the list, load, save, save as,
// new, unload, rename, merge). The current library is appState().cutLibrary;
// every edit is saved to its file when it has one.
//
// It reaches the main window only through its CutLibraryHost (the selected
// layer, the status line) and LaserEvent.

#include "model/layers/cutsetting.h"

#include <QByteArray>
#include <QDockWidget>
#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

class CutLibrary;
class CutLibraryEntry;
class CutLibraryHost;
class LaserDevice;
class QTreeWidgetItem;

namespace Ui {
class CutLibraryWidget;
} // namespace Ui

class CutLibraryWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit CutLibraryWidget(QWidget *parent = nullptr);
    ~CutLibraryWidget() override;

    // Not owned; null answers "no layer" and shows no status message.
    void setHost(CutLibraryHost *host) { m_host = host; }

    // The 1018 notice refreshes the buttons; everything else goes to the dock.
    bool event(QEvent *event) override;

    // ---- the library as a file ----
    // Makes a library file current; an empty path asks for one. False when
    // nothing changed (cancelled, not loaded, or an unsaved library whose
    // save failed).
    bool openLibrary(const QString &path);
    void populateLibraryChoice();
    void syncLibraryChoice();
    // Empties the current library, saving it first when it has a file. A
    // failed save keeps the library and answers false.
    bool unloadLibrary(bool offerRemoval);
    bool saveLibrary(bool saveAs);
    void offerRemoveFromList(const QString &path);
    // Ties a library file to the current device and to the preferences' list.
    void setDeviceLibrary(const QString &path);
    QString defaultLibraryFolder() const;
    void retranslate();

    bool isModified() const;
    QString libraryPath() const;
    // Before an action that would drop unsaved library edits: asks whether
    // to save them (Save, Discard, Cancel) with question as the text, the
    // libraries kept for other devices included when allLibraries. True to
    // go on (nothing unsaved, saved, or discarded).
    bool askToSaveEdits(const QString &question, bool allLibraries);
    // Libraries whose save failed during a device switch, kept for their
    // devices.
    int keptLibraryCount() const { return int(m_kept.size()); }

    // ---- the tree ----
    void rebuildTree(bool expanded);
    // Re-ranges the thickness entry and re-labels the thickness items.
    void applyUnits();
    void refreshThicknessTexts();
    QTreeWidgetItem *insertEntryItem(CutLibraryEntry *entry, bool select, bool expand);
    QTreeWidgetItem *findEntryItem(const CutLibraryEntry *entry) const;
    void pruneEmptyItems();
    CutLibraryEntry *selectedEntry() const;
    // A thickness in millimetres as the tree shows it in the display units.
    static QString thicknessText(float thickness);
    // "1/8 in", "2 in"; empty when no fraction up to 64ths is within 1e-6.
    static QString formatInchFraction(double value);
    void applyEntryToLayer(bool link);

    Ui::CutLibraryWidget *form = nullptr;
    int editMode = 0; // 0 browsing, 1 creating, 2 editing names
    CutSetting pendingSettings;
    // Set by the main window around a device switch; the load-failure
    // question is shown at most once per switch.
    bool deviceSwitching = false;
    bool loadFailureShown = false;
    bool populating = false;
    bool renaming = false;

private slots:
    void on_pbCreate_clicked();
    void on_pbAssign_clicked();
    void on_pbLink_clicked();
    void on_pbEditMat_clicked();
    void on_pbEditDesc_clicked();
    void on_pbDelete_clicked();
    void on_pbOK_clicked();
    void on_pbCancel_clicked();
    void on_twCuts_itemSelectionChanged();
    void on_pbDuplicate_clicked();
    void on_pbLoad_clicked();
    void on_pbSaveAs_clicked();
    void on_pbSave_clicked();
    void on_leDescription_returnPressed();
    void on_cbNoThickness_clicked(bool checked);
    void on_pbNew_clicked();
    void on_pbMerge_clicked();
    void on_twCuts_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_cmbLibraryChoice_currentIndexChanged(int index);
    void on_pbUnload_clicked();
    void on_pbRename_clicked();
    void on_txtLibName_returnPressed();
    void on_cmbLibraryChoice_customContextMenuRequested(const QPoint &point);

private:
    QTreeWidgetItem *findOrCreateItem(QTreeWidgetItem *parent, const CutLibraryEntry *entry, int level,
                                      bool create, bool expand);
    void setEntryItem(QTreeWidgetItem *item, const CutLibraryEntry *entry);
    QIcon entryIcon(const CutLibraryEntry *entry) const;
    void setThicknessRanges();
    void setRenaming(bool on);
    void setTitleEnabled(bool on);
    void finishCreate();
    // Ends the edit page: back to the buttons, empty items pruned, saved.
    void finishEdit();
    // The shared end of a library that became current from its file.
    void adoptLibrary(const QString &path);
    // Tells about a file that was read only in part, once per open.
    void warnDamaged(const QString &path);
    // Names each value the library's entries held as they were read.
    void warnHeld(const QString &path);
    // The failure question of a library file that did not load.
    void askAboutFailedLoad(const QString &path, const CutLibrary &failed);

    // ---- which device a library belongs to ----
    // The device that was current when the current library became current;
    // null without one, or when that device has left the device list.
    LaserDevice *libraryDevice() const;
    void setLibraryDevice(LaserDevice *device);
    // A device switch is replacing the library of the device before: saved
    // to its file when it has unsaved edits, else kept for that device, so
    // that none of it passes to the new device. The current library is then
    // empty and the new device's.
    void releaseOtherDevicesLibrary();
    // The library kept for the current device under path, made current
    // again with its edits; false when there is none, or when the file has
    // changed since it was kept: the kept library then goes to outdated.
    bool takeBackKeptLibrary(const QString &path, std::unique_ptr<CutLibrary> *outdated);
    // Edits kept for a file that has changed since: the user may save them
    // under another name, else they are dropped.
    void offerToKeepOutdatedEdits(CutLibrary &edits);
    bool saveLibraryTo(CutLibrary &library, LaserDevice *device, bool saveAs);
    void tieLibrary(LaserDevice *device, const QString &path);

    struct KeptLibrary
    {
        LaserDevice *device = nullptr; // reached only through listedDevice
        QString deviceGuid;
        QByteArray fingerprint; // of the library's file when it was kept
        std::unique_ptr<CutLibrary> library;
    };

    CutLibraryHost *m_host = nullptr;
    LaserDevice *m_libraryDevice = nullptr; // reached only through listedDevice
    QString m_libraryDeviceGuid;
    std::vector<KeptLibrary> m_kept;
    QIcon m_iconImage;
    QIcon m_iconFill;
    QIcon m_iconLine;
};
