// The device list dialog on its working copies, and its rows.

#include "ui/dialogs/devicesdialog.h"

#include "CoreGui/laser/connection/connectiontype.h"
#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/identify/discovereddevice.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/devicelist.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/canvashost.h"
#include "ui/wizards/device/devicediscoverywizard.h"
#include "ui/dialogs/bundles/bundleimportdialog.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/help/core_docs.h"
#include "ui/wizards/device/newdevicewizard.h"
#include "ui/wizards/network/bridgediscoverywizard.h"

#include <QAction>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The connection types whose details (an address) the summary shows: UDP,
// TCP, TCP relay and HTTP.
bool showsConnectionDetails(int id)
{
    return id == 2 || id == 3 || id == 4 || id == 7;
}

// Compares exactly, which works because these whole numbers have exact float values: 290 matches
// and 290.5 does not. The last range includes both ends, so 800 and 850 match too.
bool bedAsksWhichMachine(float width)
{
    return width == 290.0f || width == 540.0f || width == 790.0f || width == 425.0f
        || (width >= 800.0f && width <= 850.0f);
}

// Per-second display units become per-minute with the same length unit.
int perMinuteUnits(int mode)
{
    // Modes 0, 2 and 4 move up by one; any other mode comes back unchanged, so applying this twice
    // gives the same result as once.
    switch (mode) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 4:
        return 5;
    default:
        return mode;
    }
}

CanvasHost *hostOf(QWidget *widget)
{
    // The search starts with the widget itself and goes outwards, so the nearest host wins. A null
    // widget skips the loop and gives null.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *host = dynamic_cast<CanvasHost *>(w))
            return host;
    return nullptr;
}

} // namespace

void UserItem::updateText()
{
    // The two-argument arg replaces both places in one pass, so a device name that itself contains
    // %2 is shown as it is and does not swallow the subtitle.
    setText(QCoreApplication::translate("UserItem", "%1\n%2").arg(title, subtitle));
}

bool compareDeviceNames(const LaserDevice *a, const LaserDevice *b)
{
    // QString's operator< compares character codes, so capitals come before small letters: "Zeta"
    // sorts ahead of "alpha".
    return a->displayName < b->displayName;
}

// Shows at most one alert: the reason when no device comes back, or else the list of held values
// if there are any. The return value is null on failure, with the user already told.
LaserDevice *importDeviceProfile(AppPrefs &prefs, const QString &path, QWidget *parent, QString *importedName)
{
    QString problem;
    LaserDevice *device = prefs.importDevicesFromFile(path, importedName, &problem);
    // The galvo keys are held where a protocol reads them; named here too,
    // so the import says all it changed.
    if (device)
        device->heldOnLoad << heldGalvoSettingLines(*device);
    if (!device)
        showAlertWarning(DevicesDialog::tr("Device Profile Not Imported"),
                         DevicesDialog::tr("No device was imported from %1:\n%2")
                             .arg(QDir::toNativeSeparators(path), problem),
                         false, false, parent);
    else if (!device->heldOnLoad.isEmpty())
        showAlertWarning(DevicesDialog::tr("Device Profile Values Held"),
                         DevicesDialog::tr("%1 holds values its settings cannot take; they were set within "
                                           "range:\n%2")
                             .arg(QDir::toNativeSeparators(path), device->heldOnLoad.join(QLatin1Char('\n'))),
                         false, false, parent);
    return device;
}

