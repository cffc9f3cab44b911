#pragma once

// The circular-array dialog's parameters and the copies they make, in the
// document layer as copying reads the open document and the device's mirror.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QList>
#include <QPair>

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
    // Where each copy goes, without making one: per step the transform that
    // carries the selection's box there (a copy's own shapes may turn
    // differently when they follow another shape), and that box.
    QList<Matrix2> placements(Rect2 &box) const;
    // Shapes buildCopies would make, a group with everything inside it.
    qint64 copyCount() const;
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

private:
    // The steps round the pivot: the copied shapes, their box's centre, and
    // per step the angle (radians, the view's mirroring applied) and the
    // move that carries that centre round the pivot.
    struct Steps
    {
        QList<Shape *> toCopy;
        Rect2 box;
        Point2 ref;
        QList<QPair<float, Point2>> turns;
    };
    Steps steps() const;
};
