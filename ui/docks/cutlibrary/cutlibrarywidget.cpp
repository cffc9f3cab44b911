// The Material Library dock: construction and the library as a file. The
// tree and the entries are in cutlibrarywidget_entries.cpp.

#include "ui/docks/cutlibrary/cutlibrarywidget.h"

#include "ui_cutlibrarywidget.h"

#include "app/core/appstate.h"
#include "app/core/asidefile.h"
#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/cutlibrary/cutlibraryhost.h"
#include "ui/machine/heldmachine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

QString libraryFilter()
{
    return CutLibraryWidget::tr("Vantor Cut Libraries (*.clb)");
}

QIcon iconOf(const char *resource)
{
    return QIcon(QPixmap(QString::fromLatin1(resource)).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// What a library file holds, to tell later whether it is still as it was:
// its bytes' digest, or empty when there is no such file to read.
QByteArray fileFingerprint(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

CutLibrary &current()
{
    return *appState().cutLibrary;
}

// A device remembered by pointer while it is still the current one or in
// the device list under the same identity; null once it has gone (deleted,
// or the preferences replaced).
LaserDevice *listedDevice(LaserDevice *device, const QString &guid)
{
    const AppState &state = appState();
    if (!device)
        return nullptr;
    const bool present = device == state.device || (state.prefs && state.prefs->devices.items().contains(device));
    return present && device->guid == guid ? device : nullptr;
}

} // namespace

CutLibraryWidget::CutLibraryWidget(QWidget *parent) : QDockWidget(parent), form(new Ui::CutLibraryWidget)
{
    form->setupUi(this);
    form->pbCreate->setEnabled(false);
    form->swPanes->setCurrentWidget(form->pgButtons);
    editMode = 0;
    form->cmbLibraryChoice->setVisible(true);
    form->txtLibName->setVisible(false);
    m_iconImage = iconOf(":/res/icons/ImageMaterial-128.png");
    m_iconFill = iconOf(":/res/icons/polygon-fill-128.png");
    m_iconLine = iconOf(":/res/icons/polygon-128.png");
    setThicknessRanges();
    on_twCuts_itemSelectionChanged();
}

CutLibraryWidget::~CutLibraryWidget()
{
    delete form;
}

bool CutLibraryWidget::event(QEvent *event)
{
    if (int(event->type()) == LayerListSelectionChanged) {
        on_twCuts_itemSelectionChanged();
        return true;
    }
    return QDockWidget::event(event);
}

bool CutLibraryWidget::isModified() const
{
    return appState().cutLibrary && current().modified;
}

QString CutLibraryWidget::libraryPath() const
{
    return appState().cutLibrary ? current().path : QString();
}

void CutLibraryWidget::retranslate()
{
    form->retranslateUi(this);
    if (renaming)
        form->pbRename->setText(tr("Save"));
    syncLibraryChoice();
}

// ---- the choice box ----

void CutLibraryWidget::populateLibraryChoice()
{
    populating = true;
    QComboBox *box = form->cmbLibraryChoice;
    const bool blocked = box->blockSignals(true);
    box->clear();

    struct Row
    {
        QString text;
        QString path;
    };
    QList<Row> rows;
    const AppPrefs *prefs = appState().prefs;
    const QStringList paths = prefs ? prefs->materialLibraries : QStringList();
    for (const QString &path : paths) {
        const CutLibraryHeader header = CutLibrary::readHeader(path);
        if (header.loads)
            rows.append({header.displayName, path});
        else
            rows.append({QStringLiteral("(File Missing) ") + QFileInfo(path).completeBaseName(), path});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.text < b.text; });
    box->addItem(QStringLiteral("<No Library>"), QString());
    box->setItemData(0, tr("No library selected"), Qt::ToolTipRole);
    for (const Row &row : std::as_const(rows)) {
        box->addItem(row.text, row.path);
        box->setItemData(box->count() - 1, row.path, Qt::ToolTipRole);
    }

    box->blockSignals(blocked);
    populating = false;
    syncLibraryChoice();
}

void CutLibraryWidget::syncLibraryChoice()
{
    QComboBox *box = form->cmbLibraryChoice;
    const QString path = libraryPath();
    int row = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toString() == path) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        form->pbRename->setEnabled(false);
        form->pbUnload->setEnabled(false);
        return;
    }
    const bool blocked = box->blockSignals(true);
    box->setCurrentIndex(row);
    box->blockSignals(blocked);
    form->pbRename->setEnabled(!path.isEmpty());
    form->pbUnload->setEnabled(!path.isEmpty());
}

