#pragma once

// The measure tool's floating read-out: for the shape under the cursor its
// node, line and curve counts, perimeter, area, size and closed state; for
// one segment its ends, length, difference and angle, and for a circular arc
// its centre, radius and swept angle; for a dragged distance the same
// segment values. Millimetres or inches, switched by its button. It never
// changes the design; closing it stores its place and asks the window for
// the Select tool.

#include "app/core/point2.h"

#include <QDialog>

class CanvasHost;
class QLabel;
class QPushButton;
class QShowEvent;
class Shape;

class MeasureToolDialog : public QDialog
{
    Q_OBJECT
public:
    enum MeasureMode : int { None = 0, ShapeMode = 1, SegmentMode = 2, PointsMode = 3 };

    explicit MeasureToolDialog(QWidget *parent = nullptr, CanvasHost *host = nullptr);

    // Two-point mode: a distance dragged from a to b.
    void setPoints(const Point2 &a, const Point2 &b);
    // Segment mode: one primitive of a shape's outline.
    void setSegment(Shape *shape, int segment);
    // Shape mode, or nothing when the shape is null.
    void setShape(Shape *shape);
    // Writes the labels for the mode; the whole-shape values only when the
    // shape is not the one they already show.
    void updateReadout();

    QLabel *lblNodes = nullptr;
    QLabel *lblLines = nullptr;
    QLabel *lblCurves = nullptr;
    QLabel *lblPerimeter = nullptr;
    QLabel *lblWidth = nullptr;
    QLabel *lblHeight = nullptr;
    QLabel *lblClosedOpen = nullptr;
    QLabel *lblArea = nullptr;
    QLabel *lblLength = nullptr;
    QLabel *lblStartPt = nullptr;
    QLabel *lblEndPt = nullptr;
    QLabel *lblDifference = nullptr;
    QLabel *lblAngle = nullptr;
    QLabel *lblArcRadius = nullptr;
    QLabel *lblArcCenter = nullptr;
    QPushButton *pbUnits = nullptr;

    int mode = None;
    Shape *shape = nullptr;     // not owned
    Shape *lastShape = nullptr; // whose whole-shape values are shown; not owned
    int segment = -1;
    Point2 pointA;
    Point2 pointB;
    bool metric = true;
    int decimals = 2;
    bool firstShow = true;
    int refreshCount = 0;

public slots:
    void on_MeasureToolDialog_finished(int result);
    void on_pbUnits_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setMetricFromUnits();
    void showShapeValues();
    void showSegmentValues();
    void showPointsValues();
    void showAngle(const Point2 &difference, float length);
    QString lengthText(double mm) const;
    QString pointText(const Point2 &p) const;

    CanvasHost *m_host = nullptr; // not owned
};
