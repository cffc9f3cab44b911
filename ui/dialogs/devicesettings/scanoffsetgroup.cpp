// The scanning-offset group: the form, the table in display units, the
// sorted insert, editing and deleting by speed, the large-offset question,
// the controller's table and the .vtso files.

#include "ui/dialogs/devicesettings/scanoffsetgroup.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "app/core/units.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/scanoffsetfile.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/job/reverseintervalitementry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The group is part of the device settings form and shares its translations.
QString formText(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("DeviceSettingsDialog", text, disambiguation);
}

// Above this much line shift per mm/s of speed an inch entry looks like
// millimetres typed into inch boxes.
constexpr float kLargeOffsetRatio = 0.004f;

bool &largeOffsetWarningFlag()
{
    static bool on = true;
    return on;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QString startFolder()
{
    const AppPrefs *prefs = appState().prefs;
    return prefs ? prefs->lastExportPath : QString();
}

// Lengths show three decimals in millimetres, five in inches.
int lengthDecimals(const Units &u)
{
    return (u.mode == 0 || u.mode == 1) ? 3 : 5;
}

QString fileFilter()
{
    return formText("Scanning Offsets (*.vtso)");
}
} // namespace

ScanOffsetGroup::ScanOffsetGroup(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("grpScanCompensation"));
    setTitle(formText("Scanning Offset Adjust"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 5, 2, 1);

    cbEnableReverseInterval = new QCheckBox(formText("Enable Scanning Offset Adjustment"), this);
    cbEnableReverseInterval->setObjectName(QStringLiteral("cbEnableReverseInterval"));
    column->addWidget(cbEnableReverseInterval);

    auto *lasers = new QHBoxLayout;
    rbLaser1Offsets = new QRadioButton(formText("Laser 1"), this);
    rbLaser1Offsets->setObjectName(QStringLiteral("rbLaser1Offsets"));
    rbLaser1Offsets->setChecked(true);
    rbLaser2Offsets = new QRadioButton(formText("Laser 2"), this);
    rbLaser2Offsets->setObjectName(QStringLiteral("rbLaser2Offsets"));
    lasers->addWidget(rbLaser1Offsets);
    lasers->addWidget(rbLaser2Offsets);
    column->addLayout(lasers);

    twScanOffset = new QTreeWidget(this);
    twScanOffset->setObjectName(QStringLiteral("twScanOffset"));
    twScanOffset->setColumnCount(3);
    twScanOffset->setRootIsDecorated(false);
    twScanOffset->setSelectionMode(QAbstractItemView::ExtendedSelection);
    twScanOffset->header()->setMinimumSectionSize(30);
    twScanOffset->header()->setDefaultSectionSize(50);
    twScanOffset->setHeaderLabels({formText("Speed", "laser movement speed"),
                                   formText("Line Shift", "amount to shift each line relative to previous"),
                                   formText("Initial Offset", "amount to offset the entire scan")});
    for (int c = 0; c < 3; ++c)
        twScanOffset->setColumnWidth(c, 100);
    column->addWidget(twScanOffset);

    auto *edit = new QHBoxLayout;
    pbAddOffset = button(this, "pbAddOffset", formText("Add"));
    pbDeleteOffset = button(this, "pbDeleteOffset", formText("Delete"));
    pbReadOffsets = button(this, "pbReadOffsets", formText("Read"));
    pbReadOffsets->setToolTip(formText("Read offsets from the controller, if supported"));
    edit->addWidget(pbAddOffset);
    edit->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    edit->addWidget(pbDeleteOffset);
    edit->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    edit->addWidget(pbReadOffsets);
    column->addLayout(edit);

    auto *files = new QHBoxLayout;
    pbImportOffsets = button(this, "pbImportOffsets", formText("Import"));
    pbExportOffsets = button(this, "pbExportOffsets", formText("Export"));
    pbWriteOffsets = button(this, "pbWriteOffsets", formText("Write"));
    pbWriteOffsets->setToolTip(formText("Write offsets to the controller, if supported"));
    files->addWidget(pbImportOffsets);
    files->addWidget(pbExportOffsets);
    files->addWidget(pbWriteOffsets);
    column->addLayout(files);

    QMetaObject::connectSlotsByName(this);
    // Nothing is selected in an empty table.
    pbDeleteOffset->setEnabled(false);
}

ScanOffsetGroup::~ScanOffsetGroup() = default;

void ScanOffsetGroup::setUnits(const Units *units)
{
    m_units = units;
    fillScanOffsetTree();
}

const Units &ScanOffsetGroup::units() const
{
    return m_units ? *m_units : appState().uiUnits;
}

bool ScanOffsetGroup::largeOffsetWarning()
{
    return largeOffsetWarningFlag();
}

void ScanOffsetGroup::setLargeOffsetWarning(bool on)
{
    largeOffsetWarningFlag() = on;
}

