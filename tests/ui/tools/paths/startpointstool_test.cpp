/*
 * Clicks on vertices, edges and empty space with the start point tool active and checks the path's
 * startVertex and direction, the selection and the painted markers. A click near a vertex of the
 * selected path is about its start, and a click elsewhere is about the selection. A startVertex of
 * -1 stands for no start of its own. Changing a start adds no undo step, so the tests count the
 * ShapesEdited events instead.
 */
#include "ui/tools/draw/drawrig.h"

#include "model/shapes/groupshape.h"
#include "ui/tools/paths/startpointstool.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class StartRig : public DrawRig
{
public:
    StartRig() : DrawRig(ToolStartPoints) {}
    StartPointsTool *tool() const { return static_cast<StartPointsTool *>(DrawRig::tool()); }
    // An open path through the points, added to the document.
    PathShape *polyline(const QList<Point2> &points)
    {
        auto *p = new PathShape;
        for (const Point2 &q : points)
            p->verts.append(Vert(q.x, q.y));
        // One primitive fewer than there are points, so the path stays open; a single point gives
        // none.
        for (int i = 0; i + 1 < points.size(); ++i)
            p->prims.append(Prim(Prim::Line, i, i + 1));
        p->layer = defaultLayer();
        p->invalidate();
        appState().document->addShape(p, false);
        return p;
    }
    // Counts from the making of the rig, so the tests expect sums and not the effect of the last
    // click.
    int edits() const { return int(host->laserEvents.count(ShapesEdited)); }
    // The overlay over the whole widget.
    QImage overlay()
    {
        QImage image(canvas.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // The widget's rectangle is mapped back into design units. mapRect returns a normalised
        // rectangle, so width and height stay positive even where the view flips y.
        const QRectF all = canvas.viewTransform.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(canvas.size())));
        tool()->viewRect[0] = float(all.x());
        tool()->viewRect[1] = float(all.y());
        tool()->viewRect[2] = float(all.width());
        tool()->viewRect[3] = float(all.height());
        QPainter painter(&image);
        tool()->drawOverlay(&painter, canvas.viewTransform);
        return image;
    }
};

TEST(StartPointsTool, AnOpenPathStartsOnlyAtItsEndsAndAlwaysForward)
{
    StartRig rig;
    EXPECT_STREQ(rig.tool()->name(), "StartPoints");
    PathShape *p = rig.polyline({Point2(100, 100), Point2(150, 150), Point2(200, 100)});
    rig.select({p});
    rig.click(Point2(151, 149)); // the middle vertex
    // The click is about 1.4 from the middle vertex, yet an open path refuses it and the document
    // is not marked as edited.
    EXPECT_EQ(p->startVertex, -1);
    EXPECT_EQ(rig.edits(), 0);
    rig.click(Point2(199, 101), Qt::ShiftModifier); // the last one
    EXPECT_EQ(p->startVertex, 2);
    // Shift asks for the backward direction, which an open path does not take; it stays 0.
    EXPECT_EQ(p->direction, 0);
    EXPECT_EQ(rig.undoCount(), 0);
    EXPECT_EQ(rig.edits(), 1); // the document is marked modified
    EXPECT_EQ(rig.selected(), QList<Shape *>{p});
}

TEST(StartPointsTool, AClosedPathTakesAnyVertexShiftRunsBackwardCtrlResets)
{
    StartRig rig;
    PathShape *r = rig.rect(100, 100, 100, 50);
    rig.select({r});
    rig.click(Point2(202, 152), Qt::ShiftModifier); // vertex 2
    EXPECT_EQ(r->startVertex, 2);
    EXPECT_EQ(r->direction, 1);
    rig.click(Point2(101, 149)); // vertex 3
    EXPECT_EQ(r->startVertex, 3);
    EXPECT_EQ(r->direction, 0);
    // Sets the direction to 1 again after the plain click left it 0. Otherwise the check after the
    // Ctrl click could not tell a kept direction from a cleared one.
    rig.click(Point2(200, 100), Qt::ShiftModifier);
    rig.click(Point2(100, 150), Qt::ControlModifier);
    EXPECT_EQ(r->startVertex, -1);
    EXPECT_EQ(r->direction, 1); // left as it was
    EXPECT_EQ(rig.edits(), 4);
    EXPECT_EQ(rig.undoCount(), 0);
}

