/*
 * Carries out the image commands: converting shapes to a bitmap, applying, removing and flattening
 * a crop, and tracing picture files to SVG. The crop commands first work out from the selection
 * which shape is the image, and do nothing when that is unclear. Changes to the drawing go through
 * the undo manager, with the conversion grouped into one step. Multi Trace instead works on
 * temporary shapes that never enter the document, and writes its results to disk.
 */
#include "ui/commands/imagecommands.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "app/core/statictables.h"
#include "io/exportfile.h"
#include "io/importfilters.h"
#include "io/translator.h"
#include "io/translatordescriptor.h"
#include "job/preview/shapebitmaprenderer.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undoimagecommands.h"
#include "model/undo/undomanager.h"
#include "geometry/trace/bitmaptracer.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/commands/commandhost.h"
#include "ui/commands/imagedialogcommands.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/shapes/convertbitmapdialog.h"
#include "ui/dialogs/filedialogs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// The window's texts: they translate where the window's own do.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

BitmapShape *asBitmap(Shape *shape)
{
    // Null gives null, so callers can pass a pointer such as usedBy without testing it first.
    return shape && shape->type() == ShapeType::Bitmap ? static_cast<BitmapShape *>(shape) : nullptr;
}

} // namespace

BitmapShape *imageAtSelectionEnd(const QList<Shape *> &selection, Shape **crop)
{
    if (selection.isEmpty())
        return nullptr;
    // The last shape is tried before the first, and shapes between them are ignored. For an image
    // followed by a path, the last is no image, so the first is taken and the path becomes the
    // crop. A lone image is both ends at once and comes back as its own crop, which
    // applyCropPathToImage turns down by type.
    BitmapShape *image = asBitmap(selection.last());
    Shape *other = selection.first();
    if (!image) {
        image = asBitmap(selection.first());
        other = selection.last();
    }
    // An empty selection returns earlier without writing to crop, so a caller has to initialise
    // its pointer.
    if (crop)
        *crop = image ? other : nullptr;
    return image;
}

// A single shape stands for itself if it is an image, else for the image that uses it, so
// selecting just the crop path is enough. Of two shapes exactly one must be an image; two images
// are ambiguous and give null.
BitmapShape *croppedImageOf(const QList<Shape *> &selection)
{
    if (selection.size() == 1) {
        Shape *only = selection.first();
        if (BitmapShape *image = asBitmap(only))
            return image;
        return asBitmap(only->usedBy);
    }
    if (selection.size() == 2) {
        BitmapShape *first = asBitmap(selection.at(0));
        BitmapShape *second = asBitmap(selection.at(1));
        if (first && !second)
            return first;
        if (second && !first)
            return second;
    }
    return nullptr;
}

void convertToBitmap(CommandHost &host)
{
    // A copy, because the same shapes are needed for unlocking and deleting after the undo steps
    // may have changed the selection.
    const QList<Shape *> sources = host.selection().shapes;
    if (sources.isEmpty())
        return;
    const LayerPaletteEntry *entry = currentLayerPaletteEntry();
    const int paletteLayer = entry ? entry->index : 0;
    const AppPrefs *prefs = appState().prefs;

    ShapeBitmapRenderer renderer;
    renderer.dpi = 254;
    renderer.drawMode = prefs && prefs->filledView ? 2 : 0;

    // Stays paused through the dialog and the conversion; there is no return between here and the
    // restart at the end, so a new early exit would have to restart the timer itself.
    host.stopAutoSaveTimer();
    auto dialog = makeDialog<ConvertToBitmapDialog>(host.commandParent());
    // The dialog works on this same renderer, which is used again for the conversion and for the
    // DPI in the warning, so 254 is only the starting value.
    dialog->setup(&renderer, sources);
    if (execDialog(*dialog) == QDialog::Accepted) {
        std::unique_ptr<BitmapShape> image = convertShapesToBitmapShape(renderer, sources, paletteLayer);
        if (!image) {
            qDebug() << "Error generating bitmap, see log.";
            showAlertWarning(tr("Convert to Bitmap"),
                             tr("The bitmap could not be made at %1 DPI: there is not enough memory.\n"
                                "Nothing was changed.")
                                 .arg(renderer.dpi),
                             false, false, host.commandParent());
        } else {
            if (appState().document)
                image->shareSourceImage();
            UndoManager &undo = *appState().undoManager;
            // Unlocking, adding and deleting are undone together. The unlock is asked for without
            // a group of its own, so its steps fall into this one, and it comes before the sources
            // are deleted.
            undo.beginGroup();
            undo.setGroupName(tr("Convert shapes to bitmap"));
            host.unlockShapes(sources, false);
            undo.push(new UndoAddNewShapes(image.release(), nullptr, true));
            undo.push(new UndoDeleteShapes(sources, false, true));
            undo.endGroup();
        }
    }
    host.startAutoSaveTimer();
}

void applyCropPathToImage(CommandHost &host)
{
    Shape *crop = nullptr;
    BitmapShape *image = imageAtSelectionEnd(host.selection().shapes, &crop);
    // A crop that is itself an image is refused, which also covers the lone image returned as both
    // image and crop.
    if (!image || !crop || crop->type() == ShapeType::Bitmap || crop->type() == ShapeType::BarCode)
        return;
    appState().undoManager->push(new UndoApplyCropToImage(image, crop));
}

void removeCropFromImage(CommandHost &host)
{
    BitmapShape *image = croppedImageOf(host.selection().shapes);
    // An image without a mask has no crop to remove, so no undo step is recorded.
    if (!image || !image->maskShape)
        return;
    appState().undoManager->push(new UndoRemoveCropFromImage(image, image->maskShape));
}

