// Closing gaps on baked copies, so the paths in the document stay as they are
// until the replacement step takes them out.

#include "geometry/cleanup/shapecloser.h"

#include "app/core/appstate.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoreplaceshapes.h"

#include <QCoreApplication>

#include <cmath>

bool ShapeCloser::run(float tolerance, bool moveEnds)
{
    found = 0;
    closed = 0;
    // What the list named belongs to the previous run's undo step.
    results.clear();
    if (input.isEmpty())
        return false;

    for (PathShape *path : std::as_const(input)) {
        if (!path) {
            results.append(nullptr);
            continue;
        }
        ++found;
        // The replacement step exchanges top-level shapes only: a path inside
        // a group would be unlinked from a list it is not in. A NaN tolerance
        // would let every gap through.
        if (path->parent || std::isnan(tolerance)) {
            results.append(nullptr);
            continue;
        }
        PathShape *copy = path->clone();
        copy->owningArray = path->owningArray;
        copy->bakeTransform(1);
        if (!copy->closeGaps(tolerance, moveEnds)) {
            delete copy;
            results.append(nullptr);
            continue;
        }
        results.append(copy);
        ++closed;
    }
    if (closed == 0)
        return false;

    QList<Shape *> oldShapes;
    QList<Shape *> newShapes;
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (!results.at(i))
            continue;
        oldShapes.append(input.at(i));
        newShapes.append(results.at(i));
    }
    appState().undoManager->push(new UndoReplaceShapes(
        oldShapes, newShapes, QCoreApplication::translate("ShapeCloser", "Close Shapes")));
    return true;
}
