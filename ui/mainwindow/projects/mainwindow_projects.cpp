// New, Open, Save and Save As of projects, and the dispatch of dropped and
// handed-over files by suffix.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/settingsfolders.h"
#include "app/core/appversion.h"
#include "app/core/statictables.h"
#include "io/importlimits.h"
#include "io/translatordescriptor.h"
#include "model/document/appprefs.h"
#include "model/document/devicelayers.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"
#include "model/undo/undomanager.h"
#include "model/shapes/variabletext.h"
#include "platform/regularfile.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/bundles/bundleimportdialog.h"
#include "ui/dialogs/devicesdialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/project/notesdialog.h"
#include "ui/layerlistpanel.h"
#include "ui/text/qtextoptions.h"
#include "ui/widgets/qdevicecombobox.h"

#include "ui_mainwindow.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kLegacySuffix = QStringLiteral("vtrn");
const QString kProjectSuffix = QStringLiteral("vtrn2");

// The Save As filters, in the order their indices name.
QStringList projectSaveFilters()
{
    return {MainWindow::tr("%1 Legacy Project (*.%2)").arg(productName(), kLegacySuffix),
            MainWindow::tr("%1 Project (*.%2)").arg(productName(), kProjectSuffix)};
}

QString currentDeviceName()
{
    const LaserDevice *device = appState().device;
    return device ? device->displayName : QString();
}

} // namespace

bool MainWindow::isProjectSuffix(const QString &suffix)
{
    return suffix.compare(kLegacySuffix, Qt::CaseInsensitive) == 0
        || suffix.compare(kProjectSuffix, Qt::CaseInsensitive) == 0;
}

// ---- New and Close ----

void MainWindow::newProject()
{
    AppState &state = appState();
    if (state.document)
        discardDocument();
    auto *document = new ProjectDocument;
    document->setListSharing(true);
    document->filePath.clear();
    document->modified = false;
    document->mirrorStateKnown = true;
    if (state.prefs) {
        document->mirrorX = state.prefs->mirrorX;
        document->mirrorY = state.prefs->mirrorY;
    }
    document->imageCache.clear();
    state.document = document;

    clearPrintAndCutState();
    variableText().reset();
    applyDeviceDefaultLayers();

    applySimpleMode(state.prefs && state.prefs->simpleMode);
    fillStartFromCombo();
    LaserEvent::send(ProjectReplaced);
}

void MainWindow::clearPrintAndCutState()
{
    QAction *scaled = ui->actionAlign_Output_to_Targets;
    QAction *unscaled = ui->actionAlign_Output_to_Targets_no_scaling;
    if (scaled->isChecked() || unscaled->isChecked()) {
        scaled->setChecked(false);
        unscaled->setChecked(false);
        // The laser status line's print-and-cut mode follows the two
        // actions (updateModeIndicator reads them).
        updatePrintAndCutAlignment();
    }
    updateModeIndicator();
}

void MainWindow::releaseDocumentHolders()
{
    releaseToolDialogShapes();
    if (m_canvas) {
        m_canvas->cancelTool();
        selectTool(ToolSelection);
    }
}

void MainWindow::discardDocument()
{
    AppState &state = appState();
    releaseDocumentHolders();
    m_selection.clear();
    if (m_textOptions)
        m_textOptions->letGoOfTexts([](const TextShape *) { return false; });
    if (state.undoManager)
        state.undoManager->clear();
    // Its shapes still find it as the open document while they go (a
    // picture goes back to the document's image cache).
    delete state.document;
    state.document = nullptr;
    if (state.undoManager)
        state.undoManager->clear();
}

bool MainWindow::closeProject()
{
    AppState &state = appState();
    // Before the question: a preview must not be saved as the design.
    releaseDocumentHolders();

    ProjectDocument *document = state.document;
    if (document && document->modified && document->shapeCount() > 0) {
        const int choice = showAlertChoiceWarning(
            tr("Save Project?"), tr("Your project has been modified\n\nWould you like to save before closing?"),
            tr("&Save"), tr("&Discard"), tr("&Cancel"), 0, this);
        if (choice == 2)
            return false;
        if (choice == 0 && !saveProject(false))
            return false;
    }

    if (state.document) {
        if (m_canvas)
            m_canvas->clearBackgroundCapture();
        ui->actionSave_Background_Capture->setEnabled(false);
        discardDocument();
        removeRestoreFiles();
    }

    if (state.undoManager)
        state.undoManager->clear();
    // No design is open now: no layer is in use. Reset before the rebuild,
    // whose check would otherwise report every used layer as a mismatch.
    if (m_layerList)
        m_layerList->resetLayerUseAndRebuild();
    LaserEvent::send(TextOrLayerEdited);
    LaserEvent::send(ProjectReplaced);

    if (Shape::liveShapeCount != 0 && debugLogFlag)
        qDebug() << "Shape count after close (should be zero):" << Shape::liveShapeCount;
    return true;
}

