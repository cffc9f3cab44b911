#pragma once

// What shapes ask of the document that holds them: its image cache and file
// path, its layer lookup, its link table and its list pools. The document
// sits above the shapes, so it implements this interface and the document
// layer installs the provider of the open one.

#include <QList>
#include <QString>

class ImageCache;
struct LayerPaletteEntry;
class PathShape;
class Shape;

class ShapeHost
{
public:
    virtual ~ShapeHost();

    virtual ImageCache &hostImageCache() = 0;
    // The project file the document came from or was saved to; empty for a
    // new drawing.
    virtual QString hostFilePath() const = 0;
    virtual QList<Shape *> shapesOnLayer(const LayerPaletteEntry *layer) const = 0;
    // Unlinks without deleting: ownership goes back to the caller.
    virtual void removeShape(Shape *shape, bool releaseLayerUse) = 0;
    virtual void linkShapes(Shape *a, Shape *b) = 0;
    virtual void removeShapeLink(Shape *shape) = 0;
    virtual void removeShapeLinksRecursive(Shape *shape) = 0;
    virtual void sharePathLists(PathShape *path) = 0;

protected:
    ShapeHost() = default;
    ShapeHost(const ShapeHost &) = default;
    ShapeHost &operator=(const ShapeHost &) = default;
};

// The open document, or null when none is open (or no provider is installed).
ShapeHost *currentShapeHost();
using ShapeHostProvider = ShapeHost *(*)();
void setShapeHostProvider(ShapeHostProvider provider);
