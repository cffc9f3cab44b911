#pragma once

// A job drawn the way the machine runs it: the plan replayed through the
// job simulator up to the current tick, cut moves as lines (shaded by power
// when asked), rapid moves as pale lines, the bed outline and a cross where
// the head stands. The picture is built in a cached image a time slice per
// paint and continued on the next one, so a huge job never blocks the event
// loop; a 100 ms timer repaints until the picture is complete.

#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "job/sim/jobsimulator.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include <functional>

struct CutPlan;

class SimulationWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr float kInitialZoom = 0.92f;
    static constexpr float kMinZoom = 0.001f;
    static constexpr float kMaxZoom = 5000.0f;
    static constexpr int kTicksPerSecond = 200;
    static constexpr int kRepaintMs = 100;
    // One paint replays until this much time has passed, looking at the
    // clock only every kSliceCheckEvery segments.
    static constexpr int kSliceMs = 100;
    static constexpr int kSliceCheckEvery = 1024;
    static constexpr int kWheelStep = 40;
    static constexpr int kMarkerHalf = 8; // pixels
    // Workspace colour roles of the theme.
    static constexpr int kRoleBackground = 48; // "PreviewBackground"
    static constexpr int kRoleMove = 51;       // "PreviewMove"
    static constexpr int kRoleCut = 52;        // "PreviewCut"
    static constexpr int kRoleProps = 54;      // "PreviewProps"
    static constexpr int kRoleMarker = 57;     // "PreviewPlungeRapid"
    static constexpr int kRoleBacklash = 59;   // "PreviewBacklash"
    static constexpr int kRoleBacklashLow = 60;  // "PreviewBacklashLow"
    static constexpr int kRoleBacklashHigh = 61; // "PreviewBacklashHigh"

    explicit SimulationWidget(QWidget *parent = nullptr);

    // The plan stays the caller's and must outlive the widget (or be
    // replaced first). Simulates the whole job and shows all of it.
    void setPlan(CutPlan *plan, const Point2 &start, bool resetView);
    // The next paint starts from a full redraw at the job's beginning.
    void restartDrawing();
    void zoomBy(float factor);
    void updateTransform();
    // The picture at the current tick without the head cross or the bed, on
    // white (black when inverted); false, after the critical box, when the
    // file could not be written, which then keeps any old file whole.
    bool renderToFile(const QString &path, bool transparent);
    // Brings the replay up to the current tick (drawing what is missing) and
    // reads the resume values of the segment the head is in; false at the
    // job's end.
    bool currentSegmentValues(int &item, int &pass, int &prim);

    // Each channel (a × (255 − t) + b × t) / 255, truncated.
    static QColor blendColor(const QColor &a, const QColor &b, int t);
    // The theme's workspace colour of the role, or the classic light one
    // when no theme is in use.
    static QColor previewColor(int role);
    // Same hue, saturation and alpha, lightness 1 − lightness.
    static QColor invertedLightness(const QColor &colour);

    // The job preview's backlash display: program-wide, never stored; it
    // picks the cut colour here and the legend's backlash rows there.
    static bool backlashDisplay;

    // The job totals of the last setPlan: mm and seconds.
    float cutDistance = 0.0f;
    float cutTime = 0.0f;
    float rapidDistance = 0.0f;
    float rapidTime = 0.0f;
    float totalTime = 0.0f;

    int totalTicks = 0;
    int currentTick = 0;
    bool inverted = false;
    bool showTraversals = true;
    bool shadeByPower = false;
    bool drawingComplete = false;
    bool needsFullRedraw = true;

    float zoom() const { return m_zoom; }
    Point2 viewCenter() const { return m_viewCenter; }
    QSizeF viewSize() const { return m_viewSize; }
    Rect2 planBounds() const { return m_bounds; }
    bool hasView() const { return m_hasView; }
    float mmPerPixel() const { return m_mmPerPixel; }
    const QTransform &viewTransform() const { return m_view; }
    const QImage &picture() const { return m_picture; }
    CutPlan *plan() const { return m_plan; }
    int repaintTimerId() const { return m_timerId; }
    // Full redraws since construction; a test reads it.
    int fullRedraws() const { return m_fullRedraws; }

    // A running clock in milliseconds for the time slice; tests drive it.
    std::function<qint64()> sliceClock;

    JobSimulator simulator;

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What one replay step left for the partial segment and the cross.
    struct Head
    {
        Point2 start, end;
        float power = -1.0f;
        float fraction = 0.0f;
        bool any = false;
    };
    // The picture part of a paint: a full redraw when one is due, then the
    // replay to the current tick, sliced unless whole.
    void drawPicture(bool whole);
    void fullRedraw(const QColor &background);
    QColor lineColour() const;
    QColor backgroundColour() const;
    qint64 clockNow() const;

    CutPlan *m_plan = nullptr;
    Point2 m_start;
    Rect2 m_bounds{0.0f, 0.0f, 100.0f, 100.0f};
    QSizeF m_viewSize{100.0, 100.0};
    Point2 m_viewCenter{50.0f, 50.0f};
    bool m_hasView = false;
    float m_zoom = kInitialZoom;
    float m_mmPerPixel = 1.0f;
    int m_wheelAccumulator = 0;
    bool m_dragging = false;
    QPointF m_lastMouse;
    QTransform m_view;
    QTransform m_inverse;
    QImage m_picture;
    QPen m_markerPen;
    Head m_head;
    int m_timerId = 0;
    int m_fullRedraws = 0;
    QElapsedTimer m_clock;
};
