// Clones a grid array's sources once per cell but the first, and deletes the
// copies after dropping their entries from the open document's link table.

#include "model/shapes/arraybuilder.h"

#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/gridarraysettings.h"
#include "model/shapes/shapecloneset.h"
#include "model/shapes/shapehost.h"

qint64 ArrayBuilder::shapesIn(const QList<Shape *> &shapes)
{
    qint64 n = 0;
    for (const Shape *s : shapes) {
        if (!s)
            continue;
        ++n;
        // A group counts itself plus its content: a lone shape and a group of three give 1 + 1 + 3
        // = 5.
        if (s->type() == ShapeType::Group)
            n += static_cast<const GroupShape *>(s)->totalChildCount();
    }
    return n;
}

qint64 ArrayBuilder::copyCount(const GridArraySettings &settings, bool selectedOnly)
{
    // One count must reach 2 and neither may be below 1, so two negative counts cannot multiply
    // into a plausible size.
    if ((settings.numCols < 2 && settings.numRows < 2) || settings.numCols < 1 || settings.numRows < 1)
        return 0;
    QList<Shape *> toCopy;
    for (Shape *s : std::as_const(settings.generatorSources))
        if (!selectedOnly || s->isSelected())
            toCopy.append(s);
    // Widened before multiplying, so large counts do not overflow 32 bits. A 3 x 2 grid of two
    // lone shapes gives (6 - 1) * 2 = 10.
    return (qint64(settings.numCols) * settings.numRows - 1) * shapesIn(toCopy);
}

bool ArrayBuilder::rebuild(GridArraySettings &settings, bool selectedOnly)
{
    // The caller must have filled generatorSources. On failure the old copies stay, but the
    // placements are already empty.
    if (!ArrayShape::computeCopies(settings))
        return false;
    clearCopies(settings);

    // Starts one step up, as the sources themselves fill the first cell: with incAmount 2, the
    // clones of a 2 x 2 grid get 2, 4 and 6.
    int32_t counter = settings.incAmount;
    ShapeCloneSet set;
    if (settings.copyOperations)
        set.cloneObserver = settings.cloneObserver;

    QList<Shape *> toCopy;
    for (Shape *s : std::as_const(settings.generatorSources)) {
        if (!selectedOnly || s->isSelected())
            toCopy.append(s);
    }

    for (qsizetype r = 0; r < settings.placements.size(); ++r) {
        const QList<Matrix2> &row = settings.placements[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (r == 0 && c == 0)
                continue;
            set.cloneShapes(toCopy, settings.incVariableText ? counter : 0);
            set.relinkClones();
            for (Shape *clone : std::as_const(set.clones)) {
                clone->setTransform(clone->transform * row[c]);
                settings.copies.append(clone);
            }
            counter += settings.incAmount;
        }
    }
    return true;
}

void ArrayBuilder::clearCopies(GridArraySettings &settings)
{
    ShapeHost *doc = currentShapeHost();
    // Taken out first: deleting a copy may reach code that reads the list.
    const QList<Shape *> copies = std::exchange(settings.copies, {});
    for (Shape *copy : copies) {
        // The table holds bare pointers, so the entries must go while the copy and its group
        // members can still be walked.
        if (doc)
            doc->removeShapeLinksRecursive(copy);
        delete copy;
    }
}
