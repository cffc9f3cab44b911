#pragma once

// The start points tool (tool 18): marks where each selected path can start,
// shows its current start with an arrow along the direction of travel, sets
// a start (and with Shift the backward direction) by a click on a vertex,
// and selects shapes by clicking them.

#include "ui/canvas/uitool.h"

class PathShape;
class Shape;

class StartPointsTool : public UITool
{
public:
    static constexpr float kPickPixels = 10.0f;
    static constexpr float kNoHit = 1e26f;

    explicit StartPointsTool(EditWindow *canvas) : UITool(canvas) {}

    void mousePress(Point2 &point) override;
    void refresh() override {}
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    const char *name() const override { return "StartPoints"; }

    struct VertexHit
    {
        Shape *shape = nullptr;
        int vertex = -1;
        Point2 position;
    };
    // The selected shapes' vertex nearest to p within 10 pixels; the
    // distance, or 1e26 when none lies that near.
    float pickVertex(const Point2 &p, VertexHit &hit) const;

    Point2 currentPoint;
    int state = 0; // 0 idle, 1 a start changed, 2 no vertex hit: a selection click may follow
    Point2 pressPoint;
    Point2 releasePoint;
    bool pressed = false;

private:
    void selectionClick(const Point2 &p);
    void drawParts(QPainter *painter, PathShape *path, const QTransform &toScreen);
    void drawStarts(QPainter *painter, PathShape *path, const QTransform &toScreen);
};
