// The layer steps' bodies: leaf-by-leaf layer moves that keep a still-used
// layer's priority, priority shifts over both layer lists, and tab changes.

#include "model/undo/undolayercommands.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/layeruse.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shape.h"
#include "model/undo/undohooks.h"

namespace {

// A shape without a layer counts as not being on a tool layer.
bool onToolLayer(const Shape *shape)
{
    return shape->layer && shape->layer->isTool();
}

// The layers of a shape's leaves with their priorities.
void collectLayerPriorities(Shape *shape, QList<QPair<CutSetting *, qint32>> &out)
{
    // A group adds its leaves and no entry of its own. A layer shared by several leaves is listed
    // once per leaf, which does no harm, as each entry carries the same priority.
    if (shape->type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            collectLayerPriorities(c, out);
        return;
    }
    if (shape->layer)
        out.append({shape->layer, shape->layer->priority});
}

// Every record of both layer lists whose priority lies in [low, high] moves
// by delta.
void shiftPriorities(qint32 low, qint32 high, qint32 delta)
{
    // Both bounds are inclusive, so a layer being moved is shifted along with the others when its
    // own priority is one of the bounds.
    forEachLayer([=](CutSetting *c) {
        if (c->priority >= low && c->priority <= high)
            c->priority += delta;
    });
}

} // namespace

// ---- UndoChangeCutIndex ----

UndoChangeCutIndex::UndoChangeCutIndex(qint32 oldIndex, qint32 newIndex, const QList<Shape *> &shapes,
                                       bool toolLayer)
    : oldIndex(oldIndex), newIndex(newIndex), toolLayer(toolLayer), shapes(shapes)
{
    // The first pass runs in the constructor, so the shapes are already on the new layer when the
    // command exists, and savedIndices is filled before an undo can read it.
    apply(true);
}

UndoChangeCutIndex::~UndoChangeCutIndex() = default;

QString UndoChangeCutIndex::name() const
{
    return QStringLiteral("Select new cut index");
}

void UndoChangeCutIndex::undo()
{
    apply(false);
}

void UndoChangeCutIndex::redo()
{
    apply(true);
}

// Moves the leaves in either direction. Forward records each leaf's old palette index and sets the
// new one; backward reads the recorded indices by position.
void UndoChangeCutIndex::apply(bool forward)
{
    selectPaletteIndex(forward ? newIndex : oldIndex);
    toolLayerChanged = false;
    // One counter runs through the leaves of the whole list. Undo finds an index by position
    // alone, so both directions have to skip the same shapes and visit group children in the same
    // order.
    int counter = 0;
    for (Shape *shape : std::as_const(shapes)) {
        if (!shape || shape->isLocked() || shape->type() == ShapeType::VirtualArray)
            continue;
        QList<QPair<CutSetting *, qint32>> before;
        // The priorities must be read before the use is taken away, since that step can already
        // reset them to -1.
        collectLayerPriorities(shape, before);
        // The use is taken off while the shapes still point at their old layers and added again
        // once walk has set the new ones. Any other order would count the wrong layer.
        shape->addLayerRefCount(-1);
        walk(shape, forward, counter);
        shape->addLayerRefCount(1);
        // Taking the use away marks a layer unused for a moment; one that is
        // still used afterwards (a kept bitmap, a shape put back on its own
        // layer) keeps its place in the output order.
        for (const auto &[layer, priority] : std::as_const(before)) {
            // For example, a layer with priority 3 whose one user is an image that stays put drops
            // to no uses and -1, then gets its use back and here its 3. A layer that ends with no
            // uses keeps -1.
            if (layer->useCount > 0 && layer->priority == -1)
                layer->priority = priority;
        }
    }
    LaserEvent::send(LayerSelectionChanged);
    if (toolLayerChanged)
        LaserEvent::send(TextOrLayerEdited);
    if (!shapes.isEmpty()) {
        LaserEvent::send(ShapesAddedOrRemoved);
        LaserEvent::send(LayersChanged);
    }
}

