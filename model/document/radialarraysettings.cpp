// Building the circular array: per angular step one copy of the selection,
// carried rigidly round the pivot and, on request, turned with the angle.

#include "model/document/radialarraysettings.h"

#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arraybuilder.h"
#include "model/shapes/shape.h"
#include "model/shapes/shapecloneset.h"

#include <cmath>
#include <utility>

namespace {

// The degree-to-radian factor of the stored angles, kept at this precision
// so copies land where earlier versions put them.
constexpr float DegToRad = 0.017453292f;

bool isBoundUser(const Shape *s)
{
    return (s->type() == ShapeType::Text || s->type() == ShapeType::Bitmap)
        && s->flags.hasState(ShapeFlags::UsesOther);
}

Point2 centreOf(const Rect2 &r)
{
    return Point2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
}

} // namespace

RadialArraySettings::~RadialArraySettings()
{
    clearResults();
}

void RadialArraySettings::clearResults()
{
    ProjectDocument *doc = appState().document;
    const QList<Shape *> copies = std::exchange(results, {});
    for (Shape *copy : copies) {
        if (doc)
            doc->removeShapeLinksRecursive(copy);
        delete copy;
    }
}

RadialArraySettings::Steps RadialArraySettings::steps() const
{
    Steps out;
    if (count <= 0)
        return out;
    const float step = (endAngle - startAngle) / float(count);

    out.toCopy = shapes;
    Point2 pivot = centre;
    if (useLastAsCenter && out.toCopy.size() >= 2)
        pivot = centreOf(out.toCopy.takeLast()->bounds());

    if (!out.toCopy.isEmpty()) {
        out.box = out.toCopy.first()->bounds();
        for (qsizetype i = 1; i < out.toCopy.size(); ++i)
            out.box.unite(out.toCopy[i]->bounds());
    }
    const Point2 ref = centreOf(out.box);
    out.ref = ref;

    // The last step of a whole turn would land on the selection itself.
    const bool fullCircle = std::fmod(endAngle - startAngle, 360.0f) == 0.0f;
    const LaserDevice *device = appState().device;
    const bool viewMirrorX = device && device->mirrorX;
    const bool viewMirrorY = device && device->mirrorY;
    const float sign = viewMirrorX != viewMirrorY ? -1.0f : 1.0f;

    for (int32_t k = 1; k <= count; ++k) {
        if (fullCircle && k == count)
            break;
        const float angle = (float(k) * step + startAngle) * DegToRad * sign;
        // The reference point travels on the circle around the pivot, turned
        // the same way as a rotated copy so the selection moves rigidly.
        Matrix2 turn = Matrix2::identity;
        turn.rotate(angle);
        const Point2 d(ref.x - pivot.x, ref.y - pivot.y);
        const Point2 move(pivot.x - ref.x + turn.a * d.x + turn.c * d.y,
                          pivot.y - ref.y + turn.b * d.x + turn.d * d.y);
        out.turns.append({angle, move});
    }
    return out;
}

void RadialArraySettings::buildCopies()
{
    const Steps s = steps();
    for (qsizetype k = 0; k < s.turns.size(); ++k) {
        const auto &[angle, move] = s.turns.at(k);
        ShapeCloneSet set;
        set.document = appState().document;
        set.cloneShapes(s.toCopy, incVariableText ? int32_t(k + 1) * incAmount : 0);
        set.relinkClones();
        for (Shape *clone : std::as_const(set.clones)) {
            Matrix2 m = clone->transform;
            if (rotateCopies && !isBoundUser(clone)) {
                m.translate(Point2(-s.ref.x, -s.ref.y));
                m.rotate(angle);
                m.translate(s.ref);
            }
            m.translate(move);
            clone->setTransform(m);
            results.append(clone);
        }
    }
}

QList<Matrix2> RadialArraySettings::placements(Rect2 &box) const
{
    const Steps s = steps();
    box = s.box;
    QList<Matrix2> out;
    out.reserve(s.turns.size());
    for (const auto &[angle, move] : s.turns) {
        Matrix2 m = Matrix2::identity;
        if (rotateCopies) {
            m.translate(Point2(-s.ref.x, -s.ref.y));
            m.rotate(angle);
            m.translate(s.ref);
        }
        m.translate(move);
        out.append(m);
    }
    return out;
}

qint64 RadialArraySettings::copyCount() const
{
    const Steps s = steps();
    return qint64(s.turns.size()) * ArrayBuilder::shapesIn(s.toCopy);
}
