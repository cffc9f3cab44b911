// The image steps' bodies, the flattening through the masked render, and the
// image's replace-from-file call, here because it records a replacement step.

#include "model/undo/undoimagecommands.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/imagedecoder.h"
#include "model/shapes/imagemask.h"
#include "model/shapes/shapelinks.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undohooks.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>

namespace {

ProjectDocument *document()
{
    return appState().document;
}

void sendImageEvents()
{
    LaserEvent::send(ShapesTransformed);
    LaserEvent::send(ShapesEdited);
}

void attachMask(BitmapShape *bitmap, Shape *mask)
{
    linkShapePair(bitmap, mask, document());
    mask->invalidate();
}

// The source picture as a value (the final picture when there is none).
QImage sourcePicture(const BitmapShape *bitmap)
{
    return bitmap->sourceImage ? *bitmap->sourceImage : bitmap->finalImage;
}

// Flattening puts pictures in at their own size under the transform they have.
bool installKeepingTransform(BitmapShape *bitmap, const QImage &image)
{
    return bitmap->replaceImage(image, Point2(1.0f, 1.0f), true, false, false, false);
}

} // namespace

// ---- the crop commands ----

UndoImageCropLink::UndoImageCropLink(BitmapShape *bitmap, Shape *mask)
    : bitmap(bitmap), savedTransform(bitmap->transform), mask(mask)
{
}

void UndoImageCropLink::link()
{
    attachMask(bitmap, mask);
    lightRefresh(bitmap);
    bitmap->updateDisplayImage();
    sendImageEvents();
}

void UndoImageCropLink::unlink()
{
    unlinkShapePair(bitmap, mask, document());
    bitmap->setTransform(savedTransform);
    mask->invalidate();
    lightRefresh(bitmap);
    bitmap->updateDisplayImage();
    sendImageEvents();
}

UndoApplyCropToImage::UndoApplyCropToImage(BitmapShape *bitmap, Shape *mask) : UndoImageCropLink(bitmap, mask)
{
    link();
}

QString UndoApplyCropToImage::name() const
{
    return QCoreApplication::translate("UndoApplyCropToImage", "Apply Crop to Image",
                                       "undo name for 'Apply Crop to Image'");
}

// The transform is set to the value it already has, which refreshes the image.
UndoRemoveCropFromImage::UndoRemoveCropFromImage(BitmapShape *bitmap, Shape *mask)
    : UndoImageCropLink(bitmap, mask)
{
    unlink();
}

QString UndoRemoveCropFromImage::name() const
{
    return QCoreApplication::translate("UndoRemoveCropFromImage", "Remove Crop from Image",
                                       "undo name for 'Remove Crop from Image'");
}

// ---- UndoFlattenImageCrop ----

UndoFlattenImageCrop::UndoFlattenImageCrop(BitmapShape *bitmap)
    : bitmap(bitmap), mask(bitmap->maskShape), savedTransform(bitmap->transform)
{
    redo();
}

UndoFlattenImageCrop::~UndoFlattenImageCrop() = default;

QString UndoFlattenImageCrop::name() const
{
    return QCoreApplication::translate("UndoFlattenImageCrop", "Flatten Image Mask",
                                       "undo name for 'Flatten Image Mask'");
}