void UndoChangeCutIndex::walk(Shape *shape, bool forward, int &counter)
{
    if (shape->type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            walk(c, forward, counter);
        return;
    }
    // The list grows as leaves are met. A later redo overwrites the same slots, so undo returns to
    // the indices found by the latest forward pass.
    while (savedIndices.size() <= counter)
        savedIndices.append(0);
    qint32 target = 0;
    if (forward) {
        // A leaf without a palette entry is recorded as index 0, and undo puts it on that index.
        const LayerPaletteEntry *entry = shape->cutIndexPtr();
        savedIndices[counter] = entry ? entry->index : 0;
        target = newIndex;
    } else {
        target = savedIndices.at(counter);
    }
    // The slot is used up before the image test below, so a skipped image still has one. Path,
    // image, path take slots 0, 1 and 2 in both directions; counting later would give the last
    // path the image's index on undo.
    ++counter;

    const bool bitmap = shape->type() == ShapeType::Bitmap;
    // Images are not moved to a tool layer. As this holds in both directions, undo leaves them
    // alone too.
    if (toolLayer && bitmap)
        return;
    const bool wasTool = onToolLayer(shape);
    // Marking changes reaches the shape's layer as well, so it is done once here for the old layer
    // and again below for the new one.
    shape->markChanged();
    CutSetting *layer = defaultCutSettingForLayer(target, bitmap);
    shape->layer = layer;
    // The outline of a shape that is not itself a path is a separate object with its own layer
    // pointer, which has to follow the shape.
    if (PathShape *path = shape->toPath(); path && path != shape)
        path->layer = layer;
    shape->markChanged();
    if (wasTool != onToolLayer(shape))
        toolLayerChanged = true;
}

// ---- UndoChangeCutPriority ----

UndoChangeCutPriority::UndoChangeCutPriority(CutSetting *layer, qint32 newPriority)
    : layer(layer), oldPriority(layer ? layer->priority : 0), newPriority(newPriority)
{
    // The old priority is read in the initialiser list, before this call changes it.
    moveTo(oldPriority, newPriority, true);
}

UndoChangeCutPriority::~UndoChangeCutPriority() = default;

QString UndoChangeCutPriority::name() const
{
    return QStringLiteral("Change cut priority");
}

void UndoChangeCutPriority::undo()
{
    moveTo(oldPriority, newPriority, false);
}

void UndoChangeCutPriority::redo()
{
    moveTo(oldPriority, newPriority, true);
}