void CutLibraryWidget::on_cmbLibraryChoice_currentIndexChanged(int index)
{
    QComboBox *box = form->cmbLibraryChoice;
    if (populating || index < 0 || index >= box->count())
        return;
    const QString path = box->itemData(index).toString();
    if (path.isEmpty()) {
        unloadLibrary(false);
        return;
    }
    if (isModified() && !saveLibrary(false)) {
        syncLibraryChoice();
        return;
    }
    populateLibraryChoice();
    openLibrary(path);
}

void CutLibraryWidget::on_cmbLibraryChoice_customContextMenuRequested(const QPoint &)
{
    populateLibraryChoice();
}

// ---- opening ----

QString CutLibraryWidget::defaultLibraryFolder() const
{
    const AppState &state = appState();
    QString reference;
    if (state.device && !state.device->lastDevLibraryPath.isEmpty())
        reference = state.device->lastDevLibraryPath;
    else if (state.prefs && !state.prefs->lastLibraryPath.isEmpty())
        reference = state.prefs->lastLibraryPath;
    if (reference.isEmpty())
        return defaultDocumentsFolder();
    return QFileInfo(reference).absolutePath();
}

bool CutLibraryWidget::openLibrary(const QString &requested)
{
    QString path = requested;
    if (path.isEmpty()) {
        const QStringList chosen = getFileNameExt(this, tr("Open Cut Library"), libraryFilter(),
                                                  defaultLibraryFolder(), FileDialogOpenFile, QString(), QString());
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return false;
        path = chosen.first();
    }
    std::unique_ptr<CutLibrary> outdated;
    if (libraryDevice() != appState().device) {
        releaseOtherDevicesLibrary();
        if (takeBackKeptLibrary(path, &outdated))
            return true;
    } else if (isModified() && path == libraryPath()) {
        // The device's own library again (a device switch opens it twice):
        // its unsaved edits stay as they are, saved only when the user says.
        return true;
    } else if (isModified() && !libraryPath().isEmpty() && !saveLibrary(false)) {
        // Edits whose save failed are not dropped by opening another library
        // of the same device.
        syncLibraryChoice();
        return false;
    }

    CutLibrary loaded;
    if (loaded.load(path)) {
        // Reopening the file the current library was read from in part (a
        // device set up again, the start-up) tells about it once.
        const CutLibrary &before = current();
        const bool sameFile = before.path == path && !before.modified;
        const bool told = before.isDamaged() && sameFile;
        const bool toldHeld = !before.heldValues().isEmpty() && sameFile;
        current().assign(loaded);
        adoptLibrary(path);
        if (loaded.isDamaged() && !told)
            warnDamaged(path);
        if (!loaded.heldValues().isEmpty() && !toldHeld)
            warnHeld(path);
        if (outdated)
            offerToKeepOutdatedEdits(*outdated);
        return true;
    }
    askAboutFailedLoad(path, loaded);
    syncLibraryChoice();
    if (outdated)
        offerToKeepOutdatedEdits(*outdated);
    return false;
}

void CutLibraryWidget::offerToKeepOutdatedEdits(CutLibrary &edits)
{
    const QString name = edits.displayName.isEmpty() ? QFileInfo(edits.path).completeBaseName() : edits.displayName;
    const bool saveAs = showAlertWarning(
        tr("Library changed"),
        tr("The library file %1 has changed since the unsaved changes to \"%2\" were kept, so they were not "
           "applied: the library is open as the file holds it now.\nWould you like to save the kept changes as a "
           "library of their own?")
            .arg(edits.path, name),
        true, true, this);
    // The device stays on its file; the copy is only listed.
    if (saveAs && saveLibraryTo(edits, nullptr, true))
        tieLibrary(nullptr, edits.path);
}

