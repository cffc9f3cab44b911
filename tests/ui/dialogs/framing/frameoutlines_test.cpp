#include "ui/dialogs/framing/frameoutlines.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "support/linepath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

Point2 jump(float x, float y)
{
    return Point2(-x, -y);
}

using Outline = FrameOutlines::PathId;

// Shapes owned for the test; the outlines borrow them.
struct Design
{
    ~Design() { qDeleteAll(owned); }
    template<typename T> T *own(T *shape)
    {
        owned << shape;
        return shape;
    }
    QList<Shape *> owned;
};

} // namespace

// A group of a 20 x 20 square holding a 4 x 4 square: every contour holds
// both, the outermost contours, the bounds and the hulls only the outer one.
TEST(FrameOutlines, NestedShapesGiveInnerContoursOnlyWhereAsked)
{
    Design d;
    auto *group = d.own(new GroupShape);
    PathShape *outer = linePath(nullptr, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true);
    PathShape *inner = linePath(nullptr, {{18, 18}, {22, 18}, {22, 22}, {18, 22}}, true);
    group->addChild(outer, true);
    group->addChild(inner, true);
    FrameOutlines o;
    o.compute({outer, inner}, {}, Point2(0, 0));

    const FramePath outerLoop{jump(10, 10), {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    const FramePath innerLoop{jump(18, 18), {22, 18}, {22, 22}, {18, 22}, {18, 18}};
    EXPECT_EQ(o.path(Outline::ContourOuter), outerLoop);
    EXPECT_EQ(o.path(Outline::ContourAll), outerLoop + innerLoop);
    EXPECT_EQ(o.path(Outline::BoundsEach), outerLoop);
    // The hull starts at its largest x (largest y among those) and ends on
    // its first point twice.
    EXPECT_EQ(o.path(Outline::HullEach),
              (FramePath{jump(30, 30), {30, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 30}, {30, 30}}));
    EXPECT_EQ(o.path(Outline::BoundsAll), (FramePath{{10, 10}, {30, 10}, {30, 30}, {10, 30}}));
    EXPECT_EQ(o.path(Outline::HullAll), (FramePath{{30, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 30}}));
    EXPECT_TRUE(o.path(Outline::ContourTool).isEmpty());
    EXPECT_EQ(o.jobBounds, Rect2(10, 10, 20, 20));
    EXPECT_EQ(o.topLevel, QList<Shape *>{group});
}

// An open line is traced there and back; a first point at x = 0 is a jump
// to -0.0, which reads as a traced move; a tool layer's outline begins with
// a jump and a traced move to the same point.
TEST(FrameOutlines, OpenLinesZeroXAndToolLayers)
{
    Design d;
    CutSetting tool;
    tool.subLayers = {CutSubLayer()};
    tool.subLayers.first().type = CutType_Tool;
    PathShape *line = d.own(linePath(nullptr, {{40, 5}, {50, 5}}, false));
    PathShape *edge = d.own(linePath(&tool, {{0, 2}, {3, 2}, {3, 4}}, true));
    FrameOutlines o;
    o.compute({line, edge}, {}, Point2(0, 0));

    // Nearest first from (0, 0): the edge, then the line.
    const FramePath &all = o.path(Outline::ContourAll);
    ASSERT_EQ(all.size(), 4 + 3);
    EXPECT_TRUE(std::signbit(all.first().x));
    EXPECT_FALSE(all.first().x < 0.0f) << "a jump to x = 0 is read as a traced move";
    EXPECT_EQ(all.first().y, -2.0f);
    EXPECT_EQ(all.mid(4), (FramePath{jump(40, 5), {50, 5}, {40, 5}}));
    EXPECT_EQ(o.path(Outline::ContourTool), (FramePath{jump(0, 2), {0, 2}, {3, 2}, {3, 4}, {0, 2}}));
}

// Shapes standing moved by (3, 4) are kept where they were: traced points
// shift by minus the offset, jumps (stored negated) by plus it, and so do
// the job bounds.
TEST(FrameOutlines, MovedShapesAreKeptWhereTheyWere)
{
    Design d;
    PathShape *square = d.own(linePath(nullptr, {{13, 14}, {23, 14}, {23, 24}, {13, 24}}, true));
    FrameOutlines o;
    o.compute({square}, {}, Point2(3, 4));
    EXPECT_EQ(o.path(Outline::BoundsEach), (FramePath{jump(10, 10), {20, 10}, {20, 20}, {10, 20}, {10, 10}}));
    EXPECT_EQ(o.path(Outline::BoundsAll), (FramePath{{10, 10}, {20, 10}, {20, 20}, {10, 20}}));
    EXPECT_EQ(o.jobBounds, Rect2(10, 10, 10, 10));
}

// A skipped shape is framed, but its top-level shape is not moved; an
// empty list leaves everything as it was.
TEST(FrameOutlines, SkippedShapesAreFramedButNotMovedAndAnEmptyListKeepsAll)
{
    Design d;
    auto *group = d.own(new GroupShape);
    PathShape *kept = linePath(nullptr, {{1, 1}, {2, 1}, {2, 2}}, true);
    group->addChild(kept, true);
    PathShape *copy = d.own(linePath(nullptr, {{5, 1}, {6, 1}, {6, 2}}, true));
    FrameOutlines o;
    o.compute({kept, copy}, {copy}, Point2(0, 0));
    EXPECT_EQ(o.topLevel, QList<Shape *>{group});
    EXPECT_EQ(o.path(Outline::ContourAll).size(), 8);
    EXPECT_EQ(o.jobBounds, Rect2(1, 1, 5, 1));

    const FramePath before = o.path(Outline::ContourAll);
    o.compute({}, {}, Point2(0, 0));
    EXPECT_EQ(o.path(Outline::ContourAll), before);
    EXPECT_EQ(o.topLevel, QList<Shape *>{group});
    EXPECT_EQ(o.jobBounds, Rect2(1, 1, 5, 1));
    EXPECT_EQ(o.paths.size(), 2);
}

// Nearest first point from (0, 0), strictly nearer wins, the earliest of
// equals stays; each search starts where the last path ended; an empty
// path keeps its place.
TEST(FrameOutlines, OrderPathsIsAGreedyWalkFromTheOrigin)
{
    FrameOutlines o;
    auto add = [&](std::vector<Point2> pts) {
        o.paths << linePath(nullptr, pts, false);
        return o.paths.last();
    };
    PathShape *far = add({{50, 0}, {51, 0}});
    PathShape *empty = add({});
    PathShape *tieA = add({{3, 4}, {30, 30}}); // 25 from the origin
    PathShape *tieB = add({{4, 3}, {4, 50}});  // also 25, but later
    PathShape *next = add({{31, 31}, {40, 40}});
    o.orderPaths();
    // From (0, 0): tieA; from (30, 30): next (2); from (40, 40): far (1700
    // against tieB's 2665); then tieB; the empty path is left at the end.
    EXPECT_EQ(o.paths, (QList<PathShape *>{tieA, next, far, tieB, empty}));
}

// Of equally near first points the earliest in the list as the swaps leave
// it wins, not the earliest as collected: the first step swaps c to the
// front and a behind b, and from (10, 10) a and b are both 200 away.
TEST(FrameOutlines, OrderPathsBreaksTiesByThePlaceAfterTheSwaps)
{
    FrameOutlines o;
    PathShape *a = linePath(nullptr, {{20, 0}, {20, 1}}, false);
    PathShape *b = linePath(nullptr, {{0, 20}, {1, 20}}, false);
    PathShape *c = linePath(nullptr, {{1, 0}, {10, 10}}, false);
    o.paths << a << b << c;
    o.orderPaths();
    EXPECT_EQ(o.paths, (QList<PathShape *>{c, b, a}));
}

namespace {

// The walk as written plainly, every remaining path at every step.
void orderPathsPlainly(QList<PathShape *> &paths)
{
    Point2 current(0.0f, 0.0f);
    const qsizetype n = paths.size();
    for (qsizetype i = 0; i < n; ++i) {
        float best = 1e26f;
        qsizetype chosen = -1;
        for (qsizetype j = i; j < n; ++j) {
            const PathShape *p = paths.at(j);
            if (p->prims.isEmpty() || p->verts.isEmpty())
                continue;
            const Point2 first = p->vertexPoint(p->prims.first().start);
            const float dx = first.x - current.x, dy = first.y - current.y;
            const float d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                chosen = j;
            }
        }
        if (chosen < 0)
            continue;
        paths.swapItemsAt(i, chosen);
        const PathShape *p = paths.at(i);
        current = p->vertexPoint(p->prims.last().end);
    }
}

// How a random design places the paths' first and last points.
enum class Layout {
    Spread,     // anywhere on a bed, a little below zero too
    Lattice,    // small whole numbers: many equal distances and shared points
    Stacked,    // a quarter of the points on one spot
    Clusters,   // tight clusters far apart
    FarApart,   // up to 1e15 away: squared distances past the search start
    Tiny,       // below the smallest normal float: squares round to zero
    Mixed,      // all of the above with empty and non-finite paths among them
};

float coordinate(Layout layout, std::mt19937 &rng)
{
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto whole = [&](int lo, int hi) { return float(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    switch (layout) {
    case Layout::Spread:
        return uniform(-50.0f, 1000.0f);
    case Layout::Lattice:
        return whole(-3, 3);
    case Layout::Stacked:
        return whole(0, 1) ? 7.0f : uniform(0.0f, 100.0f);
    case Layout::Clusters:
        return whole(0, 3) * 1.0e6f + whole(0, 40) * 0.125f;
    case Layout::FarApart:
        return whole(-1, 1) * std::pow(10.0f, whole(0, 15)) + whole(0, 2);
    case Layout::Tiny:
        return whole(-4, 4) * 1.0e-41f;
    case Layout::Mixed:
        break;
    }
    return coordinate(Layout(std::uniform_int_distribution<int>(0, 5)(rng)), rng);
}

PathShape *randomPath(Layout layout, std::mt19937 &rng)
{
    auto *p = new PathShape;
    const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
    if (layout == Layout::Mixed && kind == 0)
        return p; // nothing at all
    if (layout == Layout::Mixed && kind == 1) {
        p->verts.append(Vert(1, 1)); // a vertex but no primitive
        return p;
    }
    if (layout == Layout::Mixed && kind == 2) {
        p->prims.append(Prim(Prim::Line, 0, 1)); // a primitive but no vertex
        return p;
    }
    const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), -0.0f};
    // Now and then infinite, undefined or minus zero: one in oneIn, never
    // at 0.
    auto value = [&](int oneIn) {
        if (oneIn > 0 && std::uniform_int_distribution<int>(1, oneIn)(rng) == 1)
            return special[std::uniform_int_distribution<int>(0, 3)(rng)];
        return coordinate(layout, rng);
    };
    const int often = layout == Layout::Mixed ? 30 : 0, rarely = layout == Layout::Mixed ? 2000 : 0;
    const Vert start(value(often), value(often));
    p->verts.append(start);
    const int shape = std::uniform_int_distribution<int>(0, 2)(rng);
    if (shape == 0) {
        // Closed: ends where it starts.
        p->verts.append(Vert(value(0), value(0)));
        p->prims.append(Prim(Prim::Line, 0, 1));
        p->prims.append(Prim(Prim::Line, 1, 0));
    } else {
        // Open, its last primitive not ending on the last vertex every time.
        p->verts.append(Vert(value(0), value(0)));
        p->verts.append(Vert(value(rarely), value(rarely)));
        p->prims.append(Prim(Prim::Line, 0, 1));
        p->prims.append(Prim(Prim::Line, 1, shape == 1 ? 2 : 0));
    }
    return p;
}

} // namespace

// The ordering search gives the plain walk's order exactly, on designs that
// make its distances tie, underflow, overflow or stop short.
TEST(FrameOutlines, OrderPathsMatchesThePlainWalk)
{
    const Layout layouts[] = {Layout::Spread,   Layout::Lattice, Layout::Stacked,  Layout::Clusters,
                              Layout::FarApart, Layout::Tiny,    Layout::Mixed};
    const int sizes[] = {0, 1, 2, 3, 17, 200, 700};
    for (Layout layout : layouts) {
        for (int size : sizes) {
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", " << size << " paths, seed " << seed);
                std::mt19937 rng(seed * 7919u + unsigned(size));
                FrameOutlines o;
                for (int k = 0; k < size; ++k)
                    o.paths << randomPath(layout, rng);
                QList<PathShape *> expected = o.paths;
                orderPathsPlainly(expected);
                o.orderPaths();
                ASSERT_EQ(o.paths, expected);
            }
        }
    }
}

