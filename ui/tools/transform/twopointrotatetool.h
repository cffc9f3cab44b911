#pragma once

// The two-point rotate tool (tool 19): a click picks the centre, then a drag
// turns the selection with the pointer about it (with Shift it also scales
// by the change of distance), live, as one undo step at the release.

#include "ui/canvas/uitool.h"

#include <QList>

class Shape;
class UndoRotateShapes;
class UndoScaleShapes;

class TwoPointRotateTool : public UITool
{
public:
    // Closer than this to the centre a point gives no angle and no factor.
    static constexpr float kMinRadius = 1e-6f;
    static constexpr float kMarkPixels = 5.0f;

    explicit TwoPointRotateTool(EditWindow *canvas);
    ~TwoPointRotateTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    bool isBusy() override { return stage == 1 && pressed; }
    bool cancel() override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    const char *name() const override { return "Two Point Rotate"; }

    bool pressed = false;
    int stage = 0;
    Point2 centre;
    Point2 grabPoint;
    bool hasGrab = false;
    Point2 currentPoint;
    UndoRotateShapes *rotateCommand = nullptr; // live preview, owned until pushed
    UndoScaleShapes *scaleCommand = nullptr;
    QList<Shape *> shapes;

private:
    void showMessage(const char *text, bool info);
    void undoPreviews();
    void discardPreviews();
};
