#pragma once

// Outlines of laid-out text for a client of the SDK: one character, one line
// of characters, a block of lines. Each keeps its bounding range and each
// character the matrix of the transforms applied to it. The opaque values
// are only carried along.

#include "param/param_global.h"
#include "param/shape/matrix2d.h"
#include "param/shape/pathconcept.h"
#include "param/shape/rect2d.h"

#include <cstdint>
#include <vector>

class PARAM_API CharBasePath {
public:
    explicit CharBasePath(char16_t code = 0) : charCode(code) {}

    // The stored range, as it is.
    Rect2d updateRangeFromCharRange();
    // The bounds of the outline (kinds 16 and 17 have none).
    Rect2d updateRangeFromCharPath();
    // Moves outline, matrix and range; an empty range moves and stays empty.
    Rect2d translate(double dx, double dy);
    // Maps the outline by m, follows the matrix with m and takes the mapped
    // outline's bounds as the range.
    Rect2d transform(const Matrix2d &m);

    char16_t charCode = 0;
    Paths2d paths;
    Rect2d range;
    Matrix2d matrix;
    void *userData = nullptr;
};

class PARAM_API LineBasePaths {
public:
    // Each applies the character operation of the same name to every
    // character and returns the union of their ranges.
    Rect2d updateRangeFromCharPath();
    Rect2d updateRangeFromCharRange();
    Rect2d translate(double dx, double dy);
    Rect2d transform(const Matrix2d &m);

    // Copies of every character's paths, in order, as one kind-0 list.
    Paths2d merge() const;

    std::vector<CharBasePath> chars;
    Rect2d range;
    uint64_t extra1 = 0;
    uint64_t extra2 = 0;
};

class PARAM_API ContentBasePaths {
public:
    uint64_t totalCharCount() const;
    Paths2d merge() const;

    Rect2d updateRangeFromCharPath();
    Rect2d updateRangeFromCharRange();
    Rect2d translate(double dx, double dy);
    Rect2d transform(const Matrix2d &m);

    // By the stored ranges: the first line with the greatest width (height)
    // above 0, else the first line. std::out_of_range for a block without
    // lines.
    const LineBasePaths &widestLine() const;
    const LineBasePaths &tallestLine() const;

    std::vector<LineBasePaths> lines;
    Rect2d range;
};
