#pragma once

// The colour-to-layer map every translator carries: importers enter each
// shape with its colour while reading, and one pass at the end gives every
// distinct colour its own palette layer, as near in colour as the palette
// allows.

#include <QColor>
#include <QList>
#include <QMap>
#include <QRgb>

class Shape;

// One distinct colour of the file and the shapes entered under it.
struct ImportColorGroup
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    // The palette layer proposed for (after assignLayers: given to) the
    // colour; -1 for none.
    int paletteIndex = -1;
    QList<Shape *> shapes; // not owned: the importer's result group owns them
};

// A shape's group is remembered on the shape itself (Shape::aux, 0 for none,
// else the group index + 1), so clones of an entered shape can be entered
// again with restoreShape.
class ImportColorMap
{
public:
    // The alpha channel is ignored: two shapes that differ only in alpha
    // share one group.
    void addShape(const QColor &color, Shape *shape);
    // Takes the shape out of that colour's group and out of the shape index;
    // the shape keeps its tag.
    void removeShape(const QColor &color, Shape *shape);
    // Before an entered shape is deleted or discarded; a shape that was never
    // entered is left alone.
    void forgetShape(Shape *shape);
    // Enters a copy of an entered shape (each leaf of a group) under the
    // group its tag names; untagged shapes are skipped.
    void restoreShape(Shape *shape);
    // The finishing pass, once per import after the last shape was entered:
    // sets the layer of every entered shape and clears its tag.
    void assignLayers();

    // The shape's tag field: the 1-based group index, 0 for none.
    static int importColorGroup(const Shape *shape);

    QMap<QRgb, int> colorIndex;     // rgb (alpha 255) -> index in groups
    QMap<Shape *, int> shapeIndex;  // the group each shape was last entered in
    QList<ImportColorGroup> groups; // in order of first appearance
};
