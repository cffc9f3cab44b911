#pragma once

// The selection tool (tool 1): picking by click and rubber band, moving,
// scaling, rotating and shearing the selection through handles round its
// box, a few shape parameters through extra handles, guide lines dragged out
// of the canvas's top and left edges, and single-key commands. The basic
// shape and bar code tools derive from it. Press, move, release and keys
// are in selectiontool.cpp, the handles and their drags in
// selectiontool_handles.cpp.

#include "ui/tools/uitoolwithguides.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

class Shape;
class UndoNode;

enum SelectionDragMode : int {
    DragNone = 0, // rubber band or click selection
    DragIdle = 1, // set after every release
    DragMove = 2,
    DragScale = 3,
    DragRotate = 4,
    DragShear = 5,
    DragTextBend = 6,
    DragCornerRadius = 7,
    DragPolygonSides = 8,
    DragModelScale = 9,
    DragModelRotate = 10,
    DragGuide = 11,
};

// Kinds 2 to 10 equal the drag modes they start.
enum SelectionHandleKind : int {
    HandleCorner = 0, // a box corner marker of a selection that cannot move
    HandleMove = 2,
    HandleScale = 3,
    HandleRotate = 4,
    HandleShear = 5,
    HandleTextBend = 6,
    HandleCornerRadius = 7,
    HandlePolygonSides = 8,
    HandleModelScale = 9,
    HandleModelRotate = 10,
};

// Sides of scale handles and corner markers (design directions): 1 right,
// 2 left, 4 bottom, 8 top. Rotate handles use the screen directions after
// the view's mirroring (1 left, 2 right, 4 top, 8 bottom); shear and
// model-rotate handles 2 for the right edge and 4 for the top edge.
struct SelectionHandle
{
    Point2 position;
    int kind = HandleCorner;
    int sides = 0;
};

class SelectionTool : public UIToolWithGuides
{
public:
    static constexpr float kEdgeGuidePixels = 8.0f;   // guide lines start this near the edge
    static constexpr float kHandleHitPixels = 8.0f;
    static constexpr float kDegenerate = 1e-5f;       // a box side narrower than this has no handles
    static constexpr float kScaleFallback = 0.0001f;
    static constexpr int kAutoScrollMs = 30;
    static constexpr float kGuideLength = 40000.0f;
    static constexpr int kGuideLayer = 30; // the first tool layer, "T1"

    explicit SelectionTool(EditWindow *canvas);
    ~SelectionTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    bool isBusy() override { return pressed; }
    bool mouseDoubleClick(Point2 &point) override;
    void viewChanged() override;
    void shapesChanged() override;
    bool cancel() override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool statusText(QString &text, bool &replace) override;
    bool keyPress(QKeyEvent *event) override;
    bool keyRelease(QKeyEvent *event) override;
    const char *name() const override { return "Selection"; }

    // Recomputes the selection box, the status string and the handles.
    virtual void rebuildHandles(bool withShapeHandles);
    // The handle nearest to p within 8 pixels, or -1.
    int handleAt(const Point2 &p) const;
    // Shows or clears the Ctrl hint of a single rectangle or polygon.
    virtual void updateShapeHint();
    // The hover cursor (no button held) or the drag step (button held).
    virtual void updateInteraction(int defaultCursor);
    // The shapes a click (pixelDistance below "DragSelThreshold") or a band
    // from `from` to `to` selects: crossing when dragged left on screen,
    // window otherwise.
    static QList<Shape *> pickShapes(const Point2 &from, const Point2 &to, float pixelDistance);
    // The shape under a press or click: the topmost outline within
    // tolerance, replaced by the filled shape there in the filled view.
    static Shape *pickShapeAt(const Point2 &point, float tolerance);
    // The rubber band between two design points (the tab tool draws it too).
    static void drawRubberBand(QPainter *painter, const QTransform &view, const Point2 &from,
                               const Point2 &to);
    // The rotate-handle image 32 x 32 as loaded (0), mirrored horizontally
    // (1), vertically (2) and both ways (3); program-wide.
    static const QImage &rotateImage(int mirror);

    // ---- fields ----
    Point2 pressPoint;   // while no button is held, the latest hover point
    Point2 handleOffset; // the pressed handle's position less the press point
    Point2 currentPoint;
    QPointF currentWidgetPoint;
    bool pressed = false;
    bool snapStarted = false;
    bool dragStarted = false;
    bool constrained = false;
    bool swallowRelease = false;
    bool horizontalGuide = false;
    bool hintShown = false;
    bool moveOnPress = true;
    int autoScrollTimer = 0;
    int dragMode = DragNone;
    SelectionHandle pressedHandle;
    UndoNode *liveCommand = nullptr; // owned until it is pushed
    Shape *pickedShape = nullptr;
    Rect2 selectionBox;
    Rect2 pressBox;
    SnapResult pressSnap;
    QString statusString;
    bool statusValid = false;
    QList<SelectionHandle> handles;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void hoverStep(int defaultCursor);
    void dragStep();
    void moveStep(Qt::KeyboardModifiers mods);
    void scaleStep(Qt::KeyboardModifiers mods);
    void rotateStep(Qt::KeyboardModifiers mods);
    void shearStep();
    void parameterStep();
    void modelStep(Qt::KeyboardModifiers mods);
    void guideStep(Qt::KeyboardModifiers mods);
    void selectByPicking(const Point2 &releasePoint, float pixelDistance, bool &endedEarly);
    void finishGuide();
    void stopAutoScroll();
    void clearLiveCommand();
    void clearHint();
    // Ctrl inverts the object-snapping preference during drags.
    static bool dragSnapsToObjects(Qt::KeyboardModifiers mods);
};

// The selection a pick makes of the current one by the held keys: none
// replaces it (the picks as they are), Shift adds, Ctrl toggles and both
// remove. False when the pick changes nothing: no picks with a key held or
// none at all, or the one selected shape picked again.
bool combinePicked(const QList<Shape *> &current, const QList<Shape *> &picked,
                   Qt::KeyboardModifiers mods, QList<Shape *> &next);

// The selection's status texts, shared with the tools built on this one.
QString selectionExtentText(const Rect2 &box, int count);
QString moveDistanceText(const Point2 &d);
// Degrees brought into (-180, 180], one decimal.
QString degreesText(float degrees);