TEST(StartPointsTool, SelectionClicksFollowTheModifiersAndNeverDeselect)
{
    StartRig rig;
    PathShape *a = rig.rect(50, 50, 60, 60);
    PathShape *b = rig.rect(200, 50, 60, 60);
    auto *group = new GroupShape;
    PathShape *inner = rig.rect(50, 200, 60, 60);
    // rig.rect has already put the square into the document, so it is taken out before the group
    // gets it as a child.
    appState().document->removeShape(inner, false);
    group->addChild(inner, true);
    appState().document->addShape(group, false);
    const Point2 onA(80, 50), onB(230, 50), onGroup(80, 200); // mid-edges, far from vertices
    // The selection is what should be selected after the click, compared in order; each step
    // begins with the result of the one before.
    struct Step
    {
        Point2 at;
        Qt::KeyboardModifiers mods;
        QList<Shape *> selection;
    };
    const Step steps[] = {
        {onB, {}, {b}},
        {onA, Qt::ShiftModifier, {b, a}},
        {onA, Qt::ShiftModifier, {b, a}}, // already in: nothing
        {onA, Qt::ControlModifier, {b}},
        {onA, Qt::ControlModifier, {b, a}},
        {onB, Qt::ShiftModifier | Qt::ControlModifier, {a}},
        {Point2(350, 250), {}, {a}},                   // empty space keeps it
        {onA, Qt::ControlModifier, {a}},               // removing the last one keeps it too
        {onGroup, {}, {a}},                            // a group is never selected
        {onGroup, Qt::ShiftModifier, {a}},
    };
    for (const Step &s : steps) {
        rig.click(s.at, s.mods);
        EXPECT_EQ(rig.selected(), s.selection) << s.at.x << ", " << s.at.y << " " << int(s.mods);
    }
    EXPECT_EQ(a->startVertex, -1);
    EXPECT_EQ(b->startVertex, -1);
}

// The start's arrow is grey while the path has no start of its own and
// blue once it has one; places where it could start get dark red squares.
TEST(StartPointsTool, TheArrowShowsWhetherTheStartIsSet)
{
    StartRig rig;
    PathShape *r = rig.rect(100, 100, 100, 50);
    rig.select({r});
    // Counts the blue and the grey pixels in a box 25 wide and 17 high round p, on an overlay
    // painted afresh at each call.
    auto colourAt = [&](const Point2 &p) {
        const QImage image = rig.overlay();
        // The most saturated pixel within the arrow's reach.
        const QPoint c = rig.px(p);
        int blue = 0, grey = 0;
        for (int y = c.y() - 8; y <= c.y() + 8; ++y)
            for (int x = c.x() - 12; x <= c.x() + 12; ++x) {
                const QColor q = image.pixelColor(x, y);
                // White has equal channels and would otherwise count as grey.
                if (q == Qt::white)
                    continue;
                if (q.blue() > q.red() + 60)
                    ++blue;
                else if (std::abs(q.red() - q.blue()) < 30 && std::abs(q.red() - q.green()) < 30)
                    ++grey;
            }
        return std::pair<int, int>(blue, grey);
    };
    // With no start set, the arrow stands at vertex 0.
    const auto unset = colourAt(Point2(100, 100));
    EXPECT_GT(unset.second, 10);
    EXPECT_LT(unset.first, 5);
    rig.click(Point2(200, 150));
    const auto set = colourAt(Point2(200, 150));
    EXPECT_GT(set.first, 10);
    // Vertex 0 is now a possible start: a dark red square.
    const QColor square = rig.overlay().pixelColor(rig.px(Point2(100, 100)));
    EXPECT_GT(square.red(), square.blue() + 20) << square.red() << " " << square.green() << " " << square.blue();
}

TEST(StartPointsTool, AMultiPartPathShowsItsPartEndsAndNoArrow)
{
    StartRig rig;
    auto *p = new PathShape;
    for (const Point2 &q : {Point2(100, 100), Point2(150, 100), Point2(100, 200), Point2(150, 200)})
        p->verts.append(Vert(q.x, q.y));
    // No primitive joins vertex 1 to vertex 2, which makes two separate parts.
    p->prims.append(Prim(Prim::Line, 0, 1));
    p->prims.append(Prim(Prim::Line, 2, 3));
    p->layer = rig.defaultLayer();
    p->invalidate();
    appState().document->addShape(p, false);
    rig.select({p});
    const QImage image = rig.overlay();
    const QColor first = image.pixelColor(rig.px(Point2(100, 100)));
    // Vertex 0 is marked in green, unlike the other three part ends.
    EXPECT_GT(first.green(), first.red() + 40);
    for (const Point2 &q : {Point2(150, 100), Point2(100, 200), Point2(150, 200)}) {
        const QColor c = image.pixelColor(rig.px(q));
        EXPECT_GT(c.red(), c.green() + 40) << q.x << ", " << q.y;
    }
    // Squares of 8 pixels and nothing more: no arrow beyond them.
    EXPECT_EQ(image.pixelColor(rig.px(Point2(100, 100)) + QPoint(8, 0)), QColor(Qt::white));
}

} // namespace
