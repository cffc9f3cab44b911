// The two checks that ask the user before a job goes out: shapes duplicated
// in place or set to fill while open, right after flattening, and layer
// settings that will most likely cut badly, once the items are ordered.

#include "job/builder/cutbuilder.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "job/jobalerts.h"
#include "job/jobdevice.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shape.h"
#include "model/undo/undogroupshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Image modes the layer check knows.
constexpr int kImageModeGrayscale = 9;

QString tr(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("CutBuilder", text, disambiguation);
}

// ---- duplicates and open shapes ----

struct BoundsRecord
{
    Rect2 box;
    Shape *item = nullptr;
    bool removed = false;
};

// Descending by x, y, width, height.
bool boundsBefore(const BoundsRecord &a, const BoundsRecord &b)
{
    if (a.box.x != b.box.x)
        return a.box.x > b.box.x;
    if (a.box.y != b.box.y)
        return a.box.y > b.box.y;
    if (a.box.width != b.box.width)
        return a.box.width > b.box.width;
    return a.box.height > b.box.height;
}

bool sameGeometry(Shape *a, Shape *b)
{
    // Only paths have geometry to compare; a pair with an image is never a
    // duplicate. Items without a layer are not cut, so they duplicate nothing.
    if (a->type() != ShapeType::Path || b->type() != ShapeType::Path)
        return false;
    if (!a->layer || a->layer != b->layer)
        return false;
    return static_cast<PathShape *>(a)->isDuplicateOf(static_cast<PathShape *>(b),
                                                      CutBuilder::kDuplicatePathTolerance);
}

// The document shapes of items duplicated in place on their layer, and how
// many duplicates were found. Records removed as duplicates take no part in
// later comparisons.
int findDuplicates(const CutPlan &plan, QList<Shape *> &found)
{
    std::vector<BoundsRecord> records;
    records.reserve(size_t(plan.items.size()));
    for (Shape *item : plan.items)
        if (item)
            records.push_back({item->bounds(), item, false});
    std::sort(records.begin(), records.end(), boundsBefore);

    const float near = CutBuilder::kDuplicateBoundsTolerance;
    int count = 0;
    QSet<Shape *> seen;
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        BoundsRecord &ri = records[i];
        if (ri.removed)
            continue;
        for (size_t j = i + 1; j < records.size(); ++j) {
            BoundsRecord &rj = records[j];
            if (rj.removed)
                continue;
            if (!(std::abs(ri.box.x - rj.box.x) < near))
                break;
            if (!(std::abs(ri.box.y - rj.box.y) < near))
                continue;
            if (!(Point2(ri.box.width - rj.box.width, ri.box.height - rj.box.height).length() < near))
                continue;
            if (!sameGeometry(ri.item, rj.item))
                continue;
            if (Shape *source = plan.itemSource.value(rj.item)) {
                if (!seen.contains(source)) {
                    seen.insert(source);
                    found.append(source);
                }
                ++count;
            }
            rj.removed = true;
        }
    }
    return count;
}

// Removes null entries and deletes items without a layer; collects the
// document shapes of open paths set to fill and counts those paths.
int findOpenFills(CutPlan &plan, QList<Shape *> &found)
{
    int count = 0;
    QSet<Shape *> seen;
    QList<Shape *> &items = plan.items;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        Shape *item = items.at(i);
        if (!item) {
            items.removeAt(i);
            continue;
        }
        if (!item->layer) {
            plan.itemSource.remove(item);
            delete item;
            items.removeAt(i);
            continue;
        }
        if (item->type() != ShapeType::Path || !item->layer->hasFillOrOffset())
            continue;
        if (static_cast<PathShape *>(item)->isClosed())
            continue;
        if (Shape *source = plan.itemSource.value(item)) {
            if (!seen.contains(source)) {
                seen.insert(source);
                found.append(source);
            }
        }
        ++count;
    }
    // Walked from the end: give the shapes back in plan order.
    std::reverse(found.begin(), found.end());
    return count;
}

