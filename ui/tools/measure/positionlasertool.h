#pragma once

// The position laser tool (tool 12): while the button is held, every new
// snapped pointer position moves the machine's head there.

#include "ui/canvas/uitool.h"

class PositionLaserTool : public UITool
{
public:
    explicit PositionLaserTool(EditWindow *canvas);

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    void drawOverlay(QPainter *, const QTransform &) override {}
    const char *name() const override { return "PositionLaser"; }

    Point2 currentPoint;
    Point2 lastSent{-1e20f, -1e20f};
    bool pressed = false;
};
