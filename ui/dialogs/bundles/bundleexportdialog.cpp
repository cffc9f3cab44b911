// The bundle export dialog: the entry tree, the vendor area and writing.

#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui_bundledialog.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "app/core/settingsfolders.h"
#include "io/zip/zipwriter.h"
#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/devicelist.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "model/shapes/imagedecoder.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/bundles/vendorpage.h"
#include "ui/dialogs/bundles/zipactionmodel.h"
#include "ui/dialogs/filedialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>

#include <algorithm>

namespace {

// Collects what can go into a bundle as a tree of entries and writes the checked ones into one zip
// file. Showing the dialog calls refreshEntries, which fills the model from the preferences, the
// settings folder and the libraries. Accepting it goes through done, which checks the vendor
// record, asks for a path and hands over to ExportBundle; the dialog closes if that succeeds. In
// vendor mode a further area shows or edits the record kept in vendor.json, and m_vendorRecord,
// its loaded copy, feeds both the required-field check and the default device icon.
const QString kManifestMember = QStringLiteral("VantorSoftware.json");
const QString kVendorMember = QStringLiteral("vendor.json");

// Keys of one machine and one user, not of a set-up.
const QStringList kMachineSpecificPrefs = {
    QStringLiteral("ArtLibraries"),   QStringLiteral("DeviceList"),
    QStringLiteral("LastArtLibraryPath"), QStringLiteral("LastCSVPath"),
    QStringLiteral("LastExportPath"), QStringLiteral("LastImportPath"),
    QStringLiteral("LastLibraryPath"), QStringLiteral("LastMachineSettingsPath"),
    QStringLiteral("LastProjectPath"), QStringLiteral("LastUpdateCheck"),
    QStringLiteral("RecentFiles"),    QStringLiteral("WindowPosX"),
    QStringLiteral("WindowPosY"),     QStringLiteral("WindowSizeX"),
    QStringLiteral("WindowSizeY"),    QStringLiteral("WindowState"),
};

// The fields a vendor bundle cannot go without.
const char *const kRequiredVendorKeys[] = {"vendor_name", "vendor_about", "vendor_url",
                                           "support_url", "support_email", "banner_png"};

// Loading, saving and exporting take the path from here, so the record shown and the one put into
// the bundle come from the same file.
QString vendorFilePath()
{
    return settingsFolder() + QStringLiteral("/vendor.json");
}

// Encodes through an in-memory device into text fit for a JSON string. A null image gives an empty
// string, which done treats as a missing field when it is the banner.
QString pngBase64(const QImage &image)
{
    if (image.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// Empty text gives a null image without calling the decoder; the callers test for that with
// isNull.
QImage imageFromBase64(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    return bytes.isEmpty() ? QImage() : decodePicture(bytes).image;
}

// Sets the values that entries of all groups share. The checked value is the starting state, which
// ExportBundle later reads to choose what to write.
void complete(ZipAction &action, const QString &name, const QString &group, const QString &importAction,
              const QString &icon, bool checked)
{
    action.values.insert(QStringLiteral("name"), name);
    action.values.insert(QStringLiteral("group"), group);
    action.values.insert(QStringLiteral("action"), importAction);
    action.values.insert(QStringLiteral("icon"), icon);
    action.values.insert(QStringLiteral("checked"), checked);
}

} // namespace

// Turns one device into the JSON of its bundle member, adapting what depends on this machine: the
// library path becomes a bare file name and the correction file's bytes travel inside. The changes
// are made on the written profile, so the device itself stays as it is. The result is empty if the
// device does not come out as exactly one object, and addDeviceEntry then offers no entry.
QByteArray deviceBundleJson(const LaserDevice &device, bool vendorMode, const QImage &vendorDeviceImage)
{
    // The writer takes a list of non-const pointers, hence the cast and the list of one.
    const QJsonArray written = writeDeviceListJson({const_cast<LaserDevice *>(&device)});
    if (written.size() != 1 || !written.at(0).isObject())
        return {};
    QJsonObject profile = written.at(0).toObject();
    // A path such as /libs/wood.lib is cut to wood.lib. The full path is still needed to find the
    // library's entry, so addDeviceEntry takes it from the device.
    const QString library = profile.value(QLatin1String("LastDevLibraryPath")).toString();
    if (!library.isEmpty())
        profile.insert(QStringLiteral("LastDevLibraryPath"), QFileInfo(library).fileName());

    // Noted first because a missing Settings also reads as an empty object. Without the flag, a
    // device that had no settings would gain an empty set.
    const bool hadSettings = profile.contains(QLatin1String("Settings"));
    QJsonObject settings = profile.value(QLatin1String("Settings")).toObject();
    bool settingsChanged = false;
    const QString correction = settings.value(QLatin1String("CorrectionFile")).toString();
    if (!correction.isEmpty()) {
        QFile file(correction);
        // The path is shortened only together with adding the data it stands for. If the file
        // cannot be opened, the stored path stays and no data is added.
        if (file.open(QIODevice::ReadOnly)) {
            settings.insert(QStringLiteral("CorrectionFile"), QFileInfo(correction).fileName());
            settings.insert(QStringLiteral("CorrectionData"), QString::fromLatin1(file.readAll().toBase64()));
            settingsChanged = true;
        }
    }
    // A device with its own icon keeps it. Otherwise the vendor's device picture is scaled to fit
    // a square of DeviceIconSide with its proportions kept: for a side of 64, a 256 by 128 picture
    // becomes 64 by 32. Without a vendor picture the key is still written, as an empty string.
    if (vendorMode && settings.value(QLatin1String("DeviceIcon")).toString().isEmpty()) {
        const int side = BundleExportDialog::DeviceIconSide;
        settings.insert(QStringLiteral("DeviceIcon"),
                        vendorDeviceImage.isNull()
                            ? QString()
                            : pngBase64(vendorDeviceImage.scaled(side, side, Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation)));
        settingsChanged = true;
    }
    if (hadSettings || settingsChanged)
        profile.insert(QStringLiteral("Settings"), settings);
    const QJsonObject member{{QStringLiteral("DeviceList"), QJsonArray{profile}}};
    return QJsonDocument(member).toJson(QJsonDocument::Indented);
}

// The vendor flag picks one of two layouts of the same form. The tree stays empty here; showEvent
// fills it, so the value m_device has when the dialog is shown is the one that counts.
BundleExportDialog::BundleExportDialog(QWidget *parent, bool vendor)
    : QDialog(parent), m_vendor(vendor), m_ui(new Ui::BundleDialog)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BundleExportDialog"));
    if (m_vendor) {
        // Adding the three widgets to the splitter takes them out of the form's layout, and the
        // splitter then goes to the top of it. The strip at index 1 holds the Edit and Save
        // buttons, so it must not be dragged shut.
        auto *splitter = new QSplitter(Qt::Vertical, this);
        splitter->addWidget(m_ui->saVendorInfo);
        splitter->addWidget(m_ui->fVendorTools);
        splitter->addWidget(m_ui->tvBundle);
        splitter->setCollapsible(1, false);
        m_ui->verticalLayout->insertWidget(0, splitter);
        // The record has to be loaded before the first refreshEntries, which takes the default
        // device icon from it.
        loadVendorInfo();
    } else {
        m_ui->saVendorInfo->hide();
        m_ui->fVendorTools->hide();
    }

    m_model = new ZipActionModel(this);
    // Icons follow the tree's font: a text height of 16 pixels asks for icons of 24.
    m_model->loadIcons(int(m_ui->tvBundle->fontMetrics().height() * 1.5));
    m_ui->tvBundle->setModel(m_model);
    const int widths[] = {300, 100, 40, 200};
    for (int column = 0; column < 4; ++column)
        m_ui->tvBundle->setColumnWidth(column, widths[column]);

    // A tick made in the tree is passed on to the entries that link to that row's file.
    // setAllChecked writes the values directly, so it calls propagateLinkCheck itself.
    connect(m_model, &ZipActionModel::rowChecked, this,
            [this](const QModelIndex &index, bool) { propagateLinkCheck(ZipActionModel::actionAt(index)); });
    connect(m_ui->pbSelectAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(m_ui->pbSelectNone, &QPushButton::clicked, this, [this] { setAllChecked(false); });
}

BundleExportDialog::~BundleExportDialog()
{
    delete m_ui;
}

QPushButton *BundleExportDialog::okButton() const
{
    return m_ui->buttonBox->button(QDialogButtonBox::Ok);
}

// The tree is rebuilt before the base class handles the event, so the dialog appears with its
// entries in place and with the default checks of refreshEntries.
void BundleExportDialog::showEvent(QShowEvent *event)
{
    okButton()->setText(tr("Export"));
    setWindowTitle(m_vendor ? tr("Export Vendor Bundle") : tr("Export Bundle"));
    refreshEntries();
    QDialog::showEvent(event);
}

// Gathers the nodes first and changes them after the walk, so no change is announced while forEach
// is still going through the tree. Nodes without a true checkable value are left alone.
void BundleExportDialog::setAllChecked(bool checked)
{
    QList<ZipAction *> checkable;
    m_model->root().forEach([&checkable](ZipAction *node) {
        if (node->value(QStringLiteral("checkable")).toBool())
            checkable.append(node);
    });
    for (ZipAction *node : checkable) {
        node->values.insert(QStringLiteral("checked"), checked);
        m_model->actionChanged(node);
        propagateLinkCheck(node);
    }
}

// Mirrors the state of a file entry in the entries that point at it: unchecking a library sets
// link-checked to false on a device whose link-path is that library's path. An entry without a
// path cannot be a link's target, so it is passed over.
void BundleExportDialog::propagateLinkCheck(ZipAction *action)
{
    if (!action)
        return;
    const QString path = action->value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return;
    QList<ZipAction *> linked;
    m_model->root().findAll(QStringLiteral("link-path"), path, linked);
    for (ZipAction *node : linked) {
        node->values.insert(QStringLiteral("link-checked"), action->value(QStringLiteral("checked")).toBool());
        m_model->actionChanged(node);
    }
}

// Rebuilds the whole tree, which puts the checks back to their defaults. With m_device set, that
// device alone starts checked. Without it, a plain bundle starts with everything checked and a
// vendor bundle with nothing checked. A vendor bundle offers devices and material libraries alone.
void BundleExportDialog::refreshEntries()
{
    m_model->clear();
    AppPrefs *prefs = appState().prefs;
    const bool preset = m_device != nullptr;
    const QString settings = settingsFolder();
    const QString application = QStringLiteral("Application");

    if (!m_vendor) {
        if (prefs) {
            // The keys are removed from this local object, so the preferences in use keep them.
            QJsonObject json = prefs->storedJson();
            for (const QString &key : kMachineSpecificPrefs)
                json.remove(key);
            auto entry = ZipWriterDataAction(QStringLiteral("Settings"), QStringLiteral("settings.vtprefs"),
                                             settings + QStringLiteral("/prefs.ini"),
                                             QJsonDocument(json).toJson(QJsonDocument::Indented));
            complete(*entry, QStringLiteral("Settings"), application, QStringLiteral("import-settings"),
                     QStringLiteral("filetype:preferences"), !preset);
            m_model->addToGroup(std::move(entry), application);
        }
        struct SettingsFile
        {
            const char *relative, *name, *action, *icon;
        };
        const SettingsFile files[] = {
            {"/hotkeys.json", "Hotkeys", "import-hotkeys", "filetype:hotkeys"},
            {"/presets/image_presets.vtimg", "Image Presets", "import-imagepresets", "filetype:image-presets"},
            {"/presets/material_test_presets.vtmt", "Material Test Presets", "import-materialtestpresets",
             "filetype:materialtest-presets"},
        };
        for (const SettingsFile &file : files) {
            const QString path = settings + QLatin1String(file.relative);
            // These files need not exist; an absent one simply gets no entry.
            if (!QFileInfo(path).isFile())
                continue;
            auto entry = ZipWriterFileAction(path, path);
            complete(*entry, QLatin1String(file.name), application, QLatin1String(file.action),
                     QLatin1String(file.icon), !preset);
            m_model->addToGroup(std::move(entry), application);
        }
    }

    // With a preset device the others are not listed at all, rather than listed unchecked.
    if (preset) {
        addDeviceEntry(m_device, true);
    } else if (prefs) {
        for (LaserDevice *device : prefs->devices.items())
            addDeviceEntry(device, !m_vendor);
    }

    if (prefs) {
        const QString group = QStringLiteral("Material Libraries");
        for (const QString &path : prefs->materialLibraries) {
            // Loaded for its display name and to leave out a path that does not open as a library.
            // The entry is made from the path, not from this loaded object.
            CutLibrary library;
            if (!library.load(path))
                continue;
            auto entry = ZipWriterFileAction(path, path);
            complete(*entry, library.displayName, group, QStringLiteral("import-cutlib"),
                     QStringLiteral("filetype:material-library"), !m_vendor && !preset);
            m_model->addToGroup(std::move(entry), group);
        }
    }

    if (!m_vendor) {
        const QString group = QStringLiteral("Art Libraries");
        for (int i = 0; i < artLibraryCount(); ++i) {
            const ArtLibrary *library = artLibraryAt(i);
            // A library never saved has no file to copy.
            if (!library || !QFileInfo(library->path).isFile())
                continue;
            auto entry = ZipWriterFileAction(library->path, library->path);
            complete(*entry, library->name, group, QStringLiteral("import-artlib"),
                     QStringLiteral("filetype:art-library"), !preset);
            m_model->addToGroup(std::move(entry), group);
        }
    }

    // Has to follow the last group, since devices are added before the libraries their links point
    // at.
    UpdateLinkStatus(*m_model);
    if (m_model->rowCount() > 0)
        m_ui->tvBundle->expandAll();
}

// Adds one device under Devices, with its JSON already made. A null device, or one that gives no
// JSON, is passed over without a message.
void BundleExportDialog::addDeviceEntry(LaserDevice *device, bool checked)
{
    if (!device)
        return;
    // Outside vendor mode the image stays null, and deviceBundleJson does not look at it.
    const QImage vendorImage =
        m_vendor ? imageFromBase64(m_vendorRecord.value(QLatin1String("device_png")).toString()) : QImage();
    const QByteArray member = deviceBundleJson(*device, m_vendor, vendorImage);
    if (member.isEmpty())
        return;
    auto entry = ZipWriterDataAction(device->displayName, device->guid + QStringLiteral(".vtdev"),
                                     QStringLiteral("Vantor Device"), member);
    // Devices are told apart by their identifier, so two of one name are
    // both offered.
    entry->values.insert(QStringLiteral("id"), QString(QStringLiteral("data:") + device->guid));
    complete(*entry, device->displayName, QStringLiteral("Devices"), QStringLiteral("import-device"),
             QStringLiteral("protocol:") + device->name, checked);

    // The link keeps the full path, because propagateLinkCheck and ExportBundle compare it with
    // the path of the library entries. The name shown is the library's own if it loads, else the
    // file name without its last suffix, so wood.v2.lib gives wood.v2. A library whose file is
    // gone gets no link.
    const QString library = device->lastDevLibraryPath;
    const QFileInfo libraryInfo(library);
    if (!library.isEmpty() && libraryInfo.isFile()) {
        QString name = libraryInfo.completeBaseName();
        CutLibrary loaded;
        if (loaded.load(library))
            name = loaded.displayName;
        entry->values.insert(QStringLiteral("link-path"), library);
        entry->values.insert(QStringLiteral("link-name"), name);
        entry->values.insert(QStringLiteral("link-filename"), libraryInfo.fileName());
    }

    // The icon is read back from the finished member rather than from the device, so a vendor
    // picture filled in by deviceBundleJson shows in the tree as well. A missing key on the way
    // ends in empty text and a null image.
    const QJsonObject settings =
        QJsonDocument::fromJson(member).object().value(QLatin1String("DeviceList")).toArray().at(0)
            .toObject().value(QLatin1String("Settings")).toObject();
    const QImage icon = imageFromBase64(settings.value(QLatin1String("DeviceIcon")).toString());
    if (!icon.isNull())
        entry->values.insert(QStringLiteral("icon-pixmap"),
                             QPixmap::fromImage(icon.scaledToHeight(32, Qt::SmoothTransformation)));
    m_model->addToGroup(std::move(entry), QStringLiteral("Devices"));
}

// Starts at the last export path, or in the documents folder if that is empty or there are no
// preferences. An empty result means that the user chose no file, and done then keeps the dialog
// open. The filter index is there because the call wants one; it is not read afterwards.
QString BundleExportDialog::askExportPath()
{
    AppPrefs *prefs = appState().prefs;
    QString start = prefs ? prefs->lastExportPath : QString();
    if (start.isEmpty())
        start = defaultDocumentsFolder();
    const QString product = QStringLiteral("Vantor");
    const QString filter = m_vendor ? tr("%1 Vendor Bundle (*.%2)").arg(product, QStringLiteral("vtvendor"))
                                    : tr("%1 Bundle (*.%2)").arg(product, QStringLiteral("vtzip"));
    const QString caption = m_vendor ? tr("Export %1 Vendor Bundle").arg(product) : tr("Export %1 Bundle").arg(product);
    int filterIndex = 0;
    const QStringList paths = openExternalFileDialog(this, caption, {filter}, filterIndex, start,
                                                     FileDialogSaveFile, QString(), QString());
    return paths.isEmpty() ? QString() : paths.first();
}

// Both accept and reject arrive here. Returning without calling the base class keeps the dialog
// open, which is what happens after an incomplete vendor record, a cancelled file choice or a
// failed export.
void BundleExportDialog::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    if (m_vendor) {
        // The loaded record is tested, not the form's fields; the Export button is disabled while
        // the form is open, so the two cannot be confused. The device picture is not required.
        for (const char *key : kRequiredVendorKeys) {
            if (m_vendorRecord.value(QLatin1String(key)).toString().isEmpty()) {
                showAlertWarning(QStringLiteral("Vendor Info"),
                                 QStringLiteral("Some vendor information fields are still empty"), false, false,
                                 this);
                return;
            }
        }
    }
    const QString path = askExportPath();
    if (path.isEmpty())
        return;
    if (!ExportBundle(path)) {
        showAlertCritical(tr("Export Failed"),
                          tr("The bundle could not be written to %1.\nAn existing file of that name was left as it was.")
                              .arg(QDir::toNativeSeparators(path)),
                          false, false, this);
        return;
    }
    QDialog::done(result);
}

// Saves the entries' values, then walks the tree four times: to settle member names, to settle
// links, to add up sizes and to write. The result is true only if the members, the manifest and
// the closing of the file all succeeded.
bool BundleExportDialog::ExportBundle(const QString &path)
{
    ZipAction &root = m_model->root();
    // Names and links are settled on the entries themselves; a failed
    // export puts them back, so a second try starts from the same tree.
    QHash<ZipAction *, QVariantMap> before;
    root.forEach([&before](ZipAction *node) { before.insert(node, node->values); });
    const auto restore = [&before] {
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            it.key()->values = it.value();
    };

    const auto selected = [](const ZipAction *node) { return node->value(QStringLiteral("checked")).toBool(); };
    // The two members added by this method itself count as taken, so a checked file called
    // vendor.json is stored as vendor_1.json.
    QHash<QString, int> used{{kManifestMember, 1}, {kVendorMember, 1}};
    QHash<QString, ZipAction *> byPath;
    root.forEach([&](ZipAction *node) {
        const QString filePath = node->value(QStringLiteral("path")).toString();
        if (!selected(node) || filePath.isEmpty())
            return;
        const QFileInfo info(filePath);
        const QString name = info.fileName();
        // For a name met before, used holds the next number to try. Three files called a.lib
        // become a.lib, a_1.lib and a_2.lib. If a file really called a_1.lib came earlier, the
        // second a.lib finds that name taken and moves on to a_2.lib.
        int n = used.value(name, 0);
        QString member = name;
        if (n != 0) {
            // The number goes before the first dot, so set.v2.lib becomes set_1.v2.lib.
            const QString base = info.baseName();
            const QString suffix = info.completeSuffix();
            const auto candidate = [&base, &suffix](int k) {
                return base + QLatin1Char('_') + QString::number(k)
                       + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            };
            while (used.value(candidate(n), 0) != 0)
                ++n;
            member = candidate(n);
            // The numbered name is now taken too: a later file really called a_1.lib becomes
            // a_1_1.lib.
            used.insert(member, 1);
        }
        node->values.insert(QStringLiteral("filename"), member);
        used.insert(name, n + 1);
        byPath.insert(filePath, node);
    });
    // Needs a walk of its own, because byPath is complete only now and a device comes before its
    // library in the tree. If the library is not checked, the link's name and file name are
    // removed, so the entry does not name a member that the bundle lacks.
    root.forEach([&](ZipAction *node) {
        const QString link = node->value(QStringLiteral("link-path")).toString();
        if (!selected(node) || link.isEmpty())
            return;
        if (const ZipAction *target = byPath.value(link)) {
            node->values.insert(QStringLiteral("link-name"), target->value(QStringLiteral("name")));
            node->values.insert(QStringLiteral("link-filename"), target->value(QStringLiteral("filename")));
        } else {
            node->values.remove(QStringLiteral("link-name"));
            node->values.remove(QStringLiteral("link-filename"));
        }
    });

    // The sizes are summed beforehand so that the bar can show a share of the whole.
    qint64 total = 0;
    root.forEach([&](ZipAction *node) {
        if (selected(node))
            total += node->value(QStringLiteral("size")).toLongLong();
    });

    // A fixed range of 1000 steps keeps the bar independent of byte counts, which may exceed an
    // int. There is no Cancel button, as the walk below has no way to stop on request. The dialog
    // appears only if the export looks like taking longer than 300 ms.
    QProgressDialog progress(parentWidget());
    progress.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    progress.setRange(0, 1000);
    progress.setMinimumWidth(300);
    progress.setMinimumDuration(300);
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setLabelText(tr("Exporting Bundle"));
    progress.setValue(0);

    ZipWriter writer(path);
    // If the writer did not open, the walk below skips every entry and the method ends in discard.
    bool ok = writer.state() == ZipWriter::Open;
    qint64 done = 0;
    root.forEach([&](ZipAction *node) {
        if (!ok || !selected(node))
            return;
        // A node of another class has nothing to write but still moves the bar by its size. A
        // writer entry is given its current values, including the file name settled above. After
        // the first failure the remaining entries are skipped.
        if (node->value(QStringLiteral("class")).toString() == QLatin1String("writer")) {
            auto *entry = dynamic_cast<ZipWriterAction *>(node);
            if (!entry || !entry->write || !entry->write(&writer, entry->values))
                ok = false;
        }
        done += node->value(QStringLiteral("size")).toLongLong();
        // With 3 of 12 MB done the fraction is 0.25 and the bar stands at 250. A total of 0 leaves
        // it at 0 instead of dividing by it.
        const double fraction = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
        progress.setValue(int(fraction * 1000));
    });
    // The vendor file is added as it is on disk; if there is none, that alone does not fail the
    // export.
    if (ok && m_vendor && QFileInfo(vendorFilePath()).isFile())
        ok = writer.addFile(kVendorMember, vendorFilePath());
    // Made from the same model, so it has to come after names and links are settled; by now the
    // members are written as well.
    if (ok)
        ok = ZipWriterManifest(&writer, *m_model, kManifestMember);
    // Closing can fail as well, so its result decides the outcome.
    if (ok)
        ok = writer.close();
    else
        writer.discard();
    if (!ok)
        restore();
    return ok;
}

// ---- the vendor area ----

void BundleExportDialog::loadVendorInfo()
{
    // A missing file, or one that is not a JSON object, leaves m_vendorRecord as it was, and the
    // area is drawn from that.
    QFile file(vendorFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            m_vendorRecord = document.object();
    }
    showVendorInfo(m_vendorRecord);
}

void BundleExportDialog::clearVendorArea()
{
    // These point at widgets that are about to go. The image choosers and saveVendorInfo test them
    // for null to learn that the form is not open.
    m_vendorName = nullptr;
    m_vendorAbout = nullptr;
    m_vendorUrl = nullptr;
    m_supportUrl = nullptr;
    m_supportEmail = nullptr;
    m_bannerLabel = nullptr;
    m_deviceLabel = nullptr;
    // Out of the dialog at once, freed later: the button whose click got
    // here is among them.
    for (QWidget *parent : {m_ui->wVendorContents, static_cast<QWidget *>(m_ui->fVendorTools)}) {
        const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            child->hide();
            // Without a parent the widget is no longer freed along with the dialog, so the
            // deleteLater that follows is what frees it.
            child->setParent(nullptr);
            child->deleteLater();
        }
    }
    for (QLayout *layout : {static_cast<QLayout *>(m_ui->verticalLayout_2),
                            static_cast<QLayout *>(m_ui->horizontalLayout_2)}) {
        // takeAt hands the item to the caller, which has to delete it. An item does not own its
        // widget, so this frees stretches and nested layouts, not the widgets handled above.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QLayout *inner = item->layout())
                delete inner;
            else
                delete item;
        }
    }
}

