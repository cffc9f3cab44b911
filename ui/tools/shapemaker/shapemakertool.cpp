// The shape maker's life: regions in place of the sources at creation,
// picking while it lives, and at the end the user's shapes back in the
// drawing with any kept regions put in their place as one undo step.

#include "ui/tools/shapemaker/shapemakertool.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

// Swaps the selected shapes for the closed regions between their outlines, then swaps them back
// with a result when the tool ends. The constructor takes the sources out of the document and
// lists the region paths there instead. Mouse moves gather paths in picked, a release rebuilds
// those as merged, kept regions, and drawOverlay paints both kinds. No undo command is pushed
// before finish(). The document, regions, picked and outlines refer to the same path pointers, so
// a path that is deleted has to leave all four.
ShapeMakerTool::ShapeMakerTool(EditWindow *canvas) : UITool(canvas)
{
    document = appState().document;
    sources = currentSelection();
    // Only shapes the drawing lists at its top level can leave it and come
    // back to the same place; members of groups take no part.
    for (qsizetype i = sources.size() - 1; i >= 0; --i) {
        // Walking from the end keeps the indexes still to be visited valid after a removal.
        Shape *s = sources.at(i);
        if (!document || s->parent || !document->containsShape(s))
            sources.removeAt(i);
    }
    // The order matters: this call may drop more entries from sources, crossings are searched
    // between the pieces it makes, and regions are traced from crossing to crossing.
    collectPieces(sources);
    findCrossings();
    findRegions();
    if (document) {
        for (Shape *s : std::as_const(sources)) {
            // The predecessor is read before the removal, when earlier sources are already gone.
            // With X, A, B in the drawing and A, B selected, both record X; finish() goes
            // backwards, putting B after X and then A after X, which restores X, A, B.
            sourcePlaces.append(static_cast<Shape *>(s->prev));
            document->removeShape(s, false);
        }
        for (const ShapeMakerRegion &r : std::as_const(regions))
            document->addShape(r.path, false);
    }
    AppPrefs &prefs = canvasPrefs();
    savedFilledView = prefs.filledView;
    prefs.filledView = false;
}

ShapeMakerTool::~ShapeMakerTool()
{
    // Has to run before the base destructor, which deletes every region path still held, including
    // those finish() hands on.
    finish();
}

void ShapeMakerTool::finish()
{
    if (document && document == appState().document) {
        QList<Shape *> kept;
        for (ShapeMakerRegion &r : regions) {
            // Kept paths leave the document too, because the undo group below is what adds them
            // for good.
            document->removeShape(r.path, false);
            if (r.kept)
                kept.append(r.path);
            else
                delete r.path;
            // clearRegions() below deletes the paths regions still holds, so the pointer is
            // cleared for kept and deleted paths alike.
            r.path = nullptr;
        }
        // The drawing as it was before the tool...
        for (qsizetype i = sources.size() - 1; i >= 0; --i)
            document->insertShapeAfter(sources.at(i), false, sourcePlaces.at(i));
        // ...then the result in the sources' place, so one Undo gives them back.
        if (!kept.isEmpty()) {
            // With nothing kept no group is opened, and the drawing simply has its sources back.
            UndoManager *undo = appState().undoManager;
            undo->beginGroup();
            undo->setGroupName(QCoreApplication::translate("MainWindow", "Shape Maker"));
            undo->push(new UndoAddNewShapes(kept, nullptr, true));
            undo->push(new UndoDeleteShapes(sources, false, true));
            undo->push(new UndoChangeSelection(kept));
            undo->endGroup();
        }
    } else {
        // The drawing was replaced under the tool: the region paths went
        // with it, and the sources belong to nobody now.
        for (ShapeMakerRegion &r : regions)
            r.path = nullptr;
        // Without a document at creation this branch runs as well, but the constructor then
        // filtered out every source, so the list is empty.
        qDeleteAll(sources);
    }
    sources.clear();
    picked.clear();
    outlines.clear();
    clearRegions();
    canvasPrefs().filledView = savedFilledView;
    if (canvas && canvas->host())
        canvas->host()->recountLayerUse();
}

