#pragma once

// Builds the copies of a grid array from its record; the grid-array dialog
// uses it on a plain record, the array shape on its own.

#include <QList>
#include <QtGlobal>

class GridArraySettings;
class Shape;

class ArrayBuilder
{
public:
    // The most shapes one array may add to a design: as many as one import
    // may bring. The array dialogs refuse more.
    static constexpr qint64 kMaxCopies = 1000000;

    // Shapes a copy of the list holds, a group with everything inside it.
    static qint64 shapesIn(const QList<Shape *> &shapes);
    // Shapes rebuild would make (placements computed or not): a copy of the
    // generator sources, the selected ones with selectedOnly, in every cell
    // but the first.
    static qint64 copyCount(const GridArraySettings &settings, bool selectedOnly);

    // Placements, then one clone of the generator sources (only the selected
    // ones with selectedOnly) per cell but the first. False, with the copy
    // list left as it was, when there is nothing to place.
    static bool rebuild(GridArraySettings &settings, bool selectedOnly);
    // Deletes every copy the record still holds, after dropping its entries
    // from the open document's link table.
    static void clearCopies(GridArraySettings &settings);
};