void UndoFlattenImageCrop::redo()
{
    const Rect2 maskBox = mask->bounds();
    const Rect2 imageBox = bitmap->bounds();
    const Point2 d(maskBox.x + maskBox.width * 0.5f - (imageBox.x + imageBox.width * 0.5f),
                   maskBox.y + maskBox.height * 0.5f - (imageBox.y + imageBox.height * 0.5f));
    savedImage = sourcePicture(bitmap);

    QImage flat;
    if (!savedImage.isNull()) {
        MaskRender r;
        r.image = savedImage;
        r.mask = mask;
        r.dpi = int(std::lround(savedImage.dotsPerMeterX() / 39.37008));
        r.owner = bitmap;
        flat = renderImageWithMask(r, true);
        flat.setDotsPerMeterX(savedImage.dotsPerMeterX());
        flat.setDotsPerMeterY(savedImage.dotsPerMeterY());
    }
    bitmap->clearMask();
    // Without a rendering (no picture, no memory) the image keeps its
    // picture and place and only loses the crop.
    if (!flat.isNull() && installKeepingTransform(bitmap, flat)) {
        Matrix2 m = bitmap->transform;
        m.translate(d);
        bitmap->setTransform(m);
    }

    maskDeletion = std::make_unique<UndoDeleteShapes>(QList<Shape *>{mask}, false, true);
    // A locked crop shape stays in the document; it must not go on naming
    // the image as its user, or it would reach the image after the image
    // itself is deleted.
    if (maskDeletion->entries.isEmpty()) {
        mask->usedBy = nullptr;
        mask->flags.setState(ShapeFlags::UsedByOther, false);
        if (ProjectDocument *doc = document())
            doc->removeShapeLink(bitmap);
        mask->invalidate();
    }

    lightRefresh(bitmap);
    bitmap->updateDisplayImage();
    bitmap->clearEncodedData();
    sendImageEvents();
}

void UndoFlattenImageCrop::undo()
{
    if (maskDeletion) {
        maskDeletion->undo();
        maskDeletion.reset();
    }
    if (!savedImage.isNull())
        installKeepingTransform(bitmap, savedImage);
    bitmap->setTransform(savedTransform);
    attachMask(bitmap, mask);
    bitmap->clearEncodedData();
    sendImageEvents();
}

// ---- UndoReplaceBitmap ----

bool replaceFromFile(BitmapShape &bitmap, const QString &path, bool fit, bool applyScale)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // No BMP or EXIF handling here, but the decoder's bound still applies.
    const DecodedPicture decoded = decodePicture(bytes);
    if (decoded.image.isNull()) {
        bitmap.loadError = decoded.error;
        return false;
    }
    const QImage &image = decoded.image;
    // fit allows fitting into the old bounds (a replacement), applyScale
    // rescales to that fit: the command's replace and fit switches.
    appState().undoManager->push(new UndoReplaceBitmap(&bitmap, image, path, QStringLiteral("Image"), fit, applyScale));
    bitmap.clearEncodedData();
    return true;
}

UndoReplaceBitmap::UndoReplaceBitmap(BitmapShape *bitmap, const QImage &image, const QString &path,
                                     const QString &labelName, bool replace, bool fit)
    : replace(replace), fit(fit), bitmap(bitmap), oldSize(bitmap->fullWidth, bitmap->fullHeight),
      oldHalfSize(bitmap->halfWidth, bitmap->halfHeight), oldFileName(bitmap->sourceFile),
      oldImage(sourcePicture(bitmap)), scale(bitmap->transform.a, bitmap->transform.d), newImage(image),
      newFileName(path), labelName(labelName)
{
    redo();
}

QString UndoReplaceBitmap::name() const
{
    return (replace ? QStringLiteral("Replace ") : QStringLiteral("Refresh ")) + labelName;
}

void UndoReplaceBitmap::redo()
{
    bitmap->replaceImage(newImage, scale, replace, true, fit, false);
    bitmap->sourceFile = newFileName;
    LaserEvent::send(ShapesTransformed);
    LaserEvent::send(ShapesAddedOrRemoved);
}

void UndoReplaceBitmap::undo()
{
    // The kept picture is already normalised and mirrored: it goes back as
    // it is, at the recorded scale.
    bitmap->replaceImage(oldImage, scale, replace, false, fit, true);
    // Installing sizes the shape from the picture; the recorded size is the
    // one the image had (a stored size may differ from the picture's own).
    if (bitmap->fullWidth != oldSize.x || bitmap->fullHeight != oldSize.y
        || bitmap->halfWidth != oldHalfSize.x || bitmap->halfHeight != oldHalfSize.y) {
        bitmap->fullWidth = oldSize.x;
        bitmap->fullHeight = oldSize.y;
        bitmap->halfWidth = oldHalfSize.x;
        bitmap->halfHeight = oldHalfSize.y;
        refreshShape(bitmap);
    }
    bitmap->sourceFile = oldFileName;
    LaserEvent::send(ShapesTransformed);
    LaserEvent::send(ShapesAddedOrRemoved);
}
