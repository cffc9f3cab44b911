#pragma once

// The node highlight tool (tool 17): shows the nodes and handles of every
// selected shape and does nothing else; every key is consumed.

#include "ui/canvas/uitool.h"

class NodeHighlightTool : public UITool
{
public:
    explicit NodeHighlightTool(EditWindow *canvas) : UITool(canvas) {}
    ~NodeHighlightTool() override = default;

    void mousePress(Point2 &) override {}
    void refresh() override {}
    void mouseMove(Point2 &) override {}
    void mouseRelease(Point2 &) override {}
    void viewChanged() override {}
    void shapesChanged() override {}
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool keyPress(QKeyEvent *) override { return true; }
    const char *name() const override { return "NodeHighlight"; }
};