// Moves the layer from p to q and closes the gap. With A1 B2 C3 and A going from 1 to 3, the range
// 1 to 3 drops by one and A is set to 3: B1 C2 A3. Undo raises the same range by one, giving B2 C3
// A4, and then sets A back to 1.
void UndoChangeCutPriority::moveTo(qint32 p, qint32 q, bool forward)
{
    if (!layer)
        return;
    const qint32 sign = forward ? 1 : -1;
    if (q > p)
        shiftPriorities(p, q, -sign);
    else if (q < p)
        shiftPriorities(q, p, sign);
    // This has to come after the shift, which also moved this layer. When p equals q nothing was
    // shifted and the value is simply written again.
    layer->priority = forward ? q : p;
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

// ---- UndoChangeCutPriority_Bulk ----

UndoChangeCutPriority_Bulk::UndoChangeCutPriority_Bulk(const QList<CutSetting *> &layers,
                                                       const QList<qint32> &newPriorities)
    : layers(layers), newPriorities(newPriorities)
{
    // A null layer still gets an entry, so that the old priorities line up with the layers by
    // index.
    for (const CutSetting *c : layers)
        oldPriorities.append(c ? c->priority : 0);
    apply(this->newPriorities);
}

UndoChangeCutPriority_Bulk::~UndoChangeCutPriority_Bulk() = default;

QString UndoChangeCutPriority_Bulk::name() const
{
    return QStringLiteral("Sort Layer Order");
}

void UndoChangeCutPriority_Bulk::undo()
{
    apply(oldPriorities);
}

void UndoChangeCutPriority_Bulk::redo()
{
    apply(newPriorities);
}

void UndoChangeCutPriority_Bulk::apply(const QList<qint32> &priorities)
{
    // A shorter priority list leaves the remaining layers as they are.
    const qsizetype n = qMin(layers.size(), priorities.size());
    // Priorities are written as absolute values, not as shifts, so undo needs no particular order
    // among the layers.
    for (qsizetype i = 0; i < n; ++i) {
        if (layers.at(i))
            layers.at(i)->priority = priorities.at(i);
    }
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

// ---- UndoReplaceCutSetting ----

UndoReplaceCutSetting::UndoReplaceCutSetting(CutSetting *target, const CutSetting &newRecord, bool settingsOnly)
    : target(target), settingsOnly(settingsOnly)
{
    // With settingsOnly the new values go in through copyFrom, as they do in swap, so stored holds
    // just what that copy carries over.
    if (settingsOnly)
        stored.copyFrom(newRecord, -1);
    else
        stored = newRecord;
    swap();
}

UndoReplaceCutSetting::~UndoReplaceCutSetting() = default;

QString UndoReplaceCutSetting::name() const
{
    return QStringLiteral("Change cut settings");
}

void UndoReplaceCutSetting::undo()
{
    swap();
}

void UndoReplaceCutSetting::redo()
{
    swap();
}

// Exchanges the target's values with the stored ones. Stored thus holds the state that is not in
// force, and the constructor, undo and redo can share this one call. It relies on undo and redo
// taking turns: a second undo in a row would bring the new values back.
void UndoReplaceCutSetting::swap()
{
    if (!target)
        return;
    if (!settingsOnly) {
        // The copy must be taken before the target is overwritten, or the values needed for the
        // next swap are lost.
        const CutSetting previous(*target);
        *target = stored;
        stored = previous;
    } else {
        CutSetting previous;
        previous.copyFrom(*target, -1);
        target->copyFrom(stored, -1);
        stored.copyFrom(previous, -1);
    }
    LaserEvent::send(ShapesAddedOrRemoved);
    // The contents change but the record stays the same object, so shapes pointing at this layer
    // need no update.
    LaserEvent_Arg::send(LayerSettingsChanged, target);
}

// ---- UndoChangeTabs ----

QString tabChangeLabel(qint32 kind)
{
    // An unknown kind gives an empty label.
    switch (kind) {
    case UndoChangeTabs::AddTab: return QStringLiteral("Add tab");
    case UndoChangeTabs::RemoveTab: return QStringLiteral("Remove tab");
    case UndoChangeTabs::RemoveAllTabs: return QStringLiteral("Remove all tabs");
    case UndoChangeTabs::SetAutomatic: return QStringLiteral("Set tabs to automatic");
    case UndoChangeTabs::SetManual: return QStringLiteral("Set tabs to manual");
    case UndoChangeTabs::BackupTabs: return QStringLiteral("Backup tab state");
    case UndoChangeTabs::WizardTabs: return QStringLiteral("Tab Wizard generated tabs");
    default: return QString();
    }
}

UndoChangeTabs::UndoChangeTabs(Shape *shape, qint32 kind, const Point2 &point, bool switchLayerToManual,
                               const QList<Point2> &newTabs)
    : shape(shape), newTabs(newTabs), oldManual(shape && shape->activeTabsManual()), point(point), kind(kind),
      switchLayerToManual(switchLayerToManual)
{
    // The tabs are saved once, before the first redo changes them, and later redos do not refresh
    // them.
    if (shape)
        oldTabs = shape->activeTabs();
    redo();
}

UndoChangeTabs::~UndoChangeTabs()
{
    // The layer commands are created here and belong to this command.
    dropLayerCommands();
}

QString UndoChangeTabs::name() const
{
    return tabChangeLabel(kind);
}

void UndoChangeTabs::dropLayerCommands()
{
    qDeleteAll(layerCommands);
    layerCommands.clear();
}

// Makes the layer use manual tabs when asked to. A layer that is already manual gets no command,
// so undo leaves its setting alone.
void UndoChangeTabs::manualStep(CutSetting *layer)
{
    if (!layer || !switchLayerToManual || layer->manualTabs)
        return;
    CutSetting copy(*layer);
    copy.manualTabs = true;
    // Creating the command already swaps the copy in, so the layer is changed when this line is
    // done.
    layerCommands.append(new UndoReplaceCutSetting(layer, copy, false));
}

// Switches the layer's tabs on or off. It runs after manualStep, so the copy it takes already
// contains the manual setting; undo has to respect that order.
void UndoChangeTabs::tabsStep(CutSetting *layer, bool wanted)
{
    if (!layer || layer->hasTabsEnabled() == wanted)
        return;
    CutSetting copy(*layer);
    copy.setTabsEnabled(wanted);
    copy.updateTabsFlag();
    // Written last, so it has the wanted value whatever the flag update leaves in it.
    copy.tabsSummary = wanted;
    layerCommands.append(new UndoReplaceCutSetting(layer, copy, false));
}

void UndoChangeTabs::redo()
{
    // The layer commands are built afresh from the layer's present state on each redo. Keeping the
    // earlier ones would make the next undo swap them a second time.
    dropLayerCommands();
    if (!shape)
        return;
    // The layer is looked up on each redo and may be null; both layer steps then do nothing and
    // the shape's tabs still change.
    CutSetting *layer = shape->layer;
    switch (kind) {
    case AddTab:
        shape->appendTab(point, true);
        manualStep(layer);
        tabsStep(layer, true);
        break;
    case RemoveTab:
        shape->removeTab(point, true);
        manualStep(layer);
        tabsStep(layer, true);
        break;
    case RemoveAllTabs:
        shape->clearTabs();
        manualStep(layer);
        tabsStep(layer, false);
        break;
    case SetAutomatic:
        // True means automatic tabs here and false manual ones; it does not switch tabs on or off.
        shape->setTabsEnabled(true);
        break;
    case SetManual:
        shape->setTabsEnabled(false);
        break;
    case WizardTabs:
        shape->setTabs(newTabs, true);
        manualStep(layer);
        tabsStep(layer, true);
        break;
    // BackupTabs ends up here: redo changes no tabs, and the command serves to bring the saved
    // state back on undo.
    default:
        break;
    }
    shape->markChanged();
    LaserEvent::send(TabsChanged);
}

void UndoChangeTabs::undo()
{
    // The steps are undone last to first because each one swaps a whole layer record. The tabs
    // step holds a record that is already manual; undone after the manual step, it would leave the
    // layer manual.
    for (qsizetype i = layerCommands.size() - 1; i >= 0; --i)
        layerCommands.at(i)->undo();
    if (!shape)
        return;
    // A shape that had manual tabs gets its saved list back. One that was automatic is just
    // switched back, and its saved list is not used.
    if (oldManual)
        shape->setTabs(oldTabs, true);
    else
        shape->setTabsEnabled(true);
    shape->markChanged();
    LaserEvent::send(TabsChanged);
}

// ---- UndoChangeTabType ----

UndoChangeTabType::UndoChangeTabType(const QList<Shape *> &shapes, bool automatic)
    : shapes(shapes), automatic(automatic)
{
    if (!shapes.isEmpty() && shapes.first())
        wasAutomatic = !shapes.first()->activeTabsManual();
    for (Shape *s : shapes) {
        // Nulls and repeats are passed over, so each shape has a single entry with its state from
        // before the change.
        if (!s || wasAutomaticByShape.contains(s))
            continue;
        const bool shapeAutomatic = !s->activeTabsManual();
        // Shapes already of the wanted type get no entry, so undo does not touch them. If one of
        // three shapes is automatic and the type becomes automatic, the two manual ones are
        // recorded, each with its tab list.
        if (shapeAutomatic == automatic)
            continue;
        wasAutomaticByShape.insert(s, shapeAutomatic);
        if (!shapeAutomatic)
            savedTabLists.insert(s, s->activeTabs());
    }
    apply();
}

UndoChangeTabType::~UndoChangeTabType() = default;

QString UndoChangeTabType::name() const
{
    return QStringLiteral("Change tab type");
}

void UndoChangeTabType::apply()
{
    // With no shape to change, neither direction sends an event.
    if (wasAutomaticByShape.isEmpty())
        return;
    for (Shape *s : std::as_const(shapes)) {
        // This also filters out nulls, which were never recorded.
        if (!wasAutomaticByShape.contains(s))
            continue;
        s->setTabsEnabled(automatic);
        s->markChanged();
    }
    LaserEvent::send(TabsChanged);
}

void UndoChangeTabType::redo()
{
    apply();
}

void UndoChangeTabType::undo()
{
    if (wasAutomaticByShape.isEmpty())
        return;
    for (auto it = wasAutomaticByShape.cbegin(); it != wasAutomaticByShape.cend(); ++it) {
        Shape *s = it.key();
        s->setTabsEnabled(it.value());
        // The manual type alone does not bring back the user's tabs, so the list saved before the
        // switch is installed again.
        if (!it.value() && savedTabLists.contains(s))
            s->setTabs(savedTabLists.value(s), true);
        s->markChanged();
    }
    LaserEvent::send(TabsChanged);
}

// ---- control points ----

ControlPointTool::~ControlPointTool() = default;

namespace {

void applyPoints(ControlPointTool *tool, const QList<Point2> &points)
{
    // The tool may have been detached, which leaves its commands in place with a null tool: they
    // then just repaint.
    if (tool) {
        tool->setControlPoints(points);
        tool->applyControlPoints();
    }
    LaserEvent::send(RepaintCanvas);
}

} // namespace

UndoChangeControlPoints::UndoChangeControlPoints(ControlPointTool *tool, const QList<Point2> &oldPoints,
                                                 const QList<Point2> &newPoints)
    : newPoints(newPoints), oldPoints(oldPoints), tool(tool)
{
    applyPoints(tool, newPoints);
}

UndoChangeControlPoints::~UndoChangeControlPoints() = default;

void UndoChangeControlPoints::undo()
{
    applyPoints(tool, oldPoints);
}

void UndoChangeControlPoints::redo()
{
    applyPoints(tool, newPoints);
}

// Clears the tool pointer in the commands of a list, going down into groups. It has to run before
// the tool is destroyed, or a later undo or redo would call into a dead object.
void detachControlPointTool(MinList &list, const ControlPointTool *tool)
{
    for (MinNode *n = list.head; n; n = n->next) {
        if (auto *group = dynamic_cast<UndoGroup *>(n))
            detachControlPointTool(group->children, tool);
        else if (auto *command = dynamic_cast<UndoChangeControlPoints *>(n); command && command->tool == tool)
            command->tool = nullptr;
    }
}

UndoChangeDeformPoints::UndoChangeDeformPoints(ControlPointTool *tool, const QList<Point2> &oldPoints,
                                               const QList<Point2> &newPoints)
    : UndoChangeControlPoints(tool, oldPoints, newPoints)
{
}

QString UndoChangeDeformPoints::name() const
{
    return QStringLiteral("Move Deform Points");
}

int UndoChangeDeformPoints::mergeId() const
{
    return UndoMerge_DeformPoints;
}

UndoChangeWarpPoints::UndoChangeWarpPoints(ControlPointTool *tool, const QList<Point2> &oldPoints,
                                           const QList<Point2> &newPoints)
    : UndoChangeControlPoints(tool, oldPoints, newPoints)
{
}

QString UndoChangeWarpPoints::name() const
{
    return QStringLiteral("Move Warp Points");
}

int UndoChangeWarpPoints::mergeId() const
{
    return UndoMerge_WarpPoints;
}

// ---- UndoEditMaterialHeight ----

UndoEditMaterialHeight::UndoEditMaterialHeight(float newHeight, float oldHeight)
    : oldHeight(oldHeight), newHeight(newHeight)
{
    // The old height comes from the caller and is not read from the document, so the caller must
    // take it before making the command.
    apply(newHeight);
}

UndoEditMaterialHeight::~UndoEditMaterialHeight() = default;

QString UndoEditMaterialHeight::name() const
{
    return QStringLiteral("Set Material Height");
}

void UndoEditMaterialHeight::undo()
{
    apply(oldHeight);
}

void UndoEditMaterialHeight::redo()
{
    apply(newHeight);
}

void UndoEditMaterialHeight::apply(float height)
{
    // Without a document the height is dropped, but the event is still sent.
    if (ProjectDocument *doc = appState().document)
        doc->materialHeight = height;
    LaserEvent::send(MaterialHeightChanged);
}