// Images: by their rectangle when image bounds is off or nothing can be
// traced, else by the traced outline of their dark content, placed on the
// image.
TEST(FrameOutlines, ImagesAreFramedByTheirContentWhenAsked)
{
    ProjectDocument document;
    ProjectDocument *was = appState().document;
    appState().document = &document;
    BitmapPrefs prefs;
    prefs.present = true;
    BitmapShape::setPrefsReader([&] { return prefs; });

    QImage picture(40, 40, QImage::Format_Grayscale8);
    picture.fill(255);
    for (int y = 10; y < 30; ++y)
        for (int x = 4; x < 20; ++x)
            picture.scanLine(y)[x] = 0;
    QImage blank(40, 40, QImage::Format_Grayscale8);
    blank.fill(255);
    {
        BitmapShape image, empty;
        ASSERT_TRUE(image.setImage(picture, false, false, false));
        ASSERT_TRUE(empty.setImage(blank, false, false, false));
        const Rect2 box = image.bounds();
        const Rect2 emptyBox = empty.bounds();
        ASSERT_GT(box.width, 0.0f);

        FrameOutlines o;
        o.compute({&image}, {}, Point2(0, 0));
        EXPECT_EQ(o.jobBounds, box);

        o.imageBounds = true;
        o.compute({&empty}, {}, Point2(0, 0));
        EXPECT_EQ(o.jobBounds, emptyBox) << "nothing to trace: the rectangle";

        o.compute({&image}, {}, Point2(0, 0));
        // Columns 4 to 19 of 40, rows 10 to 29: x lies left of the middle.
        const float px = box.width / 40.0f;
        EXPECT_NEAR(o.jobBounds.x, box.x + 4 * px, px);
        EXPECT_NEAR(o.jobBounds.width, 16 * px, px);
        EXPECT_NEAR(o.jobBounds.height, 20 * px, px);
        EXPECT_NEAR(o.jobBounds.y + o.jobBounds.height / 2, box.y + box.height / 2, px);
    }
    BitmapShape::setPrefsReader({});
    appState().document = was;
}
