#pragma once

// The basic shape tools (tools 3 to 10): a box dragged on the canvas becomes
// a rectangle, ellipse, polygon, star or dual star on the current layer,
// selected, in one undo entry. They are selection tools underneath: the
// selection's handles stay usable and a click without a drag selects.

#include "ui/tools/selectiontool.h"

class QPainter;
class QPen;
class QTransform;
class UndoNode;
struct LayerPaletteEntry;

// The box of a draw from the press point p to the current point c: nothing
// until the pointer has left p by "DragSelThreshold" pixels (started then
// turns true); square takes the larger extent for both sides, fromCentre
// centres the box on p with sides twice the offsets.
void dragBox(const Point2 &p, const Point2 &c, bool square, bool fromCentre, bool &started,
             Point2 &centre, Point2 &size);
// "s: %1" for a square, else "w: %1,  h: %2": two decimals, design units.
QString boxSizeText(const Point2 &size, bool square);
// The colour of a palette entry as a cosmetic pen (black without one).
QPen layerPreviewPen(const LayerPaletteEntry *entry);

// The start of a box draw on a selection tool: the press point snapped and
// aligned, the button held, nothing drawn yet (size (0, 0)).
void beginBoxDraw(SelectionTool &tool, Point2 &point, Point2 &size);
// A pointer move during a box draw: snapped into the tool's snap result,
// the cursor by its kind (fallback and rules as snapKindCursor takes them).
void moveBoxDraw(SelectionTool &tool, Point2 &point, int fallbackCursor, int cursorRules);

class BasicShapeTool : public SelectionTool
{
public:
    explicit BasicShapeTool(EditWindow *canvas);

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool statusText(QString &text, bool &replace) override;
    const char *name() const override { return "-basic-"; }

    // The outline the release would create, through the view.
    virtual void drawPreview(QPainter *painter, const QTransform &view) = 0;
    // The command that creates the shape (it does so when constructed).
    virtual UndoNode *createCommand() = 0;

    // The device's origin mirroring of the previews: -1 on a mirrored axis.
    static Point2 previewMirror();

    Point2 centre;
    Point2 size; // width and height of the box, (0, 0) at each press
    bool square = false;

protected:
    // While no handle or guide drag runs and the button is held.
    bool drawing() const { return dragMode == DragNone && pressed; }
};

class RectTool : public BasicShapeTool
{
public:
    using BasicShapeTool::BasicShapeTool;
    void drawPreview(QPainter *painter, const QTransform &view) override;
    UndoNode *createCommand() override;
    const char *name() const override { return "Rectangle"; }
};

class EllipseTool : public BasicShapeTool
{
public:
    using BasicShapeTool::BasicShapeTool;
    void drawPreview(QPainter *painter, const QTransform &view) override;
    UndoNode *createCommand() override;
    const char *name() const override { return "Ellipse"; }
};

class PolygonTool : public BasicShapeTool
{
public:
    PolygonTool(EditWindow *canvas, int sides) : BasicShapeTool(canvas), sides(sides) {}
    void drawPreview(QPainter *painter, const QTransform &view) override;
    UndoNode *createCommand() override;
    const char *name() const override { return "Polygon"; }

    int sides;
};

class StarTool : public BasicShapeTool
{
public:
    static constexpr int kPoints = 5;
    static constexpr float kInnerRatio = 0.4f;

    using BasicShapeTool::BasicShapeTool;
    void drawPreview(QPainter *painter, const QTransform &view) override;
    UndoNode *createCommand() override;
    const char *name() const override { return "Star"; }
};

class DualStarTool : public BasicShapeTool
{
public:
    static constexpr float kMiddleRatio = 0.7f;

    using BasicShapeTool::BasicShapeTool;
    void drawPreview(QPainter *painter, const QTransform &view) override;
    UndoNode *createCommand() override;
    const char *name() const override { return "Dual-Star"; }
};
