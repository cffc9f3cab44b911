/*
 * Computes inward and outward offsets of a list of shapes and records them as one undo step. The
 * stored preferences are first reduced to an OffsetChoice, offsetShapes runs one or two engines on
 * it, and recordOffset takes over the shapes they produce. The computation touches no undo state,
 * so it can run apart from the recording.
 */
#include "ui/commands/offset.h"

#include "geometry/offset/shapeoffsetter.h"
#include "model/document/appprefs.h"
#include "model/shapes/arrayshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QCoreApplication>
#include <QSet>

#include <memory>

namespace {

QString tr(const char *text, const char *note)
{
    return QCoreApplication::translate("MainWindow", text, note);
}

} // namespace

OffsetChoice offsetChoiceOf(const AppPrefs &prefs)
{
    return OffsetChoice{prefs.offsetDistance, prefs.offsetDirection, prefs.offsetCorners, prefs.offsetOuterOnly};
}

QList<Shape *> OffsetResults::inOrder() const
{
    QList<Shape *> out;
    if (inward)
        out.append(inward);
    if (outward)
        out.append(outward);
    return out;
}

// The sign of the distance sets the side. For a distance of 5, direction 0 runs one engine at 5,
// direction 1 one at -5, and direction 2 runs inner at -5 and outer at 5.
OffsetResults offsetShapes(const QList<Shape *> &shapes, const OffsetChoice &choice, uint8_t fitArcs, bool quiet,
                           const std::atomic_bool *cancel)
{
    const int direction = choice.direction;
    ShapeOffsetter inner; // A: the first engine, inward for directions 1 and 2
    inner.distance = choice.distance;
    inner.cornerStyle = choice.corners;
    inner.quiet = quiet;
    inner.cancel = cancel;
    std::unique_ptr<ShapeOffsetter> outer; // B: the outward half of "both"
    if (direction == 2) {
        outer = std::make_unique<ShapeOffsetter>();
        outer->distance = choice.distance;
        outer->cornerStyle = choice.corners;
        outer->quiet = quiet;
        outer->cancel = cancel;
    }
    if (direction == 1 || direction == 2)
        inner.distance = -inner.distance;
    for (Shape *shape : shapes) {
        inner.shapes.append(shape);
        if (outer)
            outer->shapes.append(shape);
    }
    // The outer-only choice is given to the first engine alone.
    inner.outerOnly = choice.outerOnly;
    inner.compute(false, fitArcs);
    if (outer && !inner.cancelled())
        outer->compute(false, fitArcs);

    OffsetResults results;
    // Returning here leaves both results null, so a cancelled run hands the caller nothing to
    // free.
    if (inner.cancelled())
        return results;
    // For direction 0 the first engine did the outward work, so its result changes sides.
    if (direction == 0)
        results.outward = inner.result.release();
    else
        results.inward = inner.result.release();
    if (outer)
        results.outward = outer->result.release();
    return results;
}

bool recordOffset(const QList<Shape *> &selectionNow, const QList<Shape *> &results, const AppPrefs &prefs,
                  UndoManager &undo)
{
    // The steps below change the window's selection, which may be the list
    // given; the originals are the ones selected now.
    const QList<Shape *> selection = selectionNow;
    if (results.isEmpty())
        return false;
    QSet<ArrayShape *> owners;
    // A shape outside an array inserts null, which counts as an owner. Shapes from array A and
    // from none make two owners, so the results go to the top level.
    for (Shape *shape : selection)
        owners.insert(shape->owningArray);
    ArrayShape *target = owners.size() == 1 ? *owners.begin() : nullptr;

    undo.beginGroup();
    undo.setGroupName(tr("Offset shapes", "undo name for 'Offset Shapes'"));
    // The results are imported before the originals are deleted and before they are selected
    // themselves.
    undo.push(new UndoImportShape(results, tr("Offset", "undo name for 'Offset' single shape"), target));
    if (prefs.offsetDeleteOriginals)
        undo.push(new UndoDeleteShapes(selection, false, true));
    if (prefs.offsetSelectOutput)
        undo.push(new UndoChangeSelection(results));
    undo.endGroup();
    return true;
}

bool offsetSelection(const QList<Shape *> &selectionNow, const AppPrefs &prefs, UndoManager &undo)
{
    const QList<Shape *> selection = selectionNow;
    // The offsetter may open its dialogs here, and no cancel flag is passed.
    const uint8_t fitArcs = prefs.offsetOptimizeOutput ? 1 : 0;
    return recordOffset(selection, offsetShapes(selection, offsetChoiceOf(prefs), fitArcs, false).inOrder(), prefs,
                        undo);
}
