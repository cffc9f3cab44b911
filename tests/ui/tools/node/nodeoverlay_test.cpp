#include "ui/tools/node/noderig.h"

#include "model/document/projectdocument.h"
#include "model/shapes/rectshape.h"
#include "ui/tools/node/nodehighlighttool.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The overlay of the current tool alone, on a transparent image.
QImage overlay(NodeRig &rig)
{
    QImage image(rig.canvas.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    UITool *tool = rig.DrawRig::tool();
    tool->visibleRect = Rect2(0, 0, 400, 300);
    QPainter painter(&image);
    tool->drawOverlay(&painter, rig.canvas.viewTransform);
    return image;
}

// Painted pixels in a row through the centre of a marker at p.
int markerWidth(const QImage &image, const QPoint &p)
{
    int width = 0;
    for (int x = p.x() - 20; x <= p.x() + 20; ++x)
        width += qAlpha(image.pixel(x, p.y())) > 0 ? 1 : 0;
    return width;
}

bool sameColour(QRgb pixel, const QColor &want, int tol = 3)
{
    const QColor c = QColor::fromRgba(pixel);
    return std::abs(c.red() - want.red()) <= tol && std::abs(c.green() - want.green()) <= tol
           && std::abs(c.blue() - want.blue()) <= tol && std::abs(c.alpha() - want.alpha()) <= tol;
}

TEST(NodeOverlay, MarkerSizesFollowNodeCursorSize)
{
    NodeRig rig;
    rig.prefs.nodeCursorSize = 3; // n = 7
    // Corner interior node at 150, smooth interior at 200, smooth end at 250.
    PathShape *p = rig.path({Vert(100, 100), Vert(150, 100), curveVert(200, 100, 200, 100, 200, 100, true),
                             curveVert(250, 100, 250, 100, 250, 100, true)},
                            {Prim(Prim::Line, 0, 1), Prim(Prim::Line, 1, 2), Prim(Prim::Line, 2, 3)});
    rig.edit({p});
    const QImage image = overlay(rig);
    EXPECT_NEAR(markerWidth(image, rig.px(Point2(150, 100))), 14, 1); // half side 7
    EXPECT_NEAR(markerWidth(image, rig.px(Point2(200, 100))), 16, 1); // radius 8
    EXPECT_NEAR(markerWidth(image, rig.px(Point2(250, 100))), 22, 1); // radius 11
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(150, 100))), QColor(64, 0, 0, 128)));
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(200, 100))), QColor(0, 64, 64, 128)));
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(250, 100))), QColor(0, 96, 0, 128)));
}

TEST(NodeOverlay, FirstAndLastNodesAndTheSelection)
{
    NodeRig rig;
    // Vertices 0 to 2 are not used: the path starts at vertex 3.
    PathShape *p = rig.path({Vert(20, 20), Vert(40, 20), Vert(60, 20), Vert(100, 100), Vert(200, 100),
                             Vert(300, 100)},
                            {Prim(Prim::Line, 3, 4), Prim(Prim::Line, 4, 5)});
    NodeEditTool *tool = rig.edit({p});
    QImage image = overlay(rig);
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(100, 100))), QColor(0, 128, 0, 128)));
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(20, 20))), QColor(64, 0, 0, 128)));
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(300, 100))), QColor(0, 96, 0, 128)));
    // The first node's outline is black, the last one's grey; m - 1 = 4 at size 0.
    const QPoint first = rig.px(Point2(100, 100));
    EXPECT_TRUE(sameColour(image.pixel(first.x() - 4, first.y()), QColor(0, 0, 0, 255)));
    const QPoint last = rig.px(Point2(300, 100));
    EXPECT_TRUE(sameColour(image.pixel(last.x() - 4, last.y()), QColor(Qt::gray)));

    rig.click(Point2(200, 100));
    ASSERT_EQ(tool->nodeSelection.size(), 1);
    image = overlay(rig);
    // The red selection fill over the corner fill.
    const QColor c = QColor::fromRgba(image.pixel(rig.px(Point2(200, 100))));
    EXPECT_GT(c.red(), 150);
    EXPECT_LT(c.green(), 10);

    PathShape *ring = rig.rect(150, 200, 50, 50);
    rig.select({ring});
    image = overlay(rig);
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(150, 200))), QColor(0, 255, 0, 128)));
}

TEST(NodeOverlay, AHandleOnItsNodeShowsOnlyInTheHighlight)
{
    NodeRig rig;
    // S's handle lies on S; E's handle stands 40 up from it.
    PathShape *p = rig.path({curveVert(100, 100, 100, 100, 100, 100), curveVert(200, 100, 200, 100, 200, 140)},
                            {Prim(Prim::Cubic, 0, 1)});
    auto *box = new RectShape;
    box->halfWidth = box->halfHeight = 25;
    box->transform.setTranslation(Point2(275, 75));
    box->layer = rig.defaultLayer();
    box->invalidate();
    appState().document->addShape(box, true);
    rig.edit({p, box});
    QImage image = overlay(rig);
    // Edit overlay: the start node is untouched by any handle square; the
    // raised handle has its square; the rectangle shows nothing.
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(100, 100))), QColor(0, 128, 0, 128)));
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(202, 140))), QColor(0, 0, 128, 128)));
    EXPECT_EQ(qAlpha(image.pixel(rig.px(Point2(250, 50)))), 0);

    rig.host->selectTool(ToolNodeHighlight);
    image = overlay(rig);
    // Highlight: 4 x 4 corner markers, the rectangle's too, and the 2 x 2
    // handle square drawn over the start node.
    EXPECT_FALSE(sameColour(image.pixel(rig.px(Point2(100, 100))), QColor(128, 0, 0, 128)));
    EXPECT_GT(qAlpha(image.pixel(rig.px(Point2(100, 100)))), 0);
    EXPECT_TRUE(sameColour(image.pixel(rig.px(Point2(250, 50))), QColor(128, 0, 0, 128)));
    EXPECT_NEAR(markerWidth(image, rig.px(Point2(250, 50))), 4, 0);
    EXPECT_NEAR(markerWidth(image, rig.px(Point2(200, 140))), 2, 0);
}

} // namespace

// The node selection is pruned for a paint only when it, the shape selection
// or the drawing changed since the last prune: repaints of the same state
// walk nothing, and a node of a shape that left the selection never shows.
TEST(NodeOverlay, TheNodeSelectionIsPrunedOnlyAfterAChange)
{
    NodeRig rig;
    PathShape *a = rig.polyline({{100, 100}, {150, 100}, {150, 150}});
    PathShape *b = rig.polyline({{200, 100}, {250, 100}});
    NodeEditTool *tool = rig.edit({a, b});
    NodeRef na, nb;
    na.shape = a;
    na.vertex = 1;
    nb.shape = b;
    nb.vertex = 0;
    tool->nodeSelection = {na, nb};
    struct Step
    {
        const char *name;
        std::function<void()> change;
        int prunes;
        int nodes;
    };
    const Step steps[] = {
        {"first paint", [] {}, 1, 2},
        {"same state", [] {}, 1, 2},
        {"shape selection changed", [&] { rig.select({a}); }, 2, 1},
        {"same again", [] {}, 2, 1},
        {"node selection changed", [&] { tool->nodeSelection.append(nb); }, 3, 1},
        {"drawing changed", [&] { tool->shapesChanged(); }, 4, 1},
    };
    for (const Step &step : steps) {
        step.change();
        overlay(rig);
        EXPECT_EQ(tool->paintPrunes, step.prunes) << step.name;
        EXPECT_EQ(tool->nodeSelection.size(), step.nodes) << step.name;
    }
}
