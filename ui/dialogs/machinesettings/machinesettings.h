#pragma once

// The settings the controller itself keeps (a GRBL board's "$" settings, a
// DSP controller's user and vendor parameters), read through the protocol
// into a property grid, edited there and written back: only what the user
// changed, after a backup of the values as read, and the connection
// restarted after a good write. The values also go to and come from
// ".vtset" files and the machine's backups. The vendor group opens only
// after a safety question, asked until the user agrees once in a run.

#include "CoreGui/laser/controllersetting.h"
#include "CoreGui/laser/machinesettingvalues.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <memory>

class Protocol;
class QTreeWidgetItem;

namespace Ui {
class MachineSettings;
}

class MachineSettings : public QDialog
{
    Q_OBJECT
public:
    // The first read is queued, so it runs once the dialog's loop has
    // started; the protocol (not owned, may be null) is the controller's.
    MachineSettings(QWidget *parent, Protocol *protocol);
    ~MachineSettings() override;

    // Null once the protocol is gone: a reconnect or device switch
    // elsewhere frees it while the dialog is open, and the dialog says so.
    Protocol *protocol() const { return m_protocol.data(); }
    void setProtocol(Protocol *protocol);

    Ui::MachineSettings *form() const { return ui.get(); }

    // Writes a ".vtset" file of the values as shown, or of the values as
    // last read from (or written to) the controller; false when the file
    // could not be written (the system's reason in reason), which then stays
    // as it was.
    bool saveToFile(const QString &path, bool rememberFolder, bool fromSnapshot, QString *reason = nullptr);
    // Applies a ".vtset" file of this controller's kind over a fresh read;
    // what differs is marked changed, what cannot apply is skipped and
    // logged. keepFolder leaves "LastMachineSettingsPath" alone.
    void loadFromFile(const QString &path, bool keepFolder = false);
    // A backup of the values as read into the current device's backup
    // folder; nothing for a device without a GUID.
    void backupSettings();

    // The grid row of a setting (the vendor group under kVendorGroupKey).
    QTreeWidgetItem *propertyOf(int32_t key) const { return m_properties.value(key); }
    const MachineSettingValues &values() const { return m_values; }
    const MachineSettingValues &snapshot() const { return m_snapshot; }
    bool isChanged(int32_t key) const { return m_changed.value(key); }

    // The run-wide safety question: armed at start-up, disarmed by the
    // user's Yes.
    static bool vendorWarningArmed();
    static void setVendorWarningArmed(bool armed);

    void done(int result) override;

public slots:
    void on_pbRead_clicked();
    void on_pbWrite_clicked();
    void on_pbCalibrate_clicked();
    void valueChanged(QTreeWidgetItem *property, const QVariant &value);
    void expanded(QTreeWidgetItem *item);
    void on_pbSave_clicked();
    void on_pbLoad_clicked();
    void on_pbLoadBackup_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearGrid();
    QTreeWidgetItem *buildProperty(const ControllerSetting &row, const QVariant &value);
    void setStatus(const QString &text);
    void protocolGone();
    bool hasChanges() const;
    // Write's work: the backup, then what changed; false when nothing was
    // written (no protocol, nothing read, or the controller refused).
    bool writeChanges();
    // The key's row of the table, or null.
    const ControllerSetting *rowOf(int32_t key) const;

    std::unique_ptr<Ui::MachineSettings> ui;
    QPointer<Protocol> m_protocol;
    QMetaObject::Connection m_protocolWatch;
    QList<ControllerSetting> m_table;
    MachineSettingValues m_values;
    MachineSettingValues m_snapshot;
    QMap<int32_t, bool> m_changed;
    QMap<QTreeWidgetItem *, int32_t> m_keys;
    QMap<int32_t, QTreeWidgetItem *> m_properties;
    QMap<int32_t, int> m_rows;
    QList<QTreeWidgetItem *> m_gated; // the vendor groups, behind the safety question
    bool m_firstShow = true;
};