void ScanOffsetGroup::load(const LaserDevice &device, Protocol *protocol)
{
    m_protocol = protocol;
    m_laser1 = device.reverseIntervals;
    m_laser2 = device.reverseIntervals2;
    cbEnableReverseInterval->setChecked(device.reverseIntervalCompensation);
    const bool exchange = protocol && protocol->canReadScanOffsets();
    pbReadOffsets->setVisible(exchange);
    pbWriteOffsets->setVisible(exchange);
    m_shownLaser = 0;
    rbLaser1Offsets->setChecked(true);
    fillScanOffsetTree();
}

void ScanOffsetGroup::save(LaserDevice &device) const
{
    device.reverseIntervalCompensation = cbEnableReverseInterval->isChecked();
    device.reverseIntervals = m_laser1;
    device.reverseIntervals2 = m_laser2;
}

void ScanOffsetGroup::fillScanOffsetTree()
{
    const Units &u = units();
    const QLocale locale = QLocale::system();
    const int decimals = lengthDecimals(u);
    twScanOffset->clear();
    for (const ScanOffset &e : std::as_const(shown())) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, locale.toString(double(e.speed) * u.speedFactor, 'f', 1));
        item->setText(1, locale.toString(double(e.lineShift) * u.lengthFactor, 'f', decimals));
        item->setText(2, locale.toString(double(e.startAdjust) * u.lengthFactor, 'f', decimals));
        item->setData(0, Qt::UserRole, e.speed);
        twScanOffset->addTopLevelItem(item);
    }
    on_twScanOffset_itemSelectionChanged();
}

void ScanOffsetGroup::insertScanOffset(const ScanOffset &entry)
{
    QList<ScanOffset> &list = shown();
    qsizetype at = 0;
    while (at < list.size() && list[at].speed < entry.speed)
        ++at;
    if (at < list.size() && list[at].speed == entry.speed)
        list[at] = entry;
    else
        list.insert(at, entry);
}

bool ScanOffsetGroup::confirmScanOffset(const ScanOffset &entry)
{
    const int mode = units().mode;
    if (!largeOffsetWarning() || mode < 2 || mode > 5)
        return true;
    if (!(entry.lineShift / entry.speed > kLargeOffsetRatio))
        return true;
    const int choice = showAlertChoiceWarning(
        formText("Large offset entered"),
        formText("You have entered a large offset, and your units are set to inches.\nIf you are entering offsets "
           "provided with a machine, they are\nlikely in mm, and should be entered with Vantor set to mm.\n\n"
           "Do you wish to continue?"),
        formText("Yes, continue"), formText("No, cancel"), formText("Don't show this again."), 2, this);
    if (choice == 1)
        return false;
    if (choice != 0)
        setLargeOffsetWarning(false);
    return true;
}

ScanOffsetCapacity ScanOffsetGroup::capacity() const
{
    return m_protocol ? m_protocol->scanOffsetCapacity() : ScanOffsetCapacity();
}

bool ScanOffsetGroup::askEntry(ScanOffset &entry)
{
    auto dialog = makeDialog<ReverseIntervalItemEntry>(this, &units());
    // A controller that keeps the table takes no length its registers cannot hold.
    const ScanOffsetCapacity held = capacity();
    if (held.rows > 0)
        dialog->setLengthRange(held.lowestMm(), held.highestMm());
    dialog->entry = entry;
    if (execDialog(*dialog) != QDialog::Accepted)
        return false;
    if (!confirmScanOffset(dialog->entry))
        return false;
    entry = dialog->entry;
    return true;
}

void ScanOffsetGroup::on_rbLaser1Offsets_toggled(bool checked)
{
    m_shownLaser = checked ? 0 : 1;
    fillScanOffsetTree();
}

void ScanOffsetGroup::on_twScanOffset_itemSelectionChanged()
{
    pbDeleteOffset->setEnabled(!twScanOffset->selectedItems().isEmpty());
}

void ScanOffsetGroup::on_pbAddOffset_clicked()
{
    const ScanOffsetCapacity held = capacity();
    if (held.rows > 0 && shown().size() >= held.rows) {
        showAlertWarning(formText("Add Scanning Offset"),
                         formText("The controller holds at most %1 scanning offsets. Edit or delete a row "
                                  "to make room.")
                             .arg(held.rows),
                         false, false, this);
        return;
    }
    ScanOffset entry{100.0f, 0.0f, 0.0f};
    if (!askEntry(entry))
        return;
    insertScanOffset(entry);
    fillScanOffsetTree();
}

void ScanOffsetGroup::on_twScanOffset_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    const float speed = item->data(0, Qt::UserRole).toFloat();
    QList<ScanOffset> &list = shown();
    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size() && found < 0; ++i)
        if (list[i].speed == speed)
            found = i;
    if (found < 0)
        return;
    ScanOffset entry = list[found];
    if (!askEntry(entry))
        return;
    list.removeAt(found);
    insertScanOffset(entry);
    fillScanOffsetTree();
}

