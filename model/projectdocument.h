#pragma once

#include "app/minlist.h"
#include "model/sharedlistpool.h"

#include <QHash>
#include <QString>
#include <QList>

class LayerPaletteEntry;
class PathShape;
class Shape;

// Stand-in for the open drawing; the project-file code replaces it. It holds
// what the shape model needs of the document today: the top-level shapes, the
// two list pools and the switch that says whether lists are pooled.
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

    // Top-level shapes that have an outline and use the layer, and the leaves
    // of groups that do; empty for a null entry.
    QList<Shape *> shapesOnLayer(const LayerPaletteEntry *entry) const;
    // The two-way table of linked pairs (a text on its path, an image and its
    // mask): linking a with b stores a -> b and b -> a.
    void linkShapes(Shape *a, Shape *b);
    void removeShapeLink(Shape *shape);
    // Drops the pair of a used shape, then of every member of a group, so a
    // copy about to be deleted leaves no entry behind.
    void removeShapeLinksRecursive(Shape *shape);

    QString filePath; // the project file; empty for an untitled document
    bool listSharing = false;
    PrimListPool primPool;
    VertListPool vertPool;
    MinList shapes; // top-level shapes in drawing order; owns them
    QHash<Shape *, Shape *> linkPairs; // never owns the shapes
};