void BundleExportDialog::fitVendorArea()
{
    QScrollArea *area = m_ui->saVendorInfo;
    // The hint depends on the contents, so this has to run after they change. The minimum height
    // follows the hint but does not go below MinimumVendorAreaHeight.
    const QSize hint = area->sizeHint();
    area->resize(area->width(), hint.height());
    area->setMinimumSize(QSize(hint.width(), std::max(hint.height(), MinimumVendorAreaHeight)));
}

void BundleExportDialog::showVendorInfo(const QJsonObject &vendor)
{
    // Both layouts are used again, so the old contents have to go before the new ones are added.
    clearVendorArea();
    VendorPage::build(m_ui->wVendorContents, m_ui->verticalLayout_2, vendor, true);
    if (m_vendor) {
        m_ui->horizontalLayout_2->addStretch();
        auto *edit = new QPushButton(tr("Edit Vendor Info"), m_ui->fVendorTools);
        edit->setObjectName(QStringLiteral("pbEditVendorInfo"));
        m_ui->horizontalLayout_2->addWidget(edit);
        connect(edit, &QPushButton::clicked, this, &BundleExportDialog::editVendorInfo);
    }
    fitVendorArea();
}

void BundleExportDialog::editVendorInfo()
{
    const QJsonObject record = m_vendorRecord;
    clearVendorArea();
    // Exporting is locked until saveVendorInfo succeeds; otherwise the bundle would get the older
    // saved record while newer text stands in the form.
    okButton()->setEnabled(false);
    const auto text = [&record](const char *key) { return record.value(QLatin1String(key)).toString(); };

    // The form's fields are children of this one frame, so clearVendorArea removes them all by
    // dropping the frame.
    auto *frame = new QFrame(m_ui->wVendorContents);
    frame->setObjectName(QStringLiteral("fVendorForm"));
    auto *form = new QFormLayout(frame);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto label = [](const QString &name) { return QStringLiteral("<b>") + name + QStringLiteral(":</b>"); };
    const auto lineEdit = [frame](const char *objectName, const QString &value) {
        auto *edit = new QLineEdit(value, frame);
        edit->setObjectName(QLatin1String(objectName));
        return edit;
    };
    m_vendorName = lineEdit("leVendorName", text("vendor_name"));
    form->addRow(label(tr("Vendor Name")), m_vendorName);
    m_vendorAbout = new QPlainTextEdit(frame);
    m_vendorAbout->setObjectName(QStringLiteral("teVendorAbout"));
    m_vendorAbout->setPlainText(text("vendor_about"));
    form->addRow(label(tr("About Text")), m_vendorAbout);
    m_vendorUrl = lineEdit("leVendorUrl", text("vendor_url"));
    form->addRow(label(tr("WebSite URL")), m_vendorUrl);
    m_supportUrl = lineEdit("leSupportUrl", text("support_url"));
    form->addRow(label(tr("Resources URL")), m_supportUrl);
    m_supportEmail = lineEdit("leSupportEmail", text("support_email"));
    form->addRow(label(tr("Support Email")), m_supportEmail);

    // Adds a labelled button and, in a row across both columns, the picture. Both widgets are
    // returned because the button still has to be connected and the label kept for the chooser to
    // update.
    const auto imageRow = [&](const char *buttonName, const QString &caption, const char *labelName,
                              const QString &rowLabel, const QImage &image) {
        auto *button = new QPushButton(caption + QStringLiteral("..."), frame);
        button->setObjectName(QLatin1String(buttonName));
        form->addRow(label(rowLabel), button);
        auto *shown = new QLabel(frame);
        shown->setObjectName(QLatin1String(labelName));
        shown->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        shown->setMinimumWidth(100);
        if (!image.isNull())
            shown->setPixmap(QPixmap::fromImage(image));
        form->addRow(shown);
        return std::pair{button, shown};
    };
    // Taken from the record, so that saving without choosing new pictures writes the present ones
    // back instead of blanking them.
    m_bannerImage = imageFromBase64(text("banner_png"));
    m_deviceImage = imageFromBase64(text("device_png"));
    auto [bannerButton, bannerLabel] = imageRow("pbBannerImage", tr("Choose 256x256 to 1024x512 PNG File"),
                                                "lblBannerImage", tr("Banner Image PNG"), m_bannerImage);
    auto [deviceButton, deviceLabel] = imageRow("pbDeviceImage", tr("Choose 128x128 to 512x512 Square PNG File"),
                                                "lblDeviceImage", tr("Device Icon PNG"), m_deviceImage);
    m_bannerLabel = bannerLabel;
    m_deviceLabel = deviceLabel;
    connect(bannerButton, &QPushButton::clicked, this, &BundleExportDialog::chooseBannerImage);
    connect(deviceButton, &QPushButton::clicked, this, &BundleExportDialog::chooseDeviceImage);
    m_ui->verticalLayout_2->addWidget(frame);

    m_ui->horizontalLayout_2->addStretch();
    auto *save = new QPushButton(tr("Save Vendor Info"), m_ui->fVendorTools);
    save->setObjectName(QStringLiteral("pbSaveVendorInfo"));
    m_ui->horizontalLayout_2->addWidget(save);
    connect(save, &QPushButton::clicked, this, &BundleExportDialog::saveVendorInfo);
    fitVendorArea();
}

