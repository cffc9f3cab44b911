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

bool offsetSelection(const QList<Shape *> &selectionNow, const AppPrefs &prefs, UndoManager &undo)
{
    // The steps below change the window's selection, which may be the list
    // given; the originals are the ones selected now.
    const QList<Shape *> selection = selectionNow;
    const int direction = prefs.offsetDirection;
    ShapeOffsetter inner; // A: the first engine, inward for directions 1 and 2
    inner.distance = prefs.offsetDistance;
    inner.cornerStyle = prefs.offsetCorners;
    std::unique_ptr<ShapeOffsetter> outer; // B: the outward half of "both"
    if (direction == 2) {
        outer = std::make_unique<ShapeOffsetter>();
        outer->distance = prefs.offsetDistance;
        outer->cornerStyle = prefs.offsetCorners;
    }
    if (direction == 1 || direction == 2)
        inner.distance = -inner.distance;

    QSet<ArrayShape *> owners;
    for (Shape *shape : selection) {
        inner.shapes.append(shape);
        if (outer)
            outer->shapes.append(shape);
        owners.insert(shape->owningArray);
    }

    const uint8_t fitArcs = prefs.offsetOptimizeOutput ? 1 : 0;
    inner.outerOnly = prefs.offsetOuterOnly;
    inner.compute(false, fitArcs);
    if (outer)
        outer->compute(false, fitArcs);

    QList<Shape *> results;
    if (inner.result)
        results.append(inner.result.release());
    if (outer && outer->result)
        results.append(outer->result.release());
    if (results.isEmpty())
        return false;
    ArrayShape *target = owners.size() == 1 ? *owners.begin() : nullptr;

    undo.beginGroup();
    undo.setGroupName(tr("Offset shapes", "undo name for 'Offset Shapes'"));
    undo.push(new UndoImportShape(results, tr("Offset", "undo name for 'Offset' single shape"), target));
    if (prefs.offsetDeleteOriginals)
        undo.push(new UndoDeleteShapes(selection, false, true));
    if (prefs.offsetSelectOutput)
        undo.push(new UndoChangeSelection(results));
    undo.endGroup();
    return true;
}
