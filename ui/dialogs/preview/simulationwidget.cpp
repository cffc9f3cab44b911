// The job simulation view.

#include "ui/dialogs/preview/simulationwidget.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/shapes/pathshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/theme/core_theme.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Replays a cut plan through the simulator into a cached picture that grows from paint to paint.
// setPlan loads the paths, runs the job once for its totals and sets the current tick to the end.
// A paint lets drawPicture advance the shared simulator from where it stopped, then puts the
// unfinished segment and the head cross straight on the widget. Picture and simulator position
// must stay in step, so a change of view goes through restartDrawing: lines already drawn were
// mapped with the old transform. Export replays on the same simulator and therefore ends in a
// restart too.
bool SimulationWidget::backlashDisplay = false;

namespace {

constexpr float kZoomIn = 1.1764705f; // 1 / 0.85
constexpr float kZoomOut = 0.85f;

// With no preferences loaded, antialiasing counts as on.
bool antialiasing()
{
    const AppPrefs *prefs = appState().prefs;
    return !prefs || prefs->antialiasing;
}

QPointF mapped(const QTransform &view, const Point2 &p)
{
    return view.map(QPointF(p.x, p.y));
}

} // namespace

SimulationWidget::SimulationWidget(QWidget *parent) : QWidget(parent)
{
    m_clock.start();
    restartDrawing();
    m_timerId = startTimer(kRepaintMs, Qt::CoarseTimer);
    // Taken once here, while the other colours are looked up again as they are drawn.
    m_markerPen = QPen(previewColor(kRoleMarker), 2);
}

QColor SimulationWidget::previewColor(int role)
{
    if (const Core_Theme *theme = appState().theme) {
        const QColor c = theme->workspaceColor(role);
        // A role the theme has no valid colour for falls through to the built-in one below.
        if (c.isValid())
            return c;
    }
    switch (role) {
    case kRoleBackground: return QColor::fromRgba(0xFFECF0F1u);
    // The values are 0xAARRGGBB, so rapid moves are partly transparent even without a theme.
    case kRoleMove: return QColor::fromRgba(0xAAFF6D6Du);
    case kRoleCut: return QColor::fromRgba(0xFF000000u);
    case kRoleProps: return QColor::fromRgba(0x3000FF00u);
    case kRoleMarker: return QColor::fromRgba(0xFFFF0000u);
    case kRoleBacklash: return QColor::fromRgba(0xFF1F1F1Fu);
    case kRoleBacklashLow: return QColor::fromRgba(0x80004000u);
    case kRoleBacklashHigh: return QColor::fromRgba(0x80FF00FFu);
    default: return QColor(Qt::black);
    }
}

QColor SimulationWidget::invertedLightness(const QColor &colour)
{
    const QColor hsl = colour.toHsl();
    // White becomes black. A grey has no hue and reports -1, which fromHslF accepts, so greys
    // invert as well.
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 1.0f - hsl.lightnessF(), hsl.alphaF());
}