void ShapeMakerTool::mousePress(Point2 &)
{
    // From here on mouseMove adds to picked instead of replacing it; regions hovered at the press
    // stay in, which is how a click without a drag picks them.
    pressed = true;
}

void ShapeMakerTool::mouseMove(Point2 &point)
{
    if (!pressed) {
        QSet<PathShape *> hovered;
        for (const ShapeMakerRegion &r : std::as_const(regions)) {
            if (r.path->containsPoint(point, nullptr))
                hovered.insert(r.path);
        }
        // The same regions under the pointer show the same overlay.
        if (hovered != picked) {
            picked = std::move(hovered);
            LaserEvent::send(RepaintCanvas);
        }
        return;
    }
    for (const ShapeMakerRegion &r : std::as_const(regions)) {
        if (!picked.contains(r.path) && r.path->containsPoint(point, nullptr))
            picked.insert(r.path);
    }
}

void ShapeMakerTool::shapesChanged()
{
    // The cache is looked up by path pointer and view only, so a change of geometry would go
    // unnoticed without this.
    outlines.clear();
}

// Replaces the picked regions by new ones: copy their segments, merge neighbours, build the paths,
// then take the old paths out. Even a single picked region is rebuilt, which marks it as kept.
void ShapeMakerTool::mouseRelease(Point2 &)
{
    pressed = false;
    if (picked.isEmpty())
        return;
    QList<ShapeMakerRegion> fresh;
    for (const ShapeMakerRegion &r : std::as_const(regions)) {
        if (picked.contains(r.path)) {
            // The path stays null until the merging is done, so only final borders are built.
            ShapeMakerRegion copy;
            copy.segments = r.segments;
            copy.kept = true;
            fresh.append(copy);
        }
    }
    // Merge the first pair sharing a stretch, then look again from the start.
    bool merged = true;
    // Every merge takes one entry out of fresh, so n picked regions need at most n - 1 merges.
    // Three in a row become two, then one, and a last pass finds no pair and ends the loop.
    while (merged) {
        merged = false;
        for (qsizetype i = 0; i < fresh.size() && !merged; ++i) {
            for (qsizetype j = i + 1; j < fresh.size() && !merged; ++j) {
                const QList<ShapeMakerSegment> &si = fresh.at(i).segments;
                const QList<ShapeMakerSegment> &sj = fresh.at(j).segments;
                for (qsizetype a = 0; a < si.size() && !merged; ++a) {
                    for (qsizetype b = 0; b < sj.size() && !merged; ++b) {
                        if (shareStretch(si.at(a), sj.at(b))) {
                            mergeRegions(fresh[i], int(a), fresh[j], int(b));
                            fresh.removeAt(j);
                            merged = true;
                        }
                    }
                }
            }
        }
    }
    for (qsizetype k = fresh.size() - 1; k >= 0; --k) {
        ShapeMakerRegion &r = fresh[k];
        r.path = buildRegionPath(r);
        // Nothing left of a border (two regions made of the same stretches).
        if (r.path->prims.isEmpty()) {
            delete r.path;
            fresh.removeAt(k);
        }
    }
    for (const ShapeMakerRegion &r : std::as_const(fresh)) {
        if (document)
            document->addShape(r.path, false);
    }
    // Old paths are found through picked, so it may only be cleared after this loop.
    for (qsizetype k = regions.size() - 1; k >= 0; --k) {
        PathShape *path = regions.at(k).path;
        if (!picked.contains(path))
            continue;
        if (document)
            document->removeShape(path, false);
        delete path;
        regions.removeAt(k);
    }
    regions.append(fresh);
    picked.clear();
    // Outlines are keyed by address; an entry left for a deleted path could be taken for a later
    // path allocated at the same place.
    outlines.clear();
}

