#pragma once

// How a selection stands to the virtual arrays: the array commands and the
// canvas context menu ask the same question.

#include <QList>

class ArrayShape;
class Shape;

struct ArraySelectionInfo
{
    bool inArray = false;     // some selected shape is a source of a virtual array, all of one
    bool mixed = false;       // members of that array and free shapes together
    bool onlyMembers = false; // nothing but members of that array
    ArrayShape *array = nullptr;
};

// The free shapes when mixed, the members when only members, else empty.
// Members of two different arrays give all flags false and an empty list.
// members, when given, receives every selected member of the array, mixed
// or not (empty across two arrays): what leaving the array takes.
QList<Shape *> classifyArraySelection(const QList<Shape *> &selection, ArraySelectionInfo &info,
                                      QList<Shape *> *members = nullptr);
