#pragma once

// The node edit tool (tool 16): picks, drags and bends the nodes, handles
// and segments of the selected paths, selects nodes with a rubber band and
// applies the node operations by mouse mode (its own tool bar) or by key.
// The searches over the selection are shared with the tab and fillet tools.

#include "model/shapes/pathlist.h"
#include "ui/canvas/snapping.h"
#include "ui/canvas/uitool.h"

#include <QList>

class PathShape;
class QAction;
class QToolBar;
class Shape;
class UndoNode;
struct VertEdit;

enum NodeEditMode : int {
    SelectNodes = 0,
    InsertNode = 1,
    DeleteNode = 2,
    DeleteLine = 3,
    MakeSmoothNode = 4,
    MakeCornerNode = 5,
    MakeCurve = 6,
    MakeLine = 7,
    BreakNode = 8,
    AlignSelection = 9,
};

enum NodeDragState : int {
    NodeDragIdle = 0,
    NodeDragMarquee = 1,
    NodeDragMovingNodes = 2,
    NodeDragBending = 3,
};

// Which item of a vertex a NodeRef names.
enum NodePart : int {
    NodePartControl0 = 2,
    NodePartControl1 = 4,
    NodePartNode = 7,
};

// One picked or selected item with the vertex's coordinates (own
// coordinates) as they were when it was picked.
struct NodeRef
{
    int vertex = -1;
    int part = NodePartNode;
    Shape *shape = nullptr;
    float x = 0.0f, y = 0.0f, c0x = 0.0f, c0y = 0.0f, c1x = 0.0f, c1y = 0.0f;

    // The part is not compared.
    bool sameItem(const NodeRef &o) const { return vertex == o.vertex && shape == o.shape; }
    void copyFrom(const Vert &v);
};

// A path of the selection the tool edits: not hidden, not locked.
bool isEditablePath(Shape *shape);
// The node or handle of shape nearest to p (world) closer than the best
// squared distance, which it lowers; false when none was.
bool findNearestNode(const Point2 &p, Shape *shape, float &bestSquared, NodeRef &out);
// Over the selection; radius in pixels (0 or less: the pick size). With
// parametric, rectangles, polygons and stars count through their outline.
// Answers the distance, 1e26 when nothing lay within the radius.
float findNearestNodeInSelection(const Point2 &p, NodeRef &out, float radiusPixels, bool parametric);
// The nearest segment of the selection within the radius (pixels, 0 or
// less: the pick size); groups' members are searched after the other
// shapes when groups is set. Answers the distance, 1e26 when none.
float nearestSegmentInSelection(const Point2 &p, SegmentHit &hit, float radiusPixels, bool pathsOnly,
                                bool groups);

// Share of a bend given to the segment's second control point.
float nodeBendWeight(float t);
// Control-point factors that move the curve point at t by exactly the drag;
// t is kept off the ends, where they have no finite value.
void nodeBendFactors(float t, float w, float &k0, float &k1);
// The node marker half size for "NodeCursorSize".
int nodeMarkerSize(int nodeCursorSize);

class NodeEditTool : public UITool
{
    Q_OBJECT

public:
    // Pick and drag constants, pixels or design units as named.
    static constexpr float kJoinDistance = 0.005f;
    static constexpr float kCloseTolerance = 0.006f;
    static constexpr float kJoinGap = 0.0025f;
    static constexpr float kReaimLength = 0.00001f;
    static constexpr float kKeyPixels = 4.0f;
    static constexpr float kRayLength = 10000.0f;
    static constexpr float kRayStart = 0.00001f;
    static constexpr float kBendEnd = 0.001f;

    explicit NodeEditTool(EditWindow *canvas);
    ~NodeEditTool() override;