// Appends only points strictly inside the curve, in travel order; the caller adds the ends. Each
// level halves the curve and compares its middle with the middle of the chord. For (0,0), (0,4),
// (8,4), (8,0) these are (4,3) and (4,0), 3 pixels apart, so it splits.
void ShapeMakerTool::flattenCurve(const QPointF pts[4], int depth)
{
    const QPointF a1 = (pts[0] + pts[1]) / 2;
    const QPointF m = (pts[1] + pts[2]) / 2;
    const QPointF b2 = (pts[2] + pts[3]) / 2;
    const QPointF a2 = (a1 + m) / 2;
    const QPointF b1 = (m + b2) / 2;
    const QPointF mid = (a2 + b1) / 2;
    const QPointF chordMid = (pts[0] + pts[3]) / 2;
    const QPointF off = mid - chordMid;
    const QPointF span = pts[3] - pts[0];
    // Squared distance: 0.25 means half a pixel.
    const bool bent = off.x() * off.x() + off.y() * off.y() > 0.25;
    // A symmetric S-curve such as (0,0), (0,10), (10,-10), (10,0) has its middle (5,0) exactly on
    // the chord's middle and would pass as straight. The first level therefore also splits when
    // the ends are more than about 0.7 pixels apart.
    const bool split = bent || (depth == 0 && span.x() * span.x() + span.y() * span.y() > 0.5);
    // At the depth limit nothing is added; the middles appended by the levels above already
    // outline this stretch.
    if (bent && depth >= 6)
        return;
    if (!split) {
        scratch.append(mid);
        return;
    }
    const QPointF first[4] = {pts[0], a1, a2, mid};
    const QPointF second[4] = {mid, b1, b2, pts[3]};
    flattenCurve(first, depth + 1);
    scratch.append(mid);
    flattenCurve(second, depth + 1);
}

QPainterPath ShapeMakerTool::flattenedRegion(const PathShape *path, const QTransform &view)
{
    // All cached outlines belong to one view, so a pan or zoom discards them together.
    if (view != outlinesView) {
        outlines.clear();
        outlinesView = view;
    }
    auto kept = outlines.constFind(path);
    if (kept != outlines.cend())
        return *kept;
    ++flattenings;
    QPainterPath shape;
    scratch.clear();
    auto flush = [&] {
        for (const QPointF &p : std::as_const(scratch))
            shape.lineTo(p);
        scratch.clear();
    };
    auto mapped = [&](float x, float y) { return view.map(QPointF(x, y)); };
    int previousEnd = -1;
    for (const Prim &prim : path->prims) {
        const Vert &s = path->verts.at(prim.start);
        const Vert &e = path->verts.at(prim.end);
        // A primitive that does not start at the previous end vertex opens a new subpath.
        // Primitives 0-1, 1-2, 2-0, 3-4 move to vertices 0 and 3. Pending points are flushed first
        // so that they still join the old subpath.
        if (prim.start != previousEnd) {
            flush();
            shape.moveTo(mapped(s.x, s.y));
        }
        if (prim.isCubic()) {
            // Points are mapped before flattening, which keeps the tolerance in pixels at any
            // zoom. The handles are the start vertex's c0 and the end vertex's c1.
            const QPointF pts[4] = {mapped(s.x, s.y), mapped(s.c0x, s.c0y), mapped(e.c1x, e.c1y), mapped(e.x, e.y)};
            flattenCurve(pts, 0);
        }
        scratch.append(mapped(e.x, e.y));
        previousEnd = prim.end;
    }
    flush();
    outlines.insert(path, shape);
    return shape;
}

void ShapeMakerTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    const QBrush pickedBrush(QColor(255, 0, 0, 96));
    const QBrush keptBrush(QColor(128, 128, 255, 48));
    for (const ShapeMakerRegion &r : std::as_const(regions)) {
        PathShape *path = r.path;
        // Tested before flattening, so regions out of sight cost no subdivision.
        if (!path->bounds().intersects(visibleRect))
            continue;
        // Picked wins over kept, so a kept region under the pointer shows that it would be picked
        // again.
        if (picked.contains(path))
            painter->setBrush(pickedBrush);
        else if (r.kept)
            painter->setBrush(keptBrush);
        else
            continue;
        painter->drawPath(flattenedRegion(path, view));
    }
    painter->setBrush(QBrush());
}
