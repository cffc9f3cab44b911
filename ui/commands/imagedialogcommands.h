#pragma once

// The image and shape commands that take their answers from a dialog
// (tracing a bitmap, adjusting an image, copying along a path, finishing a
// new barcode) and the tests that decide whether the crop commands apply.

#include "app/core/matrix2.h"

#include <QList>
#include <QImage>
#include <QSize>

class BarCodeWidget;
class BitmapShape;
class CommandHost;
class GroupShape;
class Shape;

// Paths traced in the pixels of a bitmap's picture (pictureSize) placed
// over those pixels: the picture fills the image rectangle, centred on the
// shape's origin, its rows growing with design Y as the canvas draws them.
Matrix2 tracedPlacement(const BitmapShape &bitmap, const QSize &pictureSize);
// The picture a trace works on: the processed one, else the source.
QImage tracePicture(BitmapShape &bitmap);

void traceBitmap(CommandHost &host, BitmapShape *bitmap);
void traceImage(CommandHost &host);
void adjustImage(CommandHost &host);
void copyAlongPath(CommandHost &host);
// The barcode dialog of the barcode tool closed with result.
void finishBarCode(BarCodeWidget *dialog, int result);

bool canApplyCropPath(const QList<Shape *> &selection);
bool groupHasClosedShape(GroupShape *group);
bool isCroppedImageSelection(const QList<Shape *> &selection);