// Hands a performed command to the history; with no history it is only
// done, and the caller's copy is dropped.
void record(UndoNode *command)
{
    if (UndoManager *undo = appState().undoManager)
        undo->push(command);
    else
        delete command;
}

// "Show me": selects the document shapes of a finding in one undo step,
// taking single shapes out of their groups so that they can be selected.
void selectShapes(const CutPlan &plan, QList<Shape *> shapes, const QString &stepName)
{
    QList<Shape *> grouped;
    for (Shape *s : std::as_const(shapes))
        if (s->parent)
            grouped.append(s);
    UndoManager *undo = appState().undoManager;
    const bool group = !grouped.isEmpty() && undo;
    if (group) {
        undo->beginGroup();
        undo->setGroupName(stepName);
    }
    if (!grouped.isEmpty())
        record(new UndoUngroupSingleShapes(grouped));
    // Generated array copies exist only for this job; they cannot be selected.
    const QSet<Shape *> generated(plan.temporaries.constBegin(), plan.temporaries.constEnd());
    shapes.removeIf([&generated](Shape *s) { return generated.contains(s); });
    record(new UndoChangeSelection(shapes));
    if (group)
        undo->endGroup();
}

// The three-button box of both findings; true to go on. "Show me" selects
// the shapes and stops too.
bool askAboutFinding(CutPlan &plan, const QString &title, const QString &text,
                     const QList<Shape *> &shapes, const QString &stepName)
{
    const int answer = jobChoiceWarning(
        title, text, tr("Continue"), tr("Show me", "show me what is causing the problem"),
        tr("Cancel"), CutBuilder::kProblemBoxDefault);
    if (answer == JobChoiceAccept)
        return true;
    if (answer == JobChoiceThird) {
        selectShapes(plan, shapes, stepName);
        plan.problemsSelected = true;
    }
    return false;
}

// ---- layer checks ----

// A layer found by a test, once, in order of first finding.
void addOnce(QList<const CutSetting *> &list, const CutSetting *layer)
{
    if (!list.contains(layer))
        list.append(layer);
}

QString layerLine(const CutSetting *layer, bool withPass)
{
    const QLatin1Char fill(' ');
    if (withPass && layer->sourceSubLayer > 0)
        return tr("  %0 : %1  (sub-layer %2)")
            .arg(layer->paletteIndex(), 0, 10, fill)
            .arg(layer->name, 0, fill)
            .arg(layer->sourceSubLayer + 1, 0, 10, fill);
    return tr("  %0 : %1").arg(layer->paletteIndex(), 0, 10, fill).arg(layer->name, 0, fill);
}

bool minEqualsMax(const CutSubLayer &s)
{
    return (s.enableLaser1 && s.minPower == s.maxPower)
           || (s.enableLaser2 && s.minPower2 == s.maxPower2);
}

bool carriesPowerScale(const PathShape *path)
{
    for (const Vert &v : path->verts)
        if (v.c0x != 1.0f)
            return true;
    return false;
}

bool deviceSetting(const char *key)
{
    bool value = false;
    if (const LaserDevice *device = appState().device)
        device->getSettingBool(key, value);
    return value;
}

} // namespace

bool CutBuilder::checkDuplicatesAndOpenShapes(CutPlan &plan)
{
    QList<Shape *> duplicates;
    const int duplicateCount = findDuplicates(plan, duplicates);
    if (duplicateCount > 0) {
        const QString title = tr("Duplicate shapes found", "shapes that were duplicated in place found");
        const QString text = tr("%1 shape(s) were duplicates on the same layer, and likely not "
                                "intended.\n\nContinue?")
                                 .arg(duplicateCount, 0, 10, QLatin1Char(' '));
        if (!askAboutFinding(plan, title, text, duplicates, tr("Select duplicate shapes")))
            return false;
    }

    QList<Shape *> open;
    const int openCount = findOpenFills(plan, open);
    if (openCount > 0) {
        const QString title = tr("Open shapes skipped", "shapes that were unconnected / left open will be skipped");
        const QString text = tr("%1 shape(s) were set to fill, but weren't closed.\nThese have been "
                                "removed as they cause problems.\n\nContinue?")
                                 .arg(openCount, 0, 10, QLatin1Char(' '));
        return askAboutFinding(plan, title, text, open, tr("Select open shapes"));
    }
    return true;
}

