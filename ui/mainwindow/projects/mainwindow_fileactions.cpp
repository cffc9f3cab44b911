// Files into and out of the open project: the design import (images as
// bitmaps, everything else through the format registry), the Import and
// Export actions, the image picker of Replace Image, the update check's
// entry and the internet probe.

#include "ui/mainwindow/mainwindow.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/onlineaddresses.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "geometry/raster/rasterscanner.h"
#include "io/exportfile.h"
#include "io/importfilters.h"
#include "io/importlimits.h"
#include "io/translator.h"
#include "io/translatordescriptor.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undogroupshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "platform/regularfile.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/help/checkforupdatesdialog.h"
#include "ui/help/core_docs.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <new>

namespace {

// Images above this size that fail to load are called possibly too large.
constexpr qint64 kLargeImageBytes = 100000000;

// The comparison is case-sensitive, so the caller lowers the suffix first, as importFile does;
// "VTRN2" passed as it stands would not match.
bool isProjectFileSuffix(const QString &lowerSuffix)
{
    return lowerSuffix == QLatin1String("vtrn") || lowerSuffix == QLatin1String("vtrn2");
}

// Shared by both places that catch a failed allocation: the wrapper loadFileAsShape and the
// guarded translator call in readFileAsShape. Only the file name is shown, not its folder.
void showImportOutOfMemory(const QString &path, QWidget *parent)
{
    showAlertCritical(QCoreApplication::translate("MainWindow", "Out of memory error"),
                      QCoreApplication::translate("MainWindow", "There is not enough memory to import '%1'.")
                          .arg(QFileInfo(path).fileName()),
                      false, false, parent);
}

// Written beside the target and renamed over it, so a failed save leaves an
// older picture of that name whole.
FileWriteResult saveBitmapImage(const QImage &image, const QString &path, const QString &format)
{
    // The lambda's result is the writer's own success flag, which is how an encoding failure
    // reaches saveFileAtomically. The format is passed explicitly because the writer is given a
    // device and has no file name to derive it from.
    return saveFileAtomically(path, [&](QIODevice &device) {
        QImageWriter writer(&device, format.toLatin1());
        return writer.write(image);
    });
}

} // namespace

// ---- the import ----

void MainWindow::placeImportedShape(Shape *shape, const Point2 &position)
{
    // Holding Shift leaves the shape at the coordinates the file gave it. A null shape is accepted
    // and ignored.
    if (!shape || heldKeyboardModifiers().testFlag(Qt::ShiftModifier))
        return;
    const Rect2 box = shape->bounds();
    // The centre of the bounding box is moved onto the position, not its corner. A box with x 10
    // and width 20 has its centre at 20, so a target x of 50 shifts the shape by 30.
    shape->translate(Point2(position.x - (box.x + box.width * 0.5f), position.y - (box.y + box.height * 0.5f)));
}

// The caller owns the returned shape, which is not yet in any document. Null means failure, and
// the user has already been told, so callers add no message of their own.
Shape *MainWindow::loadFileAsShape(const QString &path, const Point2 &position, bool place)
{
    try {
        return readFileAsShape(path, position, place);
    } catch (const std::bad_alloc &) {
        // What the reader held went as the stack unwound; the document was
        // not touched yet.
        showImportOutOfMemory(path, this);
        return nullptr;
    }
}

