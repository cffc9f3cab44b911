#pragma once

// The circular-array dialog's parameters and the copies they make, in the
// document layer as copying reads the open document and the device's mirror.

#include "app/core/point2.h"

#include <QList>

#include <cstdint>

class Shape;

// The dialog owns the copies it was handed; until it takes them the record
// deletes them (clearResults, destructor).
class RadialArraySettings
{
public:
    RadialArraySettings() = default;
    ~RadialArraySettings();
    RadialArraySettings(const RadialArraySettings &) = delete;
    RadialArraySettings &operator=(const RadialArraySettings &) = delete;

    // Appends one copy of the selection per angular step to results.
    void buildCopies();
    // Unlinks and deletes every copy, then empties results.
    void clearResults();

    // Defaults are the dialog's first-run values: twelve copies round a
    // full circle, turned with the angle.
    int32_t count = 12;
    float startAngle = 0.0f; // degrees
    float endAngle = 360.0f;
    bool rotateCopies = true;
    bool useLastAsCenter = false;
    bool incVariableText = true;
    int32_t incAmount = 1;
    Point2 centre; // mm
    QList<Shape *> shapes;  // the selection, not owned
    QList<Shape *> results; // the copies
};
