#pragma once

// Copies a list of shapes so that links between them (a text on its path, an
// image and its mask) point at the copies, for paste, duplicate and arrays.

#include <QHash>
#include <QList>

#include <cstdint>

class ShapeHost;
class Shape;
class ShapeCloneObserver;

// The set never owns the sources; the clones are the caller's to place or
// delete.
class ShapeCloneSet
{
public:
    ShapeCloneSet();
    ~ShapeCloneSet();
    ShapeCloneSet(const ShapeCloneSet &) = delete;
    ShapeCloneSet &operator=(const ShapeCloneSet &) = delete;

    // Clones the list (and the partners its shapes use) in order; a non-zero
    // step raises the variable-text offsets of the clones by it.
    void cloneShapes(QList<Shape *> sources, int32_t variableTextStep);
    void cloneShape(Shape *shape, int32_t variableTextStep);
    // Points the cloned texts and images at the cloned partners.
    void relinkClones();
    // Enter and withdraw the cloned pairs in the document's link table.
    void restoreLinkIds();
    void unregisterLinks();
    // Unregisters the links, then deletes every top-level clone (taking it
    // out of the document first when asked). The set is spent afterwards.
    void deleteClones(bool removeFromDocument);

    QList<Shape *> clones;                // top-level clones, in source order
    ShapeHost *document = nullptr;  // not owned
    QHash<const Shape *, int32_t> sourceIndex;
    QList<Shape *> allClones;   // group members before their group
    QList<Shape *> linkedClones;
    QList<Shape *> linkTargets; // the clone of each linkedClones entry's partner
    ShapeCloneObserver *cloneObserver = nullptr; // not owned
};
