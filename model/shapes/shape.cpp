// The shape base's shared behaviour: type names, caches and invalidation, the
// three base properties, clone bookkeeping and the plain tab-list setters.

#include "model/shapes/shape.h"

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>
#include <limits>

// Implements what all shape kinds share: placement, cached bounds and inverse, editable
// properties, clone copying and tab lists. Changes set stale bits in flags.cache, mark the shape
// and its layer changed and notify dependents; the cache getters recompute when they find their
// bits set. Hit tests of shapes with a generated outline are passed to that path after it has been
// given the world transform. The live and derived counters are shared by all threads and are
// therefore changed through atomic references.
int Shape::liveShapeCount = 0;
int Shape::derivedShapeCount = 0;

namespace {

// Indexed by the ShapeType value, so the order must follow the enum: 7 is "Bitmap", 11 is
// "VirtualArray".
const char *const shapeTypeNames[] = {
    "Path",   "Ellipse", "Rect",  "Text",  "Polygon", "Star",
    "DualStar", "Bitmap", "BarCode", "Model", "Group", "VirtualArray",
};

} // namespace

QString shapeTypeName(int type)
{
    if (type < 0 || type >= int(std::size(shapeTypeNames)))
        return QString();
    return QString::fromLatin1(shapeTypeNames[type]);
}

QString shapeTypeName(ShapeType type)
{
    return shapeTypeName(int(type));
}

QString shapeTypeName(const Shape *shape)
{
    return shape ? shapeTypeName(shape->type()) : QString();
}

namespace {
OutputToleranceReader g_outputToleranceReader = nullptr;
} // namespace

void setOutputToleranceReader(OutputToleranceReader reader)
{
    g_outputToleranceReader = reader;
}

float outputTolerance()
{
    return g_outputToleranceReader ? g_outputToleranceReader() : 0.05f;
}

ShapeCloneObserver::~ShapeCloneObserver() = default;

// The counters change atomically: the previews of the offset and trace
// dialogs make and free shapes off the window's thread.
Shape::Shape()
{
    std::atomic_ref<int>(liveShapeCount).fetch_add(1);
}

Shape::~Shape()
{
    std::atomic_ref<int>(liveShapeCount).fetch_sub(1);
    // Deleting a derived shape does not go through setDerived, so its share of the count is taken
    // back here.
    if (isDerived())
        std::atomic_ref<int>(derivedShapeCount).fetch_sub(1);
    // The subclass part is already destroyed at this point, so nothing reached from here may call
    // the shape's pure virtual methods such as type().
    appState().relation.removeObject(this);
}

// ---- virtual interface: base behaviour ----

bool Shape::intersectsRect(const Rect2 &rect, bool includeHidden)
{
    PathShape *path = toPath();
    // A class whose outline is itself answers this with its own override.
    if (!path || path == this)
        return false;
    // The generated path is a separate object with its own transform. It receives the full world
    // transform on each call, since this shape or a parent may have moved since the last one.
    path->setTransform(globalTransform());
    return path->intersectsRect(rect, includeHidden);
}

bool Shape::isNearOutline(const Point2 &point, float tolerance, Shape **hit, bool includeHidden)
{
    PathShape *path = toPath();
    // When the outline is the shape itself, going on would write the parents' transforms into its
    // own and then call this method again.
    if (!path || path == this)
        return false;
    path->setTransform(globalTransform());
    return path->isNearOutline(point, tolerance, hit, includeHidden);
}

void Shape::hitTest(const Point2 &, float, QList<HitRecord> &, int) {}

bool Shape::isLayerHidden() const
{
    // A shape without a layer counts as not hidden, and in isLayerOutput as not output.
    return layer && layer->hide;
}

bool Shape::isLayerOutput() const
{
    return layer && layer->doOutput;
}

int Shape::propertyCount() const
{
    // The count stays 3 on tool layers too; propertyNames returns false for indices 0 and 1 there,
    // so "Locked" keeps index 2.
    return 3;
}

bool Shape::propertyNames(int index, PropertyInfo &info) const
{
    // Tool layers are not cut, so ordering and power mean nothing there.
    const bool tool = layer && layer->isTool();
    switch (index) {
    case 0:
        if (tool)
            return false;
        info.index = 0;
        info.name = QCoreApplication::translate("Shape", "Cut Order Priority");
        info.description = QCoreApplication::translate(
            "Shape", "Sets the priority of this shape when used with 'Order by Priority'\n"
                     "in the Cut Optimization settings. Lower values are cut first.");
        info.type = PropertyInt;
        info.minimum.i = -2000000001;
        info.maximum.i = 2000000000;
        info.step.i = 1;
        return true;
    case 1:
        if (tool)
            return false;
        info.index = 1;
        info.name = QCoreApplication::translate("Shape", "Power Scale");
        info.description = QCoreApplication::translate(
            "Shape", "Scales the power used to cut this shape by this\n"
                     "percentage between Min Power and Max Power");
        info.type = PropertyFloat;
        info.minimum.f = -1.0f;
        info.maximum.f = 100.0f;
        info.step.f = 1.0f;
        return true;
    case 2:
        info.index = 2;
        info.name = QCoreApplication::translate("Shape", "Locked");
        info.description =
            QCoreApplication::translate("Shape", "Prevents movement or other changes to this shape.");
        info.type = PropertyBool;
        info.minimum.i = 0;
        info.maximum.i = 1;
        info.step.i = 1;
        return true;
    default:
        return false;
    }
}