void ScanOffsetGroup::deleteSelectedScanOffsets()
{
    QList<ScanOffset> &list = shown();
    const QList<QTreeWidgetItem *> selected = twScanOffset->selectedItems();
    for (const QTreeWidgetItem *item : selected) {
        const float speed = item->data(0, Qt::UserRole).toFloat();
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].speed == speed) {
                list.removeAt(i);
                break;
            }
    }
    fillScanOffsetTree();
}

void ScanOffsetGroup::on_pbDeleteOffset_clicked()
{
    deleteSelectedScanOffsets();
}

void ScanOffsetGroup::on_pbReadOffsets_clicked()
{
    QList<ScanOffset> read;
    if (!m_protocol || !m_protocol->readScanOffsets(read))
        return;
    m_laser1 = read;
    m_shownLaser = 0;
    rbLaser1Offsets->setChecked(true);
    cbEnableReverseInterval->setChecked(!read.isEmpty());
    fillScanOffsetTree();
}

void ScanOffsetGroup::on_pbWriteOffsets_clicked()
{
    // Laser 1's table, whichever is shown: the controllers hold one table.
    if (!m_protocol)
        return;
    const QString title = formText("Write Scanning Offsets");
    const QString failed = formText("The scanning offsets could not be written to\n%1").arg(formText("the controller"));
    const ScanOffsetCapacity held = capacity();
    const qsizetype sent = held.rows > 0 ? std::min<qsizetype>(m_laser1.size(), held.rows) : m_laser1.size();
    QStringList outside;
    for (qsizetype i = 0; i < sent; ++i)
        if (held.rows > 0 && !held.holds(m_laser1[i]))
            outside << QString::number(i + 1);
    if (!outside.isEmpty()) {
        // Refused before anything is sent, so the controller keeps its own table.
        const Units &u = units();
        const QLocale locale = QLocale::system();
        const int decimals = lengthDecimals(u);
        showAlertCritical(title,
                          failed + QStringLiteral("\n\n")
                              + formText("These rows hold a line shift or initial offset outside what the controller "
                                           "stores (%2 to %3 %4): %1")
                                    .arg(outside.join(QStringLiteral(", ")),
                                         locale.toString(held.lowestMm() * u.lengthFactor, 'f', decimals),
                                         locale.toString(held.highestMm() * u.lengthFactor, 'f', decimals),
                                         u.lengthAbbrev),
                          false, false, this);
        return;
    }
    if (!m_protocol->writeScanOffsets(m_laser1)) {
        showAlertCritical(title, failed, false, false, this);
        return;
    }
    if (sent + 1 == m_laser1.size())
        showAlertWarning(title,
                         formText("The controller holds at most %1 scanning offsets: row %2 of the table was not "
                                  "written.")
                             .arg(held.rows)
                             .arg(sent + 1),
                         false, false, this);
    else if (sent < m_laser1.size())
        showAlertWarning(title,
                         formText("The controller holds at most %1 scanning offsets: rows %2 to %3 of the table "
                                  "were not written.")
                             .arg(held.rows)
                             .arg(sent + 1)
                             .arg(m_laser1.size()),
                         false, false, this);
}

void ScanOffsetGroup::on_pbImportOffsets_clicked()
{
    importScanOffsets();
}

void ScanOffsetGroup::on_pbExportOffsets_clicked()
{
    exportScanOffsets();
}

void ScanOffsetGroup::exportScanOffsets()
{
    if (shown().isEmpty())
        return;
    const QStringList names = getFileNameExt(this, formText("Export Scanning Offsets"), fileFilter(), startFolder(),
                                             FileDialogSaveFile, QString(), QStringLiteral("vtso"));
    if (names.isEmpty() || names.first().isEmpty())
        return;
    // Whole or not at all: an existing file stays as it was when this fails.
    QString reason;
    if (!writeFileAtomically(names.first(), scanOffsetFileBytes(shown()), &reason))
        showAlertCritical(
            formText("Export Scanning Offsets"),
            withWriteReason(formText("The scanning offsets could not be written to\n%1").arg(names.first()), reason),
            false, false, this);
}

void ScanOffsetGroup::importScanOffsets()
{
    const QStringList names = getFileNameExt(this, formText("Import Scanning Offsets"), fileFilter(), startFolder(),
                                             FileDialogOpenFile, QString(), QStringLiteral("vtso"));
    if (names.isEmpty() || names.first().isEmpty())
        return;
    QFile file(names.first());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Scanning offsets parse error:" << error.errorString() << error.offset;
        return;
    }
    const QJsonObject root = doc.object();
    if (!root.contains(QLatin1String("ScanOffsets")))
        return;
    if (!shown().isEmpty()
        && !showAlertWarning(formText("Import Scanning Offsets"),
                             formText("Proceeding will overwrite all existing scanning offsets. Are you sure you want "
                                "to continue?"),
                             true, false, this))
        return;
    const QJsonValue array = root.value(QLatin1String("ScanOffsets"));
    if (!array.isArray())
        return;
    shown() = scanOffsetsFromJson(array.toArray());
    fillScanOffsetTree();
}