Shape *MainWindow::readFileAsShape(const QString &path, const Point2 &position, bool place)
{
    // For "part.v2.png" the base is "part.v2" and the suffix "png"; only the last dot separates
    // them.
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();

    if (isImageFileName(path)) {
        // A FIFO or device named like a picture is never opened.
        if (refusesNonRegularFile(path, false))
            return nullptr;
        // Held by a smart pointer so that each early return below frees the half-loaded bitmap;
        // release() at the end hands it to the caller.
        auto bitmap = std::make_unique<BitmapShape>();
        bitmap->layer = defaultCutSettingForCurrentLayer(true);
        QByteArray bytes;
        // The content is read once under the size limit and decoded from memory. Any status other
        // than Ok falls through to the bitmap's own loader, which also gets the document.
        const RegularFileStatus status = readRegularFile(path, ImportLimits::MaxFileBytes, &bytes);
        if (status == RegularFileStatus::Ok) {
            if (!bitmap->loadFromFileBytes(path, bytes)) {
                const QString text = info.size() > kLargeImageBytes
                    ? tr("Unable to open image '%1.%2', file is possibly too large or corrupt")
                    : tr("Unable to open image '%1.%2', file is possibly corrupt");
                // Both placeholders are filled in one call, so a "%2" that happens to occur in the
                // file's name is not replaced by the suffix.
                showAlertCritical(tr("Open failed"), text.arg(base, suffix), false, false, this);
                return nullptr;
            }
        } else if (!bitmap->loadFromFile(path, appState().document)) {
            // Looked for beside the project as well; the bitmap's loader has
            // said it is not found.
            return nullptr;
        }
        placeImportedShape(bitmap.get(), position);
        return bitmap.release();
    }

    // The suffix alone picks the importer; the content is not looked at before the importer gets
    // it.
    std::unique_ptr<Translator> translator(TranslatorDescriptor::createFor(suffix, TranslatorDescriptor::Import));
    if (!translator) {
        showAlertCritical(tr("Open failed"),
                          tr("%1 doesn't recognize the extension %2\nin filename: %3").arg(productName(), suffix, path),
                          false, false, this);
        return nullptr;
    }
    // Must come before the open, because opening a pipe can block until something writes to it.
    if (refusesNonRegularFile(path, false))
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showAlertCritical(tr("Open failed"), tr("There was an error opening %1").arg(path), false, false, this);
        return nullptr;
    }

    // Started after the checks and their alerts, so the reported time covers the mapping and the
    // parsing but no time spent waiting for the user.
    QElapsedTimer timer;
    timer.start();
    Shape *shape = nullptr;
    bool crashed = false;
    bool outOfMemory = false;
    const qint64 size = file.size();
    // An empty file cannot be mapped: nothing to import.
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    // A file that is empty or cannot be mapped leaves the shape null with neither flag set, and so
    // ends at "Nothing imported" below.
    if (mapped) {
        // Exceptions are turned into flags here instead of leaving the function, so that the unmap
        // and the close run first and the alerts open afterwards. The handler for std::bad_alloc
        // has to precede the catch-all, or it would never be reached.
        try {
            // The length travels with the pointer because mapped bytes have no terminating zero.
            shape = translator->importChecked(reinterpret_cast<const char *>(mapped), size);
        } catch (const std::bad_alloc &) {
            shape = nullptr;
            outOfMemory = true;
        } catch (...) {
            shape = nullptr;
            crashed = true;
        }
        // The mapped bytes are gone from here on, so an importer must copy whatever its shapes
        // need and keep no pointer into them.
        file.unmap(mapped);
    }
    file.close();
    translator.reset();

    if (outOfMemory) {
        showImportOutOfMemory(path, this);
        return nullptr;
    }
    if (crashed) {
        showAlertCritical(tr("Import Crash"),
                          tr("The import failed spectacularly.\nThe crash has been averted, but we recommend "
                             "that you save and restart %1.")
                              .arg(productName()),
                          false, false, this);
        return nullptr;
    }
    if (!shape) {
        postMessage(tr("Nothing imported"), 0);
        return nullptr;
    }
    const qint64 elapsed = timer.elapsed();
    if (debugLogFlag)
        qDebug() << "Import: " << elapsed << " msecs";
    postMessage(tr("File imported in %1 milliseconds").arg(elapsed), 0);

    // Done while the group is still whole, so that its children are centred together by their
    // common bounds.
    if (place)
        placeImportedShape(shape, position);
    const AppPrefs *prefs = appState().prefs;
    // Only a kept group is unwrapped here. With the preference off, importFile ungroups the result
    // itself.
    if (shape->type() == ShapeType::Group && prefs && prefs->groupImportedShapes) {
        auto *group = static_cast<GroupShape *>(shape);
        Shape *only = group->firstChild();
        // True for exactly one child. An empty group and a group of two or more are returned as
        // they are.
        if (only && !GroupShape::nextSibling(only)) {
            // The child keeps its place on the canvas without its group.
            const Matrix2 groupTransform = group->transform;
            // The child is detached before the group is deleted, and its transform takes in the
            // group's, which was copied while the group still existed.
            group->removeChild(only, false);
            only->setTransform(only->transform * groupTransform);
            delete group;
            return only;
        }
    }
    return shape;
}

