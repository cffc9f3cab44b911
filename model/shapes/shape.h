#pragma once

// The base of every design object, with the type codes, flag bytes and
// property records the shape kinds, the project file and the panels share.

#include "app/core/matrix2.h"
#include "app/core/minlist.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"

#include <QList>
#include <QString>

#include <cstdint>

class ArrayShape;
class CutSetting;
class GroupShape;
struct LayerPaletteEntry;
class PathShape;
class Shape;
struct HitRecord;

// The value of Shape::type and of the "Type" attribute of project files.
enum class ShapeType : int32_t {
    Path = 0,
    Ellipse = 1,
    Rect = 2,
    Text = 3,
    Polygon = 4,
    Star = 5,
    DualStar = 6,
    Bitmap = 7,
    BarCode = 8,
    Model = 9,
    Group = 10,
    VirtualArray = 11,
};

// "Path" ... "VirtualArray"; empty outside 0..11.
QString shapeTypeName(int type);
QString shapeTypeName(ShapeType type);
QString shapeTypeName(const Shape *shape);

// The three flag bytes of every shape: caches, state, derived-shape marks.
struct ShapeFlags
{
    // Byte 1: caches.
    static constexpr uint8_t Closed = 0x01;
    static constexpr uint8_t ClosedStale = 0x02;
    static constexpr uint8_t Continuous = 0x04;
    static constexpr uint8_t ContinuousStale = 0x08;
    static constexpr uint8_t PathStale = 0x10;
    static constexpr uint8_t BoundsStale = 0x20;
    static constexpr uint8_t HullBoundsStale = 0x40;
    static constexpr uint8_t InverseStale = 0x80;
    // Placement or geometry changed: everything but the generated outline.
    static constexpr uint8_t StaleMask = 0xEA;
    // Parameters of a generated shape changed: outline, closedness, continuity.
    static constexpr uint8_t PathStaleMask = 0x1A;
    static constexpr uint8_t InitialCache = 0xFA;

    // Byte 2: state.
    static constexpr uint8_t Selected = 0x01;
    static constexpr uint8_t Locked = 0x02;
    static constexpr uint8_t UsedByOther = 0x04;
    static constexpr uint8_t UsesOther = 0x08;
    static constexpr uint8_t PrimaryTabsManual = 0x10;
    static constexpr uint8_t Changed = 0x20;
    static constexpr uint8_t EditingTabsActive = 0x40;
    static constexpr uint8_t EditingTabsManual = 0x80;
    static constexpr uint8_t InitialState = 0xB0;

    // Byte 3: derived-shape marks.
    static constexpr uint8_t ArrayDependency = 0x01;
    static constexpr uint8_t Derived = 0x02;

    uint8_t cache = InitialCache;
    uint8_t state = InitialState;
    uint8_t marks = 0;

    bool hasCache(uint8_t bits) const { return (cache & bits) != 0; }
    bool hasState(uint8_t bits) const { return (state & bits) != 0; }
    bool hasMark(uint8_t bits) const { return (marks & bits) != 0; }
    void setCache(uint8_t bits, bool on = true) { cache = on ? uint8_t(cache | bits) : uint8_t(cache & ~bits); }
    void setState(uint8_t bits, bool on = true) { state = on ? uint8_t(state | bits) : uint8_t(state & ~bits); }
    void setMark(uint8_t bits, bool on = true) { marks = on ? uint8_t(marks | bits) : uint8_t(marks & ~bits); }
};

// Told about every copy a clone makes, with the shape it was made from.
class ShapeCloneObserver
{
public:
    virtual ~ShapeCloneObserver();
    virtual void shapeCloned(Shape *copy, const Shape *source) = 0;
};

// Description of one editable property for the generic properties panel.
enum PropertyType : int32_t {
    PropertyBool = 0,
    PropertyInt = 1,
    PropertyFloat = 2,
    PropertyLength = 3,
};

struct PropertyInfo
{
    int index = 0;
    QString name;
    QString description;
    int32_t type = PropertyLength;
    // An int for the bool and int kinds, a float for the float and length kinds.
    union Bound {
        int32_t i;
        float f;
    };
    Bound minimum{0};
    Bound maximum{0};
    Bound step{0};
};

