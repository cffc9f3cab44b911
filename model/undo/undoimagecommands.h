#pragma once

// The image steps: a crop applied, removed or burnt into the pixels, and the
// picture replaced or read again from its file.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "model/undo/undomanager.h"

#include <QImage>
#include <QString>

#include <memory>

class BitmapShape;
class Shape;
class UndoDeleteShapes;

// The two crop commands: an image, its crop shape and the image's transform
// when the command was made. Both shapes stay in the document and belong to
// it; the commands only change links, flags and the image's transform.
class UndoImageCropLink : public UndoNode
{
public:
    BitmapShape *bitmap;
    Matrix2 savedTransform;
    Shape *mask;

protected:
    UndoImageCropLink(BitmapShape *bitmap, Shape *mask);
    void link();
    void unlink();
};

// Makes a closed shape the crop mask of an image.
class UndoApplyCropToImage : public UndoImageCropLink
{
public:
    UndoApplyCropToImage(BitmapShape *bitmap, Shape *mask);

    QString name() const override;
    void undo() override { unlink(); }
    void redo() override { link(); }
};

// Takes an image's crop mask off; the mask shape stays in the document.
class UndoRemoveCropFromImage : public UndoImageCropLink
{
public:
    UndoRemoveCropFromImage(BitmapShape *bitmap, Shape *mask);

    QString name() const override;
    void undo() override { link(); }
    void redo() override { unlink(); }
};

// Burns an image's crop into its pixels and deletes the crop shape. While
// done, maskDeletion holds (and owns) the crop shape; while undone it is null
// and the crop shape is back in the document.
class UndoFlattenImageCrop : public UndoNode
{
public:
    // The image must have a mask.
    explicit UndoFlattenImageCrop(BitmapShape *bitmap);
    ~UndoFlattenImageCrop() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    BitmapShape *bitmap;
    Shape *mask;
    std::unique_ptr<UndoDeleteShapes> maskDeletion;
    Matrix2 savedTransform;
    QImage savedImage; // the source picture before the last flattening
};

// Installs another picture in an image ("Replace Image", "Replace Image to
// Fit") or the same file read again ("Refresh Image").
class UndoReplaceBitmap : public UndoNode
{
public:
    UndoReplaceBitmap(BitmapShape *bitmap, const QImage &image, const QString &path,
                      const QString &labelName, bool replace, bool fit);

    QString name() const override;
    void undo() override;
    void redo() override;

    bool replace;
    bool fit;
    BitmapShape *bitmap;
    Point2 oldSize;     // width, height
    Point2 oldHalfSize; // half width, half height
    QString oldFileName;
    QImage oldImage;
    Point2 scale; // the transform's a and d at construction
    QImage newImage;
    QString newFileName;
    QString labelName;
};

// Reads a file and replaces the image's picture through an UndoReplaceBitmap
// step; the encoded bytes go, since they no longer match. False (with the
// shape's loadError set when decoding failed) when the file cannot be read,
// decoded or is too large.
bool replaceFromFile(BitmapShape &bitmap, const QString &path, bool fit, bool applyScale);