DevicesDialog::DevicesDialog(QWidget *parent, bool atStartup) : QDialog(parent), m_atStartup(atStartup)
{
    setObjectName(QStringLiteral("DevicesDialog"));
    setWindowTitle(tr("Devices"));
    auto *outer = new QVBoxLayout(this);
    groupBox_2 = new QGroupBox(tr("Your Device List"), this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    outer->addWidget(groupBox_2);
    auto *grid = new QGridLayout(groupBox_2);
    lvDevices = new QListWidget(groupBox_2);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    QFont listFont = lvDevices->font();
    listFont.setPointSize(11);
    lvDevices->setFont(listFont);
    lvDevices->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets the user reorder devices by dragging rows; the model's rowsMoved signal, connected at
    // the end of the constructor, carries the new order into devices.
    lvDevices->setDragDropMode(QAbstractItemView::InternalMove);
    grid->addWidget(lvDevices, 0, 0, 1, 2);
    lblSummary = new QLabel(tr("Summary"), groupBox_2);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary2 = new QLabel(tr("Summary2"), groupBox_2);
    lblSummary2->setObjectName(QStringLiteral("lblSummary2"));
    grid->addWidget(lblSummary, 1, 0, 1, 2);
    grid->addWidget(lblSummary2, 2, 0, 1, 2);

    auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, groupBox_2);
        b->setObjectName(QString::fromLatin1(name));
        if (!tip.isEmpty())
            b->setToolTip(tip);
        // Turned off so that Enter is left to the OK button and does not press one of these,
        // Remove among them.
        b->setAutoDefault(false);
        return b;
    };
    pbRemove = button("pbRemove", tr("Remove"), tr("Remove the current device from your device list"));
    pbExport = button("pbExport", tr("Export"), tr("Export machine profile for import on another system"));
    pbImport = button("pbImport", tr("Import"), tr("Import machine profile from exported file"));
    pbMakeDefault = button("pbMakeDefault", tr("Make Default"), tr("Make the current device the default on startup"));
    pbAuto = button("pbAuto", tr("Find My Laser"), QString());
    pbEdit = button("pbEdit", tr("Edit"), QString());
    pbAddNew = button("pbAddNew", tr("Create Manually"), QString());
    pbBridge = button("pbBridge", tr("Vantor Bridge"), QString());
    pbImportPrefs = button("pbImportPrefs", tr("Import Preferences / Bundle"), QString());
    auto *row1 = new QHBoxLayout;
    for (QPushButton *b : {pbRemove, pbExport, pbImport, pbMakeDefault})
        row1->addWidget(b);
    auto *row2 = new QHBoxLayout;
    for (QPushButton *b : {pbAuto, pbEdit, pbAddNew, pbBridge})
        row2->addWidget(b);
    grid->addLayout(row1, 3, 0, 1, 2);
    grid->addLayout(row2, 4, 0, 1, 2);
    grid->addWidget(pbImportPrefs, 5, 0, 1, 2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttonBox);
    // This reaches the overridden accept, which can refuse and keep the dialog open. The commit
    // itself hangs on the dialog's accepted signal, connected below, so it runs after the
    // acceptance has gone through.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    actionDuplicate = new QAction(tr("Duplicate", "Make a copy of the item"), this);
    actionSetIcon = new QAction(tr("Set Icon"), this);
    actionRename = new QAction(tr("Rename", "Rename Device"), this);
    actionRemoveIcon = new QAction(tr("Remove Icon"), this);
    actionOrderByName = new QAction(tr("Order by Name", "Sort the entries by name"), this);
    actionOrderByType = new QAction(tr("Order by Type", "Sort the entries by type"), this);
    connect(actionDuplicate, &QAction::triggered, this, &DevicesDialog::on_duplicate);
    connect(actionSetIcon, &QAction::triggered, this, &DevicesDialog::on_setIcon);
    connect(actionRename, &QAction::triggered, this, &DevicesDialog::on_rename);
    connect(actionRemoveIcon, &QAction::triggered, this, &DevicesDialog::on_removeIcon);
    connect(actionOrderByName, &QAction::triggered, this, &DevicesDialog::on_orderByName);
    connect(actionOrderByType, &QAction::triggered, this, &DevicesDialog::on_orderByType);

    // The form's slots, as its names would connect them.
    connect(lvDevices, &QListWidget::itemSelectionChanged, this, &DevicesDialog::on_lvDevices_itemSelectionChanged);
    connect(lvDevices, &QListWidget::doubleClicked, this, &DevicesDialog::on_lvDevices_doubleClicked);
    connect(lvDevices, &QListWidget::customContextMenuRequested, this,
            &DevicesDialog::on_lvDevices_customContextMenuRequested);
    connect(pbAddNew, &QPushButton::clicked, this, &DevicesDialog::on_pbAddNew_clicked);
    connect(pbEdit, &QPushButton::clicked, this, &DevicesDialog::on_pbEdit_clicked);
    connect(pbMakeDefault, &QPushButton::clicked, this, &DevicesDialog::on_pbMakeDefault_clicked);
    connect(pbRemove, &QPushButton::clicked, this, &DevicesDialog::on_pbRemove_clicked);
    connect(pbAuto, &QPushButton::clicked, this, &DevicesDialog::on_pbAuto_clicked);
    connect(pbImport, &QPushButton::clicked, this, &DevicesDialog::on_pbImport_clicked);
    connect(pbExport, &QPushButton::clicked, this, &DevicesDialog::on_pbExport_clicked);
    connect(pbImportPrefs, &QPushButton::clicked, this, &DevicesDialog::on_pbImportPrefs_clicked);
    connect(pbBridge, &QPushButton::clicked, this, &DevicesDialog::on_pbBridge_clicked);
    connect(this, &QDialog::accepted, this, &DevicesDialog::on_DevicesDialog_accepted);

    loadDevices();
    connect(lvDevices->model(), &QAbstractItemModel::rowsMoved, this, &DevicesDialog::on_lvDevices_rowsMoved);
}