    QToolBar *toolBar() override { return bar; }
    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    bool isBusy() override { return buttonDown; }
    bool allowsEditCommands() override { return !buttonDown; }
    bool mouseDoubleClick(Point2 &point) override;
    void viewChanged() override {}
    void shapesChanged() override { pruneNeeded = true; }
    bool cancel() override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool statusText(QString &, bool &) override { return false; }
    bool keyPress(QKeyEvent *event) override;
    bool keyRelease(QKeyEvent *) override { return false; }
    bool insertText(const QString &) override { return false; }
    const char *name() const override { return "NodeEdit"; }

    // ---- node operations ----
    void deleteSelectedNodes();
    void deleteSegment(const SegmentHit &hit);
    void breakAtNode(const NodeRef &hit);
    void makeCornerNode(const NodeRef &hit);
    void makeSmoothNode(const NodeRef &hit);
    // With group set, a changed line comes back as an unpushed "Edit Line"
    // group in *group; without, it is pushed as "Smooth Line".
    bool lineToCurve(PathShape *path, int prim, UndoNode **group);
    void makeCurveAt(const SegmentHit &hit);
    void makeLine(const SegmentHit &hit);
    void alignSelectionToLine(const SegmentHit &hit);
    // Appends the performed commands; the caller groups and pushes them.
    // An extension that replaced the shape leaves the replacement in
    // *replaced.
    void extendPathEnd(int vertex, Shape *shape, QList<UndoNode *> &out, Shape **replaced = nullptr);
    void trimSegment(const SegmentHit &hit);
    void refreshSelectedNodes();
    void deselectNodesOf(Shape *shape, int vertex);
    // Drops entries whose shape has left the shape selection (an undo took
    // it out of the drawing) or whose vertex no longer exists.
    void pruneNodeSelection();
    // pruneNodeSelection for a paint, run only when the node or shape
    // selection changed (or the drawing did) since it last ran.
    void pruneForPaint();
    void collectNodesInRect(const Point2 &a, const Point2 &b, QList<NodeRef> &out) const;

    void setMode(NodeEditMode m);

    Point2 pressPoint;
    Point2 anchor;
    Point2 current;
    bool buttonDown = false;
    bool dragStarted = false;
    bool constrained = false;
    int dragState = NodeDragIdle;
    Shape *joinShape = nullptr;
    int joinVertex = -1;
    int mode = SelectNodes;
    UndoNode *pending = nullptr; // performed, not pushed; owned until then
    QList<NodeRef> nodeSelection;
    // Both selections as the last paint's prune left them, shared with the
    // live lists: a change to either detaches it.
    QList<NodeRef> prunedNodes;
    QList<Shape *> prunedShapes;
    bool pruneNeeded = true;
    int paintPrunes = 0; // prunes the paints ran
    SegmentHit bendHit;
    Shape *bendShape = nullptr;
    float bendWeight = 0.0f;
    int markerSize = 3;
    QToolBar *bar = nullptr;
    QAction *actions[10] = {};

public slots:
    void actionSelectNodes_triggered(bool);
    void actionInsertNode_triggered(bool);
    void actionDeleteNode_triggered(bool);
    void actionDeleteLine_triggered(bool);
    void actionMakeSmoothNode_triggered(bool);
    void actionMakeCornerNode_triggered(bool);
    void actionMakeCurve_triggered(bool);
    void actionMakeLine_triggered(bool);
    void actionBreakNode_triggered(bool);
    void actionAlignSelection_triggered(bool);

private:
    void setModeAction(int m);
    void pressAt(Point2 &point);
    void insertNodeAt(const Point2 &at);
    void startBend(const SegmentHit &hit);
    void refreshMove();
    void refreshBend();
    void clickSelect(Qt::KeyboardModifiers mods);
    void finishMove();
    void extendAtKey();
    void nudge(const Point2 &direction, Qt::KeyboardModifiers mods);
    void discardPending();
    // A drag of item e by d (own coordinates), from its copied values.
    static Vert dragged(const NodeRef &e, const Vert &now, const Point2 &d);
};