// ---- Open ----

bool MainWindow::opensAsProject(const QString &path)
{
    if (!isProjectSuffix(QFileInfo(path).suffix()))
        return true;
    QFile file(path);
    // A file that cannot be read is reported by the open itself.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return true;
    QString why;
    if (ProjectDocument::checkProjectRoot(&file, &why))
        return true;
    // Nothing is closed for a file that is no project: the open one stays.
    showAlertCritical(tr("Not a project"),
                      tr("'%1' is not a %2 project and was not opened.\n\n%3").arg(path, productName(), why), false,
                      false, this);
    return false;
}

void MainWindow::loadProjectFile(const QString &path, bool remember, bool showNotes, bool noSwitchPrompt)
{
    m_lastRequested = path;
    // Before the close: a refused path leaves the open project as it is.
    if (refusesNonRegularFile(path, true))
        return;
    if (!opensAsProject(path) || !closeProject())
        return;

    AppState &state = appState();
    const QFileInfo info(path);
    const bool project = isProjectSuffix(info.suffix());
    // A project is read whole here; any other file by its importer.
    QByteArray bytes;
    if (readRegularFile(path, ImportLimits::MaxFileBytes, project ? &bytes : nullptr) != RegularFileStatus::Ok) {
        newProject();
        showAlertCritical(tr("Project not found"), tr("The file '%1' could not be found").arg(path), false, false,
                          this);
        return;
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly | QIODevice::Text);

    clearPrintAndCutState();
    variableText().reset();
    applyDeviceDefaultLayers();
    auto *document = new ProjectDocument;
    document->setListSharing(true);
    state.document = document;
    const Point2 centre(state.workspace.activeSize.x / 2.0f, state.workspace.activeSize.y / 2.0f);

    bool loaded = false;
    if (!project) {
        if (importFile(path, centre, false, false)) {
            loaded = true;
            if (remember) {
                document->filePath = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                    + QLatin1Char('.') + kProjectSuffix;
                document->filePathImplied = true;
                if (state.prefs)
                    state.prefs->lastImportPath = info.absolutePath();
            } else {
                document->filePath.clear();
            }
        }
    } else {
        document->filePath = path;
        QString fileVersion = QStringLiteral("0.8.06");
        QString fileDevice;
        document->readFileHeader(&file, fileVersion, fileDevice);
        if (fileVersion.isEmpty())
            fileVersion = QStringLiteral("0.8.06");
        bool proceed = true;
        if (!ProjectDocument::compareVersions(appVersionText(), fileVersion)) {
            proceed = showAlertWarning(
                tr("Project created with newer version"),
                tr("This file was saved with a newer version of %1 (%2).\nIt may not load correctly and resaving "
                   "it could cause data loss.\nContinue?")
                    .arg(productName(), fileVersion),
                true, false, this);
        }
        file.seek(0);

        // Nothing is loaded after a declined version prompt, so the device
        // stays as well.
        if (proceed && fileDevice != currentDeviceName()) {
            const int row = ui->cbDeviceList->findText(fileDevice, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (row >= 0 && !fileDevice.isEmpty()) {
                const bool yes = noSwitchPrompt
                    || showAlertQuestion(tr("Switch devices?"),
                                         tr("This file was created for the device called %1\nWould you like "
                                            "to switch to that device?")
                                             .arg(fileDevice),
                                         true, true, this);
                if (yes)
                    ui->cbDeviceList->setCurrentIndex(row);
            }
        }

        // The device switch may have replaced the layers; the document
        // stays the one made above.
        document = state.document;
        if (proceed) {
            QElapsedTimer timer;
            timer.start();
            if (document->load(&file)) {
                loaded = true;
                const qint64 elapsed = timer.elapsed();
                if (debugLogFlag)
                    qDebug() << "Import: " << elapsed << " msecs";
                // Held values are not the file's: closing asks to save them.
                document->modified = document->layersHeldOnLoad;
                if (remember && state.prefs)
                    state.prefs->lastProjectPath = info.absolutePath();
                if (document->loadIncomplete) {
                    // Only part of the file is here: a plain Save must not
                    // write that part over the whole.
                    document->filePath.clear();
                    document->loadWarnings.append(
                        tr("\nThe file could not be read to its end. Save will ask for a new name, so that the "
                           "file is not overwritten with the part that was read."));
                }
                if (!document->loadWarnings.isEmpty()) {
                    showAlertWarning(tr("Project file warnings:"),
                                     document->loadWarnings.join(QLatin1Char('\n')).trimmed(), false, false,
                                     this);
                    document->loadWarnings.clear();
                } else {
                    postMessage(tr("Project loaded in %1 milliseconds").arg(elapsed), 0);
                }
                document->applyDeviceMirroring();
                if (document->rotaryStateChanged && state.device
                    && state.device->name == QLatin1String("Ruida")) {
                    showAlertWarning(tr("Controller Reset Required"),
                                     tr("The loaded project changed the state of your rotary.\nSince you are "
                                        "using a Ruida controller, you will have to reset the controller for "
                                        "this configuration to take effect."),
                                     false, false, this);
                }
            }
        }
    }

    if (!loaded)
        newProject();

    file.close();
    if (remember && state.prefs) {
        state.prefs->addRecentFile(path);
        updateRecentFilesMenu();
    }

    recountLayerUse();
    rebuildLayerTree();
    fillStartFromCombo();
    LaserEvent::send(ProjectReplaced);
    LaserEvent::send(RepaintCanvas);
    applySimpleMode(state.prefs && state.prefs->simpleMode);

    if (showNotes && state.document && state.document->notesShowOnLoad == 1) {
        std::unique_ptr<NotesDialog> notes = makeDialog<NotesDialog>(this, state.document);
        execDialog(*notes);
    }
}

// ---- Save ----

bool MainWindow::saveProject(bool askForName)
{
    AppState &state = appState();
    ProjectDocument *document = state.document;
    if (!document)
        return false;
    endTemporaryTool();
    if (m_canvas)
        m_canvas->setFocus();

    // A restored untitled project keeps "<untitled>" as its name; it must
    // never become a file of that name.
    const bool unnamed = document->filePath.isEmpty() || document->filePath == QLatin1String(kUntitledName);
    // A Save As that fails keeps the name the project had: the title and the
    // next auto-save must never name a file that was not written.
    const QString previousPath = document->filePath;
    bool chooseName = askForName || unnamed;
    // A name taken from an opened design may meet a project the user keeps
    // there: it is replaced only when the user says so.
    if (!chooseName && document->filePathImplied && QFileInfo::exists(document->filePath)) {
        const int choice = showAlertChoiceWarning(
            tr("Replace existing file?"),
            tr("'%1' already exists, and this project was not opened from it.\n\nSaving now would replace "
               "that file. Save the project under another name, or replace the file?")
                .arg(document->filePath),
            tr("Save &As..."), tr("&Replace"), tr("&Cancel"), 0, this);
        if (choice != 0 && choice != 1)
            return false;
        chooseName = choice == 0;
    }
    if (chooseName) {
        QString folder;
        QString suggested;
        if (!unnamed) {
            const QFileInfo info(document->filePath);
            folder = info.absolutePath();
            // An implied name is suggested whole, so that the dialog itself
            // asks before it replaces a file of that name.
            suggested = document->filePathImplied ? info.fileName() : info.completeBaseName();
        } else {
            folder = defaultDocumentsFolder();
            if (state.prefs && !state.prefs->lastProjectPath.isEmpty())
                folder = state.prefs->lastProjectPath;
        }
        int filter = 1;
        if (state.prefs && state.prefs->projectSaveVersion != 0 && !unnamed) {
            if (document->filePath.endsWith(kProjectSuffix, Qt::CaseInsensitive))
                filter = 1;
            else if (document->filePath.endsWith(kLegacySuffix, Qt::CaseInsensitive))
                filter = 0;
        }
        const QStringList chosen = openExternalFileDialog(this, tr("Save Project"), projectSaveFilters(), filter,
                                                          folder, FileDialogSaveFile, suggested, QString());
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return false;
        document->filePath = chosen.first();
    }

    const QString path = document->filePath;
    const QFileInfo info(path);
    stopAutoSaveTimer();
    if (state.prefs)
        state.prefs->lastProjectPath = info.absolutePath();
    const uint32_t format = info.suffix().compare(kProjectSuffix, Qt::CaseInsensitive) == 0 ? 1 : 0;

    // The save goes through a temporary file renamed over the target only
    // when it is whole, so the old file survives every failure and needs no
    // backup copy.
    document->updateThumbnail();
    ProjectDocument::SaveFailure failure = ProjectDocument::SaveFailure::None;
    QString reason;
    if (!document->saveToFile(path, format, currentDeviceName(), &failure, &reason)) {
        // The project stays modified and its auto-save copy stays: nothing
        // of it is on the disk yet.
        const QString text = failure == ProjectDocument::SaveFailure::Create
            ? tr("%1 was unable to create '%2'")
            : tr("%1 encountered an error when saving '%2'");
        showAlertCritical(tr("Save failed"), withWriteReason(text.arg(productName(), path), reason), false, false,
                          this);
        document->filePath = previousPath;
        startAutoSaveTimer();
        return false;
    }

    if (state.prefs)
        state.prefs->projectSaveVersion = path.endsWith(kLegacySuffix, Qt::CaseInsensitive) ? 0 : 1;
    removeRestoreFiles();
    m_autoSaveStart = wallClockMs() / 1000;
    postMessage(tr("Project file saved as %1.").arg(info.completeBaseName()), -1);
    if (state.prefs) {
        state.prefs->addRecentFile(path);
        updateRecentFilesMenu();
    }
    document->modified = false;
    document->filePathImplied = false;
    LaserEvent::send(ProjectReplaced);
    return true;
}

// ---- files by suffix ----

void MainWindow::openFileBySuffix(const QMimeData *data, const Point2 &dropPoint)
{
    if (!data)
        return;
    AppState &state = appState();
    for (const QUrl &url : data->urls()) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const QString suffix = QFileInfo(path.toLower()).suffix().toLower();
        if (isProjectSuffix(suffix)) {
            loadProjectFile(path, true, true, false);
            return;
        }
        const bool endsWalk = suffix == QLatin1String("vtdev") || suffix == QLatin1String("vtzip")
            || suffix == QLatin1String("vtvendor");
        if (endsWalk && refusesNonRegularFile(path, false))
            return;
        if (suffix == QLatin1String("vtdev")) {
            QString fileName;
            LaserDevice *device = state.prefs ? importDeviceProfile(*state.prefs, path, this, &fileName) : nullptr;
            if (device) {
                m_importedDevice = device;
                m_importedDeviceName = fileName;
                LaserEvent::send(DeviceChanged);
                LaserEvent::send(DeviceListChanged);
            }
            return;
        }
        if (suffix == QLatin1String("vtzip") || suffix == QLatin1String("vtvendor")) {
            openBundleImportDialog(path, this, false);
            return;
        }
        if (TranslatorDescriptor::canImport(suffix))
            importFile(path, dropPoint, true, false);
    }
}

bool MainWindow::refusesNonRegularFile(const QString &path, bool asProject)
{
    const RegularFileStatus status = readRegularFile(path, ImportLimits::MaxFileBytes);
    if (status != RegularFileStatus::NotRegular && status != RegularFileStatus::TooLarge)
        return false;
    if (asProject)
        showAlertCritical(tr("Project not found"), tr("The file '%1' could not be found").arg(path), false, false,
                          this);
    else
        showAlertCritical(tr("Open failed"), tr("There was an error opening %1").arg(path), false, false, this);
    return true;
}

// ---- the slots that end here ----

void MainWindow::on_action_New_triggered()
{
    if (closeProject())
        newProject();
}

void MainWindow::on_action_Save_triggered()
{
    saveProject(false);
}

void MainWindow::on_actionSave_As_triggered()
{
    saveProject(true);
}

void MainWindow::OpenRecentProject()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QString path = action->data().toString();
    if (!path.isEmpty())
        loadProjectFile(path, true, true, false);
}