QColor SimulationWidget::blendColor(const QColor &a, const QColor &b, int t)
{
    // t runs from 0, all a, to 255, all b. Half power gives int(0.5 * 255) = 127, so a channel
    // going from 255 to 0 ends at 255 * 128 / 255 = 128.
    const auto mix = [t](int x, int y) { return (x * (255 - t) + y * t) / 255; };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

QColor SimulationWidget::backgroundColour() const
{
    const QColor c = previewColor(kRoleBackground);
    return inverted ? invertedLightness(c) : c;
}

QColor SimulationWidget::lineColour() const
{
    // The backlash display flag picks the colours as the theme's roles are
    // named: "PreviewCut" with it, "PreviewBacklash" without.
    const QColor c = previewColor(backlashDisplay ? kRoleCut : kRoleBacklash);
    return inverted ? invertedLightness(c) : c;
}

qint64 SimulationWidget::clockNow() const
{
    return sliceClock ? sliceClock() : m_clock.elapsed();
}

void SimulationWidget::setPlan(CutPlan *plan, const Point2 &start, bool resetView)
{
    m_plan = plan;
    totalTicks = currentTick = 0;
    // Only path shapes are replayed; null entries and other types are skipped, and the type test
    // is what makes the cast below valid.
    simulator.items.clear();
    if (plan) {
        for (Shape *item : std::as_const(plan->items))
            if (item && item->type() == ShapeType::Path)
                simulator.items.append({static_cast<PathShape *>(item), item->layer});
    }
    // Must come before timeReport, so that the totals are worked out with the current device's
    // settings.
    simulator.loadDeviceSettings(appState().device);
    m_start = start;

    QElapsedTimer timer;
    timer.start();
    // timeReport's answer is the total; its totals survive the rewinds.
    const float total = simulator.timeReport();
    qDebug() << "Simulation took" << timer.elapsed() << "ms";
    cutDistance = simulator.burnDistance;
    cutTime = simulator.burnTime;
    rapidDistance = simulator.travelDistance;
    rapidTime = simulator.travelTime;
    totalTime = total;
    // Rounded to the nearest tick plus one, so the last tick lies past the job's end: 2.5 s gives
    // int(500.5) + 1 = 501, which is 2.505 s.
    totalTicks = int(totalTime * kTicksPerSecond + 0.5f) + 1;

    m_bounds = plan ? plan->bounds() : Rect2();
    // Only a plan with neither width nor height counts as empty; a single straight line has one of
    // them at zero and is still framed.
    const bool valid = !(m_bounds.width == 0.0f && m_bounds.height == 0.0f);

    restartDrawing();
    currentTick = totalTicks;
    drawingComplete = false;

    if (resetView || !m_hasView) {
        if (!valid)
            m_bounds = Rect2(0.0f, 0.0f, 100.0f, 100.0f);
        m_viewSize = QSizeF(m_bounds.width, m_bounds.height);
        m_viewCenter = m_bounds.anchorPoint(1, 1);
        // Stays true once set. An empty plan leaves it false, so the next plan is framed even when
        // the caller did not ask for a reset.
        if (!m_hasView)
            m_hasView = valid;
    }
    updateTransform();
    update();
}

// Rewinding and asking for the redraw belong together. With needsFullRedraw alone the picture
// would be wiped while the simulator went on from mid-job, and the earlier lines would be lost.
void SimulationWidget::restartDrawing()
{
    simulator.rewind(false);
    needsFullRedraw = true;
    drawingComplete = false;
}

// Zooms about the view centre, which stays as it is; the wheel instead holds the point under the
// mouse.
void SimulationWidget::zoomBy(float factor)
{
    m_zoom = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
    restartDrawing();
    updateTransform();
    update();
}

void SimulationWidget::updateTransform()
{
    const AppPrefs *prefs = appState().prefs;
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    // A view of no width (a vertical line) fits by its height alone.
    const double sx = double(width()) / m_viewSize.width() * m_zoom;
    const double sy = double(height()) / m_viewSize.height() * m_zoom;
    // The smaller scale lets the whole view fit. A widget 500 pixels wide and high showing 100 x
    // 50 mm at zoom 0.92 gets min(4.6, 9.2) = 4.6 pixels per mm.
    const double s = std::min(sx, sy);
    m_view.reset();
    // QTransform applies the last call first: a point is moved so the view centre is at zero, then
    // scaled, then shifted to the middle of the widget.
    m_view.translate(width() / 2.0, height() / 2.0);
    // Widget y grows downwards and plan y upwards, so the unmirrored case is the one with the
    // negative y scale.
    m_view.scale(mirrorX ? -s : s, mirrorY ? s : -s);
    m_view.translate(-m_viewCenter.x, -m_viewCenter.y);
    m_inverse = m_view.inverted();
    // The view never rotates, so m11 alone holds the scale; abs drops the sign that mirroring
    // gives it.
    m_mmPerPixel = float(std::abs(m_inverse.m11()));
}

// Wipes the picture and draws the bed, but does not rewind the simulator; restartDrawing has done
// that when it set the flag.
void SimulationWidget::fullRedraw(const QColor &background)
{
    m_picture.fill(background);
    // Resizing has no handler of its own, so the transform is fitted to the present widget size
    // here, before anything is mapped.
    updateTransform();
    needsFullRedraw = false;
    ++m_fullRedraws;
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing, antialiasing());
    const Point2 bed = appState().workspace.activeSize;
    painter.setPen(QPen(QBrush(previewColor(kRoleProps)), 2));
    painter.setBrush(Qt::NoBrush);
    // The y flip and mirroring can swap the corners, which normalized puts back in order.
    painter.drawRect(QRectF(mapped(m_view, Point2(0.0f, 0.0f)), mapped(m_view, bed)).normalized());
}