DevicesDialog::~DevicesDialog()
{
    // After a commit the list is already empty, because its records went to the preferences; after
    // Cancel this frees the working copies and their edits with them.
    clearWorkingList();
}

void DevicesDialog::clearWorkingList()
{
    // The dialog owns the records in devices. The rows are not touched here and still hold the
    // freed pointers, so loadDevices has to refill the list before a row is read again.
    for (LaserDevice *d : std::as_const(devices))
        deleteDevice(d);
    devices.clear();
    defaultDevice = nullptr;
}

// Creates a row when item is null and otherwise refreshes the given one. Returns null, without
// adding or changing a row, when the protocol or the connection type is unknown; the record itself
// stays in devices.
UserItem *DevicesDialog::setDeviceRow(LaserDevice *device, bool isDefault, UserItem *item)
{
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(device->name);
    if (!findConnectionType(device->connectionTypeId) || !type)
        return nullptr;
    if (!item) {
        item = new UserItem(device);
        // Holds back the model's signals just for the insertion. The blocker ends with this block,
        // so the icon and text set below are announced as usual.
        const QSignalBlocker block(lvDevices->model());
        lvDevices->addItem(item);
    }
    item->setIcon(device->deviceIcon());
    // The star marks the default device in the row alone; displayName stays as it is, so the mark
    // does not end up in saved or exported names.
    item->title = isDefault ? QStringLiteral("*") + device->displayName : device->displayName;
    item->updateText();
    item->subtitle = QStringLiteral("%1 | %2").arg(type->name, type->categoryName());
    item->updateText();
    return item;
}

void DevicesDialog::loadDevices()
{
    // A row has two lines of text, so the icon is made as high as both: a line spacing of 18
    // pixels gives a 36 by 36 icon.
    const int line = QFontMetrics(lvDevices->font()).lineSpacing() * 2;
    lvDevices->setIconSize(QSize(line, line));
    clearWorkingList();
    // Both flags belong to one load. Import commits and then loads again, so without this reset a
    // later OK would skip its commit, and the active device would not be asked for a second time.
    m_committed = false;
    m_deviceReleased = false;
    const AppPrefs *prefs = appState().prefs;
    if (prefs) {
        // Edits work on copies, so the records in the preferences stay as they are until the
        // commit and Cancel has nothing to undo.
        for (LaserDevice *d : prefs->devices.items())
            devices.append(copyDevice(*d));
        // The stored index fits the copies because they were appended in the same order. From here
        // on the default is a pointer, so sorting or dragging cannot shift it to another device.
        // An index outside the list, such as -1, means no default.
        if (prefs->defaultDevice >= 0 && prefs->defaultDevice < devices.size())
            defaultDevice = devices.at(prefs->defaultDevice);
    }
    lblSummary->clear();
    lblSummary2->clear();
    fillList();
    // A freshly filled list has no selection, and these four buttons act on the selected device.
    for (QPushButton *b : {pbEdit, pbMakeDefault, pbRemove, pbExport})
        b->setEnabled(false);
    // The preferences import is offered while no stored device has a known protocol, so a list
    // holding nothing but unknown types still shows the button.
    bool anyRegistered = false;
    if (prefs)
        for (const LaserDevice *d : prefs->devices.items())
            anyRegistered = anyRegistered || ProtocolDescriptor::findByName(d->name);
    pbImportPrefs->setVisible(!anyRegistered);
}

void DevicesDialog::fillList()
{
    // Builds the rows anew in the order of devices, which also drops the selection. Code that
    // wants to keep the selection updates a single row through setDeviceRow instead, as on_rename
    // does.
    lvDevices->clear();
    for (LaserDevice *d : std::as_const(devices))
        setDeviceRow(d, d == defaultDevice);
}

// Takes ownership: the record must come from the heap, since clearWorkingList deletes it or the
// commit passes it on to the preferences.
void DevicesDialog::addDevice(LaserDevice *device)
{
    // Comes before the row is made, so the row shows the record with its defaults filled in.
    ProtocolDescriptor::applyTypeDefaults(*device);
    devices.append(device);
    setDeviceRow(device, device == defaultDevice);
    on_lvDevices_itemSelectionChanged();
}

// Null for a device that has no row because its type or connection is unknown; callers have to
// test the result.
UserItem *DevicesDialog::rowOf(const LaserDevice *device) const
{
    for (int i = 0; i < lvDevices->count(); ++i) {
        // The cast holds because setDeviceRow is where rows are added, and it adds UserItem
        // objects.
        auto *item = static_cast<UserItem *>(lvDevices->item(i));
        if (item->device == device)
            return item;
    }
    return nullptr;
}