// False means that nothing was imported. True also covers the answers Open and Cancel to the
// question below, where the request is settled without a shape being added. A quiet import skips
// that question and does not move the shape unless the centring preference asks for it.
bool MainWindow::importFile(const QString &path, const Point2 &position, bool withUndo, bool quiet)
{
    AppState &state = appState();
    ProjectDocument *document = state.document;
    // Its selection step would remember a tool's preview copies.
    if (!document || (withUndo && !editCommandsAllowed()))
        return false;
    const QFileInfo info(path);
    // Asked only while the document is empty: with shapes already there, importing another
    // project's vectors is taken as intended.
    if (isProjectFileSuffix(info.suffix().toLower()) && document->shapeCount() == 0 && !quiet) {
        const int choice = showAlertChoiceWarning(
            tr("Import %1 Project?").arg(productName()),
            tr("You are about to import the vectors from another %1 project into your\nempty project. This will "
               "lose the cut settings and import ONLY the shapes.\nDid you mean to 'Open' the project file "
               "instead?")
                .arg(productName()),
            tr("&Open"), tr("&Import"), tr("&Cancel"), 0, this);
        // loadProjectFile replaces the open document, so the local document pointer may be
        // dangling afterwards and the function has to return at once.
        if (choice == 0) {
            loadProjectFile(path, true, true, false);
            return true;
        }
        if (choice != 1)
            return true;
    }

    const AppPrefs *prefs = state.prefs;
    Point2 at = position;
    bool place = !quiet;
    // This preference outranks both the given position and quiet. A bed of 300 by 200 puts the
    // centre of the shape at 150, 100.
    if (prefs && prefs->centerImportedShapes) {
        place = true;
        at = Point2(state.workspace.bedSize.x * 0.5f, state.workspace.bedSize.y * 0.5f);
    }
    // Loaded before any undo group is opened, so a failed import leaves the history and the
    // document as they were.
    Shape *shape = loadFileAsShape(path, at, place);
    if (!shape)
        return false;

    const bool select = prefs && prefs->selectImportedShapes;
    const bool group = shape->type() == ShapeType::Group;
    if (withUndo && state.undoManager) {
        UndoManager &undo = *state.undoManager;
        // Import, selection and ungrouping become one undo step. The order matters, since the
        // later commands work on the shape that the import has brought in.
        undo.beginGroup();
        auto *import = new UndoImportShape(shape, tr("Import ") + info.completeBaseName(), nullptr);
        undo.push(import);
        if (select)
            undo.push(new UndoChangeSelection(shape));
        // Without preferences the group is dissolved, just as when the preference is off. The
        // select flag is passed on so that the ungrouping follows the same choice as the selection
        // step above.
        if (group && !(prefs && prefs->groupImportedShapes))
            undo.push(new UndoUngroupShapes(QList<Shape *>{shape}, select));
        // The whole step takes the import's name, so logo.svg shows as "Import logo" whichever
        // commands follow it.
        undo.setGroupName(import->name());
        undo.endGroup();
    } else {
        document->addShape(shape, true);
        // Unlike the undo branch, this one dissolves a group whatever the preference says.
        // loadProjectFile comes this way when it opens a design that is not a project.
        if (group) {
            // Built to act, destroyed unrecorded: the emptied group goes
            // with the command.
            delete new UndoUngroupShapes(QList<Shape *>{shape}, true);
            // Follows the ungrouping, so that an empty selection is what remains after it.
            delete new UndoChangeSelection(QList<Shape *>{});
        }
        LaserEvent::send(ShapesAddedOrRemoved);
    }
    document->reattachShapeStorage();
    // Set in both branches, so a design opened through loadProjectFile counts as unsaved until it
    // has been written as a project, and closing it asks first.
    document->modified = true;
    return true;
}

