// Copying and destroying a grid-array record, so its generated copies keep a
// single owner; the XML attributes are read and written in model/document.

#include "model/shapes/gridarraysettings.h"

#include "model/shapes/arraybuilder.h"

GridArraySettings::GridArraySettings() = default;

GridArraySettings::GridArraySettings(const GridArraySettings &other)
{
    copyParameters(other);
}

GridArraySettings::~GridArraySettings()
{
    ArrayBuilder::clearCopies(*this);
}

GridArraySettings &GridArraySettings::operator=(const GridArraySettings &other)
{
    if (this == &other)
        return *this;
    copyParameters(other);
    // Sharing the other record's copies would give them two owners and
    // delete them twice; our own would be lost with the list.
    ArrayBuilder::clearCopies(*this);
    generatorSources = other.generatorSources;
    placements = other.placements;
    return *this;
}

void GridArraySettings::copyParameters(const GridArraySettings &o)
{
    numCols = o.numCols;
    numRows = o.numRows;
    colSpace = o.colSpace;
    rowSpace = o.rowSpace;
    colShift = o.colShift;
    rowShift = o.rowShift;
    colSpaceFromCenter = o.colSpaceFromCenter;
    rowSpaceFromCenter = o.rowSpaceFromCenter;
    colReverseDir = o.colReverseDir;
    rowReverseDir = o.rowReverseDir;
    colXMirror = o.colXMirror;
    rowXMirror = o.rowXMirror;
    colYMirror = o.colYMirror;
    rowYMirror = o.rowYMirror;
    colShiftByHalf = o.colShiftByHalf;
    rowShiftByHalf = o.rowShiftByHalf;
    randomRotation = o.randomRotation;
    copyOperations = o.copyOperations;
    incVariableText = o.incVariableText;
    incAmount = o.incAmount;
    randomSeed = o.randomSeed;
    mirrorXMemory = o.mirrorXMemory;
    mirrorYMemory = o.mirrorYMemory;
    cloneObserver = o.cloneObserver;
}