// A value a property panel shows for a whole selection: a kind (PropertyType)
// with an int or float payload.
struct PropertyValue
{
    int32_t kind = PropertyInt;
    int32_t intValue = 0;
    float floatValue = 0.0f;
};

// Shapes are nodes of an intrusive list: the document keeps its top-level
// shapes in one, a group its children. The owner of that list deletes the
// shape. Geometry and placement caches sit behind the stale bits of
// flags.cache; every change ends with invalidate() or a setter that includes
// it, and readers recompute on demand.
class Shape : public MinNode
{
public:
    Shape();
    // Does not unlink the shape nor clear links other shapes hold to it.
    ~Shape() override;
    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    // ---- virtual interface, in slot order ----
    virtual ShapeType type() const = 0;
    // The outline (the shape itself for a path, the generated path for the
    // parametric shapes, null for groups and arrays); owned by the shape.
    virtual PathShape *toPath() = 0;
    // For toPath of shapes that generate their outline: runs rebuild while the
    // path-stale flag is set, and clears the flag after it.
    template <class Rebuild>
    void refreshGeneratedPath(Rebuild &&rebuild)
    {
        if (flags.hasCache(ShapeFlags::PathStale)) {
            rebuild();
            flags.setCache(ShapeFlags::PathStale, false);
        }
    }
    virtual bool isClosed() = 0;
    // A new shape the caller owns; observer (if any) learns (copy, this).
    virtual Shape *clone(ShapeCloneObserver *observer = nullptr) const = 0;
    // Recomputes bounds and hull bounds.
    virtual void updateBounds() = 0;
    virtual void addToOutputBounds(const Matrix2 &extra, Rect2 &box, bool &boxValid,
                                   bool ignoreOutputSwitch, bool ignoreFrameSwitch) = 0;
    // rect is in world coordinates. The base asks the generated path.
    virtual bool intersectsRect(const Rect2 &rect, bool includeHidden);
    virtual bool isNearOutline(const Point2 &point, float tolerance, Shape **hit,
                               bool includeHidden);
    // Appends a candidate for every handle or outline point within tolerance
    // of point (world coordinates). The base adds nothing.
    virtual void hitTest(const Point2 &point, float tolerance, QList<HitRecord> &hits, int flags);
    virtual bool isLayerHidden() const;
    virtual bool isLayerOutput() const;
    virtual int propertyCount() const;
    virtual bool propertyNames(int index, PropertyInfo &info) const;
    virtual bool getFloatProperty(int index, float &value) const;
    virtual bool getIntProperty(int index, int &value) const;
    virtual bool setFloatProperty(int index, float value);
    virtual bool setIntProperty(int index, int value);
    // What every successful property set leaves behind: the outline, closedness
    // and continuity stale, the change reported, the exact bounds stale.
    void afterPropertySet();
    virtual void parentTransformChanged();
    virtual void setTransform(const Matrix2 &m);
    virtual void translate(const Point2 &offset);
    virtual void markChanged();
    virtual void clearChanged();
    virtual bool hasVectorPath() const;
    virtual bool isFillable();
    virtual void notifyDependents();

    // ---- caches ----
    // Exact bounds, world coordinates.
    Rect2 bounds();
    // Bounds of every point, control points included, world coordinates.
    Rect2 hullBounds();
    const Matrix2 &inverseTransform();
    void updateInverseTransform();
    // Sets the stale mask 0xEA, then markChanged, parentTransformChanged and
    // notifyDependents.
    void invalidate();
    // Own transform first, then every parent's.
    Matrix2 globalTransform() const;

    // ---- base part of every clone ----
    void copyBaseFrom(const Shape &source);

    // ---- queries ----
    bool isPathType() const;
    int totalPrimCount();
    LayerPaletteEntry *cutIndexPtr() const;
    int layerOrdinal() const; // the layer must exist
    void addLayerRefCount(int delta);