void CutLibraryWidget::askAboutFailedLoad(const QString &path, const CutLibrary &failed)
{
    if (loadFailureShown)
        return;
    QString text = tr("The library failed to load (%1)").arg(path);
    if (failed.refusal() == CutLibraryRefusal::NotALibrary)
        text += QLatin1Char('\n') + tr("The file is not a material library.");
    else if (failed.refusal() == CutLibraryRefusal::CannotOpen)
        text += QLatin1Char('\n') + tr("The file could not be opened: %1").arg(failed.openError());
    const bool ok = showAlertOkCancelCritical(tr("Library load failed"), text, tr("Unlink Library"), true, this);
    if (!ok && appState().device) {
        setDeviceLibrary(QString());
        offerRemoveFromList(path);
    }
    if (deviceSwitching)
        loadFailureShown = true;
}

void CutLibraryWidget::adoptLibrary(const QString &path)
{
    setLibraryDevice(appState().device);
    if (appState().device)
        setDeviceLibrary(path);
    current().modified = false;
    syncLibraryChoice();
    rebuildTree(false);
}

void CutLibraryWidget::warnDamaged(const QString &path)
{
    const CutLibrary &library = current();
    // The reader's texts end with a full stop; the sentence has its own.
    QString reason = library.loadError();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    showAlertWarning(tr("Library partly read"),
                     tr("The library %1 could be read only up to line %2 (%3).\nThe entries after it are not shown; "
                        "the next save keeps the original file beside it as \"%4\".")
                         .arg(path)
                         .arg(library.loadErrorLine())
                         .arg(reason, QFileInfo(asideFileName(path)).fileName()),
                     false, false, this);
}

void CutLibraryWidget::warnHeld(const QString &path)
{
    showAlertWarning(tr("Library values held"),
                     tr("Entries of the library %1 held values past what the layer settings take; they were set "
                        "within them:\n%2")
                         .arg(path, current().heldValues().join(QLatin1Char('\n'))),
                     false, false, this);
}

// ---- which device a library belongs to ----

LaserDevice *CutLibraryWidget::libraryDevice() const
{
    return listedDevice(m_libraryDevice, m_libraryDeviceGuid);
}

void CutLibraryWidget::setLibraryDevice(LaserDevice *device)
{
    m_libraryDevice = device;
    m_libraryDeviceGuid = device ? device->guid : QString();
}

void CutLibraryWidget::releaseOtherDevicesLibrary()
{
    CutLibrary &library = current();
    LaserDevice *owner = libraryDevice();
    if (library.modified && (library.path.isEmpty() || !saveLibraryTo(library, owner, false))) {
        auto kept = std::make_unique<CutLibrary>();
        kept->assign(library);
        const QString name = library.displayName.isEmpty() ? QFileInfo(library.path).completeBaseName()
                                                           : library.displayName;
        const QByteArray fingerprint = fileFingerprint(library.path);
        m_kept.push_back({owner, owner ? owner->guid : QString(), fingerprint, std::move(kept)});
        if (m_host) {
            m_host->showHighlitMessage(
                owner ? tr("The changes to the library \"%1\" are not saved; they stay with %2 until it is chosen "
                           "again.")
                            .arg(name, owner->displayName)
                      : tr("The changes to the library \"%1\" are not saved; they are kept until the program "
                           "closes.")
                            .arg(name),
                true);
        }
    }
    const CutLibrary empty;
    library.assign(empty);
    setLibraryDevice(appState().device);
    syncLibraryChoice();
    rebuildTree(false);
}