bool Shape::getFloatProperty(int index, float &value) const
{
    switch (index) {
    case 1:
        // Stored as a fraction and shown as percent: 0.5 is returned as 50.
        value = powerScale * 100.0f;
        return true;
    case 0:
    case 2:
        // True says only that the index exists. The value is left untouched, so callers choose the
        // getter by the type from propertyNames.
        return true;
    default:
        return false;
    }
}

bool Shape::getIntProperty(int index, int &value) const
{
    switch (index) {
    case 0:
        value = cutOrder;
        return true;
    case 2:
        value = isLocked() ? 1 : 0;
        return true;
    case 1:
        return true;
    default:
        return false;
    }
}

void Shape::afterPropertySet()
{
    flags.setCache(ShapeFlags::PathStaleMask);
    markChanged();
    notifyDependents();
    // PathStaleMask holds no bounds bit, so it is added here, after the notifications, and stays
    // set whatever they did to it. This one bit is enough to refresh both rectangles.
    flags.setCache(ShapeFlags::BoundsStale);
}

bool Shape::setFloatProperty(int index, float value)
{
    if (index < 0 || index > 2)
        return false;
    // The limits given by propertyNames are not applied here, so the caller keeps the value in
    // range; 50 is stored as 0.5.
    if (index == 1)
        powerScale = value / 100.0f;
    afterPropertySet();
    return true;
}

bool Shape::setIntProperty(int index, int value)
{
    if (index < 0 || index > 2)
        return false;
    if (index == 0)
        cutOrder = value;
    else if (index == 2)
        setLocked(value != 0);
    // Runs for index 1 as well, although nothing was stored for it.
    afterPropertySet();
    return true;
}

void Shape::parentTransformChanged() {}

void Shape::setTransform(const Matrix2 &m)
{
    transform = m;
    // StaleMask leaves PathStale alone, so moving a generated shape does not rebuild its outline.
    // The bits are set before the calls below, so that anything reading the caches from there
    // recomputes them.
    flags.setCache(ShapeFlags::StaleMask);
    markChanged();
    parentTransformChanged();
    notifyDependents();
}

void Shape::translate(const Point2 &offset)
{
    transform.e += offset.x;
    transform.f += offset.y;
    // The cached rectangle moves along, but the mask set next still makes bounds() recompute it
    // before returning it.
    boundsRect.x += offset.x;
    boundsRect.y += offset.y;
    flags.setCache(ShapeFlags::StaleMask);
    markChanged();
    parentTransformChanged();
    notifyDependents();
}

void Shape::markChanged()
{
    flags.setState(ShapeFlags::Changed);
    if (layer)
        layer->changed = true;
}

void Shape::clearChanged()
{
    flags.setState(ShapeFlags::Changed, false);
    if (layer)
        layer->changed = false;
}

bool Shape::hasVectorPath() const
{
    return true;
}

bool Shape::isFillable()
{
    return false;
}

// ---- caches ----

Rect2 Shape::bounds()
{
    // updateBounds fills both rectangles, so either bit triggers it and both are cleared together.
    // Whichever of bounds() and hullBounds() is called first does the work for the other.
    if (flags.hasCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale)) {
        updateBounds();
        flags.setCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale, false);
    }
    return boundsRect;
}

Rect2 Shape::hullBounds()
{
    if (flags.hasCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale)) {
        updateBounds();
        flags.setCache(ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale, false);
    }
    return hullBoundsRect;
}

const Matrix2 &Shape::inverseTransform()
{
    // This inverts the shape's own transform only, not those of its parents. The returned
    // reference is to the cache, so its contents change with the next update.
    if (flags.hasCache(ShapeFlags::InverseStale))
        updateInverseTransform();
    return inverseTransformCache;
}

void Shape::updateInverseTransform()
{
    inverseTransformCache = transform.inverted();
    flags.setCache(ShapeFlags::InverseStale, false);
}

void Shape::invalidate()
{
    flags.setCache(ShapeFlags::StaleMask);
    markChanged();
    parentTransformChanged();
    notifyDependents();
}

// ---- clones ----

