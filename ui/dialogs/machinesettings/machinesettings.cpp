// The machine settings dialog: construction, the read into the grid, edit
// tracking, the write, closing, the first show, the safety gate and the
// axis calibration.

#include "ui/dialogs/machinesettings/machinesettings.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/devices/calibrateaxis.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_machinesettings.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace {

// Until the user agrees once, for the whole run.
bool s_vendorWarning = true;

// A key with a bit in its upper half is one field of the register above it.
bool isRegisterPart(int32_t key)
{
    // The cast makes the mask work on plain bits. Key 0x00650002 has 0x0065 in its upper half and
    // is a part; key 0x0065 has nothing there and is a whole register or a plain setting. A
    // negative key has its upper bits set and so counts as a part too.
    return (uint32_t(key) & 0xFFFF0000u) != 0;
}

int32_t registerOf(int32_t key)
{
    // Drops the field's own number in the lower half: 0x00650002 gives 0x65, that is 101, the key
    // under which the whole register is looked up.
    return key >> 16;
}

} // namespace

// The flag belongs to the process, not to a dialog, so a Yes given in one dialog also opens the
// vendor settings of those made after it.
bool MachineSettings::vendorWarningArmed()
{
    return s_vendorWarning;
}

void MachineSettings::setVendorWarningArmed(bool armed)
{
    s_vendorWarning = armed;
}

MachineSettings::MachineSettings(QWidget *parent, Protocol *protocol)
    : QDialog(parent), ui(std::make_unique<Ui::MachineSettings>())
{
    // The on_..._clicked slots have no connect here: setupUi ties them to the buttons by object
    // name, so renaming a button or its slot on one side alone cuts the link without a compile
    // error.
    ui->setupUi(this);
    setProtocol(protocol);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->widget, &PropertyGrid::valueChanged, this, &MachineSettings::valueChanged);
    connect(ui->widget, &PropertyGrid::expanded, this, &MachineSettings::expanded);
    ui->pbLoad->setEnabled(true);
    ui->pbSave->setEnabled(false);
    // With the dialog as the timer's context, the queued read is dropped if the dialog is
    // destroyed before the event loop gets to it.
    QTimer::singleShot(0, this, &MachineSettings::on_pbRead_clicked);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Ui::MachineSettings
// to delete it and the header only declares that class.
MachineSettings::~MachineSettings() = default;

void MachineSettings::setProtocol(Protocol *protocol)
{
    // The watch on the former protocol goes first; otherwise its later end would switch off the
    // buttons of a dialog that already works with another one. On the first call there is no watch
    // yet and the disconnect does nothing.
    disconnect(m_protocolWatch);
    m_protocol = protocol;
    if (protocol)
        m_protocolWatch = connect(protocol, &QObject::destroyed, this, &MachineSettings::protocolGone);
}

// What was read stays on show; nothing more goes to or comes from a
// controller this dialog no longer reaches.
void MachineSettings::protocolGone()
{
    // Only widgets are touched here. When destroyed is emitted the object is already down to its
    // QObject part, so no Protocol call may be made from this slot.
    for (QWidget *button : {ui->pbRead, ui->pbWrite, ui->pbCalibrate, ui->pbLoad, ui->pbLoadBackup})
        button->setEnabled(false);
    setStatus(tr("The controller connection was closed; reopen Machine Settings."));
}

void MachineSettings::setStatus(const QString &text)
{
    ui->lblStatus->setText(text);
}

// Tells whether an edit was made since the last read or good write, not whether values differ: a
// setting taken from 10 to 20 and back to 10 stays marked, because valueChanged does not compare.
bool MachineSettings::hasChanges() const
{
    for (bool changed : m_changed)
        if (changed)
            return true;
    return false;
}

// The pointer leads into m_table and is good only until the next read clears that list, so it must
// not be kept across on_pbRead_clicked.
const ControllerSetting *MachineSettings::rowOf(int32_t key) const
{
    const auto it = m_rows.constFind(key);
    return it == m_rows.cend() ? nullptr : &m_table.at(*it);
}

// The maps keep bare pointers to the grid's items, so they must be emptied together with the grid.
// They go first: a signal raised while the items are removed then finds no key in valueChanged and
// no gated group in expanded.
void MachineSettings::clearGrid()
{
    m_table.clear();
    m_values.values.clear();
    m_snapshot.values.clear();
    m_changed.clear();
    m_keys.clear();
    m_properties.clear();
    m_rows.clear();
    m_gated.clear();
    ui->widget->clearProperties();
}