bool CutLibraryWidget::takeBackKeptLibrary(const QString &path, std::unique_ptr<CutLibrary> *outdated)
{
    LaserDevice *device = appState().device;
    if (!device)
        return false;
    const auto it = std::find_if(m_kept.begin(), m_kept.end(), [&](const KeptLibrary &kept) {
        return listedDevice(kept.device, kept.deviceGuid) == device && kept.library->path == path;
    });
    if (it == m_kept.end())
        return false;
    std::unique_ptr<CutLibrary> kept = std::move(it->library);
    const bool fileAsItWas = it->fingerprint == fileFingerprint(path);
    m_kept.erase(it);
    // Another device saved to the same file meanwhile: the edits, made on
    // what the file held before, would undo that save.
    if (!fileAsItWas) {
        if (outdated)
            *outdated = std::move(kept);
        return false;
    }
    current().assign(*kept);
    setLibraryDevice(device);
    syncLibraryChoice();
    rebuildTree(false);
    if (m_host)
        m_host->showHighlitMessage(tr("The unsaved changes to the library are back; Save or Save As keeps them."),
                                   true);
    return true;
}

bool CutLibraryWidget::askToSaveEdits(const QString &question, bool allLibraries)
{
    if (!isModified() && (!allLibraries || m_kept.empty()))
        return true;
    const int choice =
        showAlertChoiceWarning(tr("Save Library?"), question, tr("&Save"), tr("&Discard"), tr("&Cancel"), 0, this);
    if (choice == 1)
        return true;
    if (choice != 0 || (isModified() && !saveLibrary(false)))
        return false;
    if (!allLibraries)
        return true;
    while (!m_kept.empty()) {
        KeptLibrary &kept = m_kept.front();
        LaserDevice *device = listedDevice(kept.device, kept.deviceGuid);
        CutLibrary &library = *kept.library;
        // Its own file failed before, or has since been saved by another
        // device (then it is not written over): the user may pick a place.
        const bool ownFile = !library.path.isEmpty() && kept.fingerprint == fileFingerprint(library.path);
        const bool saved = (ownFile && saveLibraryTo(library, device, false)) || saveLibraryTo(library, device, true);
        if (!saved)
            return false;
        m_kept.erase(m_kept.begin());
    }
    return true;
}

void CutLibraryWidget::setDeviceLibrary(const QString &path)
{
    tieLibrary(appState().device, path);
}

void CutLibraryWidget::tieLibrary(LaserDevice *device, const QString &path)
{
    AppState &state = appState();
    if (device)
        device->lastDevLibraryPath = path;
    if (path.isEmpty() || !state.prefs || state.prefs->materialLibraries.contains(path))
        return;
    state.prefs->materialLibraries.append(path);
    populateLibraryChoice();
}

// ---- saving ----

bool CutLibraryWidget::saveLibrary(bool saveAs)
{
    // Without a current device no link changes.
    return saveLibraryTo(current(), appState().device ? libraryDevice() : nullptr, saveAs);
}

// The library is tied to the device it belongs to, which during a device
// switch is not the current one.
bool CutLibraryWidget::saveLibraryTo(CutLibrary &library, LaserDevice *device, bool saveAs)
{
    QString name = library.path;
    if (saveAs || name.isEmpty()) {
        QString folder;
        QString suggested;
        if (!library.path.isEmpty()) {
            const QFileInfo info(library.path);
            folder = info.absolutePath();
            suggested = info.completeBaseName();
        } else {
            folder = defaultLibraryFolder();
        }
        // A device switch in the dialog replaces the library and may free
        // the device it is tied to.
        const HeldMachine held;
        const QStringList chosen = getFileNameExt(this, tr("Save Cut Library"), libraryFilter(), folder,
                                                  FileDialogSaveFile, suggested, QStringLiteral("clb"));
        if (chosen.isEmpty() || chosen.first().isEmpty() || !held.stillActiveOrSay(this))
            return false;
        name = chosen.first();
    }
    if (!name.endsWith(QStringLiteral(".clb"), Qt::CaseInsensitive))
        name += QStringLiteral(".clb");

    if (library.save(name)) {
        if (m_host)
            m_host->showHighlitMessage(tr("Material library saved."), false);
        library.path = name;
        if (device)
            tieLibrary(device, name);
        library.modified = false;
        syncLibraryChoice();
        return true;
    }

    // A folder that is there but refuses the user's files is this system's
    // protected folder.
    const QFileInfo folder(QFileInfo(name).absolutePath());
    if (folder.exists() && !folder.isWritable())
        showAlertCritical(tr("Library save failed"),
                          tr("The library failed to save, because you are trying to save to a protected folder.\nTry "
                             "saving to your Documents folder instead."),
                          false, false, this);
    else
        showAlertCritical(tr("Library save failed"), tr("The library failed to save"), false, false, this);
    return false;
}

