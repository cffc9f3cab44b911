#pragma once

// The job as the machine runs it: output items in cutting order, each bound
// to a plan-owned copy of its layer that holds exactly one pass, with the
// bookkeeping the builder needs while it orders and rewrites them.

#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "geometry/order/cutordergraph.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

class CutSetting;
class Shape;

// Bits of CutPlan::options.
struct CutPlanOption
{
    static constexpr uint32_t OptimizeOrder = 1;
    static constexpr uint32_t InnerToOuter = 2;
    // The caller's value does not last: the builder sets it from the
    // document's layer ordering step.
    static constexpr uint32_t OrderByLayer = 4;
    static constexpr uint32_t ReduceTravel = 8;
    static constexpr uint32_t ReduceDirChanges = 16;
    static constexpr uint32_t OptimalEntryPoint = 32;
    static constexpr uint32_t AllowReverse = 64;
    static constexpr uint32_t RemoveOverlaps = 128;
    static constexpr uint32_t ForPreview = 1024;
};

// The items of one layer copy, that is of one pass. Borrows everything.
struct LayerPass
{
    CutSetting *layer = nullptr;
    QList<Shape *> shapes;
    // Made at the layer's last sub-layer; only such passes get inner
    // before outer constraints.
    bool isLastPass = false;
    // Pass shape (item or its clone) to the item it stands for, and back.
    QHash<Shape *, Shape *> sourceOfCopy;
    QHash<Shape *, Shape *> copyOfSource;
};

// One fill item's per-repeat copies; the plan owns the variants.
struct RepeatVariants
{
    Shape *item = nullptr;
    CutSetting *layer = nullptr;
    QList<Shape *> variants;
};

// Where a build is, for the box that says memory ran out: the stage (an
// untranslated text of the "CutBuilder" context), the layer and the shape
// it was on. Kept as plain copies that outlive what unwinding frees.
struct BuildSite
{
    const char *activity = nullptr;
    QString layer;
    int shapeType = -1; // a ShapeType, -1 none
    QString imageFile;  // the picture's file when the shape is one
};

// Owns every shape it lists (items, temporaries, variants), every layer copy
// and every pass record; never owns document shapes. One per job output,
// GUI thread only.
struct CutPlan
{
    CutPlan() = default;
    ~CutPlan();
    CutPlan(const CutPlan &) = delete;
    CutPlan &operator=(const CutPlan &) = delete;

    // Frees everything the plan owns and empties its records; options,
    // position, lastDirection, the graph and the job placement stay.
    void clear();
    // Frees the temporaries, first unlinking whatever still points into them.
    void deleteItems();
    // Takes the output items out of every list through which the plan owns
    // or frees them, so that they outlive it; the temporaries they might
    // still point into are freed first, with those links cut.
    QList<Shape *> takeItems();
    void setOption(uint32_t bits, bool on);
    bool hasOption(uint32_t bits) const { return (options & bits) != 0; }
    void addRepeatVariant(Shape *item, CutSetting *layer, Shape *variant);
    // Union of the items' bounds; (0, 0, 0, 0) without items.
    Rect2 bounds() const;
    // Copies of the items' paths restricted to the band [min, max) of y
    // (of x when alongX), appended to out; the caller owns them.
    void clipItemsToBand(float min, float max, bool alongX, QList<Shape *> &out) const;

    uint32_t options = 0;
    bool aborted = false;
    bool problemsSelected = false;
    float pauseSliceTime = 0.0f; // seconds
    CutOrderGraph orderGraph;
    QHash<CutSetting *, LayerPass *> passRecordByLayer;
    QList<LayerPass *> passRecords; // owned, in creation order
    QMap<Shape *, RepeatVariants *> repeatVariants; // owned
    QList<Shape *> orderedItems;
    QList<Shape *> sectionOutput;
    // The output in cutting order once the build has finished.
    QList<Shape *> items;
    QList<CutSetting *> layers; // owned
    // Layer priority, then sub-layer number, to the copy.
    QMap<int32_t, QMap<int32_t, CutSetting *>> layerIndex;
    QHash<CutSetting *, bool> layerHasTabs;
    QSet<CutSetting *> usedLayers;
    QHash<Shape *, Shape *> itemSource; // item to the document shape
    QStringList messages;
    // What the layer copies were held to for this machine (a fiber layer's
    // DPI under a CO2 laser), one text per value, for the caller to say.
    QStringList heldValues;
    QList<Shape *> temporaries;
    Point2 position;
    Point2 lastDirection;
    // Where the job sits, set by its caller before encoding: the job origin's
    // anchor point, the starting Z height (mm) and the output bounds.
    Point2 anchor;
    float zStart = 0.0f;
    Rect2 jobBounds;
    BuildSite site;
};