// Makes the editor for one row and fills it, but does not place it in the tree; the caller does
// that. Limits and choices are set before the value, so that the value is set against the row's
// own range or list.
QTreeWidgetItem *MachineSettings::buildProperty(const ControllerSetting &row, const QVariant &value)
{
    PropertyGrid *grid = ui->widget;
    QTreeWidgetItem *property = nullptr;
    switch (row.type) {
    case ControllerSettingType::Bool:
        property = grid->createProperty(PropertyGrid::Kind::Bool, row.name);
        grid->setValue(property, value.toBool());
        break;
    case ControllerSettingType::Int:
        property = grid->createProperty(PropertyGrid::Kind::Int, row.name);
        grid->setAttribute(property, QStringLiteral("minimum"), int(row.minimum));
        grid->setAttribute(property, QStringLiteral("maximum"), int(row.maximum));
        grid->setAttribute(property, QStringLiteral("singleStep"), 1);
        grid->setValue(property, value.toInt());
        break;
    case ControllerSettingType::Double:
        property = grid->createProperty(PropertyGrid::Kind::Double, row.name);
        grid->setAttribute(property, QStringLiteral("minimum"), row.minimum);
        grid->setAttribute(property, QStringLiteral("maximum"), row.maximum);
        grid->setAttribute(property, QStringLiteral("decimals"), int(row.decimals));
        grid->setAttribute(property, QStringLiteral("singleStep"), 1);
        grid->setValue(property, value.toDouble());
        break;
    case ControllerSettingType::Enum: {
        property = grid->createProperty(PropertyGrid::Kind::Enum, row.name);
        QStringList names;
        int position = 0; // the first option when none matches
        for (int i = 0; i < row.options.size(); ++i) {
            names << row.options.at(i).text;
            // The grid works with positions, the controller with option values. With options
            // valued 0, 2 and 4, a value of 4 gives position 2; valueChanged translates the other
            // way. When none matches, the first option is shown while m_values keeps what the
            // controller reported.
            if (row.options.at(i).value == value.toInt())
                position = i;
        }
        grid->setAttribute(property, QStringLiteral("enumNames"), names);
        grid->setValue(property, position);
        break;
    }
    case ControllerSettingType::Text:
        property = grid->createProperty(PropertyGrid::Kind::Text, row.name);
        grid->setAttribute(property, QStringLiteral("readOnly"), true);
        grid->setValue(property, value.toString());
        break;
    // Null for a group heading, which on_pbRead_clicked builds itself since its place in the tree
    // depends on its key.
    case ControllerSettingType::Group:
        break;
    }
    return property;
}

void MachineSettings::on_pbRead_clicked()
{
    // The file buttons come back only after a read that brought settings, so every early return
    // below leaves them off.
    ui->pbSave->setEnabled(false);
    ui->pbLoad->setEnabled(false);
    ui->pbLoadBackup->setEnabled(false);
    if (!m_protocol)
        return;
    // Edits not yet written are dropped here without a question, as m_changed is cleared too.
    // Clearing before the read also keeps the former values from standing in the grid when the
    // read fails.
    clearGrid();

    m_protocol->machineSettingsLayout(m_table);
    if (!m_protocol->readMachineSettings(m_values)) {
        setStatus(tr("Communication with controller failed"));
        return;
    }
    if (m_table.isEmpty() || m_values.values.isEmpty()) {
        setStatus(tr("No controller settings returned"));
        return;
    }
    // From here on the two sets part: edits go into m_values, while the snapshot keeps what the
    // controller reported and is what backupSettings writes.
    m_snapshot = m_values;
    ui->pbSave->setEnabled(true);
    ui->pbLoad->setEnabled(true);
    ui->pbLoadBackup->setEnabled(true);

    PropertyGrid *grid = ui->widget;
    QTreeWidgetItem *group = nullptr;
    QTreeWidgetItem *vendor = nullptr;
    QList<QTreeWidgetItem *> groups;
    for (int i = 0; i < m_table.size(); ++i) {
        const ControllerSetting &row = m_table.at(i);
        // The table's order makes the tree: a setting goes under the last heading before it. A
        // heading with a key of 0 or more stands on top, kVendorGroupKey opens the vendor group,
        // and other negative keys are sub-groups of it. Moving rows in the table therefore moves
        // settings between groups, and can move them out from behind the safety question.
        if (row.type == ControllerSettingType::Group) {
            QTreeWidgetItem *made = grid->createProperty(PropertyGrid::Kind::Group, row.name);
            if (row.key >= 0) {
                grid->addProperty(made);
            } else if (row.key == kVendorGroupKey) {
                grid->addProperty(made);
                // Entered for propertyOf only. It gets no entry in m_keys, so a signal from the
                // heading changes no value.
                m_properties.insert(kVendorGroupKey, made);
                m_gated << made;
                vendor = made;
            } else if (vendor) {
                grid->addProperty(made, vendor);
            } else {
                // A sub-group with no vendor group before it is still a
                // vendor setting: shown on top, behind the same question.
                grid->addProperty(made);
                m_gated << made;
            }
            groups << made;
            group = made;
            continue;
        }
        const auto value = m_values.values.constFind(row.key);
        // A setting the table knows but this controller did not report is left out of the grid and
        // out of m_rows, so rowOf answers null for it.
        if (value == m_values.values.cend())
            continue;
        QTreeWidgetItem *property = buildProperty(row, *value);
        if (!property)
            continue;
        // Entered only now, so the signals of building it marked nothing.
        m_keys.insert(property, row.key);
        m_properties.insert(row.key, property);
        grid->addProperty(property, group);
        m_rows.insert(row.key, i);
    }
    // Gated groups stay closed while the warning is armed, so opening the tree here does not raise
    // the question in the middle of a read. Sub-groups are opened inside the closed vendor group
    // and show as soon as it is opened.
    for (QTreeWidgetItem *made : std::as_const(groups))
        made->setExpanded(!(s_vendorWarning && m_gated.contains(made)));
    setStatus(tr("Controller settings read successfully"));
}

