// Spacing or counting tabs along each world-path piece of a layer, skipping
// the pieces the containment tree finds inside others when asked.

#include "model/shapes/tabgenerator.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/pathwalker.h"

#include <cmath>

TabGenerator::~TabGenerator()
{
    // pieces holds raw pointers, so nothing else would free them.
    clearPieces();
}

void TabGenerator::clearPieces()
{
    // owners is keyed by the deleted pieces, so it is emptied together with the list; otherwise
    // its keys would dangle.
    qDeleteAll(pieces);
    pieces.clear();
    owners.clear();
}

QList<Point2> TabGenerator::placeTabs(PathShape *piece, float step, float offset,
                                      const Matrix2 &inverse)
{
    QList<Point2> points;
    PathWalker walker;
    walker.setShape(piece);
    // With offset 0 the start point itself gets a tab and the first move is a whole step. With
    // step 25 and offset 12.5 the points lie at 12.5, 37.5, 62.5 and so on.
    if (offset == 0.0f)
        points.append(inverse.map(walker.position()));
    bool moved = walker.advance(offset > 0.0f ? offset : step, false);
    // Ends only when advance reports no further move, so step must be positive; run checks that
    // before calling.
    while (moved) {
        points.append(inverse.map(walker.position()));
        moved = walker.advance(step, false);
    }
    return points;
}

void TabGenerator::run()
{
    if (!layer)
        return;
    // Overwrites the spacing and count members on every run, so values set on them beforehand have
    // no effect; skipInner is left to the caller.
    const TabSettings rec = layer->tabSettingsInUse();
    useSpacing = rec.tabsUseSpacing;
    spacing = rec.tabSpacing;
    count = rec.tabCount;
    countMax = rec.tabCountMax;
    limitMax = rec.limitMaxTabs;

    // Cleared before the settings are checked, so unusable settings leave the shapes without tabs
    // instead of with old ones.
    for (Shape *s : std::as_const(shapes))
        s->activeTabs().clear();
    // Written as a negated comparison so that a NaN spacing is refused too.
    if (useSpacing ? !(spacing > 0.0f) : count < 1)
        return;

    clearPieces();
    for (Shape *s : std::as_const(shapes)) {
        QList<Shape *> found;
        // The collected shapes belong to this run: paths are kept in pieces until clearPieces,
        // others are deleted at once.
        Shape::collectWorldPaths(s, found, outputTolerance());
        for (Shape *w : std::as_const(found)) {
            if (w->type() != ShapeType::Path) {
                delete w;
                continue;
            }
            auto *piece = static_cast<PathShape *>(w);
            pieces.append(piece);
            // One shape may yield several pieces, which is why tabs are appended to the owner
            // below rather than assigned.
            owners.insert(piece, s);
        }
    }

    // Freed with this scope, whichever way the loop below ends.
    PathTree tree;
    if (skipInner) {
        QList<Shape *> list;
        list.reserve(pieces.size());
        for (PathShape *p : std::as_const(pieces))
            list.append(p);
        tree.build(list, false, false, true, nullptr, 0, 0);
    }

    for (PathShape *piece : std::as_const(pieces)) {
        Shape *owner = owners.value(piece);
        if (!owner)
            continue;
        // A piece the tree does not know gives a null node and counts as an outer one, so it still
        // gets tabs.
        const PathTreeNode *node = skipInner ? tree.nodeByShape.value(piece) : nullptr;
        const bool inner = node && node->depth > 0;
        // An empty piece has nowhere to put tabs; the owner's other pieces
        // and the other shapes still get theirs.
        if (piece->prims.isEmpty()) {
            owner->flags.setState(ShapeFlags::Changed, false);
            continue;
        }
        if (!inner) {
            float step = spacing;
            float offset = 0.0f;
            if (!useSpacing) {
                // Counted tabs sit in the middle of equal stretches: length 100 with count 4 gives
                // step 25 and offset 12.5, so tabs at 12.5, 37.5, 62.5 and 87.5.
                const float length = float(piece->length(nullptr));
                step = length / float(count);
                if (!(step > 0.0f))
                    continue;
                offset = step / 2.0f;
            } else if (count > 1 || limitMax) {
                const float length = float(piece->length(nullptr));
                // Rounding up keeps the gaps no wider than asked: length 95 at spacing 30 gives 4
                // tabs, 23.75 apart. count is the minimum and wins over a smaller countMax, since
                // the maximum is tested only when the minimum did not apply.
                int number = int(std::ceil(length / spacing));
                if (number < count)
                    number = count;
                else if (limitMax && number > countMax)
                    number = countMax;
                // Guards the division; a number of 0 keeps the plain spacing, starting at the
                // piece's first point.
                if (number > 0) {
                    step = length / float(number);
                    if (!(step > 0.0f))
                        continue;
                    offset = step / 2.0f;
                }
            }
            // Pieces lie in world coordinates but tabs are stored in the owner's own, so the
            // points go back through its inverse.
            const Matrix2 inverse = owner->globalTransform().inverted();
            owner->activeTabs().append(placeTabs(piece, step, offset, inverse));
        }
        owner->setActiveTabsManual(false);
        owner->flags.setState(ShapeFlags::Changed, false);
    }
}
