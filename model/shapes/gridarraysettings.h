#pragma once

// The record of a grid array: its parameters and the lists generated from
// them, shared by the array shape, its undo steps and the project file.

#include "app/core/matrix2.h"

#include <QList>

#include <cstdint>

class Shape;
class ShapeCloneObserver;

// A copy carries every parameter but starts with empty lists; its owner
// regenerates.
class GridArraySettings
{
public:
    GridArraySettings();
    GridArraySettings(const GridArraySettings &other);
    // Deletes the copies still held (ArrayBuilder::clearCopies).
    ~GridArraySettings();
    // Parameters copied, sources and placements shared. The copies are never
    // shared: each one has a single owner, so the copies this record held
    // are deleted and its copy list starts empty.
    GridArraySettings &operator=(const GridArraySettings &other);

    int32_t numCols = 1;
    int32_t numRows = 1;
    float colSpace = 5.0f;
    float rowSpace = 5.0f;
    float colShift = 0.0f; // Y offset of every odd column
    float rowShift = 0.0f; // X offset of every odd row
    bool colSpaceFromCenter = false;
    bool rowSpaceFromCenter = false;
    bool colReverseDir = false;
    bool rowReverseDir = false;
    bool colXMirror = false;
    bool rowXMirror = false;
    bool colYMirror = false;
    bool rowYMirror = false;
    bool colShiftByHalf = false;
    bool rowShiftByHalf = false;
    bool randomRotation = false;
    bool copyOperations = false; // hand cloneObserver to every clone
    bool incVariableText = true;
    int32_t incAmount = 1;
    int32_t randomSeed = 0;
    uint8_t mirrorXMemory = 0;
    uint8_t mirrorYMemory = 0;
    ShapeCloneObserver *cloneObserver = nullptr; // not owned

    QList<Shape *> generatorSources;     // not owned
    QList<Shape *> copies;               // owned until handed out
    QList<QList<Matrix2>> placements;    // numRows rows of numCols cells

private:
    void copyParameters(const GridArraySettings &other);
};