// The one place where an edit enters m_values and is marked for writing. Typing in the grid ends
// here, and so do the setValue calls of loadFromFile, which rely on this slot to mark what they
// change.
void MachineSettings::valueChanged(QTreeWidgetItem *property, const QVariant &value)
{
    const auto key = m_keys.constFind(property);
    if (key == m_keys.cend() || !m_values.values.contains(*key))
        return;
    const int type = value.typeId();
    if (type != QMetaType::Bool && type != QMetaType::Int && type != QMetaType::Double)
        return;
    m_values.values.insert(*key, value);
    m_changed.insert(*key, true);
    const ControllerSetting *row = rowOf(*key);
    // For a choice the grid sends the position, which must not reach the controller. With options
    // valued 0, 2 and 4, picking the third sends 2 and this stores 4 over it.
    if (row && row->type == ControllerSettingType::Enum) {
        const int position = value.toInt();
        if (position >= 0 && position < row->options.size())
            m_values.values.insert(*key, row->options.at(position).value);
    }
    setStatus(tr("Controller settings changed"));
}

// Runs when the group has already opened, so a No has to close it again; the flag then stays armed
// and the next opening asks once more. A Yes disarms it for all gated groups.
void MachineSettings::expanded(QTreeWidgetItem *item)
{
    if (!s_vendorWarning || !m_gated.contains(item))
        return;
    const bool agreed = showAlertWarning(
        tr("Safety warning"),
        tr("Editing vendor settings is potentially dangerous to you and your machine.\n"
           "Settings stored here can affect both operation and safety of the laser.\n"
           "Changes may result in damage to the machine, and/or its safety rating."
           "By choosing to continue, you acknowledge that you understand this.\n\n"
           "Do you wish to continue?"),
        true, false, this);
    if (agreed)
        s_vendorWarning = false;
    else
        item->setExpanded(false);
}

void MachineSettings::on_pbWrite_clicked()
{
    writeChanges();
}

bool MachineSettings::writeChanges()
{
    if (!m_protocol || m_table.isEmpty() || m_values.values.isEmpty())
        return false;

    MachineSettingValues outgoing;
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        if (!it.value())
            continue;
        outgoing.values.insert(it.key(), m_values.values.value(it.key()));
        // The protocol puts a field into its register's whole value.
        if (isRegisterPart(it.key())) {
            // If field 0x00650002 was edited, outgoing gets that key and also 0x65 with the
            // register's present value, though the register itself is not marked. A register the
            // controller did not report is not made up.
            const int32_t reg = registerOf(it.key());
            if (m_values.values.contains(reg))
                outgoing.values.insert(reg, m_values.values.value(reg));
        }
    }
    // Nothing to send: no backup, no write and no reconnect, which would
    // only interrupt the machine.
    if (outgoing.values.isEmpty()) {
        setStatus(tr("No settings have changed, nothing was written"));
        return true;
    }
    // Before the write, so the controller's values from before it stay behind.
    backupSettings();
    // On a refusal the marks and the snapshot stay as they were, so pressing Write again sends the
    // same edits.
    if (!m_protocol->writeMachineSettings(outgoing)) {
        setStatus(tr("Controller settings failed to write"));
        return false;
    }
    setStatus(tr("Controller settings written successfully, reconnecting"));
    m_changed.clear();
    // The controller now holds the values on show, so they become the state that the next backup
    // keeps.
    m_snapshot = m_values;
    // Many controllers take new settings only after a reconnect.
    if (Connection *connection = m_protocol->connection) {
        // The connection is held in a local and m_protocol is not used after this point, because a
        // reconnect may free the protocol.
        connection->closeAndDiscard();
        connection->start();
    }
    return true;
}

