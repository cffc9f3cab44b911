// What the line tool draws over the design (Shift's guide rays, the handle
// being pulled, the path's nodes and handles) and its status read-out.

#include "ui/tools/draw/linetool.h"

#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/pathshape.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/tools/draw/basicshapetool.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kMarkerSizes[] = {3, 4, 5, 7}; // by "NodeCursorSize" 0 to 3

const QColor kGuideColour(64, 0, 255, 64);
const QColor kHandleLineColour(0, 128, 255, 128);
const QColor kSmoothNodeFill(0, 64, 64, 48);
const QColor kCornerNodeFill(64, 0, 0, 48);
const QColor kControlLineColour(0, 64, 255, 48);
const QColor kControlLineDark(0, 0, 192, 48);
const QColor kControlFill(0, 0, 128, 48);
const QColor kControlFillDark(0, 0, 96, 48);

// Zero width and the cosmetic flag keep the line one pixel wide under any painter transform, so
// zooming does not thicken it.
QPen cosmeticPen(const QColor &colour)
{
    QPen pen(colour);
    pen.setWidth(0);
    pen.setCosmetic(true);
    return pen;
}

QPointF mapped(const QTransform &t, const Point2 &p)
{
    return t.map(QPointF(p.x, p.y));
}

// The centre must already be in screen coordinates. halfSize is then a pixel count, and the marker
// keeps its size at every zoom.
void drawSquare(QPainter *painter, const QPointF &centre, int halfSize)
{
    painter->drawRect(QRectF(centre.x() - halfSize, centre.y() - halfSize, 2.0 * halfSize, 2.0 * halfSize));
}

// A handle is drawn only where it leaves its vertex on the screen.
bool samePixel(const QPointF &a, const QPointF &b)
{
    // toPoint() rounds to the nearest pixel, so this compares pixels and not distance: 10.4 and
    // 10.6 differ (10 and 11), while 9.6 and 10.4 are the same.
    return a.toPoint() == b.toPoint();
}

// Takes millimetres; 12.7 reads as 0.500 in inches and 12.70 otherwise, with the decimal sign of
// the system locale.
QString lengthText(float value, bool inches)
{
    const QLocale locale = QLocale::system();
    return inches ? locale.toString(double(value) / 25.4, 'f', 3) : locale.toString(double(value), 'f', 2);
}

} // namespace

void LineTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    const int size = canvasPrefs().nodeCursorSize;
    // A preference outside the table falls back to its first entry. The value is a half size:
    // preference 2 gives 5, so a square 10 pixels across.
    nodeMarkerSize = size >= 0 && size < int(std::size(kMarkerSizes)) ? kMarkerSizes[size] : kMarkerSizes[0];
    painter->save();
    painter->setBrush(Qt::NoBrush);

    if (constrained) {
        painter->setPen(cosmeticPen(kGuideColour));
        const QPointF from = mapped(view, pressPoint);
        const float g = kGuidePixels;
        // The offsets are added after the mapping, so they are pixels and the rays reach equally
        // far at every zoom. They lie 45 degrees apart, and the diagonal ones are longer by the
        // square root of two.
        const QPointF rays[] = {{0, g}, {g, g}, {g, 0}, {g, -g}, {0, -g}, {-g, -g}, {-g, 0}, {-g, g}};
        for (const QPointF &ray : rays)
            painter->drawLine(from, from + ray);
    }

    // dragging outlives the release, so buttonHeld is what ends this preview when the button comes
    // up.
    if (buttonHeld && pointSmooth && dragging && !closed) {
        painter->setPen(cosmeticPen(kHandleLineColour));
        painter->drawLine(mapped(view, mirroredHandle), mapped(view, handlePoint));
        // The line from the press point takes the layer's pen, as it previews the handle itself. A
        // joining press gets only the mirrored line above.
        if ((state == FirstSegment || state == Appending || state == ContinuePress) && pointCount >= 1) {
            painter->setPen(layerPreviewPen(currentLayerPaletteEntry()));
            painter->drawLine(mapped(view, pressPoint), mapped(view, handlePoint));
        }
    }

    if (drawnPath && showNodes) {
        // The vertices are in the path's own coordinates; this one transform takes them through
        // the shape's placement and the view to the screen.
        const QTransform world = drawnPath->globalTransform().toQTransform(view);
        const bool dark = canvasPrefs().darkBackground;
        const int n = int(drawnPath->verts.size());
        painter->setPen(Qt::NoPen);
        for (const Vert &v : std::as_const(drawnPath->verts)) {
            const QPointF at = world.map(QPointF(v.x, v.y));
            if (v.flag & Vert::Smooth) {
                painter->setBrush(kSmoothNodeFill);
                painter->drawEllipse(at, nodeMarkerSize + 1, nodeMarkerSize + 1);
            } else {
                painter->setBrush(kCornerNodeFill);
                drawSquare(painter, at, nodeMarkerSize);
            }
        }
        const QPen controlPen = cosmeticPen(dark ? kControlLineDark : kControlLineColour);
        const QColor controlFill = dark ? kControlFillDark : kControlFill;
        for (const Prim &p : std::as_const(drawnPath->prims)) {
            // Only curves have handles to show. The index checks must precede the at() calls
            // below, which require valid indices.
            if (!p.isCubic() || p.start < 0 || p.start >= n || p.end < 0 || p.end >= n)
                continue;
            const Vert &s = drawnPath->verts.at(p.start);
            const Vert &e = drawnPath->verts.at(p.end);
            const QPointF ends[2] = {world.map(QPointF(s.x, s.y)), world.map(QPointF(e.x, e.y))};
            // A curve leaves its start vertex by that vertex's c0 handle and reaches its end
            // vertex by that one's c1 handle. Swapping them would show the neighbouring segments'
            // handles.
            const QPointF handles[2] = {world.map(QPointF(s.c0x, s.c0y)), world.map(QPointF(e.c1x, e.c1y))};
            for (int k = 0; k < 2; ++k) {
                if (samePixel(ends[k], handles[k]))
                    continue;
                painter->setPen(controlPen);
                painter->setBrush(Qt::NoBrush);
                painter->drawLine(ends[k], handles[k]);
                painter->setPen(Qt::NoPen);
                painter->setBrush(controlFill);
                drawSquare(painter, handles[k], nodeMarkerSize);
            }
        }
    }
    painter->restore();
}

bool LineTool::statusText(QString &text, bool &replace)
{
    replace = true;
    const bool inches = canvasUnitsAreInches();
    auto longForm = [inches](const Point2 &a, const Point2 &b) {
        const Point2 d = b - a;
        return QStringLiteral("x: %1,  y: %2  -  x: %3,  y: %4  (dx: %5,  dy: %6,  len: %7)")
            .arg(lengthText(a.x, inches), lengthText(a.y, inches), lengthText(b.x, inches), lengthText(b.y, inches),
                 lengthText(d.x, inches), lengthText(d.y, inches), lengthText(std::hypot(d.x, d.y), inches));
    };
    // While a handle is pulled the read-out follows the handle; otherwise it measures from the
    // last anchor to the pointer, or gives the bare position when no point is placed yet.
    if (buttonHeld && dragging && pointSmooth && !closed) {
        text = longForm(currentPoint, handlePoint);
    } else if (pointCount == 0) {
        text = QStringLiteral("x: %1,  y: %2").arg(lengthText(currentPoint.x, inches), lengthText(currentPoint.y, inches));
        return true;
    } else {
        text = longForm(lastAnchor, currentPoint);
    }
    // The angle at the last anchor, from the previous segment to the new one, needs two placed
    // points. With previous (0, 0), last (10, 0) and current (10, 10) it is 90 - 180 = -90; going
    // straight on gives 180 in size.
    if (pointCount > 1) {
        const Point2 toCurrent = currentPoint - lastAnchor;
        const Point2 toPrevious = previousAnchor - lastAnchor;
        float angle = (std::atan2(toCurrent.y, toCurrent.x) - std::atan2(toPrevious.y, toPrevious.x)) * 57.29578f;
        // Each atan2 lies within 180 degrees of zero, so the difference stays within 360 and one
        // turn is enough: 170 - (-170) = 340 becomes -20.
        if (angle > 180.0f)
            angle -= 360.0f;
        else if (angle < -180.0f)
            angle += 360.0f;
        text += QStringLiteral(",  ") + QLocale::system().toString(double(angle), 'f', 3);
    }
    return true;
}
