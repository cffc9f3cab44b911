#pragma once

// The design canvas: the widget on which the design is shown and edited. It
// keeps the view (centre and zoom) with the transforms between design
// millimetres (Y up) and widget pixels, owns the current tool, routes every
// pointer, wheel, key, gesture and input-method event either to its own view
// handling or to the tool, paints the design and prints it at true size.
// Its members are spread over editwindow_*.cpp by concern.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "model/undo/undomanager.h"
#include "ui/tools/drawingstamp.h"

#include <QCursor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include <cstdint>
#include <memory>

class BitmapShape;
class CanvasHost;
class CutSetting;
class PathShape;
class QPainter;
class QPainterPath;
class QPrinter;
class Shape;
class UITool;

// One leaf shape of the filled view or a print, in its layer's bucket.
struct CanvasShapeRecord
{
    static constexpr uint8_t Selected = 1; // the shape or an enclosing group is selected
    static constexpr uint8_t InGroup = 2;
    static constexpr uint8_t ArrayCopy = 4; // a copy of a virtual array
    Shape *shape = nullptr;
    uint8_t flags = 0;
    Matrix2 world;
};

// Counters of one paint (or print), reset at its start; program-wide.
struct CanvasPaintStats
{
    int points = 0;
    int shapes = 0;
    int paths = 0;
    int smallPaths = 0;
    int singlePointPaths = 0;
    int lineSegments = 0;
    qint64 elapsedMs = 0;
};

class EditWindow : public QWidget, public PendingShapeOwner
{
    Q_OBJECT
public:
    static constexpr float kMinZoom = 0.001f;
    static constexpr float kMaxZoom = 5000.0f;
    static constexpr int kTickMs = 100;          // selection animation and blinking
    static constexpr int kAnimationWrap = 100;   // the counter wraps to 0 above this
    static constexpr int kFlashTicks = 10;       // one second of blinking

    explicit EditWindow(QWidget *parent = nullptr);
    // Deletes the background capture and disables its save action.
    ~EditWindow() override;

    // The main window, or none (then nothing is asked of it).
    CanvasHost *host() const { return m_host; }
    void setHost(CanvasHost *host) { m_host = host; }
    // The main window's selection (the undo commands' list without one).
    QList<Shape *> selectedShapes() const;

    // ---- view (editwindow_view.cpp) ----
    void updateTransform();
    Point2 toScenePoint(const QPoint &widgetPoint) const;
    void zoomAt(const Point2 &widgetPoint, float factor);
    void zoomBy(float factor);
    // Fits the rectangle spanned by the two design corners.
    void zoomToPage(const Point2 &a, const Point2 &b);
    // The view moves by (dx, dy) pixels (auto-scroll of the selection tool).
    void panByPixels(float dx, float dy);
    // The position label for a widget point (snapped to the grid unless
    // Control is held) and for a design point.
    void updatePosition(const QPoint &widgetPoint);
    void positionText(const Point2 &p);

    // ---- tools (editwindow.cpp) ----
    void setTool(int id);
    void refreshTool();
    void shapesChanged();
    // The tool abandons what it is doing; its answer (true: there was
    // something).
    bool cancelTool();
    // Only while the Text tool is current: the tool's insertText.
    bool pasteText(const QString &text);
    void setTextEditing(bool on) { textEditing = on; }
    void setLaserPosition(const Point2 &position);
    void setShowLaserPosition(bool show);
    // Takes ownership of the capture.
    void setBackgroundCapture(BitmapShape *capture);
    void clearBackgroundCapture();
    // The layer's shapes blink for the given number of ticks.
    void setFlashLayer(CutSetting *layer, int ticks);
    // What the 100 ms timer does on each tick.
    void tick();
    // ---- the gesture under a held button (editwindow_input.cpp) ----
    // From the press the tool takes to its release the tool may hold shapes
    // it picked: Undo and Redo wait (greyed), and the commands that ask first
    // do nothing. A step that comes anyway ends the gesture: the tool
    // cancels, and the rest of it (moves, release) never reaches the tool.
    // The tool's own steps, made while the canvas hands it an event, pass.
    // While an owner refuses other steps (a tool dialog holds shapes) no
    // press reaches the tool.
    void recordStanding() override;
    bool allowsHistoryMove(const UndoNode *entry, bool undo) const override;
    bool refusesOtherSteps() const override;

    // The canvas's part of the main window's change events: repaint (1001),
    // the tool's refresh (1005), shapesChanged (1006, 1013, 1014) and
    // cancelTool (1008). Other types do nothing here.
    void laserEvent(int laserEventType);

    // ---- painting (editwindow_paint.cpp) ----
    void drawGrid(QPainter *painter);
    void drawOriginMarker(QPainter *painter);
    void drawEdgeLabels(QPainter *painter);
    void drawJobOriginMarker(QPainter *painter);
    void drawLaserMarker(QPainter *painter);
    void drawBackgroundCapture(QPainter *painter, BitmapShape *capture);
    void drawShapesWireframe(QPainter *painter, const QList<Shape *> &shapes, const Matrix2 &parent,
                             int depth, bool parentSelected, bool arrayCopy);
    void drawShapesFilled(QPainter *painter, const QList<Shape *> &shapes, const Matrix2 &parent);
    // The design pass of a paint (filled or wireframe over the top-level
    // shapes): the kept picture of the last pass is laid down again when the
    // pass would draw the same over the same pixels.
    void drawDesign(QPainter &painter, const QList<Shape *> &shapes, bool filled);
    // Fills layerBuckets and layerOrder with the leaf shapes of the list.
    void collectLayerBuckets(const QList<Shape *> &shapes, const Matrix2 &parent, int depth,
                             bool parentSelected, bool arrayCopy);
    void drawPathShape(QPainter *painter, Shape *shape, bool inGroup, bool selected, bool arrayCopy);
    void drawBitmapShape(QPainter *painter, Shape *shape, bool inGroup, bool selected, bool arrayCopy);
    void addOutlineToPath(QPainterPath &path, Shape *shape);
    // The tab markers of a shape (groups recurse); the tab tool's overlay
    // draws them too.
    void drawTabMarkers(QPainter *painter, const QTransform &view, const Rect2 &visible, Shape *shape);
    // Appends the inner points of a curve given in widget pixels.
    void flattenCurve(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                      int depth);
    // The colour one third of the way from the layer colour to the background.
    QColor fadedColour(const QColor &c) const;