void Shape::copyBaseFrom(const Shape &source)
{
    transform = source.transform;
    inverseTransformCache = source.inverseTransformCache;
    boundsRect = source.boundsRect;
    hullBoundsRect = source.hullBoundsRect;
    // The rectangles and the inverse are copied above, so their stale bits must come with them;
    // the outline bits stay this shape's own. With 0xFA here and 0x25 in the source, 0x1A is kept,
    // 0x20 is taken over and the result is 0x3A.
    constexpr uint8_t boundsBits =
        ShapeFlags::BoundsStale | ShapeFlags::HullBoundsStale | ShapeFlags::InverseStale;
    flags.cache = uint8_t((flags.cache & ~boundsBits) | (source.flags.cache & boundsBits));
    setLocked(source.isLocked());
    layer = source.layer;
    sourceParent = source.sourceParent;
    ownerGroup = source.ownerGroup;
    tag = source.tag;
    aux = source.aux;
    cutOrder = source.cutOrder;
    powerScale = source.powerScale;
    // State bits are copied one by one, so the selected mark and the bits for links to other
    // shapes do not pass to the copy. Likewise parent, usedBy and owningArray are left as they
    // are.
    flags.setState(ShapeFlags::PrimaryTabsManual,
                   source.flags.hasState(ShapeFlags::PrimaryTabsManual));
    flags.setState(ShapeFlags::EditingTabsManual,
                   source.flags.hasState(ShapeFlags::EditingTabsManual));
    primaryTabs = source.primaryTabs;
    editingTabs = source.editingTabs;
    // Goes through the setter, not the mark byte, so that the copy is counted.
    setDerived(source.isDerived());
}

void Shape::setDerived(bool on)
{
    // Without this test, setting the same value twice would count the shape twice.
    if (on == isDerived())
        return;
    flags.setMark(ShapeFlags::Derived, on);
    std::atomic_ref<int>(derivedShapeCount).fetch_add(on ? 1 : -1);
}

// ---- queries ----

bool Shape::isPathType() const
{
    switch (type()) {
    case ShapeType::Path:
    case ShapeType::Ellipse:
    case ShapeType::Rect:
    case ShapeType::Polygon:
    case ShapeType::Star:
    case ShapeType::DualStar:
        return true;
    default:
        return false;
    }
}

LayerPaletteEntry *Shape::cutIndexPtr() const
{
    return layer ? layer->paletteEntry : nullptr;
}

int Shape::layerOrdinal() const
{
    return layer->ordinal;
}

// ---- tabs ----

QList<Point2> &Shape::activeTabs()
{
    // Returns a reference, so the tab methods below edit whichever list is in use.
    return flags.hasState(ShapeFlags::EditingTabsActive) ? editingTabs : primaryTabs;
}

bool Shape::activeTabsManual() const
{
    // The inner test picks which manual bit to read: EditingTabsManual while the editing list is
    // active, PrimaryTabsManual otherwise.
    return flags.hasState(flags.hasState(ShapeFlags::EditingTabsActive)
                              ? ShapeFlags::EditingTabsManual
                              : ShapeFlags::PrimaryTabsManual);
}

void Shape::setActiveTabsManual(bool manual)
{
    flags.setState(flags.hasState(ShapeFlags::EditingTabsActive) ? ShapeFlags::EditingTabsManual
                                                                 : ShapeFlags::PrimaryTabsManual,
                   manual);
}

void Shape::setTabs(const QList<Point2> &tabs, bool manual)
{
    activeTabs() = tabs;
    setActiveTabsManual(manual);
}

void Shape::clearTabs()
{
    // The emptied list is marked manual, so it counts as the user's choice.
    setActiveTabsManual(true);
    activeTabs().clear();
}

void Shape::appendTab(const Point2 &p, bool markManual)
{
    if (markManual)
        setActiveTabsManual(true);
    activeTabs().append(p);
}

void Shape::removeTab(const Point2 &p, bool markManual)
{
    if (markManual)
        setActiveTabsManual(true);
    // Coordinates are compared exactly, so p should be a value taken from the list; every equal
    // entry goes.
    activeTabs().removeIf([&p](const Point2 &t) { return t.x == p.x && t.y == p.y; });
}

void Shape::setTabsEnabled(bool automatic)
{
    // Must be read before the next line overwrites it.
    const bool wasManual = activeTabsManual();
    setActiveTabsManual(!automatic);
    // Only on the switch to manual: an editing list that already is the
    // user's must not be overwritten by the primary one.
    if (flags.hasState(ShapeFlags::EditingTabsActive) && !automatic && !wasManual)
        editingTabs = primaryTabs;
    markChanged();
}

void Shape::setEditingTabMode(bool active, bool convert)
{
    flags.setState(ShapeFlags::EditingTabsActive, active);
    // Converting carries the tabs and their manual bit into the list that becomes active,
    // replacing what it held. Without it only the active list switches, and each keeps its own
    // contents.
    if (convert) {
        if (active) {
            editingTabs = primaryTabs;
            flags.setState(ShapeFlags::EditingTabsManual,
                           flags.hasState(ShapeFlags::PrimaryTabsManual));
        } else {
            primaryTabs = editingTabs;
            flags.setState(ShapeFlags::PrimaryTabsManual,
                           flags.hasState(ShapeFlags::EditingTabsManual));
        }
    }
    markChanged();
}
