#pragma once

// The measure tool (tool 25): hovering reports the outline segment under the
// pointer to the measure dialog, a drag reports the distance between two
// snapped points. The main window makes the dialog and hands it over.

#include "ui/canvas/uitool.h"

class MeasureToolDialog;
class Shape;

class MeasureTool : public UITool
{
public:
    explicit MeasureTool(EditWindow *canvas) : UITool(canvas) {}

    void setDialog(MeasureToolDialog *d) { dialog = d; }

    void mousePress(Point2 &point) override;
    void refresh() override {}
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    const char *name() const override { return "Measure"; }

    Shape *hoveredShape = nullptr;
    int hoveredSegment = -1;
    Point2 start;
    Point2 end;
    bool measuring = false;
    MeasureToolDialog *dialog = nullptr; // not owned

private:
    void snapUnlessControl(Point2 &p);
    bool hoveredStillThere();
};
