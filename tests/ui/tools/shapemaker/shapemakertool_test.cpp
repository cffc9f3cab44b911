// The shape maker driven as the user drives it: picking by hover, click and
// drag, the overlay, and every ending with the user's shapes recoverable.

#include "tests/ui/tools/shapemaker/shapemakerrig.h"

#include "model/undo/undomanager.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Circles A and B of radius 40, 50 apart: crescent A, lens, crescent B.
const Point2 kCrescentA(125, 150);
const Point2 kLens(175, 150);
const Point2 kCrescentB(225, 150);

struct TwoCircles
{
    ShapeMakerRig rig;
    PathShape *a = rig.circle(150, 150, 40);
    PathShape *between = rig.add(makePolygon({{10, 10}, {20, 10}, {20, 20}}));
    PathShape *b = rig.circle(200, 150, 40);

    int layerUse() { return rig.defaultLayer()->useCount; }
};

bool sameColour(QRgb pixel, const QColor &want, int tol = 3)
{
    const QColor c = QColor::fromRgba(pixel);
    return std::abs(c.red() - want.red()) <= tol && std::abs(c.green() - want.green()) <= tol
           && std::abs(c.blue() - want.blue()) <= tol && std::abs(c.alpha() - want.alpha()) <= tol;
}

QImage overlay(ShapeMakerRig &rig)
{
    QImage image(rig.canvas.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    UITool *tool = rig.DrawRig::tool();
    tool->visibleRect = Rect2(0, 0, 400, 300);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    tool->drawOverlay(&painter, rig.canvas.viewTransform);
    EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
    return image;
}

} // namespace

TEST(ShapeMakerTool, TheLensKeptReplacesBothCirclesAsOneUndoStep)
{
    TwoCircles f;
    const int use = f.layerUse();
    ShapeMakerTool *tool = f.rig.make({f.a, f.b});
    ASSERT_STREQ(tool->name(), "ShapeMaker");
    // The regions are shown in the sources' place.
    EXPECT_EQ(tool->regions.size(), 3);
    EXPECT_EQ(f.rig.shapes().size(), 4);
    EXPECT_FALSE(f.rig.shapes().contains(f.a));
    EXPECT_FALSE(f.rig.shapes().contains(f.b));

    f.rig.pick(kLens);
    f.rig.host->selectTool(ToolSelection);

    const QList<Shape *> after = f.rig.shapes();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], f.between);
    auto *lens = static_cast<PathShape *>(after[1]);
    EXPECT_TRUE(lens->containsPoint(kLens, nullptr));
    EXPECT_FALSE(lens->containsPoint(kCrescentA, nullptr));
    EXPECT_EQ(f.rig.selected(), QList<Shape *>{lens});
    // The sources give their use back; the lens is on the current layer.
    EXPECT_EQ(f.layerUse(), use - 2);
    EXPECT_EQ(lens->layer, f.rig.currentLayer());
    EXPECT_EQ(f.rig.currentLayer()->useCount, 1);
    EXPECT_EQ(f.rig.host->count("recountLayerUse"), 1);

    // One Undo brings the circles back where they were, the lens goes.
    UndoManager *undo = appState().undoManager;
    EXPECT_EQ(undo->undoName(), "Shape Maker");
    undo->undo();
    EXPECT_EQ(f.rig.shapes(), (QList<Shape *>{f.a, f.between, f.b}));
    EXPECT_EQ(f.layerUse(), use);
    EXPECT_EQ(f.rig.currentLayer()->useCount, 0);
    undo->redo();
    EXPECT_EQ(f.rig.shapes(), (QList<Shape *>{f.between, lens}));
    EXPECT_EQ(f.rig.selected(), QList<Shape *>{lens});
    undo->undo();
    EXPECT_EQ(f.rig.shapes(), (QList<Shape *>{f.a, f.between, f.b}));
}

