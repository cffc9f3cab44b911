/*
 * Runs dialogs over the selected image or shapes and turns accepted answers into undo steps,
 * finishes or withdraws a barcode placed earlier, and tests whether a selection suits the crop
 * commands. The commands that execute a dialog share one path: check the selection, stop the
 * auto-save timer, run the dialog, push the result to the application's undo manager, start the
 * timer again. Their early returns come before the timer is stopped, so stop and start stay
 * paired. Cancelling such a dialog records nothing. The crop tests only read the shapes they are
 * given.
 */
#include "ui/commands/imagedialogcommands.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undolayercommands.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "model/undo/undoshapepropertycommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/commands/commandhost.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/image/adjustimagedialog.h"
#include "ui/dialogs/helpers/copyalongpathdialog.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/dialogs/shapes/traceimagedialog.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <memory>

namespace {

// Free functions have no translation context of their own, so the main window's is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Only the first shape counts: an image selected after another shape gives null. The empty test
// has to come before first().
BitmapShape *firstSelectedBitmap(CommandHost &host)
{
    const QList<Shape *> &selection = host.selection().shapes;
    if (selection.isEmpty() || selection.first()->type() != ShapeType::Bitmap)
        return nullptr;
    return static_cast<BitmapShape *>(selection.first());
}

// A crop outline lies on no layer, on a layer that cuts lines or on a tool
// layer.
bool cropLayerQualifies(const CutSetting *layer)
{
    return !layer || layer->hasLine() || layer->isToolLayerEntry() || layer->isTool();
}

// The layers the members of a group lie on, recursively (null for none).
void memberLayers(GroupShape *group, QList<const CutSetting *> &layers)
{
    // A layer is entered once, and a member without a layer enters null as an entry of its own.
    // Members on no layer, A and A therefore give two entries, which canApplyCropPath refuses. A
    // nested group's own layer is ignored in favour of its members' layers.
    for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c)) {
        if (c->type() == ShapeType::Group)
            memberLayers(static_cast<GroupShape *>(c), layers);
        else if (!layers.contains(c->layer))
            layers.append(c->layer);
    }
}

// Whether the newest history entry is the barcode tool's creation of this
// barcode (its "Create Bar Code" group adds the shape).
bool newestEntryCreates(const UndoManager &undo, const BarCodeShape *barcode)
{
    auto *entry = static_cast<UndoNode *>(undo.undoList.head);
    if (!entry)
        return false;
    // An import that is already undone does not count, because undoing the newest entry would not
    // be what removes the barcode. The const_cast serves the lookup only.
    auto creates = [barcode](UndoNode *node) {
        auto *import = dynamic_cast<UndoImportShape *>(node);
        return import && !import->undone && import->shapes.contains(const_cast<BarCodeShape *>(barcode));
    };
    if (auto *group = dynamic_cast<UndoGroup *>(entry)) {
        // Only direct children are examined; a group nested inside this one is not searched.
        for (MinNode *n = group->children.head; n; n = n->next) {
            if (creates(static_cast<UndoNode *>(n)))
                return true;
        }
        return false;
    }
    return creates(entry);
}

// Climbs to the outermost parent before asking the document, so a barcode that has since been
// grouped still counts as part of the design.
bool inDesign(const Shape *shape)
{
    const ProjectDocument *document = appState().document;
    if (!document || !shape)
        return false;
    while (shape->parent)
        shape = shape->parent;
    return document->containsShape(shape);
}

} // namespace

// The result is null when there is neither a processed picture nor a source; traceBitmap tests for
// that before it opens its dialog.
QImage tracePicture(BitmapShape &bitmap)
{
    QImage picture = bitmap.processedImage();
    if (picture.isNull() && bitmap.sourceImage)
        picture = *bitmap.sourceImage;
    return picture;
}