QStringList MainWindow::importFileFilters() const
{
    // The leading colons are needed: without them the member would call itself without end.
    return ::importFileFilters();
}

QStringList MainWindow::exportFileFilters() const
{
    return ::exportFileFilters();
}

void MainWindow::on_actionImport_triggered()
{
    AppPrefs *prefs = appState().prefs;
    int filter = 0; // "All supported"
    const QStringList chosen =
        openExternalFileDialog(this, tr("Import a file"), importFileFilters(), filter,
                               prefs ? prefs->lastImportPath : QString(), FileDialogOpenFiles, QString(), QString());
    if (chosen.isEmpty())
        return;
    // Remembered before the files are read, so the next dialog starts in this folder even if an
    // import fails.
    if (prefs)
        prefs->lastImportPath = QFileInfo(chosen.first()).absolutePath();
    const Point2 centre = m_canvas ? m_canvas->viewCenter : Point2();
    // Each file becomes its own undo step, and one that fails does not stop those after it. They
    // all aim at the same point unless a preference or Shift decides otherwise.
    for (const QString &path : chosen)
        importFile(path, centre, true, false);
}

QString MainWindow::askImageFile()
{
    const AppPrefs *prefs = appState().prefs;
    int filter = 0;
    const QStringList chosen =
        openExternalFileDialog(this, tr("Import an image"), {imageFileFilter()}, filter,
                               prefs ? prefs->lastImportPath : QString(), FileDialogOpenFile, QString(), QString());
    // Gives an empty string when the dialog was cancelled, so the caller needs no separate flag.
    return chosen.value(0);
}

// ---- the export ----

void MainWindow::on_actionExport_triggered()
{
    // Taking the focus away lets an input field that commits on losing it do so before the shapes
    // are read.
    if (m_canvas)
        m_canvas->setFocus();
    exportShapes();
}