// Every way of closing passes through here, but only an accepted close asks about edits; a cancel
// drops them. A No to the question closes without writing, a Yes closes once the write went
// through.
void MachineSettings::done(int result)
{
    if (result == QDialog::Accepted && hasChanges()) {
        // A write that fails keeps the dialog open with the failure in the
        // status line, as Write shows it: the user tries again or cancels,
        // and never leaves believing the controller holds the edits.
        if (showAlertWarning(tr("Settings have changed"),
                             tr("One or more of the loaded settings are different than those in your "
                                "controller.\nWould you like to write the new settings?"),
                             true, false, this)
            && !writeChanges())
            return;
    }
    qDebug() << "storing machine settings window";
    if (AppPrefs *prefs = appState().prefs) {
        // pos() includes the window frame as move() expects, and width() and height() leave it out
        // as resize() does, so storing and restoring does not make the window creep. This happens
        // on a cancel as well.
        prefs->machineSettingsPosX = float(pos().x());
        prefs->machineSettingsPosY = float(pos().y());
        prefs->machineSettingsSizeX = float(width());
        prefs->machineSettingsSizeY = float(height());
    }
    QDialog::done(result);
}

void MachineSettings::showEvent(QShowEvent *event)
{
    // Only the first show places the window; a later one, after hiding, leaves it where the user
    // put it.
    if (m_firstShow) {
        const AppPrefs *prefs = appState().prefs;
        // A stored width of 0 means there is no size to restore. Holding Shift while opening skips
        // the stored place, a way back to the default one.
        if (!(heldKeyboardModifiers() & Qt::ShiftModifier) && prefs && prefs->machineSettingsSizeX > 0) {
            qDebug() << "restoring machine settings window";
            const QPoint at(int(prefs->machineSettingsPosX), int(prefs->machineSettingsPosY));
            // The screen of the last run may be gone: a stored x of 2500 lies on no screen when a
            // single one 1920 wide is left, and the window then opens at its default place.
            if (QGuiApplication::screenAt(at)) {
                move(at);
                resize(int(prefs->machineSettingsSizeX), int(prefs->machineSettingsSizeY));
            }
        }
        ui->pbCalibrate->setVisible(m_protocol && m_protocol->supportsAxisCalibration());
        m_firstShow = false;
    }
    QDialog::showEvent(event);
}

void MachineSettings::on_pbCalibrate_clicked()
{
    if (!m_protocol)
        return;
    QMap<int, double> numbers;
    // The protocol finds its axes from plain numbers; a value that is no number goes in as 0.
    for (auto it = m_values.values.cbegin(); it != m_values.values.cend(); ++it)
        numbers.insert(it.key(), it.value().toDouble());
    const QMap<char, int> letters = m_protocol->axisSettingNumbers(numbers);
    if (letters.isEmpty()) {
        qDebug() << "Error fetching axis map";
        return;
    }
    // Two views of the same answer, by letter and by setting. If the protocol gives 100 for X,
    // axes holds X to 100 and axisOf 100 to X, and the table row with key 100 lends its name as
    // the title of X.
    QMap<QString, int> axes;
    QMap<int, QString> axisOf;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
        const QString name(QLatin1Char(it.key()));
        axes.insert(name, it.value());
        axisOf.insert(it.value(), name);
    }
    QMap<QString, QString> titles;
    for (const ControllerSetting &row : std::as_const(m_table))
        if (axisOf.contains(row.key))
            titles.insert(axisOf.value(row.key), row.name);

    auto dialog = makeDialog<CalibrateAxis>(this, m_values.values, axes, titles, m_protocol);
    if (execDialog(*dialog) == QDialog::Accepted) {
        // The backup must come before the read: the snapshot still holds the values from before
        // the calibration, and the read replaces it.
        backupSettings();
        on_pbRead_clicked();
    }
}
