// The bundle import dialog: the manifest read and checked, the entry tree
// with its check states, the vendor page and the import run.

#include "ui/dialogs/bundles/bundleimportdialog.h"
#include "ui_bundleimportdialog.h"

#include "app/core/appversion.h"
#include "app/core/laserevent.h"
#include "io/zip/zipreader.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/bundles/vendorpage.h"
#include "ui/dialogs/bundles/zipactionmodel.h"
#include "ui/dialogs/dialogfactory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>

#include <algorithm>

namespace {

// Reads a bundle's manifest into a tree of checkable entries and applies the checked ones on
// Import. The constructor fills the session with the reader, the model and the host, then parses
// the manifest and adds the vendor page. Checking and applying an entry both go through that one
// session, so target names reserved while the tree is built are still held when the entries are
// written. Check marks live in the entries' value maps, and propagateCheck mirrors them into
// "link-checked" of the entries that link to a changed one.
const QString kManifestMember = QStringLiteral("VantorSoftware.json");
const QString kVendorMember = QStringLiteral("vendor.json");

// Gives a null value for malformed JSON, for empty input and for a top-level array, so callers
// need no error path of their own: isObject() fails on it and toObject() yields an empty object.
QJsonValue parsed(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

// Major and minor of "a.b.c"; false unless there are exactly three parts.
bool majorMinor(const QString &version, int &major, int &minor)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    // A part that is not a number turns into 0, so "x.y.z" comes out as 0.0, which versionAccepted
    // refuses.
    major = parts.at(0).toInt();
    minor = parts.at(1).toInt();
    return true;
}

void setUpProgress(QProgressDialog &progress, const QString &label)
{
    progress.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    progress.setRange(0, 1000);
    progress.setMinimumWidth(300);
    progress.setMinimumDuration(300);
    // With a window-modal dialog setValue() also processes events, which keeps the window painted
    // during the loops that call it.
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setLabelText(label);
    // Set last, since the first value starts the timing behind the minimum duration: work finished
    // within about 300 ms shows no dialog.
    progress.setValue(0);
}

// Maps progress onto the 0 to 1000 range of the dialog: 50 of 200 gives 250. A total of zero, as
// when no entry states a size, gives 0 instead of a division by zero. The clamp is needed because
// the sizes come from the manifest and may be negative.
int permille(double done, double total)
{
    return total > 0 ? int(std::clamp(done / total, 0.0, 1.0) * 1000) : 0;
}

} // namespace

