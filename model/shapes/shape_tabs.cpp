// The tab work of Shape that needs geometry and the layer's settings: bringing
// tabs up to date, generating a layer's, and snapping them onto the outline.

#include "model/shapes/shape.h"

#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/tabgenerator.h"

namespace {

// How far past a line's ends a tab may still snap onto its extension.
constexpr float kSnapParamMin = -0.075f;
constexpr float kSnapParamMax = 1.075f;
// Exact reprojection: the tab must already lie on the outline.
constexpr float kExactTolerance = 0.001f;
// A tab whose snapped point lies this near (own coordinates) is on the
// outline already.
constexpr float kOnOutline = 0.0001f;

} // namespace

QList<Point2> Shape::getTabs(bool primaryOnly, bool force)
{
    const bool editing = flags.hasState(ShapeFlags::EditingTabsActive) && !primaryOnly;
    if (type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(this);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            c->getTabs(primaryOnly, force);
    }
    if (layer) {
        if (!layer->editingTabs && !layer->hasLine())
            return {};
        const TabSettings rec = editing ? layer->editingTabSettings : layer->mainTabSettings();
        const bool enabled = editing ? rec.tabsEnabled : layer->hasTabsEnabled();
        if (!force && !enabled)
            return {};
        if (rec.manualTabs != activeTabsManual()) {
            setActiveTabsManual(rec.manualTabs);
            markChanged();
        }
    }
    if (isChanged() || (layer && layer->changed)) {
        if (!activeTabsManual())
            regenerateLayerTabs();
        else if (!primaryTabs.isEmpty())
            reprojectTabs(false, 0.0f);
        clearChanged();
    }
    return activeTabs();
}

void Shape::regenerateLayerTabs()
{
    if (!layer)
        return;
    TabGenerator generator;
    generator.layer = layer;
    if (const ShapeHost *doc = currentShapeHost())
        generator.shapes = doc->shapesOnLayer(layer->paletteEntry);
    generator.skipInner = layer->tabSettingsInUse().skipInnerTabs;
    generator.run();
}

bool Shape::snapPointToPath(Point2 &point, float tolerance)
{
    PathShape *path = toPath();
    if (!path || path->prims.isEmpty())
        return false;
    const Matrix2 w = globalTransform();
    const Point2 p = w.map(point);
    float best = tolerance;
    int found = -1;
    float foundT = 0.0f;
    for (int i = 0; i < int(path->prims.size()); ++i) {
        const Prim &q = path->prims.at(i);
        const Vert &s = path->verts.at(q.start);
        const Vert &e = path->verts.at(q.end);
        const Point2 a = w.map(Point2(s.x, s.y));
        const Point2 b = w.map(Point2(e.x, e.y));
        float t = 0.0f;
        float d = 0.0f;
        if (q.type == Prim::Cubic) {
            d = bezierClosestPoint(p, a, w.map(Point2(s.c0x, s.c0y)), w.map(Point2(e.c1x, e.c1y)),
                                   b, t);
        } else {
            if (a == b)
                continue; // no line to project on
            d = distanceToLineParam(p, a, b, t);
            if (t < kSnapParamMin || t > kSnapParamMax)
                continue;
        }
        if (d < best) {
            best = d;
            found = i;
            foundT = t;
        }
    }
    if (found < 0)
        return false;
    const Prim &q = path->prims.at(found);
    const Vert &s = path->verts.at(q.start);
    const Vert &e = path->verts.at(q.end);
    if (q.type == Prim::Cubic)
        point = bezierPoint(Point2(s.x, s.y), Point2(s.c0x, s.c0y), Point2(e.c1x, e.c1y),
                            Point2(e.x, e.y), foundT);
    else
        point = Point2::lerp(Point2(s.x, s.y), Point2(e.x, e.y), foundT);
    return true;
}

void Shape::reprojectTabs(bool exact, float tolerance)
{
    if (!flags.hasState(ShapeFlags::PrimaryTabsManual) || !layer
        || flags.hasState(ShapeFlags::EditingTabsActive) || !(isChanged() || layer->changed))
        return;
    float tol = tolerance;
    if (exact)
        tol = kExactTolerance;
    else if (tol == 0.0f)
        tol = 4.0f * layer->tabSize;
    QList<Point2> kept;
    kept.reserve(primaryTabs.size());
    for (const Point2 &tab : std::as_const(primaryTabs)) {
        Point2 p = tab;
        if (!snapPointToPath(p, tol))
            continue;
        // Snapped again it would move by rounding, and the undo of its own
        // step, which takes out that very point, would miss it.
        kept.append((p - tab).length() <= kOnOutline ? tab : p);
    }
    primaryTabs = kept;
    clearChanged();
}
