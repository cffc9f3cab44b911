#pragma once

#include "model/shape.h"

// Stand-in for the virtual array: the shape model only needs to reach the
// array a source belongs to. The grid-array code replaces it.
class ArrayShape : public Shape
{
public:
    ShapeType type() const override { return ShapeType::VirtualArray; }
    PathShape *toPath() override { return nullptr; }
    bool intersectsRect(const Rect2 &, bool) override { return false; }
    bool isNearOutline(const Point2 &, float, Shape **, bool) override { return false; }
    void markChanged() override {}
    void clearChanged() override {}
};
