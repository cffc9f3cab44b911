#include "ui/canvas/canvasrig.h"

#include "model/undo/undoselectioncommands.h"
#include "ui/tools/uitoolwithguides.h"

#include <gtest/gtest.h>

namespace {

class GuidesTool : public UIToolWithGuides
{
public:
    explicit GuidesTool(EditWindow *canvas) : UIToolWithGuides(canvas) {}
    void mousePress(Point2 &) override {}
    void refresh() override {}
    void mouseMove(Point2 &) override {}
    void mouseRelease(Point2 &) override {}
    void drawOverlay(QPainter *, const QTransform &) override {}
    const char *name() const override { return "Guides"; }
};

} // namespace

TEST(AlignmentGuides, PointSearchOrderAndTies)
{
    CanvasRig rig; // 1 pixel per mm: "ObjSnap" 10 reaches 15 mm
    PathShape *first = rig.rect(100, 100, 40, 20);  // centre x 120, middle y 110
    PathShape *second = rig.rect(200, 200, 40, 20); // left 200, bottom 200
    AlignCandidate c;

    ASSERT_TRUE(findPointAlignment(Point2(123, 300), false, c));
    EXPECT_EQ(c.shape, first);
    EXPECT_EQ(c.point, Point2(120, 300)); // x matched, y kept
    EXPECT_EQ(c.kind, AlignXOnly);
    EXPECT_EQ(c.code, ((AlignCentre | AlignMiddle) << 4) | AlignCentre);
    EXPECT_FLOAT_EQ(c.distance, 3.0f);

    ASSERT_TRUE(findPointAlignment(Point2(205, 112), false, c));
    EXPECT_EQ(c.point, Point2(200, 110));
    EXPECT_EQ(c.kind, AlignBoth);
    EXPECT_EQ(c.code & 15, AlignLeft | AlignMiddle);
    EXPECT_EQ(c.shape, first); // its 2 beats the other's 5

    // Equal distances: the earlier shape, and on one shape the centre line
    // before the left before the right.
    PathShape *twin = rig.rect(100, 400, 40, 20);
    ASSERT_TRUE(findPointAlignment(Point2(121, 600), false, c));
    EXPECT_EQ(c.shape, first);
    (void)twin;
    PathShape *line = rig.line(Point2(300, 10), Point2(300, 30)); // left, centre and right at 300
    ASSERT_TRUE(findPointAlignment(Point2(302, 700), false, c));
    EXPECT_EQ(c.shape, line);
    EXPECT_EQ(c.code & 3, AlignCentre);

    // Hidden layers and, when asked, selected shapes offer nothing.
    line->layer->hide = true;
    first->setSelected(true);
    twin->setSelected(true);
    EXPECT_FALSE(findPointAlignment(Point2(302, 700), false, c));
    EXPECT_FALSE(findPointAlignment(Point2(123, 700), true, c));
    line->layer->hide = false;

    rig.prefs.setObjSnapEnabled(false);
    EXPECT_FALSE(findPointAlignment(Point2(302, 700), false, c));
    rig.prefs.setObjSnapEnabled(true);
    rig.prefs.setObjSnap(0);
    EXPECT_FALSE(findPointAlignment(Point2(302, 700), false, c));
    (void)second;
}

TEST(AlignmentGuides, BoxSearchNamesBothLines)
{
    CanvasRig rig;
    PathShape *other = rig.rect(100, 100, 40, 20); // x 100/120/140, y 100/110/120
    AlignCandidate c;
    // A box whose left edge (137) lies 3 from the other's right; its centre
    // (157) and right (177) lie near nothing.
    ASSERT_TRUE(findBoxAlignment(Rect2(137, 300, 40, 10), Point2(0, 0), c));
    EXPECT_EQ(c.shape, other);
    EXPECT_EQ(c.kind, AlignXOnly);
    EXPECT_EQ(c.point.x, 140.0f);
    EXPECT_EQ(c.code, (AlignLeft << 4) | AlignRight);
    // A narrow one: its centre (142) is nearer the other's right than its left is.
    ASSERT_TRUE(findBoxAlignment(Rect2(137, 300, 10, 10), Point2(0, 0), c));
    EXPECT_EQ(c.code, (AlignCentre << 4) | AlignRight);
    // Its top near the other's bottom.
    ASSERT_TRUE(findBoxAlignment(Rect2(500, 88, 10, 10), Point2(0, 0), c));
    EXPECT_EQ(c.code, (AlignTop << 4) | AlignBottom);
    // Selected shapes never offer lines to a moving selection.
    other->setSelected(true);
    EXPECT_FALSE(findBoxAlignment(Rect2(137, 300, 40, 10), Point2(0, 0), c));
}

TEST(AlignmentGuides, AcceptanceAgainstTheOrdinarySnap)
{
    CanvasRig rig;
    rig.rect(100, 100, 40, 20);
    GuidesTool tool(&rig.canvas);

    SnapResult grid;
    grid.kind = SnapGrid;
    grid.point = Point2(125, 300);
    Point2 p(123, 300);
    tool.alignPoint(true, false, grid, p);
    EXPECT_TRUE(tool.alignActive); // a grid snap always yields
    EXPECT_TRUE(tool.alignVertical);
    EXPECT_FALSE(tool.alignHorizontal);
    EXPECT_EQ(p.x, 120.0f);
    EXPECT_EQ(grid.point.x, 120.0f);
    EXPECT_TRUE(tool.changed);

    SnapResult vertex;
    vertex.kind = SnapVertex;
    vertex.point = Point2(123, 302); // 2 away, nearer than the 3 of the alignment
    p = Point2(123, 300);
    tool.changed = false;
    tool.alignPoint(true, false, vertex, p);
    EXPECT_FALSE(tool.alignActive);
    EXPECT_EQ(p, Point2(123, 300));
    EXPECT_TRUE(tool.changed);

    // Releasing Alt drops the guides at the next move.
    tool.alignPoint(true, false, grid, p);
    ASSERT_TRUE(tool.alignActive);
    tool.changed = false;
    tool.alignPoint(false, false, grid, p);
    EXPECT_FALSE(tool.alignActive);
    EXPECT_TRUE(tool.changed);
    tool.changed = false;
    tool.alignPoint(false, false, grid, p);
    EXPECT_FALSE(tool.changed);
}

TEST(AlignmentGuides, AlignBoxMovesTheSnapByTheBoxLine)
{
    CanvasRig rig;
    rig.rect(100, 100, 40, 20);
    PathShape *moving = rig.rect(200, 300, 40, 10);
    appState().undoManager->push(new UndoChangeSelection(QList<Shape *>{moving}));
    GuidesTool tool(&rig.canvas);
    SnapResult snap;
    // Moved by (-63, 0) the box's left edge is at 137, 3 from the other's right.
    const Point2 pointer(50, 50);
    tool.alignBox(true, snap, Point2(-63, 0), pointer);
    ASSERT_TRUE(tool.alignActive);
    EXPECT_EQ(tool.alignCode, AlignRight);
    EXPECT_FLOAT_EQ(snap.point.x, 50 - (137 - 140));
    EXPECT_FLOAT_EQ(tool.alignPosition.x, 140.0f);
}