QString BundleExportDialog::chooseImageFile()
{
    const QStringList paths = getFileNameExt(this, tr("Import Image File"), tr("PNG File (*.png)"),
                                             defaultDocumentsFolder(), FileDialogOpenFile, QString(), QString());
    return paths.isEmpty() ? QString() : paths.first();
}

// Replaces the banner held in memory and shown in the form; nothing reaches the disk until
// saveVendorInfo.
void BundleExportDialog::chooseBannerImage()
{
    const QString path = chooseImageFile();
    if (path.isEmpty() || !m_bannerLabel)
        return;
    const QImage image = decodePictureFile(path).image;
    // Both sides are measured against BannerMinWidth, and a picture that could not be decoded
    // takes this branch too. The banner held before is kept, so saving now still writes that one.
    if (image.isNull() || image.width() < BannerMinWidth || image.height() < BannerMinWidth) {
        m_bannerLabel->setText(QStringLiteral("Image Too Small"));
        return;
    }
    // Fits the picture into the box with its proportions kept, enlarging it if need be: in a box
    // of 1024 by 512, a 300 by 300 picture becomes 512 by 512.
    m_bannerImage = image.scaled(BannerFitWidth, BannerFitHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_bannerLabel->setPixmap(QPixmap::fromImage(m_bannerImage));
}

void BundleExportDialog::chooseDeviceImage()
{
    const QString path = chooseImageFile();
    if (path.isEmpty() || !m_deviceLabel)
        return;
    const QImage image = decodePictureFile(path).image;
    // As with the banner, a refused picture leaves the one held before in place.
    if (image.isNull() || image.width() < DeviceImageMinSide || image.height() < DeviceImageMinSide) {
        m_deviceLabel->setText(QStringLiteral("Image Too Small"));
        return;
    }
    if (image.width() == image.height()) {
        m_deviceImage = image;
    } else {
        // The side is the least of width, height and DeviceImageMaxSide, so neither side grows:
        // with a limit of 512, a 600 by 300 picture becomes 300 by 300. It is squeezed into the
        // square, not cropped.
        const int side = std::min({image.width(), image.height(), DeviceImageMaxSide});
        m_deviceImage = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_deviceLabel->setPixmap(QPixmap::fromImage(m_deviceImage));
}

// Returns false if the form is not open or the file cannot be written. The record in memory, the
// Export button and the tree change only after the write succeeded, so a failure leaves the form
// open with its text for another try.
bool BundleExportDialog::saveVendorInfo()
{
    if (!m_vendorName)
        return false;
    const QJsonObject record{
        {QStringLiteral("vendor_name"), m_vendorName->text()},
        {QStringLiteral("vendor_about"), m_vendorAbout->toPlainText()},
        {QStringLiteral("vendor_url"), m_vendorUrl->text()},
        {QStringLiteral("support_url"), m_supportUrl->text()},
        {QStringLiteral("support_email"), m_supportEmail->text()},
        {QStringLiteral("banner_png"), pngBase64(m_bannerImage)},
        {QStringLiteral("device_png"), pngBase64(m_deviceImage)},
    };
    const QString path = vendorFilePath();
    QString reason;
    if (!writeFileAtomically(path, QJsonDocument(record).toJson(QJsonDocument::Indented), &reason)) {
        showAlertCritical(tr("Vendor Info"),
                          withWriteReason(tr("The vendor information could not be saved to %1.")
                                              .arg(QDir::toNativeSeparators(path)),
                                          reason),
                          false, false, this);
        return false;
    }
    okButton()->setEnabled(true);
    m_vendorRecord = record;
    // Reads the file back and puts the vendor page in place of the form, which also sets the field
    // pointers to null.
    loadVendorInfo();
    // Devices without an icon of their own take the vendor's device picture, which may just have
    // changed, so their members have to be made again. The checks return to their defaults with
    // it.
    refreshEntries();
    return true;
}
