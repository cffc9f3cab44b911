// The new-device wizard: page entry, the page flow, leaving pages with
// Next, and Finish.

#include "ui/wizards/device/newdevicewizard.h"

#include "CoreGui/laser/connection/connectiontype.h"
#include "CoreGui/laser/devicesetup_gcode.h"
#include "CoreGui/laser/gcode/gcodesettings.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/galvo/import/galvoconfigimport.h"
#include "ui/widgets/statuswidget.h"
#include "ui/widgets/vtlineedit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QIcon>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>

#include <algorithm>

namespace {

// These names are compared with descriptor names and record fields, so they are keys and stay
// untranslated. The first two pin their entries to the top of the type list; the galvo pair
// decides whether the configuration import is offered and whether the origin page is skipped.
const QString kNoMachine = QStringLiteral("No Machine");
const QString kCustomGCode = QString::fromLatin1(kCustomGCodeTypeName);
const QString kJczFiber = QStringLiteral("JCZFiber");
const QString kTvkFiber = QStringLiteral("TVKFiber");

constexpr int kIconSide = 32;

// The aspect ratio is ignored, so the result fills the 32 x 32 square: a 64 x 32 picture is
// squeezed to half its width. Callers check for a null pixmap first.
QPixmap scaledIcon(const QPixmap &pixmap)
{
    return pixmap.scaled(kIconSide, kIconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Reads the key from the item's user data, not its text, because the shown text can differ from
// the key (SnapMaker). The result is empty unless exactly one row is selected.
QString selectedTypeName(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.size() == 1 ? selected.first()->data(Qt::UserRole).toString() : QString();
}

// Holds a guard flag for the length of a block.
class FlagGuard
{
public:
    // Keeps the earlier value instead of assuming false, so a nested guard on the same flag puts
    // back true and the outer block stays protected. It holds a reference, so the flag must
    // outlive the guard.
    explicit FlagGuard(bool &flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_before; }

private:
    bool &m_flag;
    bool m_before;
};

} // namespace

NewDeviceWizard::NewDeviceWizard(QWidget *parent)
    : QWizard(parent), m_units(appState().uiUnits), m_profiles(std::make_unique<GCodeProfileSet>(nullptr))
{
    // The widget pointers are null until the form is built, so connectForm and the tbAddress calls
    // below must come after this.
    buildForm();
    connectForm();
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/vantor-square-256.png")));
    tbAddress->setValidator([](const QString &text) { return isValidNetworkAddress(text); });
    // The status text is set once here. The address page later just shows or hides the widget.
    addressStatWidget->setStatus(tr("Invalid IP Address/Hostname"), 2);
    // No page is current yet, so this reaches the device type page through the fallback in
    // setNextEnabled.
    setNextEnabled(false);
}

NewDeviceWizard::~NewDeviceWizard() = default;

// Buttons are connected through clicked, which a setChecked from code does not emit, so refilling
// a page does not run those slots. List selections, text and spin box values do signal changes
// made from code; their slots need m_updating or a check of the current page.
void NewDeviceWizard::connectForm()
{
    connect(this, &QWizard::currentIdChanged, this, &NewDeviceWizard::on_NewDeviceWizard_currentIdChanged);
    connect(this, &QDialog::accepted, this, &NewDeviceWizard::on_NewDeviceWizard_accepted);
    connect(lwDevices, &QListWidget::itemSelectionChanged, this, &NewDeviceWizard::on_lwDevices_itemSelectionChanged);
    connect(lwDevices, &QListWidget::doubleClicked, this, &NewDeviceWizard::on_lwDevices_doubleClicked);
    connect(lw_Comms, &QListWidget::itemSelectionChanged, this, &NewDeviceWizard::on_lw_Comms_itemSelectionChanged);
    connect(lw_Comms, &QListWidget::doubleClicked, this, &NewDeviceWizard::on_lw_Comms_doubleClicked);
    connect(tbAddress, &VTLineEdit::lineEditChanged, this, &NewDeviceWizard::on_tbAddress_lineEditChanged);
    connect(leDevName, &QLineEdit::textChanged, this, &NewDeviceWizard::on_leDevName_textChanged);
    connect(sbSizeX, &QDoubleSpinBox::valueChanged, this, &NewDeviceWizard::on_sbSizeX_valueChanged);
    connect(sbSizeY, &QDoubleSpinBox::valueChanged, this, &NewDeviceWizard::on_sbSizeY_valueChanged);
    connect(pbRL, &QAbstractButton::clicked, this, &NewDeviceWizard::on_pbRL_clicked);
    connect(pbRR, &QAbstractButton::clicked, this, &NewDeviceWizard::on_pbRR_clicked);
    connect(pbFL, &QAbstractButton::clicked, this, &NewDeviceWizard::on_pbFL_clicked);
    connect(pbFR, &QAbstractButton::clicked, this, &NewDeviceWizard::on_pbFR_clicked);
    connect(cbAutoHome, &QAbstractButton::clicked, this, &NewDeviceWizard::on_cbAutoHome_clicked);
    connect(lwSizes, &QListWidget::itemSelectionChanged, this, &NewDeviceWizard::on_lwSizes_itemSelectionChanged);
    connect(pbImportConfig, &QAbstractButton::clicked, this, &NewDeviceWizard::on_pbImportConfig_clicked);
    connect(cmbFlavor, &QComboBox::currentIndexChanged, this, &NewDeviceWizard::on_cmbFlavor_currentIndexChanged);
    connect(pbResetFlavorValues, &QAbstractButton::clicked, this, &NewDeviceWizard::on_pbResetFlavorValues_clicked);
    connect(rbMmMin, &QAbstractButton::clicked, this, &NewDeviceWizard::on_rbMmMin_clicked);
    connect(rbMmSec, &QAbstractButton::clicked, this, &NewDeviceWizard::on_rbMmSec_clicked);
    connect(rbInSec, &QAbstractButton::clicked, this, &NewDeviceWizard::on_rbInSec_clicked);
    connect(rbInMin, &QAbstractButton::clicked, this, &NewDeviceWizard::on_rbInMin_clicked);
    connect(rbMixedUnitsSec, &QAbstractButton::clicked, this, &NewDeviceWizard::on_rbMixedUnitsSec_clicked);
    connect(rbMixedUnitsMin, &QAbstractButton::clicked, this, &NewDeviceWizard::on_rbMixedUnitsMin_clicked);
}

// Must run before the wizard is shown, since the pages fill themselves from the record when
// entered. A missing or non-numeric "Units" entry gives mode 0, millimeters with seconds. The
// loaded name is remembered so that updateSizePage does not replace it with the type name.
void NewDeviceWizard::loadDevice(LaserDevice device)
{
    m_editingExisting = true;
    fillSetupFromDevice(m_setup, &device);
    const QJsonValue units = m_setup.settings.value(QStringLiteral("Units"));
    m_units.setMode(units.isDouble() ? int(units.toDouble()) : 0);
    m_rememberedName = m_setup.deviceText2;
}

LaserDevice NewDeviceWizard::resultDevice() const
{
    // The build gets a local copy, so this const method leaves the record as the pages filled it.
    WizardDeviceSetup copy = m_setup;
    return buildDeviceFromSetup(copy, nullptr, nullptr, false);
}

// Switches Next on the current page, whichever one that is. A slot that can run while another page
// is shown must check currentId first, or it changes the wrong page's state.
void NewDeviceWizard::setNextEnabled(bool enabled)
{
    if (auto *p = qobject_cast<NewDeviceWizardPage *>(currentPage()))
        p->setComplete(enabled);
    else
        wp_ChooseDevice->setComplete(enabled);
}

// Tests deviceName, which selectDeviceType sets on leaving the first page. While the user is still
// picking there, name already follows the selection but this answer is for the earlier type;
// nextId therefore tests the selected descriptor itself on that page.
bool NewDeviceWizard::isGalvoType() const
{
    return m_setup.deviceName == kJczFiber || m_setup.deviceName == kTvkFiber;
}

bool NewDeviceWizard::isNetworkConnection() const
{
    return isNetworkConnectionType(m_setup.connectionType);
}

// Returns a null pixmap for an unknown type or one without an icon, and callers test for that
// before scaling.
QPixmap NewDeviceWizard::deviceIcon() const
{
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(m_setup.name);
    if (!type || type->iconPath.isEmpty())
        return {};
    return QPixmap(type->shownIconPath());
}

// Runs on each page change, Back included, so a page is refilled from the record whenever it is
// entered. The new page is already current at this point, which is why the fill methods can call
// setNextEnabled and reach their own page.
void NewDeviceWizard::on_NewDeviceWizard_currentIdChanged(int id)
{
    switch (id) {
    case ChooseDevicePage:
        fillDeviceTypes();
        break;
    case ChooseCommPage:
        fillConnections();
        break;
    case NetworkAddressPage:
        initAddressPage();
        break;
    case ConfigImportPage:
        initImportPage();
        break;
    case DeviceNamePage:
        updateSizePage();
        break;
    case OriginPage:
        initOriginPage();
        break;
    case FlavorPage:
        initGCodeOptionsPage();
        break;
    case SummaryPage:
        initSummaryPage();
        break;
    default:
        break;
    }
}

// Page 0.
void NewDeviceWizard::fillDeviceTypes()
{
    {
        // Clearing and preselecting change the selection. Without the guard the selection slot
        // would empty m_setup.name while the list is rebuilt.
        FlagGuard guard(m_updating);
        lwDevices->clear();
        lwDevices->setDragDropMode(QAbstractItemView::NoDragDrop);

        // Remembers the connection by its shown name, so that fillConnections can pick the same
        // one again for another device type. Type 10 or an unknown type leaves no preference, and
        // the first connection is taken then.
        m_preferredConnection.clear();
        if (m_setup.connectionType != 10) {
            if (const ConnectionType *c = findConnectionType(m_setup.connectionType))
                m_preferredConnection = c->displayName;
        }

        QListWidgetItem *noMachine = nullptr;
        QListWidgetItem *custom = nullptr;
        for (const ProtocolDescriptor *type = ProtocolDescriptor::first(); type; type = type->nextDescriptor()) {
            if (!type->listed)
                continue;
            auto *item = new QListWidgetItem(type->name == QLatin1String("SnapMaker") ? tr("SnapMaker (Marlin)")
                                                                                       : type->name);
            item->setData(Qt::UserRole, type->name);
            if (!type->description.isEmpty())
                item->setToolTip(type->description);
            if (!type->iconPath.isEmpty())
                item->setIcon(QIcon(QPixmap(type->shownIconPath())));
            // The two special entries are held back from the list so that the sort below does not
            // mix them in with the other types.
            if (type->name == kNoMachine)
                noMachine = item;
            else if (type->name == kCustomGCode)
                custom = item;
            else
                lwDevices->addItem(item);
        }
        lwDevices->sortItems(Qt::AscendingOrder);
        // Both go in at row 0, so the order of the two inserts matters: the custom type first,
        // then "No Machine" above it, then the sorted rest.
        if (custom)
            lwDevices->insertItem(0, custom);
        if (noMachine)
            lwDevices->insertItem(0, noMachine);

        for (int i = 0; i < lwDevices->count(); ++i) {
            QListWidgetItem *item = lwDevices->item(i);
            if (item->data(Qt::UserRole).toString() == m_setup.vendor) {
                item->setSelected(true);
                lwDevices->scrollToItem(item, QAbstractItemView::PositionAtCenter);
                break;
            }
        }
    }
    // The selection slot was muted during the fill, so Next is set here from the final selection.
    setNextEnabled(lwDevices->selectedItems().size() == 1);
}

// Writes just the name while the user browses. deviceName, and the connection of a type that has a
// single one, follow in selectDeviceType when the page is left. With nothing selected the name is
// emptied and Next goes off.
void NewDeviceWizard::on_lwDevices_itemSelectionChanged()
{
    if (m_updating)
        return;
    const QList<QListWidgetItem *> selected = lwDevices->selectedItems();
    if (selected.size() == 1) {
        m_setup.name = selected.first()->data(Qt::UserRole).toString();
        lblTip->setText(selected.first()->toolTip());
    } else {
        m_setup.name.clear();
        lblTip->clear();
    }
    setNextEnabled(selected.size() == 1);
}

void NewDeviceWizard::on_lwDevices_doubleClicked(const QModelIndex &)
{
    // Going through the button keeps the page checks: click() does nothing while Next is disabled,
    // and otherwise runs validateCurrentPage and nextId as usual.
    if (QAbstractButton *b = button(QWizard::NextButton))
        b->click();
}

void NewDeviceWizard::selectDeviceType(const QString &key)
{
    // A type with one connection skips the connection page in nextId, so its connection has to be
    // stored here. With two or more, the old value stays until fillConnections or the user
    // chooses.
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(key);
    if (type && type->connectionTypes.size() == 1)
        m_setup.connectionType = type->connectionTypes.first();
    m_setup.deviceName = key;
    m_setup.name = key;
    // Works on the record, so it comes after the new key has been stored in it.
    splitVendorModel(m_setup);
}

// Page 2.
void NewDeviceWizard::fillConnections()
{
    // Falls back to the record's name when the type list has no selection, as when the wizard was
    // started on a later page and the list was not filled.
    const QString typeName = selectedTypeName(lwDevices);
    const QString heading = tr("%1 device").arg(typeName.isEmpty() ? m_setup.name : typeName);
    lblDeviceName->setText(heading);
    lblDeviceName_2->setText(heading);
    const QPixmap icon = deviceIcon();
    if (!icon.isNull()) {
        const QPixmap small = scaledIcon(icon);
        lblIcon->setPixmap(small);
        lblIcon_2->setPixmap(small);
        lblIcon_3->setPixmap(small);
    } else {
        // Not the picture of a type chosen before.
        lblIcon->clear();
        lblIcon_2->clear();
        lblIcon_3->clear();
    }

    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(m_setup.name);
    // This happens on every entry to the page, Back included, so with applyTypeDefaults set a
    // type's preset replaces a corner picked earlier. The caller clears the flag to keep a loaded
    // device's origin.
    if (type && type->originPreset && applyTypeDefaults) {
        m_setup.originRight = type->defaultOriginRight;
        m_setup.originRear = type->defaultOriginRear;
    }

    {
        // Without the guard, clearing the list could run the selection slot, which empties
        // m_preferredConnection before the search below has used it.
        FlagGuard guard(m_updating);
        lw_Comms->clear();
        if (type) {
            for (const int id : type->connectionTypes) {
                // Ids without a known connection type are left out, so the list can be shorter
                // than the type's own and may even be empty.
                const ConnectionType *c = findConnectionType(id);
                if (!c)
                    continue;
                auto *item = new QListWidgetItem(c->displayName, lw_Comms);
                item->setData(Qt::UserRole, id);
                if (!c->iconPath.isEmpty())
                    item->setIcon(QIcon(c->iconPath));
            }
        }
        // With no preference the first row is taken, or none if the list is empty. A preference
        // this type does not offer selects nothing, so Next stays off until the user picks a
        // connection.
        QListWidgetItem *chosen = nullptr;
        if (m_preferredConnection.isEmpty()) {
            chosen = lw_Comms->item(0);
        } else {
            for (int i = 0; i < lw_Comms->count() && !chosen; ++i)
                if (lw_Comms->item(i)->text() == m_preferredConnection)
                    chosen = lw_Comms->item(i);
        }
        if (chosen) {
            chosen->setSelected(true);
            // Stored by hand because the selection slot is muted here.
            m_setup.connectionType = chosen->data(Qt::UserRole).toInt();
        }
    }
    setNextEnabled(lw_Comms->selectedItems().size() == 1);
}

void NewDeviceWizard::on_lw_Comms_itemSelectionChanged()
{
    if (m_updating)
        return;
    const QList<QListWidgetItem *> selected = lw_Comms->selectedItems();
    if (selected.size() == 1) {
        m_setup.connectionType = selected.first()->data(Qt::UserRole).toInt();
        const ConnectionType *c = findConnectionType(m_setup.connectionType);
        // The display name is what fillConnections compares with the row texts, so the choice is
        // found again after Back and for another type with the same connection.
        m_preferredConnection = c ? c->displayName : selected.first()->text();
    } else {
        m_preferredConnection.clear();
    }
    setNextEnabled(selected.size() == 1);
}

void NewDeviceWizard::on_lw_Comms_doubleClicked(const QModelIndex &)
{
    if (QAbstractButton *b = button(QWizard::NextButton))
        b->click();
}

// Page 3.
void NewDeviceWizard::initAddressPage()
{
    const QPixmap icon = deviceIcon();
    // A type whose single connection is a network one comes here without passing the connection
    // page, so the icon and heading that fillConnections would have set are set here as well.
    if (!icon.isNull()) {
        lblIcon_2->setPixmap(scaledIcon(icon));
        lblDeviceName_2->setText(m_setup.name);
    }
    if (isNetworkConnection())
        tbAddress->setTextChecked(m_setup.deviceText3);
    // Comes last, so that an empty field ends with Next off but without the invalid address
    // status, whatever setting the text has shown before.
    if (tbAddress->text().isEmpty()) {
        setNextEnabled(false);
        addressStatWidget->hide();
    }
}

void NewDeviceWizard::on_tbAddress_lineEditChanged(bool valid, int reason)
{
    if (!valid) {
        addressStatWidget->show();
        setNextEnabled(false);
        return;
    }
    addressStatWidget->hide();
    setNextEnabled(true);
    // Next follows each change, but the record takes the address just when editing is finished.
    // Invalid text leaves the last stored address in place.
    if (reason == VTLineEdit::EditingFinished)
        m_setup.deviceText3 = tbAddress->text();
}

// Page 4.
void NewDeviceWizard::initImportPage()
{
    // One page serves both galvo types; deviceName picks the wording here and the file format in
    // the import slot, and a type other than TVKFiber gets the EZCad variant.
    const bool velmora = m_setup.deviceName == kTvkFiber;
    const QString program = velmora ? QStringLiteral("Velmora") : QStringLiteral("EZCad");
    pbImportConfig->setText(velmora ? tr("Import Velmora Config") : tr("Import EZCad Config"));
    const QString steps =
        velmora ? QStringLiteral("<li>%1</li><li>%2</li><li>%3</li><li>%4</li><li>%5</li>")
                      .arg(tr("Click the \"Import\" button below"), tr("Navigate to the Velmora application directory"),
                           tr("Open the \"config\" directory if there is one"), tr("Select the correct cfg file"),
                           tr("It is typically TvkCAD.cfg or LmcPar.cfg"))
                : QStringLiteral("<li>%1</li><li>%2</li><li>%3</li><li>%4</li><li>%5</li>")
                      .arg(tr("Click the \"Import\" button below"), tr("Navigate to the EZCad application directory"),
                           tr("Open the \"plug\" directory"), tr("Select the correct markcfg file"),
                           tr("It is typically markcfg7"));
    // The arguments are passed in one arg call, which replaces the places in a single pass, so a
    // percent sign inside the inserted texts is not taken for another place.
    textEZCadSummary->setHtml(QStringLiteral("<p>%1</p><p>%2</p><ul>%3</ul>")
                                  .arg(tr("To configure settings manually, skip the import and click next."),
                                       tr("To Import existing %1 configuration follow these steps:").arg(program),
                                       steps));
    // Shown again because an import on an earlier visit hides it.
    lblStrongRecommend->show();
    // The page offers skipping, so a refused file of an earlier visit does
    // not keep the user here.
    setNextEnabled(true);
}

void NewDeviceWizard::on_pbImportConfig_clicked()
{
    const bool velmora = m_setup.deviceName == kTvkFiber;
    const QString caption = velmora ? tr("Import Velmora Device Config") : tr("Import EZCad Device Config");
    const QString filter = velmora ? tr("Velmora config (*.cfg)") : tr("EZCad markcfg (markcfg*)");
    AppPrefs *prefs = appState().prefs;
    int filterIndex = 0;
    const QStringList chosen = openExternalFileDialog(this, caption, {filter}, filterIndex,
                                                      prefs ? prefs->lastFolder : QString(), FileDialogOpenFile,
                                                      QString(), QString());
    if (chosen.isEmpty())
        return;
    // A new file lifts the block that a refused one before it has left. If this file cannot be
    // read, Next therefore stays on and neither the record nor the shown text changes.
    setNextEnabled(true);

    GalvoConfigImport reader(velmora ? GalvoConfigFormat::Velmora : GalvoConfigFormat::EZCad, chosen.first());
    if (!reader.read())
        return;
    reader.prepareCorrectionFile();
    textEZCadSummary->setHtml(reader.summaryHtml(QString()));
    lblStrongRecommend->hide();
    // The file was readable but its laser does not fit. The summary is already shown, nothing is
    // applied to the record, and Next stays off until another file is chosen or the page is
    // entered again.
    if (!reader.laserTypeError.isEmpty()) {
        setNextEnabled(false);
        return;
    }
    // Emptied first so that no setting of an earlier import or a loaded device is mixed with the
    // new ones. This also drops "Units", which leaving the name page writes again from the unit
    // buttons.
    m_setup.settings = QJsonObject();
    reader.applyTo(m_setup);
}

// Page 5.
void NewDeviceWizard::updateSizePage()
{
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(m_setup.name);
    if (!type)
        return;

    // A new device starts with its type's name. Once the user has left this page, or a device was
    // loaded, the remembered name wins, so a name like "Shop 2" survives going Back and choosing
    // another type.
    if (!m_editingExisting)
        m_setup.deviceText2 = m_setup.name;
    if (!m_rememberedName.isEmpty())
        m_setup.deviceText2 = m_rememberedName;
    leDevName->setText(m_setup.deviceText2);

    {
        FlagGuard guard(m_unitsLocked);
        // The position in this array is the unit mode, 0 to 5, and must match the numbers
        // validateCurrentPage gives the same buttons. A mode outside that range leaves the buttons
        // as they are.
        QRadioButton *const byMode[] = {rbMmSec, rbMmMin, rbInSec, rbInMin, rbMixedUnitsSec, rbMixedUnitsMin};
        if (m_units.mode >= 0 && m_units.mode < 6)
            byMode[m_units.mode]->setChecked(true);
    }

    lblSizeDesc->setText(tr("(The lengths, in %1, of the X and Y axis of your laser)",
                            "%1 will be millimeters or inches")
                             .arg(m_units.lengthName));
    pg_NumericArea->setEnabled(!type->fixedBedSize);

    // The record and the presets hold sizes without this factor; the boxes hold them multiplied by
    // it, and validateCurrentPage divides again. With a factor of 1/25.4, a width of 508 shows as
    // 20 and is read back as 508.
    const float factor = m_units.lengthFactor;
    if (!type->models.isEmpty()) {
        stackedWidget->setCurrentWidget(pg_SelectArea);
        FlagGuard guard(m_updating);
        lwSizes->clear();
        for (const DeviceModel &preset : type->models) {
            const QByteArray name = preset.name.toUtf8();
            const QString text =
                m_units.mode == 0 || m_units.mode == 1
                    ? QString::asprintf("%s : %d x %d mm", name.constData(), int(preset.width), int(preset.height))
                    : QString::asprintf("%s : %1.2f x %1.2f in", name.constData(), double(preset.width * factor),
                                        double(preset.height * factor));
            auto *item = new QListWidgetItem(text, lwSizes);
            // Packs both whole sizes into one int, width in the upper 16 bits: 400 x 300 becomes
            // 400 * 65536 + 300 = 26214700. The selection slot takes them apart again. Fractions
            // are dropped, and both values must lie between 0 and 32767 to come back unchanged.
            item->setData(Qt::UserRole, (int(preset.width) << 16) | int(preset.height));
        }
    } else {
        stackedWidget->setCurrentWidget(pg_NumericArea);
        // The type's default fills in just for an axis that is still zero, so a size loaded or
        // entered before is kept.
        if (m_setup.width == 0.0f && type->defaultWidth != 0.0f)
            m_setup.width = type->defaultWidth;
        if (m_setup.height == 0.0f && type->defaultHeight != 0.0f)
            m_setup.height = type->defaultHeight;
    }
    // The boxes hold the size in the units shown on the preset page too:
    // leaving the page reads them in those units, so after a unit switch
    // they must not keep a picked preset's size in the units before it.
    lblXUnit->setText(m_units.lengthAbbrev);
    lblYUnit->setText(m_units.lengthAbbrev);
    // A spin box clamps its value to its range, so the boxes are set up for the current units
    // before the values go in.
    m_units.setupLengthSpinBox(sbSizeX, 0, 15000, 10, 0);
    m_units.setupLengthSpinBox(sbSizeY, 0, 15000, 10, 0);
    // A fixed bed shows the type's own size whatever the record holds, with input disabled. The
    // record takes that size when the page is left, like a typed one.
    if (type->models.isEmpty() && type->fixedBedSize && type->defaultWidth != 0.0f
        && type->defaultHeight != 0.0f) {
        sbSizeX->setValue(double(type->defaultWidth * factor));
        sbSizeY->setValue(double(type->defaultHeight * factor));
        pg_NumericArea->setEnabled(false);
    } else {
        sbSizeX->setValue(double(m_setup.width * factor));
        sbSizeY->setValue(double(m_setup.height * factor));
    }
    // Has to come last: setting the name and sizes above already runs the change slots, which
    // judge a half-filled page.
    setNextEnabled(namePageComplete());
}

// Needs a name, plus either two sizes above zero or a selected preset. A typed 0 x 300 without a
// preset keeps Next off.
bool NewDeviceWizard::namePageComplete() const
{
    if (leDevName->text().isEmpty())
        return false;
    return (sbSizeX->value() > 0.0 && sbSizeY->value() > 0.0) || !lwSizes->selectedItems().isEmpty();
}

void NewDeviceWizard::on_leDevName_textChanged(const QString &)
{
    // The text can also change while another page is current, and setNextEnabled would then switch
    // that page's button. The size slots below check for the same reason.
    if (currentId() == DeviceNamePage)
        setNextEnabled(namePageComplete());
}

void NewDeviceWizard::on_sbSizeX_valueChanged(double)
{
    if (currentId() == DeviceNamePage)
        setNextEnabled(namePageComplete());
}

void NewDeviceWizard::on_sbSizeY_valueChanged(double)
{
    if (currentId() == DeviceNamePage)
        setNextEnabled(namePageComplete());
}

void NewDeviceWizard::on_lwSizes_itemSelectionChanged()
{
    if (m_updating)
        return;
    const QList<QListWidgetItem *> selected = lwSizes->selectedItems();
    if (!selected.isEmpty()) {
        // Undoes the packing of updateSizePage: 26214700 gives 400 and 300. The sizes go to the
        // boxes, not the record, which reads them from there on Next or on a unit switch.
        const int data = selected.first()->data(Qt::UserRole).toInt();
        const float factor = m_units.lengthFactor;
        sbSizeX->setValue(double(float(data >> 16) * factor));
        sbSizeY->setValue(double(float(int16_t(data & 0xffff)) * factor));
    }
    setNextEnabled(namePageComplete());
}

void NewDeviceWizard::UpdateUnits(int)
{
    if (m_unitsLocked)
        return;
    // The order matters. The clicked button is already checked, so validateCurrentPage first turns
    // the boxes back into the record's size with the old factor, then switches m_units;
    // updateSizePage shows that size with the new factor. 508 mm thus becomes 20 in, not 508 in.
    // The argument is not used, as the mode is read from the buttons.
    validateCurrentPage();
    updateSizePage();
}

void NewDeviceWizard::on_rbMmMin_clicked()
{
    UpdateUnits(1);
}

void NewDeviceWizard::on_rbMmSec_clicked()
{
    UpdateUnits(0);
}

void NewDeviceWizard::on_rbInSec_clicked()
{
    UpdateUnits(2);
}

void NewDeviceWizard::on_rbInMin_clicked()
{
    UpdateUnits(3);
}

void NewDeviceWizard::on_rbMixedUnitsSec_clicked()
{
    UpdateUnits(4);
}

void NewDeviceWizard::on_rbMixedUnitsMin_clicked()
{
    UpdateUnits(5);
}

// Page 6.
void NewDeviceWizard::initOriginPage()
{
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(m_setup.name);
    if (!type)
        return;
    // Prepared anew for the type chosen now: a type picked before, then
    // left with Back, must not keep its fixed corner or homing here.
    const bool originFixed = type->originPreset && !type->originEditable;
    for (QRadioButton *b : {pbRL, pbRR, pbFL, pbFR})
        b->setEnabled(!originFixed);
    {
        FlagGuard guard(m_updating);
        // The reverse of setOrigin: right and rear give pbRR, right alone pbFR, rear alone pbRL,
        // and neither pbFL.
        QRadioButton *corner = m_setup.originRight ? (m_setup.originRear ? pbRR : pbFR)
                                                   : (m_setup.originRear ? pbRL : pbFL);
        corner->setChecked(true);
    }
    // The box is hidden for such a type, so the user could not correct the value; the type's
    // default therefore overwrites the record too. Otherwise the record's own value is shown
    // below.
    if (!type->homingConfigurable) {
        cbAutoHome->setChecked(type->homeOnStartupDefault);
        m_setup.homeOnStartup = type->homeOnStartupDefault;
        cbAutoHome->hide();
    } else {
        cbAutoHome->show();
    }
    {
        FlagGuard guard(m_updating);
        cbAutoHome->setChecked(m_setup.homeOnStartup);
    }
    setNextEnabled(true);
}

void NewDeviceWizard::setOrigin(bool right, bool rear)
{
    if (m_updating)
        return;
    m_setup.originRight = right;
    m_setup.originRear = rear;
}

void NewDeviceWizard::on_pbRL_clicked(bool)
{
    setOrigin(false, true);
}

void NewDeviceWizard::on_pbRR_clicked(bool)
{
    setOrigin(true, true);
}

void NewDeviceWizard::on_pbFL_clicked(bool)
{
    setOrigin(false, false);
}

void NewDeviceWizard::on_pbFR_clicked(bool)
{
    setOrigin(true, false);
}

void NewDeviceWizard::on_cbAutoHome_clicked(bool checked)
{
    if (m_updating)
        return;
    m_setup.homeOnStartup = checked;
}

// Page 7.
void NewDeviceWizard::initGCodeOptionsPage()
{
    if (m_setup.deviceName != kCustomGCode)
        return;
    const bool network = findConnectionType(m_setup.connectionType)
                         && m_networkConnectionTypes.contains(m_setup.connectionType);
    // The widgets are filled from the stored settings, and validateCurrentPage writes them back on
    // Next. Edits made in between exist in the widgets alone.
    const GCodeOptions o = readGCodeOptions(m_setup.settings, *m_profiles);

    {
        // Filling the box and setting its row would emit currentIndexChanged, whose slot stores a
        // flavor and calls this method again.
        const QSignalBlocker blocker(cmbFlavor);
        if (cmbFlavor->count() == 0) {
            for (int id = 1; id <= 10; ++id)
                cmbFlavor->addItem(gcodeFlavorNameForId(id), id);
        }
        // Ids 1 to 10 sit in rows 0 to 9, so flavor 3 is row 2. An id of 0 gives row -1, no
        // selection, which the slot and validateCurrentPage turn back into 0.
        cmbFlavor->setCurrentIndex(o.flavorId - 1);
    }
    if (cmbDwellUnits->count() == 0)
        cmbDwellUnits->addItems({tr("seconds"), tr("milliseconds")});

    cmbDwellUnits->setCurrentIndex(o.dwellIsMilliseconds ? 1 : 0);
    sbSValueMax->setValue(o.sScale);
    cbVarLaserPower->setChecked(o.variableLaserPower);
    cbToolStateAuto->setChecked(o.toolStateIsAutomatic);
    cbHardwareFlow->setChecked(o.useHardwareFlow);
    cbEnableDTR->setChecked(o.enableDTR);
    cbTextBased->setChecked(o.isTextBased);
    for (int i = 0; i < cbBaudRate->count(); ++i) {
        // Compared as numbers through digitsToInt, the same call that reads the rate back when the
        // page is left, so the item texts need no fixed form here.
        if (digitsToInt(cbBaudRate->itemText(i)) == o.baudRate) {
            cbBaudRate->setCurrentIndex(i);
            break;
        }
    }
    cbTransferMode->setCurrentIndex(o.transferMode);
    sbTargetBuffer->setValue(o.targetBufferSize);
    sbNetworkPort->setValue(o.networkPort);
    grpComms->setChecked(o.allowComms);

    // A network connection has a port but no serial line, so the baud rate and DTR fields and the
    // port field are enabled in turn.
    cbEnableDTR->setEnabled(!network);
    cbBaudRate->setEnabled(!network);
    sbNetworkPort->setEnabled(network);
}

void NewDeviceWizard::on_cmbFlavor_currentIndexChanged(int index)
{
    const int id = index < 0 ? 0 : cmbFlavor->itemData(index).toInt();
    // Stores the flavor before the refill, because the refill reads it from the settings. Other
    // edits on the page that Next has not stored yet are replaced by what the settings give.
    m_setup.settings.insert(QStringLiteral("GCodeFlavor"), gcodeFlavorKeyForId(id));
    initGCodeOptionsPage();
}

void NewDeviceWizard::on_pbResetFlavorValues_clicked()
{
    removeGCodeOptions(m_setup.settings);
    // The row does not change, so the box would send no signal; the slot is called directly to
    // store the shown flavor again and reload the fields.
    on_cmbFlavor_currentIndexChanged(cmbFlavor->currentIndex());
}

// Page 8.
void NewDeviceWizard::initSummaryPage()
{
    const QPixmap icon = deviceIcon();
    // Set again here because the flow can reach the summary without the connection page, where
    // this icon is otherwise filled.
    if (!icon.isNull())
        lblIcon_3->setPixmap(scaledIcon(icon));
    else
        lblIcon_3->clear();
    lblDeviceName_3->setText(m_setup.name);

    if (const ConnectionType *c = findConnectionType(m_setup.connectionType)) {
        lblConnName_3->setText(c->displayName);
        const QPixmap connection(c->iconPath);
        if (!c->iconPath.isEmpty() && !connection.isNull())
            lblConnIcon_3->setPixmap(scaledIcon(connection));
        else
            lblConnIcon_3->clear();
    } else {
        lblConnName_3->clear();
        lblConnIcon_3->clear();
    }

    lblGivenName->setText(m_setup.deviceText2);
    const float factor = m_units.lengthFactor;
    const QByteArray unit = m_units.lengthAbbrev.toUtf8();
    // Sizes are rounded to whole units for display: 300 mm at a factor of 1/25.4 is 11.81 and
    // reads as 12. The record keeps the exact value.
    const QString size = QString::asprintf("%1.0f%s x %1.0f%s", double(m_setup.width * factor), unit.constData(),
                                           double(m_setup.height * factor), unit.constData());
    lblSummary->setText(tr("%1, origin at %2 %3")
                            .arg(size, m_setup.originRear ? tr("rear") : tr("front"),
                                 m_setup.originRight ? tr("right") : tr("left")));
    lblSummary2->setText(m_setup.deviceText3);
}

int NewDeviceWizard::nextId() const
{
    // QWizard also asks this while a page is still shown, to decide between Next and Finish, so it
    // must have no side effects. The first page reads the list and the descriptor, as the record
    // is not complete until that page is left. A JCZFiber with one non-network connection goes 0,
    // 4, 5, 8, or 0, 5, 8 with configurationDone.
    switch (currentId()) {
    case ChooseDevicePage: {
        const ProtocolDescriptor *type = ProtocolDescriptor::findByName(selectedTypeName(lwDevices));
        if (!type || type->connectionTypes.size() != 1)
            return ChooseCommPage;
        if (isNetworkConnectionType(type->connectionTypes.first()))
            return NetworkAddressPage;
        const bool galvo = type->name == kJczFiber || type->name == kTvkFiber;
        return galvo && !configurationDone ? ConfigImportPage : DeviceNamePage;
    }
    case ChooseCommPage:
        if (isGalvoType() && !configurationDone)
            return ConfigImportPage;
        return isNetworkConnection() ? NetworkAddressPage : DeviceNamePage;
    case NetworkAddressPage:
        if (isGalvoType())
            return configurationDone ? DeviceNamePage : ConfigImportPage;
        return DeviceNamePage;
    case ConfigImportPage:
        return DeviceNamePage;
    case DeviceNamePage:
        // Galvo types have no origin or homing step and go straight to the summary.
        return isGalvoType() ? SummaryPage : OriginPage;
    case OriginPage:
        return selectedTypeName(lwDevices) == kCustomGCode ? FlavorPage : SummaryPage;
    case FlavorPage:
        return SummaryPage;
    default:
        // Ends the flow, which makes the summary the page with Finish.
        return -1;
    }
}

// Moves the inputs of three pages into the record when they are left; the others store theirs from
// their slots as the user acts. Returning false keeps the page. UpdateUnits calls this too,
// without leaving the page.
bool NewDeviceWizard::validateCurrentPage()
{
    switch (currentId()) {
    case ChooseDevicePage: {
        const QList<QListWidgetItem *> selected = lwDevices->selectedItems();
        if (selected.size() != 1)
            return false;
        selectDeviceType(selected.first()->data(Qt::UserRole).toString());
        return true;
    }
    case DeviceNamePage: {
        const float factor = m_units.lengthFactor;
        // Uses the factor of the units the boxes were filled in, so it must run before setMode
        // below changes it.
        m_setup.width = float(sbSizeX->value()) / factor;
        m_setup.height = float(sbSizeY->value()) / factor;
        m_setup.deviceText2 = leDevName->text();
        m_rememberedName = m_setup.deviceText2;
        // Mode 1, millimeters with minutes, stands for rbMmMin, which therefore has no test of its
        // own.
        int mode = 1;
        if (rbMixedUnitsMin->isChecked())
            mode = 5;
        else if (rbMixedUnitsSec->isChecked())
            mode = 4;
        else if (rbInMin->isChecked())
            mode = 3;
        else if (rbInSec->isChecked())
            mode = 2;
        else if (rbMmSec->isChecked())
            mode = 0;
        // Stored with the device so that loadDevice can bring the same units back.
        setSettingInt(m_setup, "Units", mode);
        m_units.setMode(mode);
        return true;
    }
    case FlavorPage: {
        GCodeOptions o;
        // The record needs the flavor id, which is the item's data, not its row: row 2 carries id
        // 3.
        o.flavorId = cmbFlavor->currentIndex() < 0 ? 0 : cmbFlavor->currentData().toInt();
        o.dwellIsMilliseconds = cmbDwellUnits->currentIndex() == 1;
        o.sScale = sbSValueMax->value();
        o.variableLaserPower = cbVarLaserPower->isChecked();
        o.toolStateIsAutomatic = cbToolStateAuto->isChecked();
        o.useHardwareFlow = cbHardwareFlow->isChecked();
        o.enableDTR = cbEnableDTR->isChecked();
        o.isTextBased = cbTextBased->isChecked();
        o.baudRate = digitsToInt(cbBaudRate->currentText());
        o.transferMode = cbTransferMode->currentIndex();
        o.targetBufferSize = sbTargetBuffer->value();
        o.networkPort = sbNetworkPort->value();
        o.allowComms = grpComms->isChecked();
        storeGCodeOptions(m_setup, o);
        return true;
    }
    default:
        return true;
    }
}

void NewDeviceWizard::showEvent(QShowEvent *event)
{
    QWizard::showEvent(event);
    const QSize hint = sizeHint();
    // The window is at least 640 x 480 and grows with its content: a hint of 500 x 600 gives 640 x
    // 600.
    resize(std::max(hint.width(), 640), std::max(hint.height(), 480));
    // Keeps the type the wizard opened with, so that the accepted slot can tell whether the user
    // changed it.
    m_startKey = m_setup.name;
    if (currentId() == ChooseDevicePage) {
        const QList<QListWidgetItem *> selected = lwDevices->selectedItems();
        if (!selected.isEmpty()) {
            selected.first()->setSelected(true);
            lwDevices->scrollToItem(selected.first(), QAbstractItemView::PositionAtCenter);
        }
        setNextEnabled(selected.size() == 1);
    }
}

void NewDeviceWizard::on_NewDeviceWizard_accepted()
{
    // A device that keeps its type keeps its identifier. A new one starts with an empty name, so
    // choosing a type differs from the start key and gives it an identifier, as does changing the
    // type of a loaded device.
    if (m_setup.name == m_startKey)
        return;
    if (AppPrefs *prefs = appState().prefs)
        m_setup.deviceText1 = prefs->newUniqueId();
    // Accepted once more (a scripted run closes the dialog again): the
    // identifier just given stays.
    m_startKey = m_setup.name;
}