    bool isSelected() const { return flags.hasState(ShapeFlags::Selected); }
    void setSelected(bool on) { flags.setState(ShapeFlags::Selected, on); }
    bool isLocked() const { return flags.hasState(ShapeFlags::Locked); }
    void setLocked(bool on) { flags.setState(ShapeFlags::Locked, on); }
    bool isChanged() const { return flags.hasState(ShapeFlags::Changed); }
    bool isDerived() const { return flags.hasMark(ShapeFlags::Derived); }
    // Keeps the derived-shape count in step with the bit.
    void setDerived(bool on);

    // True when every shape of the list holds the value of that property.
    static bool allShareProperty(int index, const PropertyValue &value,
                                 const QList<Shape *> &shapes);

    // ---- tabs (points in local coordinates) ----
    QList<Point2> &activeTabs();
    bool activeTabsManual() const;
    void setActiveTabsManual(bool manual);
    void setTabs(const QList<Point2> &tabs, bool manual);
    void clearTabs();
    void appendTab(const Point2 &p, bool markManual);
    void removeTab(const Point2 &p, bool markManual);
    void setTabsEnabled(bool automatic);
    void setEditingTabMode(bool active, bool convert);
    // The active tab list, brought up to date with the layer's settings
    // first (regenerated or moved back onto the outline when something
    // changed). Empty when the layer has tabs off, unless force.
    QList<Point2> getTabs(bool primaryOnly, bool force);
    // Generates the automatic tabs of every shape on this shape's layer.
    void regenerateLayerTabs();
    // Moves point (own coordinates) onto the nearest outline primitive within
    // tolerance; false when none is that near.
    bool snapPointToPath(Point2 &point, float tolerance);
    // Moves the manual primary tabs onto the changed outline, dropping those
    // too far from it. tolerance 0 takes four tab widths of the layer.
    void reprojectTabs(bool exact, float tolerance);

    // ---- world paths (model/worldpath.cpp) ----
    // Temporary line-only copies in world coordinates, marked derived; the
    // caller owns and deletes every shape these return or append.
    // One shape as one world path (an empty one for shapes without outline).
    static PathShape *makeWorldPath(Shape *shape, float tolerance, const Matrix2 &extra);
    // Mirrors the tree: groups and arrays become groups of world shapes.
    static Shape *toWorldPath(Shape *shape, float tolerance,
                              const Matrix2 &extra = Matrix2::identity);
    // Appends one world path per connected part; images and arrays add nothing.
    static void collectWorldPaths(Shape *shape, QList<Shape *> &list, float tolerance,
                                  const Matrix2 &extra = Matrix2::identity);
    // Docking and nesting outline: a barcode docks as its world bounding box.
    static PathShape *makeDockingPath(Shape *shape, float tolerance);

    // ---- fields ----
    CutSetting *layer = nullptr; // not owned
    int32_t tag = -1;
    int32_t aux = 0;
    int32_t cutOrder = 0;
    float powerScale = 1.0f; // a fraction; files and panels show percent
    ShapeFlags flags;
    QList<Point2> primaryTabs;
    QList<Point2> editingTabs;
    Rect2 boundsRect;     // exact bounds cache
    Rect2 hullBoundsRect; // control-point bounds cache
    Matrix2 transform;
    Matrix2 inverseTransformCache;
    GroupShape *parent = nullptr;
    GroupShape *sourceParent = nullptr;
    Shape *usedBy = nullptr;             // the shape that depends on this one
    ArrayShape *owningArray = nullptr;   // the virtual array this shape is a source of
    // Job items only: the design group (or text) the item belongs to, the
    // item's place in creation order, and the job ordering's scratch key.
    Shape *ownerGroup = nullptr; // not owned
    int32_t creationIndex = 0;
    int32_t sortKey = 0;

    // Program-wide counters: changed atomically (previews make and free
    // shapes on worker threads), read on the window's thread.
    static int liveShapeCount;
    static int derivedShapeCount;
};

// The flattening tolerance for cubic curves in bounds, areas, tabs, offsets
// and exports ("OutputTolerance", mm): the preferences' value through the
// reader the program installs, 0.05 without one.
using OutputToleranceReader = float (*)();
void setOutputToleranceReader(OutputToleranceReader reader);
float outputTolerance();
