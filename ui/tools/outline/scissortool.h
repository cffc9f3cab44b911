#pragma once

// The scissor tool (tool 23): hovering an outline shows in red the stretch
// between the nearest crossings on either side of the pointer, a click cuts
// it out; an outline that crosses nothing is shown whole and a click deletes
// the shape. Shapes inside groups are refused with a message.

#include "geometry/trim/trimtarget.h"
#include "ui/canvas/uitool.h"
#include "ui/tools/drawingstamp.h"

class Shape;

class ScissorTool : public UITool
{
public:
    static constexpr float kPreviewFlatness = 1.5f; // pixels
    static constexpr float kWholeOutlineEnd = 0.999999f;

    explicit ScissorTool(EditWindow *canvas);
    ~ScissorTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override {}
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    // After an undo the target may have left the drawing: it is dropped.
    // Nothing was in progress, so the answer stays false.
    bool cancel() override;
    // The crossings are looked for again on the next move.
    void shapesChanged() override;
    const char *name() const override { return "Scissor"; }

    bool buttonHeld = false;
    Point2 pressPoint;
    Point2 dragPoint;
    Shape *target = nullptr; // not owned
    bool pieceFound = false;
    TrimTarget trimmer;
    // The drawing as the trimmer's crossings were collected in: moves along
    // the same run of the same target only pick the stretch again.
    DrawingStamp preparedStamp;
    int preparations = 0; // crossing searches the hover ran

private:
    void dropTarget();
    // The target is still a shape of the open document.
    bool targetInDocument() const;
};