void MainWindow::exportShapes()
{
    AppState &state = appState();
    ProjectDocument *document = state.document;
    if (!document)
        return;
    const bool fromSelection = !m_selection.shapes.isEmpty();
    // A selection takes precedence over the whole project. The list is a copy, so dropping null
    // entries from it changes neither the selection nor the document.
    QList<Shape *> shapes = fromSelection ? m_selection.shapes : document->topLevelShapes();
    shapes.removeAll(nullptr);
    const QString caption =
        fromSelection ? tr("Export selected vectors to file") : tr("Export project vectors to file");

    QStringList filters = exportFileFilters();
    // Picture formats are offered only for a single bitmap. The user can still type such a suffix
    // for other shapes, which is why the type is checked again further down.
    if (shapes.size() == 1 && shapes.first()->type() == ShapeType::Bitmap)
        filters << tr("PNG file (*.png)") << tr("JPG file (*.jpg)") << tr("BMP file (*.bmp)");
    AppPrefs *prefs = state.prefs;
    // The remembered type may be missing from this list, for instance PNG when several shapes are
    // exported now; the index is then -1. That is also why the index is range-checked after the
    // dialog.
    int filter = prefs ? int(filters.indexOf(prefs->lastExportType)) : -1;
    QString folder = prefs ? prefs->lastExportPath : QString();
    if (folder.isEmpty())
        folder = defaultDocumentsFolder();

    const QStringList chosen =
        openExternalFileDialog(this, caption, filters, filter, folder, FileDialogSaveFile, QString(), QString());
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    QString path = chosen.first();
    if (prefs) {
        prefs->lastExportPath = QFileInfo(path).absolutePath();
        if (filter >= 0 && filter < filters.size())
            prefs->lastExportType = filters.at(filter);
    }
    // From here the suffix, not the filter index, decides which writer is used.
    QString suffix = QFileInfo(path).suffix();
    applyFilterSuffix(path, suffix, prefs ? prefs->lastExportType : QString());

    // A file that could not be made, or one whose writing failed, with the
    // system's reason; the old file of that name stays either way.
    const auto reportFailure = [&](const FileWriteResult &result) {
        // The opened flag tells a file that could not be created from one whose writing failed
        // midway.
        const QString text = result.opened ? tr("%1 encountered an error when saving '%2'")
                                           : tr("%1 was unable to create '%2'");
        showAlertCritical(tr("Save failed"), withWriteReason(text.arg(productName(), path), result.reason), false,
                          false, this);
    };

    const auto nothingWritten = [&](const QString &why) {
        showAlertWarning(tr("Nothing exported"), tr("Nothing was written to '%1': %2").arg(path, why), false, false,
                         this);
    };

    const QString lowerSuffix = suffix.toLower();
    // These three formats are written here through Qt's image writer and never reach the
    // translator registry.
    if (lowerSuffix == QLatin1String("jpg") || lowerSuffix == QLatin1String("png")
        || lowerSuffix == QLatin1String("bmp")) {
        Shape *first = shapes.value(0);
        if (!first || first->type() != ShapeType::Bitmap) {
            nothingWritten(tr("only a single image can be exported as a %1 file.").arg(lowerSuffix.toUpper()));
            return;
        }
        auto *bitmap = static_cast<BitmapShape *>(first);
        // The source picture is preferred, with imageToSave() as the substitute when there is
        // none. Changing this local image does not alter the shape's own, because mirrored()
        // returns a new one.
        QImage image = bitmap->sourceImage ? *bitmap->sourceImage : bitmap->imageToSave();
        float angle = 0.0f;
        float skew = 0.0f;
        Point2 translation;
        Point2 scale;
        // Only the signs of the scale are used below; the other results are there because the call
        // needs somewhere to put them.
        bitmap->globalTransform().decompose(angle, translation, scale, skew);
        // A mirrored axis reverses the sign: a scale.x of 2 becomes -2 and the picture is flipped
        // horizontally. With scale.y at 1 it is flipped vertically, and with scale.y at -1 its
        // rows are written as they are held.
        if (prefs && prefs->mirrorX)
            scale.x = -scale.x;
        if (prefs && prefs->mirrorY)
            scale.y = -scale.y;
        // The source is held upside down for the canvas; an unflipped
        // shape therefore writes it flipped back.
        image = image.mirrored(scale.x < 0.0f, scale.y >= 0.0f);
        if (const FileWriteResult result = saveBitmapImage(image, path, lowerSuffix); !result)
            reportFailure(result);
        return;
    }

    std::unique_ptr<Translator> translator(TranslatorDescriptor::createFor(suffix, TranslatorDescriptor::Export));
    if (!translator) {
        nothingWritten(suffix.isEmpty() ? tr("the file name has no extension that says which format to write.")
                                        : tr("%1 cannot export files of the type %2.").arg(productName(), suffix));
        return;
    }
    // Variable text writes its output values into the file.
    const bool wasEnabled = variableTextEnabled;
    variableTextEnabled = true;
    // Brings the texts to their output values before the writer reads the shapes.
    document->refreshVariableText();
    const FileWriteResult result = exportToFile(*translator, shapes, path);
    // The flag goes back before the second refresh, which reads it to return the texts to their
    // former display. The other way round, the output values would stay on the canvas.
    variableTextEnabled = wasEnabled;
    document->refreshVariableText();
    translator.reset();
    // Reported only after the texts are restored, so the alert does not open over a canvas that
    // still shows output values.
    if (!result)
        reportFailure(result);
}