LaserDevice *DevicesDialog::firstSelected() const
{
    const QList<QListWidgetItem *> selected = lvDevices->selectedItems();
    return selected.isEmpty() ? nullptr : static_cast<UserItem *>(selected.first())->device;
}

// Null when nothing or more than one row is selected, where firstSelected would return the first.
// The context menu actions use this one, as they make sense for a single device.
LaserDevice *DevicesDialog::singleSelected() const
{
    const QList<QListWidgetItem *> selected = lvDevices->selectedItems();
    return selected.size() == 1 ? static_cast<UserItem *>(selected.first())->device : nullptr;
}

void DevicesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &DevicesDialog::slot_firstTimer);
}

void DevicesDialog::slot_firstTimer() {}

void DevicesDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (Core_Docs *docs = coreDocs())
            docs->openTopic(QStringLiteral("AddDevice"));
        // F1 ends here even when there is no help object; other keys go on to QDialog, which
        // handles Enter and Escape.
        return;
    }
    QDialog::keyPressEvent(event);
}

void DevicesDialog::on_lvDevices_itemSelectionChanged()
{
    LaserDevice *d = firstSelected();
    for (QPushButton *b : {pbEdit, pbMakeDefault, pbRemove, pbExport})
        b->setEnabled(d != nullptr);
    if (!d)
        return;
    // An unknown connection type leaves the bare protocol name; a known one adds its display name,
    // and the network types also add the address held in info.
    QString line1 = d->name;
    if (const ConnectionType *connection = findConnectionType(d->connectionTypeId)) {
        line1 += QStringLiteral(" - ") + connection->displayName;
        if (showsConnectionDetails(d->connectionTypeId))
            line1 += QStringLiteral(" : ") + d->info;
    }
    // The casts cut off fractions: a bed of 400.7 by 300 reads "400mm x 300mm". With mirrorY set
    // and mirrorX not set, the line goes on with "origin at rear left".
    QString line2 = QString::asprintf("%dmm x %dmm, origin at ", int(d->width), int(d->height));
    line2 += d->mirrorY ? QStringLiteral("rear ") : QStringLiteral("front ");
    line2 += d->mirrorX ? QStringLiteral("right") : QStringLiteral("left");
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(d->name);
    // Protocols whose homing cannot be configured leave this part out; an unknown protocol is
    // treated as configurable, so the stored flag is still shown.
    if (!type || type->homingConfigurable)
        line2 += d->homeOnStartup ? QStringLiteral(", home on startup") : QStringLiteral(", auto-home disabled");
    lblSummary->setText(line1);
    lblSummary2->setText(line2);
}

void DevicesDialog::on_pbAddNew_clicked()
{
    auto wizard = makeDialog<NewDeviceWizard>(this);
    // The wizard's result is copied to the heap because the wizard goes away at the end of this
    // function while addDevice keeps the pointer.
    if (execDialog(*wizard) == QDialog::Accepted)
        addDevice(new LaserDevice(wizard->resultDevice()));
}

void DevicesDialog::on_pbEdit_clicked()
{
    LaserDevice *d = firstSelected();
    if (!d)
        return;
    auto wizard = makeDialog<NewDeviceWizard>(this);
    wizard->loadDevice(*d);
    wizard->applyTypeDefaults = false;
    if (execDialog(*wizard) == QDialog::Accepted) {
        // The record is changed in place: d keeps its address, so its row, its entry in devices
        // and defaultDevice still point at the right device.
        auto *result = new LaserDevice(wizard->resultDevice());
        // The record takes the result and the layers read back with it; the
        // layers it held go with the emptied result.
        std::swap(*d, *result);
        deleteDevice(result);
    }
    if (UserItem *row = rowOf(d))
        setDeviceRow(d, d == defaultDevice, row);
    on_lvDevices_itemSelectionChanged();
}

void DevicesDialog::on_lvDevices_doubleClicked(const QModelIndex &)
{
    on_pbEdit_clicked();
}

void DevicesDialog::on_pbMakeDefault_clicked()
{
    LaserDevice *d = firstSelected();
    if (!d)
        return;
    // Moves a pointer in the working state; the preferences get the matching index at the commit.
    // The refill moves the star to the new row.
    defaultDevice = d;
    fillList();
}