void flattenImageCrop(CommandHost &host)
{
    BitmapShape *image = croppedImageOf(host.selection().shapes);
    if (!image || !image->maskShape)
        return;
    appState().undoManager->push(new UndoFlattenImageCrop(image));
}

QString traceOutputPath(const QString &imageFile)
{
    const QFileInfo info(imageFile);
    // Only the last suffix is replaced: "/art/logo.v2.png" gives "/art/logo.v2.svg". Pictures that
    // differ only in suffix share one output name, so the second of them meets the replace
    // question in multiTrace.
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".svg");
}

void multiTrace(CommandHost &host)
{
    // The exporter is obtained first, so the user is not asked for files that could not be
    // written.
    std::unique_ptr<Translator> svg(TranslatorDescriptor::createFor(QStringLiteral("svg"), TranslatorDescriptor::Export));
    if (!svg)
        return;
    AppPrefs *prefs = appState().prefs;
    int filter = 0;
    const QStringList files =
        openExternalFileDialog(host.commandParent(), tr("Import a file"), {imageFileFilter()}, filter,
                               prefs ? prefs->lastImportPath : QString(), FileDialogOpenFiles, QString(), QString());
    if (files.isEmpty())
        return;
    if (prefs)
        prefs->lastImportPath = QFileInfo(files.first()).absolutePath();
    const Point2 centre = host.canvas() ? host.canvas()->viewCenter : Point2(0.0f, 0.0f);

    ProgressDialogRequest request;
    request.context = "MainWindow";
    request.label = "Tracing and exporting...";
    request.minimum = 0;
    // Two steps for each file, one when it is begun and one before its export: with 3 files the
    // maximum is 6, and the second file sets 3 and then 4. A skipped file leaves out its second
    // step and the next one catches up.
    request.maximum = 2 * int(files.size());
    request.minimumWidth = 300;
    request.minimumDurationMs = 30;
    std::unique_ptr<Progress> progress = openProgressDialog(request);
    if (progress)
        progress->setValue(0);

    // Files that gave no SVG, each with why; said once the run is through.
    QStringList notTraced;
    for (int i = 0; i < files.size(); ++i) {
        // Cancelling takes effect between files; SVG files already written stay.
        if (progress && progress->wasCanceled())
            return;
        if (progress)
            progress->setValue(2 * i + 1);
        auto image = std::make_unique<BitmapShape>();
        image->layer = defaultCutSettingForCurrentLayer(true);
        // Its picture stays out of the document's image store.
        image->privateImage = 1;
        if (!image->loadFromFile(files.at(i))) {
            // A file that could not be opened was said by the loader.
            if (!image->loadError.isEmpty())
                notTraced << tr("%1: %2").arg(QDir::toNativeSeparators(files.at(i)), image->loadError);
            continue;
        }
        // Shifts the image so that the middle of its bounds falls on the view centre: with a box
        // from x 10 and a width of 20 the middle is 20, so for a view centre of 50 the offset e
        // grows by 30.
        const Rect2 box = image->bounds();
        Matrix2 placement = image->transform;
        placement.e += centre.x - (box.x + box.width * 0.5f);
        placement.f += centre.y - (box.y + box.height * 0.5f);
        image->setTransform(placement);

        const QImage picture = tracePicture(*image);
        BitmapTracer tracer;
        tracer.threshold = 128;
        tracer.ignoreSize = 2;
        tracer.smoothness = 1.0f;
        tracer.optimize = 0.2f;
        tracer.layer = defaultCutSettingForCurrentLayer(false);
        tracer.setImage(picture);
        if (!tracer.trace()) {
            notTraced << tr("%1: the picture of %2 x %3 pixels could not be traced: there is too little memory for it")
                             .arg(QDir::toNativeSeparators(files.at(i)))
                             .arg(picture.width())
                             .arg(picture.height());
            continue;
        }
        // The trace lies over the image as placed, so the file has the
        // picture's size in millimetres and its way up.
        auto traced = std::make_unique<GroupShape>();
        for (Shape *path : std::as_const(tracer.results))
            traced->addChild(path, true);
        // The paths now belong to the group, so the tracer gives up its pointers to them.
        tracer.results.clear();
        if (!traced->firstChild()) {
            // Nothing reached the threshold: there is no outline to write.
            notTraced << tr("%1: nothing in it is dark enough to trace").arg(QDir::toNativeSeparators(files.at(i)));
            continue;
        }
        // The traced paths are in the picture's pixels, so the placement is worked out from the
        // picture's size and set on the group as a whole.
        traced->setTransform(tracedPlacement(*image, picture.size()));

        const QString output = traceOutputPath(files.at(i));
        // Declining skips this file only, and it is not listed among the untraced ones.
        if (QFileInfo::exists(output)
            && !showAlertWarning(tr("Replace file?"),
                                 tr("'%1' already exists.\nDo you want to replace it?").arg(output), true, false,
                                 host.commandParent()))
            continue;
        if (progress)
            progress->setValue(2 * i + 2);
        // The list merely borrows the group; traced still owns it and frees it with its paths at
        // the end of the pass.
        QList<Shape *> shapes{traced.get()};
        // A failed write ends the whole run instead of moving on to the next file, unlike a failed
        // load or trace.
        if (const FileWriteResult result = exportToFile(*svg, shapes, output); !result) {
            if (progress)
                progress->close();
            showAlertCritical(tr("Save failed"),
                              withWriteReason(tr("%1 was unable to create '%2'").arg(productName(), output),
                                              result.reason),
                              false, false, host.commandParent());
            return;
        }
    }
    if (!notTraced.isEmpty()) {
        if (progress)
            progress->close();
        showAlertWarning(tr("Multi Trace"), tr("No SVG was written for these files:\n%1").arg(notTraced.join(u'\n')),
                         false, false, host.commandParent());
    }
}