// ---- update check and internet probe ----

void MainWindow::checkForUpdates(bool silent)
{
    if (m_docs)
        m_docs->download();
    // deleteLater() postpones the deletion to the event loop, since the old dialog may still have
    // code of its own running further up the stack.
    if (m_updateDialog)
        m_updateDialog->deleteLater();
    // A child of the window, which frees it at the latest.
    m_updateDialog = makeDialog<CheckForUpdatesDialog>(this).release();
    m_updateDialog->setAutomaticCheck(silent);
    // Connected before the check starts, so a dialog that finishes during checkNow() is still
    // noticed.
    connect(m_updateDialog, &QDialog::finished, this, &MainWindow::update_dialog_closed);
    m_updateDialog->checkNow();
}

CheckForUpdatesDialog *MainWindow::updateDialog() const
{
    return m_updateDialog;
}

// Waits in a local event loop, so the window keeps handling events meanwhile and the caller must
// be ready for other slots to run before this returns.
bool isInternetReachable(int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(onlineAddresses().internetProbe)};
    // This limit concerns a transfer that makes no progress. The single-shot timer below caps the
    // whole wait, even if data keeps trickling in.
    request.setTransferTimeout(timeoutMs);
    // Declared after the manager and therefore destroyed before it. In the opposite order the
    // manager, as the reply's parent, would delete it first and the smart pointer would delete it
    // again.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    // If the reply has already finished, its signal is past and the loop would run on until the
    // timer fired.
    if (!reply->isFinished())
        loop.exec();
    // Still unfinished means the timer ended the loop.
    if (!reply->isFinished()) {
        reply->abort();
        return false;
    }
    // A request that ends without a body, such as one whose host lookup failed, counts as
    // unreachable.
    return reply->bytesAvailable() > 0;
}

// ---- bitmaps ----

void MainWindow::saveBitmap(const QImage &image, QString path)
{
    AppPrefs *prefs = appState().prefs;
    // An empty path means that the user is asked for one; both menu actions below rely on this.
    if (path.isEmpty()) {
        QString folder = prefs ? prefs->lastExportPath : QString();
        if (folder.isEmpty())
            folder = defaultDocumentsFolder();
        const QStringList chosen = getFileNameExt(this, tr("Save bitmap"), tr("Bitmap files (*.png *.bmp)"), folder,
                                                  FileDialogSaveFile, QString(), QStringLiteral("png"));
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return;
        path = chosen.first();
    }
    if (prefs)
        prefs->lastExportPath = QFileInfo(path).absolutePath();
    // The suffix also selects the encoding, so a bare name needs one before the write: "capture"
    // becomes "capture.png".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    if (!saveBitmapImage(image, path, QFileInfo(path).suffix().toLower()))
        showAlertCritical(tr("Save failed"), tr("%1 was unable to create '%2'").arg(productName(), path), false,
                          false, this);
}

void MainWindow::on_actionSave_Processed_Bitmap_triggered()
{
    Shape *first = m_selection.shapes.value(0);
    // Only the first selected shape is considered; if it is missing or no bitmap, the action does
    // nothing.
    if (!first || first->type() != ShapeType::Bitmap)
        return;
    RasterScanner scanner;
    QImage image;
    scanner.renderProcessedImage(first, image);
    // A picture the engraving would not render (no layer) has nothing to save.
    if (image.isNull())
        return;
    saveBitmap(image, QString());
}

void MainWindow::on_actionSave_Background_Capture_triggered()
{
    BitmapShape *capture = ui->ewEdit ? ui->ewEdit->backgroundCapture : nullptr;
    if (!capture)
        return;
    // The image is held by value. QImage shares its data by reference count, so the pixels stay
    // valid while the save dialog is open, even if the capture is removed meanwhile.
    const QImage image = capture->sourceImage ? *capture->sourceImage : capture->processedImage();
    saveBitmap(image, QString());
}