void SimulationWidget::drawPicture(bool whole)
{
    if (m_picture.isNull() || m_picture.size() != size()) {
        // A new image is blank, so the replay has to begin again with it. This is how a resize
        // reaches the picture.
        m_picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        restartDrawing();
    }
    const QColor background = backgroundColour();
    const QColor line = lineColour();
    if (needsFullRedraw || !m_plan || m_plan->items.isEmpty())
        fullRedraw(background);

    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing, antialiasing());
    simulator.simTime = float(currentTick) / kTicksPerSecond;
    const QPen rapidPen(previewColor(kRoleMove));
    QPen current(line);
    painter.setPen(current);
    float lastPower = 0.0f;
    const AppPrefs *prefs = appState().prefs;
    // With reduced motion the job is drawn in one go instead of growing on screen.
    const bool sliced = !whole && !(prefs && prefs->reduceMotion);
    const qint64 begin = clockNow();
    int count = 0;
    for (;;) {
        Head h;
        h.any = true;
        const bool done = simulator.advance(h.start, h.end, h.power, h.fraction);
        m_head = h;
        // The replay has reached the current tick or the job's end. A segment cut short here stays
        // out of the picture and is left in m_head for paintEvent, so the picture holds whole
        // segments only and can be continued.
        if (!done) {
            drawingComplete = true;
            break;
        }
        const QPointF a = mapped(m_view, h.start), b = mapped(m_view, h.end);
        // Negative power marks a rapid move.
        if (h.power < 0.0f) {
            if (showTraversals) {
                painter.setPen(rapidPen);
                painter.drawLine(a, b);
                // Back to the cut pen in use, so the shade holds after a rapid.
                painter.setPen(current);
            }
        } else {
            if (shadeByPower && h.power != lastPower) {
                current = QPen(blendColor(background, line, int(h.power * 255.0f)));
                painter.setPen(current);
                lastPower = h.power;
            }
            painter.drawLine(a, b);
        }
        // Leaving here keeps drawingComplete false, so the timer asks for another paint and the
        // simulator goes on from this segment. The clock is first read after 1024 segments.
        if (sliced && ++count % kSliceCheckEvery == 0 && clockNow() - begin > kSliceMs)
            break;
    }
}

void SimulationWidget::paintEvent(QPaintEvent *)
{
    QPainter widgetPainter;
    if (!m_plan) {
        widgetPainter.begin(this);
        widgetPainter.fillRect(rect(), backgroundColour());
        return;
    }
    drawPicture(false);
    widgetPainter.begin(this);
    widgetPainter.setRenderHint(QPainter::Antialiasing, antialiasing());
    widgetPainter.drawImage(0, 0, m_picture);
    if (!m_head.any)
        return;

    // The segment the head is in, up to the head, then the cross.
    const Point2 e(m_head.start.x + (m_head.end.x - m_head.start.x) * m_head.fraction,
                   m_head.start.y + (m_head.end.y - m_head.start.y) * m_head.fraction);
    // b is where the head stands and the centre of the cross, even when no line is drawn.
    const QPointF a = mapped(m_view, m_head.start), b = mapped(m_view, e);
    if (a == b) {
        // the head stands at a segment's start or the job's end
    } else if (m_head.power < 0.0f) {
        if (showTraversals) {
            widgetPainter.setPen(QPen(previewColor(kRoleMove)));
            widgetPainter.drawLine(a, b);
        }
    } else {
        const QColor line = lineColour();
        widgetPainter.setPen(QPen(shadeByPower ? blendColor(backgroundColour(), line, int(m_head.power * 255.0f))
                                               : line));
        widgetPainter.drawLine(a, b);
    }
    widgetPainter.setPen(m_markerPen);
    // Measured in widget pixels, so the cross stays 16 pixels across at any zoom.
    widgetPainter.drawLine(QPointF(b.x() - kMarkerHalf, b.y()), QPointF(b.x() + kMarkerHalf, b.y()));
    widgetPainter.drawLine(QPointF(b.x(), b.y() - kMarkerHalf), QPointF(b.x(), b.y() + kMarkerHalf));
}

bool SimulationWidget::currentSegmentValues(int &item, int &pass, int &prim)
{
    // A paint may have stopped short of the tick (time slice) or not run
    // yet: the resume point must be where the time line stands.
    if (m_plan && !drawingComplete) {
        drawPicture(true);
        // The picture has grown outside a paint, so the widget must show it.
        update();
    }
    return simulator.currentSegmentValues(item, pass, prim);
}