    // ---- printing (editwindow_print.cpp) ----
    // Asks for a printer ("Print your design"), then prints.
    void printDesign(bool inColour);
    // The print itself onto an accepted printer; the view is restored after.
    void printOnto(QPrinter &printer, bool inColour);
    void printShapes(QPainter *painter, const QList<Shape *> &shapes, const Matrix2 &parent,
                     bool inColour);
    void printPathShape(QPainter *painter, Shape *shape);
    void printBitmapShape(QPainter *painter, Shape *shape);

    // ---- fields, in the order the canvas keeps them ----
    int backgroundGrey = 248;
    Point2 viewCenter;
    float zoom = 0.98f;
    bool showLaserPosition = false;
    Point2 laserPosition;
    QTransform inverseTransform;
    QTransform viewTransform;
    QTransform imageTransform;
    Rect2 visibleArea;
    Rect2 widgetArea;
    bool panning = false;
    bool leftButtonViewDrag = false;
    bool panByLeftButton = false;
    bool spaceViewDrag = false;
    QPointF lastPanPoint;
    Point2 lastPosition;
    bool hasPosition = false;
    float displayToleranceSq = 1.0f;
    float animationCounter = 0.0f;
    int wheelRemainder = 0;
    int toolId = 0;
    int savedToolId = 1;
    std::unique_ptr<UITool> tool; // the current tool
    bool textEditing = false;
    bool gesturesEnabled = false;
    CutSetting *flashLayer = nullptr;
    int flashTicks = 0;
    QCursor savedCursor;
    QImage offscreen;
    BitmapShape *backgroundCapture = nullptr; // owned
    float backgroundOpacity = 0.5f;
    // Paint caches: the polyline being collected (widget pixels) and the
    // filled view's layer buckets with the order of their layers.
    QList<QPointF> pointBuffer;
    QHash<CutSetting *, QList<CanvasShapeRecord>> layerBuckets;
    QMap<int, QList<CutSetting *>> layerOrder;
    // The design as the last full pass drew it: the pixels under it, the
    // picture after it and the pass's signature; designReuses counts the
    // paints that laid it down again.
    QImage designUnder;
    QImage designPicture;
    uint64_t designSignature = 0;
    bool designKept = false;
    DrawingStamp designStamp;
    float designAnimation = 0.0f;
    int designReuses = 0;
    bool viewLocked = false;
    bool paintingSuppressed = false;
    // The extra debug drawing behind the window's debug actions.
    bool debugBezierPoints = false;
    bool debugBoundingBox = false;
    bool debugClosingPrim = false;

    // Program-wide: the last plain pen colour (-1 none), the paint counters.
    static qint64 lastPenColour;
    static CanvasPaintStats paintStats;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Scale of the view before zoom and mirroring (pixels per mm); 0 while
    // the widget has no size.
    float fitScale() const;
    // Through the main window when there is one.
    void requestTool(int id);
    void startPan(const QPoint &at, Qt::MouseButton button);
    void endPan();
    // Ends a Space view drag whose release may never come.
    void endSpaceViewDrag();
    bool keypadJog(QKeyEvent *event);
    bool keypadJogRelease(QKeyEvent *event);
    void moveSelectionByArrow(int key);
    void copyGeometryToTool();
    // Draws the point buffer as one polyline and empties it.
    void flushPolyline(QPainter *painter);
    // The outline's segments through imageTransform into polylines (to the
    // painter) or subpaths (of fill): curves as chords, or flattened where
    // they touch the widget area; thin drops line points closer than half a
    // pixel.
    void walkOutline(PathShape &path, bool chords, bool thin, QPainter *painter, QPainterPath *fill);
    // The display scale per image pixel of a picture drawn through t.
    static void pictureScale(const QTransform &t, BitmapShape *bitmap, float &kx, float &ky);

    // While one lives the canvas is handing the tool an event; the last to
    // go shows again whether Undo and Redo wait.
    class ToolCall
    {
    public:
        explicit ToolCall(EditWindow &canvas);
        ~ToolCall();
        ToolCall(const ToolCall &) = delete;
        ToolCall &operator=(const ToolCall &) = delete;

    private:
        EditWindow &m_canvas;
    };
    void beginGesture();
    void endGesture();

    CanvasHost *m_host = nullptr;
    int m_timer = 0;
    enum Gesture { NoGesture, GestureHeld, GestureAbandoned };
    Gesture m_gesture = NoGesture;
    int m_toolCalls = 0;
};

// The program's canvas: the main window publishes its canvas here while it
// lives; null otherwise.
EditWindow *programCanvas();
void setProgramCanvas(EditWindow *canvas);
