#pragma once

#include "model/imagecache.h"
#include "model/sharedlistpool.h"

#include <QHash>

class PathShape;
class Shape;

// Stand-in for the open drawing; the project-file code replaces it. It holds
// what the shape model needs of the document today: the two list pools and the
// switch that says whether lists are pooled.
class ProjectDocument
{
public:
    ProjectDocument() = default;
    ~ProjectDocument() = default;
    ProjectDocument(const ProjectDocument &) = delete;
    ProjectDocument &operator=(const ProjectDocument &) = delete;

    // With list sharing on: links both lists of the path to the pools and
    // shares them (no number). Otherwise nothing.
    void sharePathLists(PathShape *path);
    // Switching on attaches nothing by itself here (the document's shapes are
    // not kept in this stand-in); switching off empties both pools.
    void setListSharing(bool on);

    // The two-way table of linked pairs (a text on its path, an image and its
    // mask): linking a with b stores a -> b and b -> a.
    void linkShapes(Shape *a, Shape *b);
    void removeShapeLink(Shape *shape);
    // Drops the pair of a used shape, then of every member of a group, so a
    // copy about to be deleted leaves no entry behind.
    void removeShapeLinksRecursive(Shape *shape);

    bool listSharing = false;
    PrimListPool primPool;
    VertListPool vertPool;
    QHash<Shape *, Shape *> linkPairs; // never owns the shapes
    // The project file, empty while the design is unsaved; images that moved
    // are looked for in its folder.
    QString filePath;
    // Decoded pictures the document's image shapes share.
    ImageCache imageCache;
};
