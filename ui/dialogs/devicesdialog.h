#pragma once

// The device list: the user's configured machines, added by hand, found on
// the ports or through the bridge, edited, duplicated, renamed, given an
// icon, removed, reordered, made default, imported and exported. The dialog
// works on copies of the preferences' devices and hands them back only on
// OK (or just before an import); Cancel leaves the preferences as they were.

#include <QDialog>
#include <QList>
#include <QListWidgetItem>
#include <QModelIndex>
#include <QPixmap>

class AppPrefs;
class LaserDevice;
class QAction;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// One row of the device list: the device it shows (not owned) and its two
// lines.
class UserItem : public QListWidgetItem
{
public:
    explicit UserItem(LaserDevice *device) : device(device) {}
    // The text: the title over the subtitle.
    void updateText();

    LaserDevice *device = nullptr;
    QString title;
    QString subtitle;
};

// Ordering by name: display names compared exactly (case counts).
bool compareDeviceNames(const LaserDevice *a, const LaserDevice *b);

// A ".vtdev" file's devices into the preferences' list, for every road
// that imports one; a file that imports nothing says why in a box over
// parent. The last device imported, or null.
LaserDevice *importDeviceProfile(AppPrefs &prefs, const QString &path, QWidget *parent,
                                 QString *importedName = nullptr);

class DevicesDialog : public QDialog
{
    Q_OBJECT
public:
    // atStartup: opened by the start-up checks because no usable device exists.
    explicit DevicesDialog(QWidget *parent = nullptr, bool atStartup = false);
    ~DevicesDialog() override;
    bool atStartup() const { return m_atStartup; }

    // A row for the device (a refresh of item when given); none for a device
    // whose type or connection type is not registered. Null then.
    UserItem *setDeviceRow(LaserDevice *device, bool isDefault, UserItem *item = nullptr);

    // The working list (owned until the commit) and its default device.
    QList<LaserDevice *> devices;
    LaserDevice *defaultDevice = nullptr;

    // The form.
    QGroupBox *groupBox_2 = nullptr;
    QListWidget *lvDevices = nullptr;
    QLabel *lblSummary = nullptr;
    QLabel *lblSummary2 = nullptr;
    QPushButton *pbRemove = nullptr;
    QPushButton *pbExport = nullptr;
    QPushButton *pbImport = nullptr;
    QPushButton *pbMakeDefault = nullptr;
    QPushButton *pbAuto = nullptr;
    QPushButton *pbEdit = nullptr;
    QPushButton *pbAddNew = nullptr;
    QPushButton *pbBridge = nullptr;
    QPushButton *pbImportPrefs = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    QAction *actionDuplicate = nullptr;
    QAction *actionSetIcon = nullptr;
    QAction *actionRename = nullptr;
    QAction *actionRemoveIcon = nullptr;
    QAction *actionOrderByName = nullptr;
    QAction *actionOrderByType = nullptr;

    // The icon limits, pixels.
    static constexpr int kIconMinimum = 128;
    static constexpr int kIconMaximum = 1024;

    // The context menu's actions for the selection, in their order (a null
    // entry is the separator); what on_lvDevices_customContextMenuRequested
    // shows.
    QList<QAction *> contextActions() const;

    // OK: the commit needs the active device let go of first; while a job
    // holds it the dialog stays open with the reason shown.
    void accept() override;

public slots:
    void slot_firstTimer();
    void on_lvDevices_itemSelectionChanged();
    void on_pbAddNew_clicked();
    void on_pbEdit_clicked();
    void on_pbMakeDefault_clicked();
    void on_pbRemove_clicked();
    void on_DevicesDialog_accepted();
    void on_lvDevices_doubleClicked(const QModelIndex &index);
    void on_pbAuto_clicked();
    void on_pbImport_clicked();
    void on_pbExport_clicked();
    void on_pbImportPrefs_clicked();
    void on_pbBridge_clicked();
    void on_lvDevices_customContextMenuRequested(const QPoint &pos);
    void on_duplicate();
    void on_rename();
    void on_setIcon();
    void on_removeIcon();
    void on_orderByName();
    void on_orderByType();
    void on_lvDevices_rowsMoved();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadDevices();
    void fillList();
    void addDevice(LaserDevice *device);
    void clearWorkingList();
    UserItem *rowOf(const LaserDevice *device) const;
    LaserDevice *firstSelected() const;
    // Exactly one selected row's device, else null.
    LaserDevice *singleSelected() const;
    // A first machine that counts per minute switches the display units to
    // per minute.
    void switchUnitsForFoundDevice(bool listWasEmpty, bool perMinute, LaserDevice *device);
    // Before the commit: the window lets go of the device the active
    // protocol works on, whose record the commit deletes. false, after the
    // window's message, while a job runs or is paused.
    bool releaseActiveDevice();

    bool m_atStartup = false;
    bool m_committed = false;
    bool m_deviceReleased = false;
};
