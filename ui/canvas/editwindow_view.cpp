// The view: transforms between design millimetres and widget pixels, zoom,
// pan and the position label.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/canvas/viewscale.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// The workspace as the view sees it: all sizes are zero until the first
// device is selected, and a zero (or broken) extent counts as 1 so that the
// view never divides by it.
float usableExtent(float extent)
{
    return std::isfinite(extent) && extent > 0.0f ? extent : 1.0f;
}

// std::clamp lets NaN through, so the callers reject factors that are not finite or build the
// value from usable extents.
float clampZoom(float zoom)
{
    return std::clamp(zoom, EditWindow::kMinZoom, EditWindow::kMaxZoom);
}

} // namespace

// Pixels per millimetre at zoom 1, where the whole workspace just fits. An 800 x 600 widget and a
// 400 x 400 mm workspace give min(2, 1.5) = 1.5.
float EditWindow::fitScale() const
{
    const Point2 area = appState().workspace.activeSize;
    return std::min(float(width()) / usableExtent(area.x), float(height()) / usableExtent(area.y));
}

// Rebuilds both transforms and the shared units per pixel from zoom, viewCenter and the widget
// size, so it has to follow a change to any of them.
void EditWindow::updateTransform()
{
    const float s = fitScale() * zoom;
    // A widget without size has no view: the last transforms stay.
    if (!(s > 0.0f) || !std::isfinite(s) || !std::isfinite(viewCenter.x) || !std::isfinite(viewCenter.y))
        return;
    const AppPrefs &prefs = canvasPrefs();
    const float sx = prefs.mirrorX ? -s : s;
    const float sy = prefs.mirrorY ? s : -s;
    QTransform t;
    // Puts viewCenter in the middle of the widget. With scale 1.5, centre (200, 200), an 800 x 600
    // widget and no mirroring, the design point (210, 210) lands on (415, 285).
    t.translate(width() / 2.0, height() / 2.0);
    t.scale(sx, sy);
    t.translate(-viewCenter.x, -viewCenter.y);
    viewTransform = t;
    inverseTransform = t.inverted();
    setDesignUnitsPerPixel(float(std::fabs(inverseTransform.m11())));
}

Point2 EditWindow::toScenePoint(const QPoint &widgetPoint) const
{
    const QPointF p = inverseTransform.map(QPointF(widgetPoint));
    return {float(p.x()), float(p.y())};
}

void EditWindow::zoomAt(const Point2 &widgetPoint, float factor)
{
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return;
    // At a limit the zoom cannot go further, and without this return the centre would still wander
    // on each wheel step.
    if ((zoom == kMinZoom && factor < 1.0f) || (zoom == kMaxZoom && factor > 1.0f))
        return;
    // Has to be read before zoom changes, while the inverse still belongs to the picture the user
    // is pointing at.
    const QPointF q = inverseTransform.map(QPointF(widgetPoint.x, widgetPoint.y));
    // The share of the way the centre moves towards the pointed-at spot. For factor 2 it is 0.5:
    // the spot's distance from the centre halves while the scale doubles, so it stays under the
    // pointer.
    const float keep = 1.0f - 1.0f / factor;
    viewCenter.x += (float(q.x()) - viewCenter.x) * keep;
    viewCenter.y += (float(q.y()) - viewCenter.y) * keep;
    zoom = clampZoom(zoom * factor);
    updateTransform();
    if (tool)
        tool->viewChanged();
    update();
}

// Zooms about the middle of the widget: viewCenter is left alone.
void EditWindow::zoomBy(float factor)
{
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return;
    zoom = clampZoom(zoom * factor);
    updateTransform();
    if (tool)
        tool->viewChanged();
    update();
}

// The two points are opposite corners in either order, as only their mean and absolute differences
// are used.
void EditWindow::zoomToPage(const Point2 &a, const Point2 &b)
{
    const Point2 area = appState().workspace.activeSize;
    viewCenter = Point2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    const float ex = usableExtent(std::fabs(a.x - b.x));
    const float ey = usableExtent(std::fabs(a.y - b.y));
    // Zoom is relative to the workspace fit, so the ratio of extents gives it directly, with 4
    // percent left as margin. A 100 x 50 mm area in a 400 x 400 mm workspace gives 0.96 * min(4,
    // 8) = 3.84.
    zoom = clampZoom(0.96f * std::min(usableExtent(area.x) / ex, usableExtent(area.y) / ey));
    updateTransform();
    if (tool)
        tool->viewChanged();
    update();
}

// Shifts the transform in place instead of rebuilding it. Centre and transform must move by the
// same distance in opposite directions: 10 pixels at 0.5 mm per pixel take 5 from the centre's x
// and add 5 to the translation.
void EditWindow::panByPixels(float dx, float dy)
{
    const float s = designUnitsPerPixel();
    viewCenter.x -= dx * s;
    viewCenter.y += dy * s;
    viewTransform.translate(dx * s, -dy * s);
    inverseTransform = viewTransform.inverted();
    update();
}

void EditWindow::updatePosition(const QPoint &widgetPoint)
{
    Point2 p = toScenePoint(widgetPoint);
    if (!(heldKeyboardModifiers() & Qt::ControlModifier)) {
        const AppPrefs &prefs = canvasPrefs();
        // The grid point is found on a copy, so the true position remains when the grid is too far
        // away. Holding Ctrl shows the true position at once.
        Point2 g = p;
        prefs.snapToGrid(g);
        if (std::hypot(g.x - p.x, g.y - p.y) < 5.0f * prefs.gridSnap() * designUnitsPerPixel())
            p = g;
    }
    positionText(p);
}

void EditWindow::positionText(const Point2 &p)
{
    // Compared before lastPosition is overwritten; the result decides on the repaint at the end.
    const bool moved = p != lastPosition;
    lastPosition = p;
    hasPosition = true;
    QString toolText;
    bool replace = false;
    const bool given = tool && tool->statusText(toolText, replace);
    QString text;
    // A tool's text either takes the place of the coordinates or is appended to them.
    if (given && replace) {
        text = toolText;
    } else {
        const QLocale locale;
        if (canvasUnitsAreInches())
            text = QStringLiteral("x: %1, y: %2 in  ")
                       .arg(locale.toString(p.x / 25.4, 'f', 3), locale.toString(p.y / 25.4, 'f', 3));
        else
            text = QStringLiteral("x: %1, y: %2 mm  ")
                       .arg(locale.toString(double(p.x), 'f', 2), locale.toString(double(p.y), 'f', 2));
        if (given)
            text += toolText;
    }
    if (m_host)
        m_host->setPositionText(text);
    // The full-span cursor is part of the canvas picture, so it needs a repaint, but only if the
    // position really changed.
    if (moved && canvasPrefs().showFullSpanCursor)
        update();
}
