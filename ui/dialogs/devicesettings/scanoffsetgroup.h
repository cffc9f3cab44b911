#pragma once

// The device settings' group "Scanning Offset Adjust": the two scanning-offset
// tables of a device (one per laser) edited on working copies, exchanged with
// the controller, and imported from or exported to .vtso files. The device
// settings dialog places it on its "Basic Settings" tab, loads it on show and
// saves it on accept; nothing reaches the device in between, except a table
// written to the controller.

#include "model/document/scanoffset.h"

#include <QGroupBox>
#include <QList>

class LaserDevice;
class Protocol;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class Units;

class ScanOffsetGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit ScanOffsetGroup(QWidget *parent = nullptr);
    ~ScanOffsetGroup() override;

    // The units the table and the entry dialog show: the interface units
    // (the set the device settings preview) unless another set is given.
    void setUnits(const Units *units);

    // At show: the device's switch and both tables copied, laser 1 shown,
    // Read and Write shown only when the protocol exchanges tables. The
    // protocol may be null.
    void load(const LaserDevice &device, Protocol *protocol);
    // On accept: the switch and both working tables into the device.
    void save(LaserDevice &device) const;

    // The working table of laser 0 or 1, and the one shown.
    const QList<ScanOffset> &offsets(int laser) const { return laser == 1 ? m_laser2 : m_laser1; }
    int shownLaser() const { return m_shownLaser; }

    // Into the shown table at the first row whose speed is not below the
    // entry's; a row of exactly that speed is replaced.
    void insertScanOffset(const ScanOffset &entry);
    // The rows of the shown table, refilled from scratch.
    void fillScanOffsetTree();
    // False when the user refuses an entry whose line shift looks like
    // millimetres typed as inches.
    bool confirmScanOffset(const ScanOffset &entry);
    void deleteSelectedScanOffsets();
    void importScanOffsets();
    void exportScanOffsets();

    // The large-offset question asks until the user silences it; on at every
    // program start (tests switch it back on).
    static bool largeOffsetWarning();
    static void setLargeOffsetWarning(bool on);

    QCheckBox *cbEnableReverseInterval = nullptr;
    QRadioButton *rbLaser1Offsets = nullptr;
    QRadioButton *rbLaser2Offsets = nullptr;
    QTreeWidget *twScanOffset = nullptr;
    QPushButton *pbAddOffset = nullptr;
    QPushButton *pbDeleteOffset = nullptr;
    QPushButton *pbReadOffsets = nullptr;
    QPushButton *pbImportOffsets = nullptr;
    QPushButton *pbExportOffsets = nullptr;
    QPushButton *pbWriteOffsets = nullptr;

private slots:
    void on_rbLaser1Offsets_toggled(bool checked);
    void on_twScanOffset_itemSelectionChanged();
    void on_pbAddOffset_clicked();
    void on_twScanOffset_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_pbDeleteOffset_clicked();
    void on_pbReadOffsets_clicked();
    void on_pbWriteOffsets_clicked();
    void on_pbImportOffsets_clicked();
    void on_pbExportOffsets_clicked();

private:
    QList<ScanOffset> &shown() { return m_shownLaser == 1 ? m_laser2 : m_laser1; }
    // The row edited in the entry dialog; false when it was cancelled or refused.
    bool askEntry(ScanOffset &entry);
    const Units &units() const;
    // What the controller's own table holds; none without a protocol.
    ScanOffsetCapacity capacity() const;

    const Units *m_units = nullptr;
    Protocol *m_protocol = nullptr;
    QList<ScanOffset> m_laser1;
    QList<ScanOffset> m_laser2;
    int m_shownLaser = 0;
};
