#pragma once

// What the warp and deform tools share: control points over the bounds of
// the selection (side + 1 per row and column), picked within 10 pixels and
// dragged with snapping and the Shift/Alt mirror moves; every move is an
// undo step only these tools undo; the reshaped copies stand in the drawing
// as a preview group that becomes one step when the tool ends, or when
// another step is about to act on them (the tool then starts again over the
// selection as it finds it).

#include "model/undo/undolayercommands.h"
#include "ui/canvas/uitool.h"

#include <QList>

class Shape;
class UndoGroup;

class ControlGridTool : public UITool, public ControlPointTool, public PendingShapeOwner
{
public:
    static constexpr float kPickPixels = 10.0f;
    static constexpr float kPointPixels = 10.0f;

    // side: 1 for four corners, 3 for a 4 x 4 grid.
    ControlGridTool(EditWindow *canvas, int side, int mergeId);
    // Ends the tool: its point moves leave the history, the preview becomes
    // one step when a point ends away from its start, else it is taken back.
    ~ControlGridTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    bool allowsEditCommands() override { return false; }
    bool allowsUndo() override;
    bool allowsRedo() override;
    bool mouseDoubleClick(Point2 &point) override;
    void shapesChanged() override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;

    // The preview becomes the step "Warp shapes" or "Deform shapes" below
    // the coming one; only the tool's own point moves undo meanwhile.
    void recordStanding() override;
    bool allowsHistoryMove(const UndoNode *entry, bool undo) const override;

    void setControlPoints(const QList<Point2> &newPoints) override;

    int count() const { return (m_side + 1) * (m_side + 1); }
    // Storage index k = (side + 1) * i + j of pick index r (row by row).
    int storageIndex(int pick) const { return (m_side + 1) * (pick % (m_side + 1)) + pick / (m_side + 1); }
    // Pick index of the point nearest p within 10 pixels, else -1; the
    // lower index wins a tie.
    int pick(const Point2 &p) const;
    // The points with the grabbed point's mirror moves for the held keys.
    QList<Point2> symmetric(const QList<Point2> &from) const;
    // Recomputes the preview from the current selection.
    void reshape(bool includeImages);

    Point2 pressPoint;
    Point2 currentPoint;
    bool pressed = false;
    bool dragStarted = false;
    int grabbed = -1; // pick index
    UndoGroup *preview = nullptr; // owned until the tool ends
    Rect2 bounds;
    QList<Point2> homePoints;
    QList<Point2> points;
    QList<Point2> pointsAtPress;
    QList<Shape *> sourceShapes;

protected:
    // Reshaped copies of the sources for these points (the caller owns them).
    virtual QList<Shape *> mapShapes(const QList<Point2> &at, const QList<Shape *> &sources,
                                     bool includeImages) = 0;
    virtual UndoNode *pointCommand(const QList<Point2> &before, const QList<Point2> &after) = 0;
    virtual QString previewName() const = 0;
    virtual void drawLines(QPainter *painter, const QList<QPointF> &at) = 0;

private:
    // The points over the bounds of the selection, as at creation.
    void setupGrid();
    void recordMove();
    // Takes the preview back and frees it.
    void discardPreview();
    // The point moves leave the history, a preview still standing becomes
    // one step, and the tool holds nothing at the undo manager.
    void commitPreview();

    int m_side;
    int m_mergeId;
    // The preview was recorded while the tool stays: the points start again
    // over the selection at the next look at it.
    bool m_regrid = false;
};

// Tool 20: the selection mapped from its bounds onto the quadrilateral of
// four corners.
class WarpTool : public ControlGridTool
{
public:
    explicit WarpTool(EditWindow *canvas);
    void applyControlPoints() override { warpSelection(true); }
    void warpSelection(bool includeImages) { reshape(includeImages); }
    bool statusText(QString &text, bool &replace) override;
    const char *name() const override { return "Warp"; }

protected:
    QList<Shape *> mapShapes(const QList<Point2> &at, const QList<Shape *> &sources, bool includeImages) override;
    UndoNode *pointCommand(const QList<Point2> &before, const QList<Point2> &after) override;
    QString previewName() const override;
    void drawLines(QPainter *painter, const QList<QPointF> &at) override;
};

// Tool 21: the selection mapped through the Bezier patch of a 4 x 4 grid;
// bitmaps are reshaped only while no point is dragged.
class DeformTool : public ControlGridTool
{
public:
    explicit DeformTool(EditWindow *canvas);
    void applyControlPoints() override { deformSelection(); }
    void deformSelection() { reshape(!pressed); }
    bool statusText(QString &text, bool &replace) override;
    const char *name() const override { return "Deform"; }

protected:
    QList<Shape *> mapShapes(const QList<Point2> &at, const QList<Shape *> &sources, bool includeImages) override;
    UndoNode *pointCommand(const QList<Point2> &before, const QList<Point2> &after) override;
    QString previewName() const override;
    void drawLines(QPainter *painter, const QList<QPointF> &at) override;
};