void DevicesDialog::on_pbRemove_clicked()
{
    const QList<QListWidgetItem *> selected = lvDevices->selectedItems();
    if (selected.isEmpty())
        return;
    auto *row = static_cast<UserItem *>(selected.first());
    // Read before the row is deleted, as the row is the way from the selection to its record.
    LaserDevice *d = row->device;
    lvDevices->removeItemWidget(row);
    devices.removeOne(d);
    // The pointer must not outlive its record. With no default left, the commit stores -1.
    if (d == defaultDevice)
        defaultDevice = nullptr;
    // The row goes before its device: deleting it can change the selection and so call the
    // selection handler, which must not meet a row whose record is already freed.
    delete row;
    deleteDevice(d);
}

void DevicesDialog::on_pbExport_clicked()
{
    LaserDevice *d = firstSelected();
    if (!d)
        return;
    auto dialog = makeDialog<BundleExportDialog>(this, false);
    // The export gets the working copy, so edits that have not been committed yet are part of what
    // it works with.
    dialog->setDevice(d);
    execDialog(*dialog);
}

bool DevicesDialog::releaseActiveDevice()
{
    // A success is remembered, so accept and the commit that follows it ask the host just once. A
    // refusal is not, so the next attempt asks again. Without a host there is nothing to release.
    if (!m_deviceReleased) {
        CanvasHost *host = hostOf(parentWidget());
        m_deviceReleased = !host || host->releaseDeviceForDeviceList();
    }
    return m_deviceReleased;
}

void DevicesDialog::accept()
{
    // A refused release leaves the dialog open with its working copies intact, so the user can
    // press OK again later.
    if (releaseActiveDevice())
        QDialog::accept();
}

void DevicesDialog::on_DevicesDialog_accepted()
{
    AppPrefs *prefs = appState().prefs;
    // Once per load: a second accepted signal (done after the OK click)
    // must not hand over the emptied list.
    if (!prefs || m_committed)
        return;
    // The records go: never the one a running job works on.
    if (!releaseActiveDevice())
        return;
    // Set before the events at the end go out, so a handler that leads back here finds the commit
    // already done.
    m_committed = true;
    // The old records make room for the working copies. The default's index is taken from devices
    // while it is still filled, and the copies are appended in that same order, so the index fits
    // the new list.
    prefs->clearDevices();
    // A default that went with a removal names no device any more: -1, so
    // another machine is not connected at the next start in its place.
    prefs->defaultDevice = int32_t(devices.indexOf(defaultDevice));
    for (LaserDevice *d : std::as_const(devices))
        prefs->devices.append(d);
    // Clears the list without deleting: the records now belong to the preferences, and the
    // destructor would otherwise free them a second time.
    devices.clear();
    defaultDevice = nullptr;
    // The active device could still name a record from the replaced list, so it is set to null
    // before the events let listeners look at it.
    appState().device = nullptr;
    LaserEvent::send(DeviceChanged);
    LaserEvent::send(DeviceListChanged);
}

void DevicesDialog::on_duplicate()
{
    LaserDevice *source = singleSelected();
    AppPrefs *prefs = appState().prefs;
    if (!source || !prefs)
        return;
    QJsonObject object;
    // The copy is made by writing the device as JSON and reading it back, the way a stored device
    // list is read, which yields a record of its own.
    object.insert(QStringLiteral("DeviceList"), writeDeviceListJson({source}));
    const QList<LaserDevice *> read = prefs->readDeviceList(object.value(QStringLiteral("DeviceList")));
    // Just one record was written, so any other number means the round trip failed; whatever was
    // read is freed and nothing is added.
    if (read.size() != 1) {
        for (LaserDevice *d : read)
            deleteDevice(d);
        return;
    }
    LaserDevice *duplicate = read.first();
    //: adj: A is a *duplicate* of B
    duplicate->displayName += tr(" (Duplicate)");
    // The JSON carried the source's identifier along, so the duplicate needs a new one to be told
    // apart from it.
    duplicate->guid = prefs->newUniqueId();
    auto wizard = makeDialog<NewDeviceWizard>(this);
    wizard->loadDevice(*duplicate);
    wizard->applyTypeDefaults = false;
    wizard->configurationDone = true;
    // Freed before the wizard runs, so loadDevice must not hold on to the record it was given. The
    // device that joins the list is a new one made from the wizard's result, and Cancel leaves
    // nothing behind.
    deleteDevice(duplicate);
    if (execDialog(*wizard) == QDialog::Accepted)
        addDevice(new LaserDevice(wizard->resultDevice()));
}

void DevicesDialog::on_rename()
{
    LaserDevice *d = singleSelected();
    if (!d)
        return;
    // Tells Cancel apart from an empty entry: Cancel returns silently, while OK on an empty name
    // shows the warning and keeps the old name.
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Rename Device"), tr("Device Name"), QLineEdit::Normal,
                                               d->displayName, &ok);
    if (!ok)
        return;
    if (name.isEmpty()) {
        showAlertWarning(tr("Rename Device"), tr("Device name cannot be empty."), false, false, this);
        return;
    }
    d->displayName = name;
    // Refreshing the one row keeps the selection, and passing the default state again keeps the
    // star.
    if (UserItem *row = rowOf(d))
        setDeviceRow(d, d == defaultDevice, row);
}

