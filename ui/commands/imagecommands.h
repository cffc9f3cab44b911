#pragma once

// The image commands over the selection: rendering vector shapes into one
// new image, an image's crop path (apply, remove, flatten) and tracing a
// batch of image files into SVG files beside them. Each change is one undo
// step; a selection that does not fit ends the command silently.

#include <QList>
#include <QString>

class BitmapShape;
class CommandHost;
class Shape;

// The image of the crop commands: the last selected shape when it is a
// bitmap, else the first; crop is then the shape at the other end.
BitmapShape *imageAtSelectionEnd(const QList<Shape *> &selection, Shape **crop);
// The image whose crop path Remove and Flatten act on: one bitmap, or the
// bitmap that uses the one selected shape, or the one bitmap of a pair.
BitmapShape *croppedImageOf(const QList<Shape *> &selection);

void convertToBitmap(CommandHost &host);
void applyCropPathToImage(CommandHost &host);
void removeCropFromImage(CommandHost &host);
void flattenImageCrop(CommandHost &host);

// Where Multi Trace writes the trace of an image file.
QString traceOutputPath(const QString &imageFile);
// Traces the chosen image files into SVG files beside them; the design is
// never touched and nothing is recorded for undo. An existing SVG is
// replaced only when the user agrees.
void multiTrace(CommandHost &host);
