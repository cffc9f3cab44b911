#pragma once

// Stand-in for the measure dialog until the object property dialogs land:
// it keeps what the measure tool last told it and shows it in one plain
// line. The full dialog adds the shape and segment read-outs and the unit
// switch.

#include "app/core/point2.h"

#include <QDialog>

class QLabel;
class Shape;

class MeasureToolDialog : public QDialog
{
    Q_OBJECT
public:
    enum MeasureMode : int { None = 0, ShapeMode = 1, SegmentMode = 2, PointsMode = 3 };

    explicit MeasureToolDialog(QWidget *parent = nullptr);

    // Two-point mode: a distance dragged from a to b.
    void setPoints(const Point2 &a, const Point2 &b);
    // Segment mode: one segment of a shape's outline.
    void setSegment(Shape *shape, int segment);
    // Shape mode, or nothing when the shape is null.
    void setShape(Shape *shape);

    QString readoutText() const;

    int mode = None;
    Shape *shape = nullptr; // not owned
    int segment = -1;
    Point2 pointA;
    Point2 pointB;
    int refreshCount = 0;

private:
    void updateReadout();

    QLabel *m_readout = nullptr;
};