TEST(ShapeMakerTool, EndingWithNothingKeptPutsTheShapesBackAndRecordsNothing)
{
    {
        TwoCircles f;
        const int use = f.layerUse();
        f.rig.make({f.a, f.b});
        // Hovering picks, but a release on empty canvas keeps nothing.
        f.rig.moveTo(kLens);
        f.rig.pick(Point2(350, 50));
        f.rig.host->selectTool(ToolSelection);
        EXPECT_EQ(f.rig.shapes(), (QList<Shape *>{f.a, f.between, f.b}));
        EXPECT_EQ(f.rig.selected(), (QList<Shape *>{f.a, f.b}));
        EXPECT_FALSE(appState().undoManager->canUndo());
        EXPECT_EQ(f.layerUse(), use);
    }
    {
        // A drag still held when the tool goes: its picks are not kept.
        TwoCircles f;
        f.rig.make({f.a, f.b});
        f.rig.moveTo(kCrescentA);
        f.rig.press(kCrescentA);
        f.rig.moveTo(kLens);
        f.rig.host->selectTool(ToolSelection);
        EXPECT_EQ(f.rig.shapes(), (QList<Shape *>{f.a, f.between, f.b}));
        EXPECT_FALSE(appState().undoManager->canUndo());
        f.rig.release(kLens);
    }
    {
        // Shapes that do not cross: nothing to pick, nothing lost.
        ShapeMakerRig rig;
        PathShape *lone = rig.circle(100, 100, 20);
        ShapeMakerTool *tool = rig.make({lone});
        EXPECT_TRUE(tool->regions.isEmpty());
        EXPECT_TRUE(rig.shapes().isEmpty());
        rig.host->selectTool(ToolSelection);
        EXPECT_EQ(rig.shapes(), QList<Shape *>{lone});
    }
}

TEST(ShapeMakerTool, DraggingAcrossNeighboursMergesThemAndRegionsTouchingAtAPointStaySeparate)
{
    {
        TwoCircles f;
        ShapeMakerTool *tool = f.rig.make({f.a, f.b});
        f.rig.moveTo(kCrescentA);
        f.rig.drag(kCrescentA, kLens);
        // Crescent and lens are one region now: disc A, the shared arc gone.
        ASSERT_EQ(tool->regions.size(), 2);
        const ShapeMakerRegion &merged = tool->regions.last();
        EXPECT_TRUE(merged.kept);
        EXPECT_NEAR(std::abs(outlineArea(merged.path)), 3.14159265 * 1600, 5.0);
        f.rig.host->selectTool(ToolSelection);
        ASSERT_EQ(f.rig.shapes().size(), 2);
        auto *disc = static_cast<PathShape *>(f.rig.shapes().last());
        EXPECT_TRUE(disc->isClosed());
        EXPECT_TRUE(disc->containsPoint(kLens, nullptr));
        EXPECT_TRUE(disc->containsPoint(kCrescentA, nullptr));
        EXPECT_FALSE(disc->containsPoint(kCrescentB, nullptr));
    }
    {
        // The crescents meet only at the crossings: a drag round the lens
        // keeps both, each its own shape.
        TwoCircles f;
        ShapeMakerTool *tool = f.rig.make({f.a, f.b});
        f.rig.moveTo(kCrescentA);
        f.rig.press(kCrescentA);
        for (const Point2 &p : {Point2(125, 230), Point2(225, 230), kCrescentB})
            f.rig.moveTo(p);
        f.rig.release(kCrescentB);
        int kept = 0;
        for (const ShapeMakerRegion &r : tool->regions)
            kept += r.kept ? 1 : 0;
        EXPECT_EQ(kept, 2);
        f.rig.host->selectTool(ToolSelection);
        EXPECT_EQ(f.rig.shapes().size(), 3);
        EXPECT_EQ(f.rig.selected().size(), 2);
    }
}

TEST(ShapeMakerTool, AKeptRegionCanBePickedAgainAndJoined)
{
    TwoCircles f;
    ShapeMakerTool *tool = f.rig.make({f.a, f.b});
    f.rig.pick(kLens);
    ASSERT_EQ(tool->regions.size(), 3);
    EXPECT_TRUE(tool->regions.last().kept);
    f.rig.moveTo(kLens);
    f.rig.drag(kLens, kCrescentB);
    ASSERT_EQ(tool->regions.size(), 2);
    EXPECT_NEAR(std::abs(outlineArea(tool->regions.last().path)), 3.14159265 * 1600, 5.0);
    f.rig.host->selectTool(ToolSelection);
    ASSERT_EQ(f.rig.shapes().size(), 2);
    EXPECT_TRUE(static_cast<PathShape *>(f.rig.shapes().last())->containsPoint(kCrescentB, nullptr));
}

TEST(ShapeMakerTool, GroupsTakeNoPartAndStayInTheDrawing)
{
    TwoCircles f;
    auto *group = new GroupShape;
    group->addChild(makeCircle(175, 150, 30), true);
    appState().document->addShape(group, false);
    ShapeMakerTool *tool = f.rig.make({f.a, group, f.b});
    EXPECT_EQ(tool->sources, (QList<Shape *>{f.a, f.b}));
    EXPECT_EQ(tool->regions.size(), 3);
    EXPECT_TRUE(f.rig.shapes().contains(group));
    f.rig.pick(kLens);
    f.rig.host->selectTool(ToolSelection);
    EXPECT_TRUE(f.rig.shapes().contains(group));
    EXPECT_EQ(f.rig.shapes().size(), 3);
}