void CutLibraryWidget::on_pbSave_clicked()
{
    saveLibrary(false);
}

void CutLibraryWidget::on_pbSaveAs_clicked()
{
    saveLibrary(true);
}

void CutLibraryWidget::on_pbLoad_clicked()
{
    if (isModified() && !saveLibrary(false))
        return;
    openLibrary(QString());
}

void CutLibraryWidget::on_pbNew_clicked()
{
    if (isModified() && !saveLibrary(false))
        return;
    CutLibrary &library = current();
    library.modified = false;
    library.clear();
    library.path.clear();
    setLibraryDevice(appState().device);
    if (appState().device) {
        setDeviceLibrary(QString());
        LaserEvent::send(DeviceChanged);
    }
    rebuildTree(false);
    syncLibraryChoice();
}

// ---- unloading ----

bool CutLibraryWidget::unloadLibrary(bool offerRemoval)
{
    CutLibrary &library = current();
    if (libraryDevice() != appState().device) {
        // A device switch to a device without a library file, or with one
        // that never got a file.
        releaseOtherDevicesLibrary();
        if (takeBackKeptLibrary(QString(), nullptr))
            return true;
    } else if (!library.path.isEmpty() && !saveLibrary(false)) {
        // Edits whose save fails are kept: the library stays current.
        syncLibraryChoice();
        return false;
    }
    const QString oldPath = library.path;
    const CutLibrary empty;
    library.assign(empty);
    setLibraryDevice(appState().device);
    if (appState().device)
        setDeviceLibrary(QString());
    library.modified = false;
    if (offerRemoval)
        offerRemoveFromList(oldPath);
    syncLibraryChoice();
    rebuildTree(false);
    return true;
}

void CutLibraryWidget::on_pbUnload_clicked()
{
    unloadLibrary(true);
}

void CutLibraryWidget::offerRemoveFromList(const QString &path)
{
    AppPrefs *prefs = appState().prefs;
    if (prefs) {
        QStringList used;
        for (const LaserDevice *device : prefs->devices.items()) {
            if (device && !device->lastDevLibraryPath.isEmpty())
                used.append(device->lastDevLibraryPath);
        }
        if (!used.contains(path)
            && showAlertWarning(tr("Unload Material Library"),
                                tr("The unloaded library is not longer used by any device.\nWould you like to remove "
                                   "it from the list?"),
                                true, false, this))
            prefs->materialLibraries.removeAll(path);
    }
    populateLibraryChoice();
}

// ---- renaming ----

void CutLibraryWidget::setRenaming(bool on)
{
    form->swPanes->setEnabled(!on);
    form->twCuts->setEnabled(!on);
    form->pbUnload->setEnabled(!on);
    form->cmbLibraryChoice->setVisible(!on);
    form->txtLibName->setVisible(on);
    form->pbRename->setText(on ? tr("Save") : tr("Rename"));
    renaming = on;
}

void CutLibraryWidget::on_pbRename_clicked()
{
    if (!renaming) {
        setRenaming(true);
        form->txtLibName->setText(current().displayName);
        form->txtLibName->selectAll();
        form->txtLibName->setFocus();
        return;
    }
    CutLibrary &library = current();
    library.setDisplayName(form->txtLibName->text());
    library.modified = true;
    library.saveToOwnFile();
    populateLibraryChoice();
    setRenaming(false);
}

void CutLibraryWidget::on_txtLibName_returnPressed()
{
    if (renaming)
        on_pbRename_clicked();
}
