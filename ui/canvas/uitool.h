#pragma once

// The base of every canvas tool: the operations the canvas calls on pointer,
// key and input-method events (in design coordinates), on view and design
// changes and when it paints, with the shared cursor set and the display
// sizes that follow "NodeCursorSize".

#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "ui/canvas/snapping.h"

#include <QCursor>
#include <QObject>
#include <QString>

class EditWindow;
class QKeyEvent;
class QPainter;
class QToolBar;
class QTransform;

// Tool ids by which the main window and the canvas name tools.
enum CanvasToolId : int {
    ToolSelection = 1,
    ToolLine = 2,
    ToolRect = 3,       // 3 to 10: the basic shapes
    ToolEllipse = 4,
    ToolTriangle = 5,   // 5 to 8: polygons of 3, 5, 6 and 8 sides
    ToolPentagon = 6,
    ToolHexagon = 7,
    ToolOctagon = 8,
    ToolStar = 9,
    ToolDualStar = 10,
    ToolText = 11,
    ToolPositionLaser = 12,
    ToolFillet = 13,
    ToolBarCode = 14,
    ToolViewDrag = 15,
    ToolNodeEdit = 16,
    ToolNodeHighlight = 17,
    ToolStartPoints = 18,
    ToolTwoPointRotate = 19,
    ToolWarp = 20,
    ToolDeform = 21,
    ToolShapeMaker = 22,
    ToolScissor = 23,
    ToolAddTabs = 24,
    ToolMeasure = 25,
    ToolSlotResizer = 26,
    ToolPathTree = 27,
};

// Tool cursor ids (the edit cursor table's numbers, plus the arrow).
enum ToolCursorId : int {
    CursorPoint = 0,
    CursorIntersection = 1,
    CursorLine = 2,
    CursorLineCenter = 3,
    CursorPointFillet = 4,
    CursorPointCorner = 7,
    CursorBend = 8,
    CursorTwoPointRotate = 9,
    CursorTextBeam = 14,
    CursorBarCode = 15,
    CursorArrow = 16,
};

// No meta-object of its own; created without a Qt parent and owned by the
// canvas. A tool may move a point it is handed (snapping); the caller does
// not use it afterwards.
class UITool : public QObject
{
public:
    explicit UITool(EditWindow *canvas);
    ~UITool() override;

    // ---- virtual operations, in slot order ----
    virtual QToolBar *toolBar();
    virtual void mousePress(Point2 &point) = 0;
    // Re-evaluates the interaction at the last pointer position.
    virtual void refresh() = 0;
    virtual void mouseMove(Point2 &point) = 0;
    virtual void mouseRelease(Point2 &point) = 0;
    virtual bool isBusy();
    // Whether commands on the selection may run now.
    virtual bool allowsEditCommands();
    virtual bool allowsUndo();
    virtual bool allowsRedo();
    virtual bool mouseDoubleClick(Point2 &point);
    virtual void viewChanged();
    virtual void shapesChanged();
    // Abandons the operation in progress; true when there was one.
    virtual bool cancel();
    virtual void drawOverlay(QPainter *painter, const QTransform &view) = 0;
    // true when text was given; replace shows it instead of the coordinates.
    virtual bool statusText(QString &text, bool &replace);
    virtual bool keyPress(QKeyEvent *event);
    virtual bool keyRelease(QKeyEvent *event);
    virtual bool insertText(const QString &text);
    virtual const char *name() const = 0;
    // True while the tool's own pieces stand in the drawing in place of the
    // user's shapes: whatever writes, cuts, frames, previews or copies the
    // design ends the tool first, as a tool change does.
    virtual bool showsTemporaryShapes() const { return false; }

    // ---- cursors ----
    // The cursor of an id, inverted while "DarkBackground" is on.
    static QCursor cursorFor(int id);
    // Sets the cursor of an id on the tool's canvas.
    void setCursorId(int id);
    void setPointCursor() { setCursorId(CursorPoint); }
    void setIntersectionCursor() { setCursorId(CursorIntersection); }
    void setLineCursor() { setCursorId(CursorLine); }
    void setLineCenterCursor() { setCursorId(CursorLineCenter); }
    void setArrowCursor() { setCursorId(CursorArrow); }

    // ---- display sizes ("NodeCursorSize") ----
    // The default pick tolerance in pixels and the cursor scale.
    static float pickSize();
    static float cursorScale();
    // The pick tolerance in design units at the current zoom.
    static float pickDistance();

    EditWindow *canvas; // not owned
    Rect2 visibleRect;  // written by the canvas just before drawOverlay
    float viewRect[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // x, y in the parent, width, height
    SnapResult snap;
    bool changed = false; // the last pointer move changed the design
    // On when a tool is made. The window clears it on the Select tool while
    // a target dialog is open: no handles are drawn or dragged and no
    // marquee starts, so the targets being registered cannot be moved.
    bool interactive = true;
};