bool CutBuilder::checkLayers(CutPlan &plan, JobDevice *protocol, Progress *progress)
{
    const QLatin1Char fill(' ');
    for (const CutSetting *layer : std::as_const(plan.layers)) {
        if (!layer || layer->subLayerCount() == 0 || !layer->hasLine())
            continue;
        const CutSubLayer &s = layer->subLayer(0);
        if ((s.leadIn || s.leadOut) && s.leadLength < kMinLeadLength)
            plan.messages.append(tr("Layer %0 (%1) has Lead In/Out enabled, but with zero length")
                                     .arg(layer->paletteIndex(), 0, 10, fill)
                                     .arg(layer->name, 0, fill));
    }

    // Tubes that may not fire at min power 0 are a concern of controllers
    // that neither stream G-code nor drive galvos.
    const bool plainDevice = protocol && !protocol->isStreamed() && !protocol->isGalvo();
    const bool rf1 = plainDevice && deviceSetting("Laser1IsRFTube");
    const bool rf2 = plainDevice && deviceSetting("Laser2IsRFTube");
    const bool minPower = protocol && protocol->supportsMinPower();

    QList<const CutSetting *> imageScaled, pathScaled, zeroMin, openKerf;
    for (Shape *item : std::as_const(plan.items)) {
        if (!item || !item->layer || item->layer->subLayerCount() == 0)
            continue;
        const CutSetting *layer = item->layer;
        const CutSubLayer &s = layer->subLayer(0);
        if (item->type() == ShapeType::Bitmap) {
            if (layer->ditherMode == kImageModeGrayscale && minEqualsMax(s))
                addOnce(imageScaled, layer);
            continue;
        }
        if (item->type() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(item);
        if (path->verts.isEmpty())
            continue;
        if (minPower) {
            if (minEqualsMax(s) && carriesPowerScale(path))
                addOnce(pathScaled, layer);
            if (plainDevice
                && ((s.enableLaser1 && s.minPower == 0.0f && !rf1)
                    || (s.enableLaser2 && s.minPower2 == 0.0f && !rf2)))
                addOnce(zeroMin, layer);
        }
        if (layer->hasLine() && s.kerf != 0.0f && !path->isClosed())
            addOnce(openKerf, layer);
    }

    if (!imageScaled.isEmpty() || !pathScaled.isEmpty()) {
        plan.messages.append(tr("Shapes on the following layers have power scale applied,\nbut Min "
                                "Power is set equal to Max Power:"));
        for (const CutSetting *layer : std::as_const(pathScaled))
            plan.messages.append(layerLine(layer, false));
        for (const CutSetting *layer : std::as_const(imageScaled))
            plan.messages.append(layerLine(layer, false));
    }
    if (!zeroMin.isEmpty()) {
        plan.messages.append(tr("The following layer(s) have Power Min set to 0,\nwhich could cause "
                                "the laser tube not to fire:"));
        for (const CutSetting *layer : std::as_const(zeroMin))
            plan.messages.append(layerLine(layer, true));
    }
    if (!openKerf.isEmpty()) {
        plan.messages.append(tr("The following layer(s) have a non-zero Kerf Offset, but this layer "
                                "contains one or more shapes that are not closed, so Kerf Offset "
                                "will not be applied to them:"));
        for (const CutSetting *layer : std::as_const(openKerf))
            plan.messages.append(layerLine(layer, true));
    }

    if (plan.messages.isEmpty())
        return true;

    QString text;
    for (const QString &m : std::as_const(plan.messages))
        text += m + QLatin1Char('\n');
    text += QLatin1Char('\n') + tr("Do you wish to continue?");

    const int value = progress ? progress->value() : 0;
    if (progress)
        progress->close();
    if (!jobAskYesNo(tr("Troubleshooting"), text))
        return false;
    if (progress)
        progress->reopen(value);
    return true;
}