void DevicesDialog::on_setIcon()
{
    LaserDevice *d = singleSelected();
    AppPrefs *prefs = appState().prefs;
    if (!d || !prefs)
        return;
    const QString start = prefs->lastFolder.isEmpty() ? defaultDocumentsFolder() : prefs->lastFolder;
    const QStringList chosen =
        getFileNameExt(this, tr("Load Icon"), tr("PNG Files (*.png)"), start, FileDialogOpenFile, QString(), QString());
    if (chosen.isEmpty())
        return;
    // A file that cannot be read as a picture gives a null image, which the next test catches
    // before the size checks.
    QImage image(chosen.first());
    if (image.isNull()) {
        showAlertCritical(tr("Load Icon"), tr("Failure loading icon file!"), false, false, this);
        return;
    }
    // Only the width has a minimum: a wide, low picture is padded to a
    // square of its width, so 200 x 100 is taken while 127 x 200 is not.
    if (image.width() < kIconMinimum) {
        showAlertCritical(tr("Load Icon"), tr("Icon size must be at least %1x%1 pixels.").arg(kIconMinimum), false,
                          false, this);
        return;
    }
    if (image.width() > kIconMaximum || image.height() > kIconMaximum) {
        showAlertCritical(tr("Load Icon"), tr("Icon size must be smaller than %1x%1 pixels.").arg(kIconMaximum),
                          false, false, this);
        return;
    }
    if (image.width() != image.height()) {
        // Centres the picture on a transparent square: 200 x 100 gives a side of 200 and is drawn
        // at 0, 50, leaving 50 empty lines above and below.
        const int side = std::max(image.width(), image.height());
        QImage square(side, side, QImage::Format_ARGB32);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.drawImage((side - image.width()) / 2, (side - image.height()) / 2, image);
        // Painting has to end before the assignment: a QImage that is still being painted on is
        // copied in full instead of being shared.
        painter.end();
        image = square;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Settings hold text, so the PNG bytes are stored as Base64, which is plain ASCII and passes
    // through fromLatin1 unchanged.
    d->setSettingString("DeviceIcon", QString::fromLatin1(png.toBase64()));
    // Written straight to the preferences and not to the working copy, so the folder is remembered
    // even if the dialog is cancelled. Earlier returns, such as for a picture of the wrong size,
    // leave it alone.
    prefs->lastFolder = QFileInfo(chosen.first()).absolutePath();
    fillList();
}

void DevicesDialog::on_removeIcon()
{
    LaserDevice *d = singleSelected();
    if (!d)
        return;
    d->removeSetting("DeviceIcon");
    fillList();
}

void DevicesDialog::on_orderByName()
{
    // Stable, so devices with equal names keep their order. Sorting by name and then by type
    // therefore leaves the names in order within each type.
    std::stable_sort(devices.begin(), devices.end(), compareDeviceNames);
    fillList();
}

void DevicesDialog::on_orderByType()
{
    std::stable_sort(devices.begin(), devices.end(),
                     [](const LaserDevice *a, const LaserDevice *b) { return a->name < b->name; });
    fillList();
}

void DevicesDialog::on_lvDevices_rowsMoved()
{
    // Devices without a row (a type or connection this build does not know)
    // keep their place after the rows, so a drag never deletes them.
    QList<LaserDevice *> ordered;
    for (int i = 0; i < lvDevices->count(); ++i)
        ordered.append(static_cast<UserItem *>(lvDevices->item(i))->device);
    // With devices A, X and B, where X has no row, dragging B above A gives the rows B, A and then
    // the list B, A, X.
    for (LaserDevice *d : std::as_const(devices))
        if (!ordered.contains(d))
            ordered.append(d);
    devices = ordered;
}

QList<QAction *> DevicesDialog::contextActions() const
{
    LaserDevice *d = singleSelected();
    if (!d)
        return {};
    QList<QAction *> list{actionDuplicate, actionSetIcon, actionRename};
    QString icon;
    // The icon's presence in the settings decides whether it can be removed; the text itself is
    // not used.
    if (d->getSettingString("DeviceIcon", icon))
        list << actionRemoveIcon;
    // Ordering needs at least two rows. The null entry stands for a separator, so code that walks
    // this list has to test each pointer.
    if (lvDevices->count() > 1)
        list << nullptr << actionOrderByName << actionOrderByType;
    return list;
}

void DevicesDialog::on_lvDevices_customContextMenuRequested(const QPoint &pos)
{
    const QList<QAction *> actions = contextActions();
    if (actions.isEmpty())
        return;
    QMenu menu(this);
    for (QAction *a : actions) {
        if (a)
            menu.addAction(a);
        else
            menu.addSeparator();
    }
    // The position is relative to the list's viewport, not to the list widget, so the viewport
    // does the mapping. The menu borrows the actions, which belong to the dialog and outlive it.
    menu.exec(lvDevices->viewport()->mapToGlobal(pos));
}

void DevicesDialog::on_pbImport_clicked()
{
    AppPrefs *prefs = appState().prefs;
    if (!prefs)
        return;
    const QStringList chosen =
        getFileNameExt(this, tr("Load Device Profile"),
                       tr("Device Profile (*.%1 *.%2 *.%3)").arg(QStringLiteral("vtdev"), QStringLiteral("vtzip"),
                                                                 QStringLiteral("vtvendor")),
                       prefs->lastFolder, FileDialogOpenFile, QString(), QString());
    if (chosen.isEmpty())
        return;
    const QString path = chosen.first();
    // The import commits first; refused, with the window's reason, while a
    // job holds the device.
    on_DevicesDialog_accepted();
    // Still false when the active device was not released; the import is then dropped and the
    // working copies stay. Once committed, earlier edits are stored, and a later Cancel does not
    // take them back.
    if (!m_committed)
        return;
    // Bundles go to their own dialog, and other files are read directly as a device profile.
    if (path.endsWith(QLatin1String("vtzip")) || path.endsWith(QLatin1String("vtvendor")))
        openBundleImportDialog(path, this, true);
    else
        importDeviceProfile(*prefs, path, this);
    // Needed whether or not the import worked: the commit emptied devices, so the working copies
    // have to be made again from the preferences.
    loadDevices();
}

void DevicesDialog::on_pbImportPrefs_clicked()
{
    if (CanvasHost *host = hostOf(parentWidget()))
        host->importPrefsFromDialog(false);
    // Replaces the working copies with what the preferences hold now, so edits made in this dialog
    // since the last load are dropped.
    loadDevices();
}

void DevicesDialog::on_pbBridge_clicked()
{
    AppPrefs *prefs = appState().prefs;
    auto bridge = makeDialog<BridgeDiscoveryWizard>(this);
    if (execDialog(*bridge) != QDialog::Accepted || !prefs)
        return;
    // A reference into the bridge wizard, so that wizard has to stay alive while the record is
    // being filled.
    const FoundDevice &found = bridge->foundDevice();
    // A temporary record on the stack that prefills the wizard; the device that joins the list is
    // created from the wizard's result.
    LaserDevice device;
    device.name = found.deviceType;
    device.displayName = found.description;
    device.connectionTypeId = found.connectionType;
    device.info = found.address;
    device.width = found.width;
    device.height = found.height;
    device.guid = prefs->newUniqueId();
    // The found record gives no origin, so the device starts with a rear one, as the summary words
    // it, and the user can change it in the wizard.
    device.mirrorY = true;
    device.homeOnStartup = true;
    auto wizard = makeDialog<NewDeviceWizard>(this);
    wizard->loadDevice(device);
    wizard->applyTypeDefaults = false;
    // Opens the wizard at the name page, since the type, connection and size are already filled
    // in. If that page does not exist, the wizard keeps its normal start.
    if (wizard->page(NewDeviceWizard::DeviceNamePage))
        wizard->setStartId(NewDeviceWizard::DeviceNamePage);
    if (execDialog(*wizard) == QDialog::Accepted)
        addDevice(new LaserDevice(wizard->resultDevice()));
}

void DevicesDialog::switchUnitsForFoundDevice(bool listWasEmpty, bool perMinute, LaserDevice *device)
{
    AppPrefs *prefs = appState().prefs;
    // The units change just for the first machine in the list, and just when it works with speeds
    // per minute; a user who already has devices keeps the chosen units.
    if (!prefs || !listWasEmpty || !perMinute)
        return;
    // With units mode 2, for example, both the preferences and the device's "Units" setting become
    // 3. The preferences change at once, without waiting for the dialog's OK.
    const int mode = perMinuteUnits(prefs->units());
    prefs->setUnits(mode);
    // The display units live with the current device, and a first machine
    // is not current yet: it carries them until it is.
    device->setSettingInt("Units", mode);
}

void DevicesDialog::on_pbAuto_clicked()
{
    AppPrefs *prefs = appState().prefs;
    auto discovery = makeDialog<DeviceDiscoveryWizard>(this);
    if (execDialog(*discovery) != QDialog::Accepted || !prefs)
        return;
    const DiscoveredDevice found = discovery->chosenDevice();
    // Has to be read before addDevice, after which the list is no longer empty and the units would
    // stay as they were.
    const bool listWasEmpty = devices.isEmpty();

    LaserDevice device;
    device.connectionTypeId = found.connectionType;
    device.guid = prefs->newUniqueId();
    device.homeOnStartup = found.homingEnabled;
    if (!found.settings.isEmpty()) {
        // A stored profile is read first and the found values are laid over it, so the size,
        // protocol name and description set below win over the profile's.
        device.readJson(found.settings);
        // The record's own connection and identifier stand over the profile's.
        device.connectionTypeId = found.connectionType;
        if (device.guid.isEmpty())
            device.guid = prefs->newUniqueId();
    }
    device.width = found.width;
    device.height = found.height;
    device.name = found.typeName;
    device.displayName = found.description;
    found.simSettings.writeToDevice(&device);
    // A value of 0 means nothing was found, so the setting from the profile, if there is one,
    // stays. The baud rate below follows the same rule.
    if (found.sValueMax > 0)
        device.setSettingFloat("S_Scale", float(found.sValueMax));
    if (found.baudRate != 0)
        device.setSettingInt("BaudRate", found.baudRate);
    // The found record has no rear-origin flag; the profile's "MirrorY" stays.
    if (found.enableDTR)
        device.setSettingBool("EnableDTR", true);

    int machine = 2; // "Other"
    // The question is asked for a GRBL machine with homing whose width fits one of the known beds.
    // Other devices keep the value 2 and go to the wizard.
    if (device.name == QLatin1String("GRBL") && found.homingEnabled && bedAsksWhichMachine(device.width)) {
        machine = showAlertChoiceQuestion(
            tr("X-Carve, Shapeoko, other?"),
            tr("Is this an X-Carve or Shapeoko CNC machine, or something else?\nIf you are not sure, choose 'Other'"),
            tr("X-Carve"), tr("Shapeoko"), tr("Other"), 2, this);
    }
    if (machine == 0 || machine == 1) {
        device.displayName = machine == 0 ? tr("X-Carve") : tr("Shapeoko");
        // A heap copy, because device lives on the stack and addDevice keeps its pointer.
        LaserDevice *added = copyDevice(device);
        // In GRBL, $32=1 turns laser mode on and G10 L2 P1 sets the first work offset. An 800 by
        // 850 bed gives X-800 Y-850, which puts work zero that far to the negative side of machine
        // zero; fractions of a millimetre are cut off.
        added->macros.append({QStringLiteral("Use Laser"), QStringLiteral("$10=0\n$32=1\nG10 L2 P1 X-%1 Y-%2")
                                                               .arg(int(device.width))
                                                               .arg(int(device.height))});
        // Reverses the laser macro: laser mode off, work offset back to zero, and $10 set to the
        // report mask the controller had when it was found, since the other macro sets it to 0.
        added->macros.append(
            {QStringLiteral("Use CNC"), QStringLiteral("$10=%1\n$32=0\nG10 L2 P1 X0 Y0").arg(found.statusReportMask)});
        // Comes before addDevice, so the record already carries its units when it joins the list.
        switchUnitsForFoundDevice(listWasEmpty, found.perMinuteSpeeds, added);
        addDevice(added);
        showAlertInformation(tr("Helper Macros Created"),
                             tr("Two helper macros have been created for you in the Console window:\n'Use Laser' will "
                                "apply required settings to use your device as a laser.\n'Use CNC' will reset the "
                                "settings for CNC use."),
                             false, false, this);
        // This path adds the device without the wizard, so the name chosen above and the found
        // values stand as they are.
        return;
    }
    auto wizard = makeDialog<NewDeviceWizard>(this);
    wizard->loadDevice(device);
    wizard->applyTypeDefaults = false;
    // These two protocols start at the page for importing a configuration, the others at the name
    // page. As above, a start page that does not exist leaves the wizard's own start in place.
    const bool galvo = device.name == QLatin1String("JCZFiber") || device.name == QLatin1String("TVKFiber");
    const int start = galvo ? NewDeviceWizard::ConfigImportPage : NewDeviceWizard::DeviceNamePage;
    if (wizard->page(start))
        wizard->setStartId(start);
    if (execDialog(*wizard) == QDialog::Accepted) {
        // Kept in a variable because the units have to be set on the final record: the wizard's
        // result is a new device, and the temporary one is discarded.
        auto *result = new LaserDevice(wizard->resultDevice());
        switchUnitsForFoundDevice(listWasEmpty, found.perMinuteSpeeds, result);
        addDevice(result);
    }
}
