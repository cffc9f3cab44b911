// Recording and checking the print-and-cut target pairs, and drawing their
// rings on the canvas.

#include "geometry/printcut/printcutregistration.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"

#include <QDebug>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>

namespace {

// Not owned: the setter only stores the pointer, and nothing here deletes it.
PrintCutRegistration *g_registration = nullptr;
PositionXYReader g_positionReader = nullptr;

// Built on first use, so hooks can be installed at any point of start-up without depending on the
// order in which statics are initialised.
PrintCutWindowHooks &windowHooks()
{
    static PrintCutWindowHooks hooks;
    return hooks;
}

Point2 rectCentre(const Rect2 &r)
{
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// The ring is sized in view pixels from the bounding box of the mapped corners, so it also fits
// under a rotated view. A target that appears 40 by 20 gets radius 20, or 26 with
// kAlignRingGrowth; grow does not change with zoom.
void drawRing(QPainter &painter, const QTransform &view, const Point2 &centre, const Rect2 &rect, float grow)
{
    const QPointF c = view.map(QPointF(centre.x, centre.y));
    QPointF corners[4];
    rect.cornersF(corners);
    const QRectF box = view.map(QPolygonF({corners[0], corners[1], corners[2], corners[3]})).boundingRect();
    const qreal radius = std::max(box.width(), box.height()) * 0.5 + grow;
    painter.drawEllipse(c, radius, radius);
}

} // namespace

PrintCutRegistration *printCutRegistration()
{
    return g_registration;
}

void setPrintCutRegistration(PrintCutRegistration *registration)
{
    g_registration = registration;
}

void setPositionXYReader(PositionXYReader reader)
{
    g_positionReader = reader;
}

void setPrintCutWindowHooks(PrintCutWindowHooks hooks)
{
    windowHooks() = std::move(hooks);
}

// All four outputs are written even when the result is false, so a failed reading replaces the
// earlier pair instead of leaving it half in place.
bool PrintCutRegistration::readTarget(Shape *shape, Protocol *protocol, Shape *&target, Rect2 &rect,
                                      Point2 &centre, Point2 &actual)
{
    target = shape;
    rect = shape ? shape->bounds() : Rect2();
    centre = rectCentre(rect);
    float x = 0.0f, y = 0.0f;
    // Without a protocol or an installed reader the query is skipped and the position stays at 0,
    // 0.
    const bool known = protocol && g_positionReader && g_positionReader(protocol, x, y);
    actual = Point2(x, y);
    if (!known)
        return false;
    const LaserDevice *device = appState().device;
    bool offsetOn = false;
    if (device && device->getSettingBool("EnableProcessOffset", offsetOn) && offsetOn) {
        float ox = 0.0f, oy = 0.0f;
        device->getSettingFloat("ProcessOffsetX", ox);
        device->getSettingFloat("ProcessOffsetY", oy);
        // A head at (100, 50) with an offset of (10, -5) is recorded as (90, 55).
        actual -= Point2(ox, oy);
    }
    return true;
}

void PrintCutRegistration::setFirstTarget(Shape *shape, Protocol *protocol)
{
    firstValid = readTarget(shape, protocol, firstShape, firstRect, firstTarget, firstActual);
    if (debugLogFlag.load()) {
        qDebug() << "1st Target:" << firstTarget.x << firstTarget.y;
        qDebug() << "1st Actual:" << firstActual.x << firstActual.y;
        qDebug() << "1st Valid:" << firstValid;
    }
}

void PrintCutRegistration::setSecondTarget(Shape *shape, Protocol *protocol)
{
    const bool known = readTarget(shape, protocol, secondShape, secondRect, secondTarget, secondActual);
    secondValid = known;
    if (debugLogFlag.load()) {
        qDebug() << "2nd Target:" << secondTarget.x << secondTarget.y;
        qDebug() << "2nd Actual:" << secondActual.x << secondActual.y;
        qDebug() << "2nd Valid:" << secondValid;
    }
    // With no head position there is no machine distance to measure, and the pair stays invalid.
    if (!known)
        return;
    // Both distances run from the first pair as it stands now, so the first target has to be
    // recorded before the second.
    const float targetDist = (firstTarget - secondTarget).length();
    const float actualDist = (firstActual - secondActual).length();
    qDebug() << "target dist:" << targetDist << "actual dist:" << actualDist;
    // Both must reach the limit: targets 80 mm apart in the design still fail if the head moved
    // only 0.4 mm between the two recordings.
    secondValid = targetDist >= kMinSeparation && actualDist >= kMinSeparation;
    if (!secondValid)
        qDebug() << " -- Not enough separation - aborted";
}

void PrintCutRegistration::validate()
{
    // Kept so that the end can tell a pair lost during this call from one that was not valid
    // before it.
    const bool wasFirst = firstValid;
    const bool wasSecond = secondValid;
    const ProjectDocument *document = appState().document;
    const auto inDocument = [document](const Shape *s) { return document && document->containsShape(s); };
    // The shape pointers are not owned and may outlive their shapes, so membership in the document
    // is settled before bounds() is called on them.
    if (firstValid)
        firstValid = inDocument(firstShape);
    // The second pair has no meaning without the first and falls with it.
    if (secondValid)
        secondValid = firstValid && inDocument(secondShape);
    if (firstValid && secondValid) {
        // Exact comparison on purpose: any move of a target invalidates the
        // alignment that was measured on it.
        if (rectCentre(firstShape->bounds()) != firstTarget) {
            firstValid = false;
            secondValid = false;
        } else {
            secondValid = rectCentre(secondShape->bounds()) == secondTarget;
        }
    }
    if (windowHooks().showTargetState)
        windowHooks().showTargetState(firstValid, secondValid);
    // Losing either pair drops both. The flags are cleared before the hook runs, so it already
    // sees a record without valid pairs.
    if ((wasFirst && !firstValid) || (wasSecond && !secondValid)) {
        qDebug() << "validate reset";
        firstValid = false;
        secondValid = false;
        if (windowHooks().resetPrintCut)
            windowHooks().resetPrintCut(*this);
        else
            reset();
    }
}

// Assigning a fresh object also switches off both alignment flags.
void PrintCutRegistration::reset()
{
    *this = PrintCutRegistration();
}

void PrintCutRegistration::drawMarkers(QPainter &painter, const QTransform &view) const
{
    if (!firstValid && !secondValid)
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen pen(Qt::red);
    pen.setWidth(kRingPen);
    if (firstValid) {
        painter.setPen(pen);
        drawRing(painter, view, firstTarget, firstRect, 0.0f);
    }
    if (secondValid) {
        pen.setColor(Qt::blue);
        painter.setPen(pen);
        drawRing(painter, view, secondTarget, secondRect, 0.0f);
    }
    // Changes the shared pen's colour but keeps its width. Both targets are ringed, so it may run
    // only when both pairs are valid.
    const auto alignRings = [&](const QColor &colour) {
        pen.setColor(colour);
        painter.setPen(pen);
        drawRing(painter, view, firstTarget, firstRect, kAlignRingGrowth);
        drawRing(painter, view, secondTarget, secondRect, kAlignRingGrowth);
    };
    if (firstValid && secondValid && alignScaled)
        alignRings(Qt::green);
    // These rings have the same radius as the green ones and would cover them if both flags were
    // set.
    if (firstValid && secondValid && alignUnscaled)
        alignRings(Qt::cyan);
    painter.restore();
}
