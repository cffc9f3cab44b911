#pragma once

// Builds the copies of a grid array from its record; the grid-array dialog
// uses it on a plain record, the array shape on its own.

class GridArraySettings;

class ArrayBuilder
{
public:
    // Placements, then one clone of the generator sources (only the selected
    // ones with selectedOnly) per cell but the first. False, with the copy
    // list left as it was, when there is nothing to place.
    static bool rebuild(GridArraySettings &settings, bool selectedOnly);
    // Deletes every copy the record still holds, after dropping its entries
    // from the open document's link table.
    static void clearCopies(GridArraySettings &settings);
};