bool SimulationWidget::renderToFile(const QString &path, bool transparent)
{
    // The cached picture gives only size and format, as its pixels are filled over next. Before
    // the first paint there is none, and the widget's size is used.
    QImage picture = m_picture.isNull() ? QImage(size(), QImage::Format_ARGB32_Premultiplied) : m_picture.copy();
    QColor background = inverted ? QColor(0, 0, 0) : QColor(255, 255, 255);
    background.setAlpha(transparent ? 0 : 255);
    picture.fill(background);
    const QColor line = inverted ? QColor(255, 255, 255) : QColor(0, 0, 0);
    const QPen rapidPen(QColor(255, 0, 0, 64));
    {
        // The inner scope ends this painter before the image is handed to the writer.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, antialiasing());
        QPen current(line);
        painter.setPen(current);
        // The export draws the job from its beginning, up to the same tick as the view.
        simulator.rewind(false);
        simulator.simTime = float(currentTick) / kTicksPerSecond;
        int lastGrey = 0;
        const auto greyOf = [this](float power) {
            // On white, more power is darker: 0.25 gives g = 63 and grey 192. Inverted, the grey
            // is 63 on black.
            const int g = int(power * 255.0f);
            return inverted ? g : 255 - g;
        };
        Head h;
        for (;;) {
            const bool done = simulator.advance(h.start, h.end, h.power, h.fraction);
            Point2 e = h.end;
            // Unlike drawPicture, the partial segment goes into the image, since no later paint
            // adds it.
            if (!done)
                e = Point2(h.start.x + (h.end.x - h.start.x) * h.fraction,
                           h.start.y + (h.end.y - h.start.y) * h.fraction);
            const QPointF a = mapped(m_view, h.start), b = mapped(m_view, e);
            if (a == b) {
                // nothing to draw: the job's end, or a head at a segment's start
            } else if (h.power < 0.0f) {
                if (showTraversals) {
                    painter.setPen(rapidPen);
                    painter.drawLine(a, b);
                    painter.setPen(current);
                }
            } else {
                if (shadeByPower && greyOf(h.power) != lastGrey) {
                    lastGrey = greyOf(h.power);
                    current = QPen(QColor(lastGrey, lastGrey, lastGrey));
                    painter.setPen(current);
                }
                painter.drawLine(a, b);
            }
            if (!done)
                break;
        }
    }
    // The cached picture did not follow this replay.
    restartDrawing();
    update();

    const FileWriteResult saved = saveFileAtomically(path, [&](QIODevice &device) {
        // The suffix picks the format, in lower case, so "JOB.PNG" is written as png.
        QImageWriter writer(&device, QFileInfo(path).suffix().toLower().toLatin1());
        return writer.write(picture);
    });
    if (!saved)
        showAlertCritical(
            tr("Save failed"),
            withWriteReason(tr("%1 was unable to write to '%2'").arg(QStringLiteral("Vantor"), path), saved.reason),
            false, false, this);
    return saved.written;
}

void SimulationWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    // The timer keeps running after completion but causes no paints. Code that moves currentTick
    // must clear drawingComplete or ask for an update itself.
    if (!drawingComplete)
        update();
}

void SimulationWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)
        return;
    m_dragging = true;
    m_lastMouse = event->position();
}

void SimulationWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        m_dragging = false;
}

void SimulationWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging)
        return;
    // Brings m_mmPerPixel up to date before pixels are turned into mm.
    updateTransform();
    const QPointF moved = event->position() - m_lastMouse;
    Point2 delta(float(moved.x()), float(moved.y()));
    if (const AppPrefs *prefs = appState().prefs)
        delta = prefs->toDeviceCoords(delta);
    // The centre moves against the drag so that the drawing follows the mouse. Without
    // preferences, 10 pixels right at 0.5 mm per pixel moves it 5 mm left; y has the opposite sign
    // because of the flip.
    m_viewCenter.x -= delta.x * m_mmPerPixel;
    m_viewCenter.y += delta.y * m_mmPerPixel;
    updateTransform();
    m_lastMouse = event->position();
    restartDrawing();
    update();
}

// Back to the initial zoom and the middle of the plan. Qt sends this in place of the second press,
// so no drag starts.
void SimulationWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)
        return;
    m_zoom = kInitialZoom;
    m_viewCenter = m_bounds.anchorPoint(1, 1);
    updateTransform();
    restartDrawing();
    update();
}

void SimulationWidget::wheelEvent(QWheelEvent *event)
{
    const AppPrefs *prefs = appState().prefs;
    const int delta = event->angleDelta().y();
    const int a = m_wheelAccumulator + (prefs && prefs->invertMouseZoom ? -delta : delta);
    // Small turns add up until a step is full: three of 15 make 45, one step with 5 kept. Division
    // truncates towards zero, so the rest keeps its sign when turning back.
    const int steps = a / kWheelStep;
    m_wheelAccumulator = a - kWheelStep * steps;
    if (steps == 0)
        return;
    const float e = float(steps) / 3.0f;
    // Three steps make one full zoom factor, and as the two constants are reciprocal, equal turns
    // in and out cancel.
    const float factor = e >= 0.0f ? std::pow(kZoomIn, e) : std::pow(kZoomOut, -e);
    updateTransform();
    // The plan point under the mouse, read before the zoom changes.
    const QPointF m = m_inverse.map(event->position());
    const float zoom = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
    // The factor the clamp leaves, so the point under the mouse stays put
    // at the limits too.
    const float applied = zoom / m_zoom;
    // At twice the zoom the centre moves half way to the mouse point: 10 mm away becomes 5 mm, the
    // same number of pixels. When the clamp leaves a factor of 1 it does not move.
    m_viewCenter.x += (float(m.x()) - m_viewCenter.x) * (1.0f - 1.0f / applied);
    m_viewCenter.y += (float(m.y()) - m_viewCenter.y) * (1.0f - 1.0f / applied);
    m_zoom = zoom;
    restartDrawing();
    updateTransform();
    update();
}