Matrix2 tracedPlacement(const BitmapShape &bitmap, const QSize &pictureSize)
{
    const Matrix2 &m = bitmap.transform;
    const float w = 2.0f * bitmap.halfWidth;
    const float h = 2.0f * bitmap.halfHeight;
    // An empty picture gets scale 1 instead of a division by zero.
    const float sx = pictureSize.width() > 0 ? w / float(pictureSize.width()) : 1.0f;
    const float sy = pictureSize.height() > 0 ? h / float(pictureSize.height()) : 1.0f;
    const float x0 = -bitmap.halfWidth;
    const float y0 = -bitmap.halfHeight;
    // Pixel (px, py) lies at (x0 + px sx, y0 + py sy) in the image, then
    // goes through the image's own transform.
    return Matrix2(m.a * sx, m.b * sx, m.c * sy, m.d * sy, m.e + m.a * x0 + m.c * y0, m.f + m.b * x0 + m.d * y0);
}

// The traced paths keep their pixel coordinates inside a new group; the group's transform alone
// lays them over the image.
void traceBitmap(CommandHost &host, BitmapShape *bitmap)
{
    if (!bitmap)
        return;
    const QImage picture = tracePicture(*bitmap);
    if (picture.isNull() || picture.format() == QImage::Format_Invalid || picture.width() == 0
        || picture.height() == 0)
        return;
    host.stopAutoSaveTimer();
    auto dialog = makeDialog<TraceImageDialog>(host.commandParent(), bitmap);
    dialog->setWindowFlag(Qt::Window, true);
    if (execDialog(*dialog) == QDialog::Accepted && !dialog->tracedShapes.isEmpty()) {
        auto *group = new GroupShape;
        CutSetting *layer = defaultCutSettingForCurrentLayer(false);
        for (Shape *path : std::as_const(dialog->tracedShapes)) {
            path->layer = layer;
            group->addChild(path, true);
        }
        // The paths now belong to the group, so the dialog must not hold on to them when it is
        // destroyed.
        dialog->tracedShapes.clear();
        // The size must be that of the picture the paths were traced from, and the bitmap is read
        // before a delete step may take it out of the design.
        group->setTransform(tracedPlacement(*bitmap, picture.size()));

        const EditWindow *canvas = host.canvas();
        // The image serving as the canvas background stays even when the dialog asks to delete the
        // source.
        const bool overlay = canvas && canvas->backgroundCapture == bitmap;
        UndoManager &undo = *appState().undoManager;
        //: undo name for 'Trace Bitmap'
        const QString name = QCoreApplication::translate("MainWindow", "Trace Bitmap");
        // Deleting, importing and selecting are undone together. The selection comes last because
        // the group must be in the design before it is selected.
        undo.beginGroup();
        undo.setGroupName(name);
        if (dialog->deleteSourceImage && !overlay)
            undo.push(new UndoDeleteShapes(bitmap, true));
        undo.push(new UndoImportShape(group, name, nullptr));
        undo.push(new UndoChangeSelection(group));
        undo.endGroup();
    }
    host.startAutoSaveTimer();
}

void traceImage(CommandHost &host)
{
    if (BitmapShape *bitmap = firstSelectedBitmap(host))
        traceBitmap(host, bitmap);
}

