#pragma once

// The tools that add nothing but their name: the view drag (the canvas pans
// with the left button while it is current) and the path tree.

#include "ui/canvas/uitool.h"

class BareTool : public UITool
{
public:
    BareTool(EditWindow *canvas, const char *name) : UITool(canvas), m_name(name) {}
    void mousePress(Point2 &) override {}
    void refresh() override {}
    void mouseMove(Point2 &) override {}
    void mouseRelease(Point2 &) override {}
    void drawOverlay(QPainter *, const QTransform &) override {}
    const char *name() const override { return m_name; }

private:
    const char *m_name;
};

class ViewDragTool : public BareTool
{
public:
    explicit ViewDragTool(EditWindow *canvas) : BareTool(canvas, "ViewDrag") {}
};

class PathTreeTool : public BareTool
{
public:
    explicit PathTreeTool(EditWindow *canvas) : BareTool(canvas, "PathTree") {}
};