TEST(ShapeMakerTool, OutlinesOnlyAndNoEditCommandsWhileItLives)
{
    TwoCircles f;
    f.rig.prefs.filledView = true;
    ShapeMakerTool *tool = f.rig.make({f.a, f.b});
    EXPECT_FALSE(f.rig.prefs.filledView);
    EXPECT_FALSE(tool->allowsEditCommands());
    EXPECT_FALSE(tool->allowsUndo());
    EXPECT_FALSE(tool->allowsRedo());
    // A release with nothing picked changes nothing.
    const QList<Shape *> before = f.rig.shapes();
    f.rig.moveTo(Point2(350, 50));
    f.rig.click(Point2(350, 50));
    EXPECT_EQ(f.rig.shapes(), before);
    for (const ShapeMakerRegion &r : tool->regions)
        EXPECT_FALSE(r.kept);
    f.rig.host->selectTool(ToolSelection);
    EXPECT_TRUE(f.rig.prefs.filledView);
}

TEST(ShapeMakerTool, TheOverlayFillsPickedAndKeptRegions)
{
    TwoCircles f;
    f.rig.make({f.a, f.b});
    f.rig.moveTo(kLens);
    QImage image = overlay(f.rig);
    EXPECT_TRUE(sameColour(image.pixel(f.rig.px(kLens)), QColor(255, 0, 0, 96)));
    EXPECT_EQ(qAlpha(image.pixel(f.rig.px(kCrescentA))), 0);
    f.rig.click(kLens);
    f.rig.moveTo(Point2(350, 50));
    image = overlay(f.rig);
    EXPECT_TRUE(sameColour(image.pixel(f.rig.px(kLens)), QColor(128, 128, 255, 48)));
    EXPECT_EQ(qAlpha(image.pixel(f.rig.px(kCrescentB))), 0);
}

TEST(ShapeMakerTool, FlatteningStopsAtSixLevelsAndSplitsLongStraightCurvesOnce)
{
    TwoCircles f;
    ShapeMakerTool *tool = f.rig.make({});
    // A straight curve 10 px long: split once at depth 0, then its halves'
    // midpoints: three points.
    const QPointF straight[4] = {{0, 0}, {3, 0}, {7, 0}, {10, 0}};
    tool->scratch.clear();
    tool->flattenCurve(straight, 0);
    EXPECT_EQ(tool->scratch.size(), 3);
    // A tight hook in screen space never goes past depth 6.
    const QPointF hook[4] = {{0, 0}, {1e6, 1e6}, {-1e6, 1e6}, {1, 0}};
    tool->scratch.clear();
    tool->flattenCurve(hook, 0);
    EXPECT_LE(tool->scratch.size(), 127);
}

// Hovering inside the same region repaints nothing; the overlay flattens a
// region's outline once for a view and again only when the view or the
// regions change (a pick merges them, a zoom moves them on the widget).
TEST(ShapeMakerTool, TheOverlayIsRepaintedAndFlattenedOnlyWhenItChanges)
{
    TwoCircles f;
    ShapeMakerTool *tool = f.rig.make({f.a, f.b});
    auto repaints = [&] { return int(f.rig.host->laserEvents.count(RepaintCanvas)); };
    f.rig.moveTo(kLens);
    const int shown = repaints();
    f.rig.moveTo(kLens + Point2(3, 5));
    EXPECT_EQ(repaints(), shown);
    overlay(f.rig);
    overlay(f.rig);
    EXPECT_EQ(tool->flattenings, 1);

    f.rig.moveTo(kCrescentA);
    EXPECT_EQ(repaints(), shown + 1);
    overlay(f.rig);
    EXPECT_EQ(tool->flattenings, 2);
    f.rig.click(kCrescentA); // the region is kept: a new path
    f.rig.moveTo(Point2(350, 50));
    const QImage kept = overlay(f.rig);
    EXPECT_EQ(tool->flattenings, 3);
    EXPECT_TRUE(sameColour(kept.pixel(f.rig.px(kCrescentA)), QColor(128, 128, 255, 48)));

    f.rig.canvas.zoom = 2.0f;
    f.rig.canvas.updateTransform();
    overlay(f.rig);
    EXPECT_EQ(tool->flattenings, 4);
}