// The answers go to two places: mode, dpi, interval, negative and halftone values to the layer,
// where they affect whatever else uses it, and gamma, contrast, brightness and enhancement to the
// bitmap. An image without a layer records only the second kind.
void adjustImage(CommandHost &host)
{
    BitmapShape *bitmap = firstSelectedBitmap(host);
    if (!bitmap)
        return;
    CutSetting *layer = bitmap->layer;
    // Tested before the timer is stopped, so this return has nothing to restart.
    if (layer && layer->passThrough) {
        showAlertInformation(tr("Pass-through enabled"),
                             tr("The settings layer for this image has Pass-Through mode enabled.\n"
                                "Please disable Pass-Through on the layer before adjusting the image."),
                             false, false, host.commandParent());
        return;
    }
    host.stopAutoSaveTimer();
    auto dialog = makeDialog<AdjustImageDialog>(host.commandParent(), appState().protocol, bitmap);
    if (execDialog(*dialog) == QDialog::Accepted) {
        // One step even for one change: a lone property change would
        // otherwise show as "Edit Value".
        auto step = std::make_unique<UndoGroup>();
        step->groupName = tr("Adjust Image");
        auto record = [&step](UndoNode *command) { step->children.insertAfter(nullptr, command); };
        const ImageAdjustSettings &d = dialog->values;
        if (layer) {
            // A layer without sublayers has no interval to compare, so the dialog's own value is
            // used and never counts as a change.
            const float interval = layer->subLayerCount() > 0 ? layer->subLayer(0).interval : d.lineInterval;
            if (d.imageMode != layer->ditherMode || d.dpi != layer->dpi || d.lineInterval != interval
                || d.negative != layer->negative || d.cellsPerInch != layer->cellsPerInch
                || d.halftoneAngle != layer->halftoneAngle) {
                // The new values go into a copy; the layer itself is left to the undo step, which
                // needs the old values to return to.
                CutSetting copy;
                copy.copyFrom(*layer, -1);
                copy.ditherMode = d.imageMode;
                copy.dpi = d.dpi;
                if (copy.subLayerCount() > 0)
                    copy.subLayer(0).interval = d.lineInterval;
                copy.negative = d.negative;
                copy.cellsPerInch = d.cellsPerInch;
                copy.halftoneAngle = d.halftoneAngle;
                copy.linkPath = d.linkPath;
                record(new UndoReplaceCutSetting(layer, copy, true));
                host.RedrawQuickCutSettings();
            }
        }
        // Adds a change only when the bitmap yields the property and the value differs: a gamma of
        // 1.0 left at 1.0 adds nothing. The index must match the bitmap's own property numbering.
        auto changeFloat = [&](int32_t index, float wanted) {
            float now = 0.0f;
            if (bitmap->getFloatProperty(index, now) && wanted != now)
                record(new UndoChangeShapeProperties(bitmap, index, ShapePropertyValue::ofFloat(wanted), true));
        };
        changeFloat(3, d.gamma);
        changeFloat(4, d.contrast);
        changeFloat(5, d.brightness);
        int radius = 0;
        if (bitmap->getIntProperty(6, radius) && d.enhanceRadius != radius)
            record(new UndoChangeShapeProperties(bitmap, 6, ShapePropertyValue::ofInt(1, d.enhanceRadius), true));
        changeFloat(7, d.enhanceAmount);
        // With nothing changed the group is freed here and the history gets no entry; otherwise
        // release hands it to the undo manager.
        if (step->children.head)
            appState().undoManager->push(step.release());
    }
    host.startAutoSaveTimer();
}

// The first selected shape is copied along the last one; shapes between them are not used. A last
// shape that yields no path ends the command before any dialog opens.
void copyAlongPath(CommandHost &host)
{
    const QList<Shape *> &selection = host.selection().shapes;
    if (selection.isEmpty())
        return;
    Shape *source = selection.first();
    Shape *path = selection.last();
    if (!path->toPath())
        return;
    host.stopAutoSaveTimer();
    auto dialog = makeDialog<CopyAlongPathDialog>(host.commandParent());
    dialog->setShapes(source, path);
    if (execDialog(*dialog) == QDialog::Accepted && !dialog->copies.isEmpty()) {
        UndoManager &undo = *appState().undoManager;
        const bool select = dialog->selectResults;
        // The list is copied before the dialog's is cleared, which passes the copies on to the
        // import step.
        const QList<Shape *> copies = dialog->copies;
        dialog->copies.clear();
        // A group is needed only when the selection changes too; otherwise the import is a single
        // step by itself.
        if (select)
            undo.beginGroup();
        //: undo name for 'Copy along path'
        const QString name = QCoreApplication::translate("MainWindow", "Copy along path");
        auto *command = new UndoImportShape(copies, name, nullptr);
        undo.push(command);
        if (select) {
            undo.setGroupName(command->name());
            // The source is selected with its copies, so three copies give a selection of four
            // shapes.
            undo.appendToLast(new UndoChangeSelection(QList<Shape *>{source} + copies));
            undo.endGroup();
        }
    }
    host.startAutoSaveTimer();
}