BundleImportDialog::BundleImportDialog(QWidget *parent, const QString &path, bool deviceOnly)
    : QDialog(parent), m_ui(new Ui::BundleImportDialog), m_reader(std::make_unique<ZipReader>(path)),
      m_path(path), m_deviceOnly(deviceOnly)
{
    m_ui->setupUi(this);
    m_model = new ZipActionModel(this);
    // The session only borrows these pointers and has to be filled before ParseBundleManifest,
    // which hands it to checkImportAction. The host is taken once here, so a host installed later
    // does not affect an open dialog.
    m_session.reader = m_reader.get();
    m_session.model = m_model;
    m_session.host = bundleImportHost();

    connect(m_model, &ZipActionModel::rowChecked, this,
            [this](const QModelIndex &index, bool) { propagateCheck(ZipActionModel::actionAt(index)); });
    // Icons are one and a half times the text height: a font height of 16 gives 24.
    m_model->loadIcons(int(m_ui->tvBundle->fontMetrics().height() * 1.5));
    m_ui->tvBundle->setModel(m_model);
    const int widths[] = {300, 100, 40, 200};
    for (int column = 0; column < 4; ++column)
        m_ui->tvBundle->setColumnWidth(column, widths[column]);

    // A refused manifest does not stop the dialog from opening; the tree then stays without
    // entries and the vendor page is still tried. Parsing comes before expandAll(), which acts on
    // the rows present at that moment.
    ParseBundleManifest();
    m_ui->tvBundle->expandAll();
    showVendorPage();

    connect(m_ui->pbSelectAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(m_ui->pbSelectNone, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    // Connected before the button joins the box, so the import has run when
    // the box accepts the dialog.
    connect(m_ui->pbImport, &QPushButton::clicked, this, [this] { ImportSelected(); });
    m_ui->buttonBox->addButton(m_ui->pbImport, QDialogButtonBox::AcceptRole);
}

BundleImportDialog::~BundleImportDialog()
{
    delete m_ui;
}

// Accepts a bundle from 1.6 upward whose "Bundle" value is the string "1.0"; the number 1.0 does
// not match. For a 1.7.0 program, "1.5.9" and the two-part "1.8" are refused, "1.7.4" is accepted
// as not newer, and "1.8.0" or "2.0.0" is accepted as newer. The third part is never compared.
// newer may be null, and it is false whenever the result is false.
bool BundleImportDialog::versionAccepted(const QJsonValue &version, const QString &programVersion, bool *newer)
{
    if (newer)
        *newer = false;
    const QJsonObject object = version.toObject();
    if (!version.isObject() || object.value(QLatin1String("Bundle")) != QJsonValue(QStringLiteral("1.0")))
        return false;
    const QJsonValue written = object.value(QLatin1String("Vantor"));
    int major = 0;
    int minor = 0;
    if (!written.isString() || !majorMinor(written.toString(), major, minor) || (major == 0 && minor == 0))
        return false;
    if (major < 1 || (major == 1 && minor < 6))
        return false;
    int ownMajor = 0;
    int ownMinor = 0;
    // A program version without three parts leaves both numbers at 0, and each accepted bundle
    // then counts as newer.
    majorMinor(programVersion, ownMajor, ownMinor);
    if (newer)
        *newer = major > ownMajor || (major == ownMajor && minor > ownMinor);
    return true;
}

// Returns false before the model is touched when the manifest is missing, unreadable or of a
// refused version. Otherwise each object in the array becomes one entry: its known values are
// copied, checkImportAction decides its status, and it is filed under its group. Elements that are
// not objects are skipped.
bool BundleImportDialog::ParseBundleManifest()
{
    const QJsonObject root = parsed(m_reader->readFile(kManifestMember, BundleJsonLimit)).toObject();
    const QJsonValue software = root.value(QLatin1String("VantorSoftware"));
    if (!software.isObject())
        return false;
    bool newer = false;
    if (!versionAccepted(software.toObject().value(QLatin1String("version")), appVersionText(), &newer))
        return false;
    const QJsonValue manifest = software.toObject().value(QLatin1String("manifest"));
    if (!manifest.isArray())
        return false;
    if (newer)
        showAlertWarning(QStringLiteral("Newer Bundle Format"),
                         QStringLiteral("Warning: This bundle was created with a later version of the application."),
                         false, false, this);

    QProgressDialog progress(parentWidget());
    setUpProgress(progress, tr("Opening Bundle"));
    const QJsonArray elements = manifest.toArray();
    // Only these keys, and "size" below, are taken from the bundle. A manifest therefore cannot
    // preset "status", "checked" or "checkable", which are filled in here.
    const QStringList copied = {QStringLiteral("action"), QStringLiteral("name"),   QStringLiteral("filename"),
                                QStringLiteral("source"), QStringLiteral("group"),  QStringLiteral("icon"),
                                QStringLiteral("link-name"), QStringLiteral("link-filename")};
    const QStringList listedInDeviceMode = {QStringLiteral("import-device"), QStringLiteral("import-cutlib"),
                                            QStringLiteral("import-toollib")};
    int count = 0;
    for (const QJsonValue &element : elements) {
        progress.setValue(permille(++count, elements.size()));
        if (!element.isObject())
            continue;
        const QJsonObject values = element.toObject();
        auto entry = std::make_unique<ZipAction>();
        for (const QString &key : copied) {
            if (values.value(key).isString())
                entry->values.insert(key, values.value(key).toString());
        }
        // JSON numbers are doubles, so the size is converted to an integer. Without a numeric size
        // the key stays absent and reads as 0 later, which affects just the progress display.
        if (values.value(QLatin1String("size")).isDouble())
            entry->values.insert(QStringLiteral("size"), qint64(values.value(QLatin1String("size")).toDouble()));
        entry->values.insert(QStringLiteral("class"), QStringLiteral("reader"));
        const QString status = checkImportAction(*entry, m_session);
        entry->values.insert(QStringLiteral("status"), status);
        entry->values.insert(QStringLiteral("checkable"), true);
        // Entries with status "clone" or "error" start unchecked, so importing them takes a
        // deliberate check; "done" and "merge" start checked.
        entry->values.insert(QStringLiteral("checked"),
                             status != QLatin1String("clone") && status != QLatin1String("error"));
        QString group = entry->value(QStringLiteral("group")).toString();
        if (group.isEmpty())
            group = QStringLiteral("Ungrouped");
        // The check has already run by this point, so an entry left out here has still passed
        // through the session. It is destroyed with its unique_ptr on continue.
        if (m_deviceOnly && !listedInDeviceMode.contains(entry->value(QStringLiteral("action")).toString()))
            continue;
        m_model->addToGroup(std::move(entry), group);
    }

    // A second pass, because an entry may link to one that comes later in the manifest. A link
    // whose target is not in the tree, for instance one filtered out in device-only mode, gets no
    // "link-checked" value.
    m_model->root().forEach([this](ZipAction *node) {
        const QString link = node->value(QStringLiteral("link-filename")).toString();
        if (link.isEmpty())
            return;
        if (const ZipAction *target = m_model->root().findFirst(QStringLiteral("filename"), link))
            node->values.insert(QStringLiteral("link-checked"), target->value(QStringLiteral("checked")).toBool());
    });
    return true;
}

void BundleImportDialog::showVendorPage()
{
    const QJsonValue vendor = parsed(m_reader->readFile(kVendorMember, BundleJsonLimit));
    // Also the way out for a bundle without a vendor member: the vendor area is hidden and the
    // tree keeps its place in the layout.
    if (!vendor.isObject()) {
        m_ui->saVendorInfo->hide();
        return;
    }
    VendorPage::build(m_ui->wVendorContents, m_ui->verticalLayout_2, vendor.toObject(), false);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("vendorSplitter"));
    // Adding the two widgets to the splitter gives them a new parent and takes them out of the
    // dialog's layout, so the splitter itself is inserted there, at the top.
    splitter->addWidget(m_ui->saVendorInfo);
    splitter->addWidget(m_ui->tvBundle);
    splitter->setSizes({100, 100});
    m_ui->verticalLayout->insertWidget(0, splitter);
}

// Rows with status "done" keep the check state they have, whichever button is pressed. The
// matching rows are gathered first and changed afterwards, so the model is not notified in the
// middle of the tree walk.
void BundleImportDialog::setAllChecked(bool checked)
{
    QList<ZipAction *> rows;
    m_model->root().forEach([&rows](ZipAction *node) {
        if (node->value(QStringLiteral("checkable")).toBool()
            && node->value(QStringLiteral("status")).toString() != QLatin1String("done"))
            rows.append(node);
    });
    for (ZipAction *node : rows) {
        node->values.insert(QStringLiteral("checked"), checked);
        m_model->actionChanged(node);
        // The check is written straight into the value map here, so linked entries have to be
        // brought up to date explicitly.
        propagateCheck(node);
    }
}

// Copies the check state of the changed entry to every entry whose "link-filename" names its
// "filename". It touches "link-checked" and not "checked", so the change goes one level deep and
// entries that link to each other cannot loop.
void BundleImportDialog::propagateCheck(ZipAction *changed)
{
    if (!changed)
        return;
    const QString filename = changed->value(QStringLiteral("filename")).toString();
    if (filename.isEmpty())
        return;
    QList<ZipAction *> linked;
    m_model->root().findAll(QStringLiteral("link-filename"), filename, linked);
    for (ZipAction *node : linked) {
        node->values.insert(QStringLiteral("link-checked"), changed->value(QStringLiteral("checked")).toBool());
        m_model->actionChanged(node);
    }
}

void BundleImportDialog::applyAction(ZipAction &entry)
{
    applyImportAction(entry, m_session);
}

// Applies the checked entries in tree order. Sizes are summed beforehand so that progress follows
// bytes, not entries: with sizes 100 and 300 the first entry moves the bar to 250. A failed entry
// does not stop the run; the names gathered in the session are shown together at the end, and the
// dialog is accepted either way.
void BundleImportDialog::ImportSelected()
{
    QProgressDialog progress(parentWidget());
    setUpProgress(progress, tr("Importing Bundle"));
    const auto checked = [](const ZipAction *node) { return node->value(QStringLiteral("checked")).toBool(); };
    QList<ZipAction *> rows;
    qint64 total = 0;
    m_model->root().forEach([&](ZipAction *node) {
        if (!checked(node))
            return;
        rows.append(node);
        total += node->value(QStringLiteral("size")).toLongLong();
    });
    // Leaves just this run's failures for the message below and for failures().
    m_session.failures.clear();
    qint64 done = 0;
    for (ZipAction *node : rows) {
        applyAction(*node);
        done += node->value(QStringLiteral("size")).toLongLong();
        progress.setValue(permille(double(done), double(total)));
    }
    progress.close();
    if (!m_session.failures.isEmpty())
        showAlertWarning(tr("Bundle Import"),
                         tr("These entries could not be imported:\n%1").arg(m_session.failures.join(QLatin1Char('\n'))),
                         false, false, this);
    // Sent once after the loop, however many devices were imported, so listeners see the finished
    // list.
    if (m_session.devicesChanged)
        LaserEvent::send(DeviceListChanged);
    accept();
}

void openBundleImportDialog(const QString &path, QWidget *parent, bool deviceOnly)
{
    auto dialog = makeDialog<BundleImportDialog>(parent, path, deviceOnly);
    execDialog(*dialog);
}