// Result 0 withdraws the barcode, and any other result writes the dialog's values into the
// existing shape without pushing a step.
void finishBarCode(BarCodeWidget *dialog, int result)
{
    BarCodeShape *barcode = dialog ? dialog->shape() : nullptr;
    UndoManager &undo = *appState().undoManager;
    if (result == 0) {
        // The dialog is modeless: the user may have changed the design
        // since the barcode was made, and that change must stay.
        if (barcode && newestEntryCreates(undo, barcode)) {
            // Undoing the creation removes it from the undo history, and clearing redo keeps the
            // withdrawn barcode from being brought back.
            undo.undo();
            undo.clearRedo();
        } else if (barcode && inDesign(barcode)) {
            // Something newer stands on top of the creation, so undoing would revert the wrong
            // change; a delete step is added instead. A barcode already gone from the design needs
            // neither.
            undo.push(new UndoDeleteShapes(barcode, true));
        }
        LaserEvent::send(UndoPerformed);
        return;
    }
    if (!barcode)
        return;
    barcode->content = dialog->content;
    barcode->invalidate();
    barcode->symbology = dialog->settings.barCodeType;
    barcode->invalidate();
    barcode->setVariableTextMode(dialog->variableMode);
    barcode->variableOffset = dialog->variableOffset;
    barcode->invalidate();
    barcode->setSettings(dialog->settings);
    barcode->invalidate();
}

// One closed member at any depth is enough and ends the search; an empty group gives false. A
// nested group is judged by its members, not by its own isClosed.
bool groupHasClosedShape(GroupShape *group)
{
    for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c)) {
        if (c->type() == ShapeType::Group ? groupHasClosedShape(static_cast<GroupShape *>(c)) : c->isClosed())
            return true;
    }
    return false;
}

bool canApplyCropPath(const QList<Shape *> &selection)
{
    if (selection.size() != 2)
        return false;
    Shape *a = selection.at(0);
    Shape *b = selection.at(1);
    const bool aImage = a->type() == ShapeType::Bitmap;
    const bool bImage = b->type() == ShapeType::Bitmap;
    // Equal flags mean two images or none. Past this test exactly one of the pair is the image, in
    // either order.
    if (aImage == bImage)
        return false;
    auto *image = static_cast<BitmapShape *>(aImage ? a : b);
    Shape *outline = aImage ? b : a;
    // An image that already has a crop outline cannot take a second one.
    if (image->maskShape)
        return false;
    if (outline->type() != ShapeType::Group)
        return outline->isClosed() && cropLayerQualifies(outline->layer);
    auto *group = static_cast<GroupShape *>(outline);
    QList<const CutSetting *> layers;
    memberLayers(group, layers);
    // The size test also guards first(), as an empty group collects no layers. Open members are
    // accepted as long as one member is closed.
    return layers.size() == 1 && cropLayerQualifies(layers.first()) && groupHasClosedShape(group);
}

bool isCroppedImageSelection(const QList<Shape *> &selection)
{
    // Null counts as not a bitmap, so usedBy can be passed without a test of its own.
    auto isBitmap = [](const Shape *s) { return s && s->type() == ShapeType::Bitmap; };
    if (selection.size() == 1) {
        Shape *only = selection.first();
        // A single shape qualifies from either side: as an image with a crop outline, or as the
        // shape an image uses.
        return (isBitmap(only) && static_cast<BitmapShape *>(only)->maskShape) || isBitmap(only->usedBy);
    }
    if (selection.size() == 2) {
        Shape *a = selection.at(0);
        Shape *b = selection.at(1);
        if (isBitmap(a) == isBitmap(b))
            return false;
        auto *image = static_cast<BitmapShape *>(isBitmap(a) ? a : b);
        Shape *other = isBitmap(a) ? b : a;
        // An image with a mask qualifies whatever the other shape is; without one, the other shape
        // must be in use by this very image.
        return image->maskShape || other->usedBy == image;
    }
    return false;
}
