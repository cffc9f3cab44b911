/*
 * Checks how the overlay grid plans tiles over a work area and then paints camera frames onto one
 * composite image. A typical test sets the frame size, and the camera's scale and offset where
 * they matter, then calls plan, which sizes grid and composite; addTile paints into that
 * composite, so it comes last. The mirror settings and the machine's area come from the global
 * appState, which the fixture replaces for one test. Expected positions are worked out in
 * millimetres and multiplied by the plan's scale to give pixels.
 */
#include "vision/overlay/overlaycapturegrid.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The preferences and the work area the grid reads, set for one test.
class OverlayGrid : public ::testing::Test
{
protected:
    // The old pointer and area are kept before the global state changes. An area of 10000 × 10000
    // is larger than the areas planned here, so clamping shows only in the test that sets a
    // smaller one.
    void SetUp() override
    {
        m_prefs = appState().prefs;
        m_area = appState().workspace.alternateAreaSize;
        appState().prefs = &prefs;
        appState().workspace.alternateAreaSize = Point2(10000, 10000);
    }
    // prefs is a member of the fixture, which is destroyed after its test; without this the global
    // pointer would be left dangling.
    void TearDown() override
    {
        appState().prefs = m_prefs;
        appState().workspace.alternateAreaSize = m_area;
    }

    AppPrefs prefs;

private:
    AppPrefs *m_prefs = nullptr;
    Point2 m_area;
};

QImage solid(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    return img;
}

// The pixels the tiles covered (alpha above 0).
QRect covered(const QImage &composite)
{
    // A null QRect joined with another gives the other, so the first covered pixel starts the
    // rectangle. The result is a bounding box and stays null when no pixel is covered.
    QRect r;
    for (int y = 0; y < composite.height(); ++y)
        for (int x = 0; x < composite.width(); ++x)
            if (qAlpha(composite.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST_F(OverlayGrid, TheCompositeIsHalvedUntilItFits)
{
    // 600 × 400 fits at the starting scale of 16 pixels per mm. 1000 × 600 would make 16000 × 9600
    // pixels, so the scale is halved once to 8.
    const struct
    {
        Rect2 area;
        int w, h;
        float scale;
    } cases[] = {{{0, 0, 600, 400}, 9600, 6400, 16}, {{0, 0, 1000, 600}, 8000, 4800, 8}};
    for (const auto &k : cases) {
        OverlayCaptureGrid grid;
        grid.setFrameSize(2592, 1944);
        grid.setCameraScale(5.8f, 5.8f);
        grid.plan(k.area, 16);
        EXPECT_EQ(grid.composite.size(), QSize(k.w, k.h));
        EXPECT_EQ(grid.scale, k.scale);
        EXPECT_EQ(grid.composite.format(), QImage::Format_ARGB32);
        EXPECT_EQ(grid.composite.dotsPerMeterX(), int(k.scale * 1000));
        EXPECT_EQ(grid.composite.pixel(k.w - 1, k.h / 2), 0x00FFFFFFu); // white, alpha 0
    }
}

TEST_F(OverlayGrid, TheGridFollowsTheCamerasFieldOfView)
{
    OverlayCaptureGrid grid;
    EXPECT_EQ(grid.featherFraction, 0.125f);
    EXPECT_EQ(grid.stepFraction, 0.75f);
    EXPECT_EQ(grid.cameraScale.x, 1.0f);
    grid.setFrameSize(2592, 1944);
    grid.setCameraScale(5.8f, 5.8f);
    grid.plan(Rect2(0, 0, 60, 40), 1);
    // 2592 / 5.8 = 446.9 mm and 1944 / 5.8 = 335.2 mm. A step is 0.75 of that, so neighbouring
    // tiles share a quarter. One step already exceeds the 60 × 40 area, hence a single tile.
    EXPECT_NEAR(grid.tileSize.x, 446.9, 0.05);
    EXPECT_NEAR(grid.tileSize.y, 335.2, 0.05);
    EXPECT_NEAR(grid.step.x, 335.2, 0.05);
    EXPECT_NEAR(grid.step.y, 251.4, 0.05);
    EXPECT_EQ(grid.columns, 1.0f);
    EXPECT_EQ(grid.rows, 1.0f);

    // A frame of 100 × 80 pixels at 1 pixel per mm: steps of 75 × 60 mm.
    grid.setFrameSize(100, 80);
    grid.setCameraScale(1, 1);
    grid.setCameraOffset(5, -3);
    grid.plan(Rect2(10, 20, 300, 130), 1);
    EXPECT_EQ(grid.columns, 4.0f); // ceil(300 / 75)
    EXPECT_EQ(grid.rows, 3.0f);    // ceil(130 / 60)
    // The first capture point lies half a step inside the area, moved by the camera offset. The
    // points span the area less one whole step, 300 - 75 = 225, which leaves half a step at both
    // ends.
    EXPECT_FLOAT_EQ(grid.captureArea.x, 10 + 37.5f + 5);
    EXPECT_FLOAT_EQ(grid.captureArea.y, 20 + 30 - 3);
    EXPECT_FLOAT_EQ(grid.captureArea.width, 300 - 75);
    EXPECT_FLOAT_EQ(grid.captureArea.height, 130 - 60);
    EXPECT_EQ(grid.workspace.width, 300);

    // Clamped to the machine's area: x from -12.5 to 212.5 becomes 0 to 200,
    // y from -10 to 60 becomes 0 to 60.
    appState().workspace.alternateAreaSize = Point2(200, 80);
    grid.setCameraOffset(-60, -60);
    grid.plan(Rect2(10, 20, 300, 130), 1);
    EXPECT_FLOAT_EQ(grid.captureArea.x, 0);
    EXPECT_FLOAT_EQ(grid.captureArea.y, 0);
    EXPECT_FLOAT_EQ(grid.captureArea.width, 200);
    EXPECT_FLOAT_EQ(grid.captureArea.height, 60);
}

TEST_F(OverlayGrid, BadInputsMakeNoGrid)
{
    // Ordered comparisons with NaN are false, so a check written only as scale <= 0 would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char *name;
        Point2 frame, camera;
        Rect2 area;
        float start;
    } cases[] = {
        {"no frame size", {0, 0}, {1, 1}, {0, 0, 60, 40}, 1},
        {"camera scale 0", {100, 80}, {0, 0}, {0, 0, 60, 40}, 1},
        {"camera scale NaN", {100, 80}, {nan, 1}, {0, 0, 60, 40}, 1},
        {"empty area", {100, 80}, {1, 1}, {0, 0, 0, 40}, 1},
        {"endless area", {100, 80}, {1, 1}, {0, 0, inf, 40}, 1},
        {"negative area", {100, 80}, {1, 1}, {0, 0, 60, -40}, 1},
        {"start scale 0", {100, 80}, {1, 1}, {0, 0, 60, 40}, 0},
    };
    for (const auto &k : cases) {
        OverlayCaptureGrid grid;
        grid.setFrameSize(100, 80);
        // The camera scale is still its default of 1, so this plan succeeds and leaves a composite
        // that the bad plan has to clear.
        grid.plan(Rect2(0, 0, 60, 40), 1); // a grid from before
        ASSERT_FALSE(grid.composite.isNull());
        grid.setFrameSize(k.frame.x, k.frame.y);
        grid.setCameraScale(k.camera.x, k.camera.y);
        // Started after the good plan, so the message found below comes from the bad one.
        LogCapture log;
        grid.plan(k.area, k.start);
        EXPECT_EQ(grid.columns, 0.0f) << k.name;
        EXPECT_EQ(grid.rows, 0.0f) << k.name;
        EXPECT_TRUE(grid.composite.isNull()) << k.name;
        EXPECT_TRUE(log.has("CAMERA: overlay grid not planned")) << k.name;
        grid.addTile(solid(10, 10), Point2(30, 20), true, false);
        EXPECT_TRUE(grid.composite.isNull());
    }
}

TEST_F(OverlayGrid, PreparedTilesCarryTheCamerasResolution)
{
    OverlayCaptureGrid grid;
    // The resolution goes with the frame's width: 2592 pixels stand for 5800 dots per metre, so
    // 1296 give half of that. Neither a frame size nor a plan has to be set first.
    EXPECT_EQ(grid.prepareTile(solid(2592, 2)).dotsPerMeterX(), 5800);
    EXPECT_EQ(grid.prepareTile(solid(1296, 2)).dotsPerMeterY(), 2900);
    EXPECT_EQ(grid.prepareTile(solid(1000, 2)).dotsPerMeterX(), 2237); // 2237.65 truncated
    const QImage frame = solid(4, 2);
    // constBits does not detach a shared image, so different pointers mean the prepared tile has a
    // buffer of its own.
    EXPECT_NE(grid.prepareTile(frame).constBits(), frame.constBits());
}

// A 2592-pixel frame drawn one to one: with featherFraction 0.125 its outer
// 324 columns fade, pixel i of the ramp at alpha (i × 255) div 324.
TEST_F(OverlayGrid, TheFeatherFadesTheSideTheMirrorAndTheCallerPick)
{
    // The left side fades when exactly one of mirrorX and featherLeft is set: mirroring swaps the
    // sides, so both together fade the right again.
    const struct
    {
        bool mirrorX, featherLeft;
        bool fadesLeft;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto &k : cases) {
        prefs.mirrorX = k.mirrorX;
        OverlayCaptureGrid grid;
        grid.setFrameSize(2592, 16);
        grid.plan(Rect2(0, 0, 2592, 16), 1);
        // At scale 1, with the head over the area's middle, the tile covers the composite exactly,
        // so composite columns also count distance from the tile's edge.
        grid.addTile(solid(2592, 16), Point2(1296, 8), false, k.featherLeft);
        const auto alphaAt = [&](int i) {
            return qAlpha(grid.composite.pixel(k.fadesLeft ? i : 2591 - i, 5));
        };
        // 1 × 255 / 324 truncates to 0, 2 × 255 / 324 to 1, and 162 gives 127.5, so 127. Column
        // 324 is the first one past the ramp.
        EXPECT_EQ(alphaAt(0), 0) << k.mirrorX << k.featherLeft;
        EXPECT_EQ(alphaAt(1), 0);
        EXPECT_EQ(alphaAt(2), 1);
        EXPECT_EQ(alphaAt(162), 127);
        EXPECT_EQ(alphaAt(323), 254);
        EXPECT_EQ(alphaAt(324), 255);
        EXPECT_EQ(qAlpha(grid.composite.pixel(k.fadesLeft ? 2591 : 0, 5)), 255);
    }
}

TEST_F(OverlayGrid, TheVerticalFeatherFadesTheTopOrWithMirroredYTheBottom)
{
    for (const bool mirrorY : {false, true}) {
        prefs.mirrorY = mirrorY;
        OverlayCaptureGrid grid;
        grid.featherFraction = 0.125f; // 16 rows: two fade, factors 0 and 127
        grid.setFrameSize(8, 16);
        grid.plan(Rect2(0, 0, 8, 16), 1);
        grid.addTile(solid(8, 16), Point2(4, 8), true, true);
        // Column 7 is at the edge away from the one-column left fade (8 × 0.125 = 1), so only the
        // vertical ramp shows in it.
        const auto rowAlpha = [&](int r) { return qAlpha(grid.composite.pixel(7, mirrorY ? 15 - r : r)); };
        EXPECT_EQ(rowAlpha(0), 0) << mirrorY;
        EXPECT_EQ(rowAlpha(1), 127);
        EXPECT_EQ(rowAlpha(2), 255);
    }
}

TEST_F(OverlayGrid, TilesLandWhereTheHeadWas)
{
    // The head at the middle of the bed puts the frame's centre at the
    // composite's centre.
    {
        OverlayCaptureGrid grid;
        // Without feathering the tile is opaque up to its edges; a ramp starts at alpha 0 and
        // would make the covered rectangle too small.
        grid.featherFraction = 0;
        grid.setFrameSize(10, 6);
        grid.plan(Rect2(0, 0, 60, 40), 2);
        LogCapture log;
        grid.addTile(solid(10, 6), Point2(30, 20), false, false);
        // The composite is 120 × 80 and the tile 20 × 12 pixels, so centring it puts its corner at
        // 60 - 10 = 50 and 40 - 6 = 34.
        EXPECT_EQ(covered(grid.composite), QRect(50, 34, 20, 12));
        EXPECT_TRUE(log.has("laser: 30 20 composite target position: 50 34"));
    }
    // Off the middle, with an offset: x_mm = 30 - 10 - 5 - 1 = 14 and
    // y_mm = 40 + 20 - 35 - 3 - 2 = 20 unmirrored; mirrored, 60 + 10 - 30 -
    // 5 + 1 = 36 (px 72, flipped to 120 - 72 - 20) and 35 - 20 - 3 + 2 = 14
    // (py 28, flipped to 80 - 28 - 12): the same place on the composite.
    for (const bool mx : {false, true})
        for (const bool my : {false, true}) {
            prefs.mirrorX = mx;
            prefs.mirrorY = my;
            OverlayCaptureGrid grid;
            grid.featherFraction = 0;
            grid.setFrameSize(10, 6);
            grid.setCameraOffset(1, -2);
            grid.plan(Rect2(10, 20, 60, 40), 2);
            LogCapture log;
            grid.addTile(solid(10, 6), Point2(30, 35), false, false);
            EXPECT_EQ(covered(grid.composite), QRect(28, 40, 20, 12)) << mx << my;
            // The log gives the position before the flip, so it changes with the mirror settings
            // while the covered rectangle does not.
            const QString expected = QStringLiteral("laser: 30 35 composite target position: %1 %2")
                                         .arg(mx ? 72 : 28)
                                         .arg(my ? 28 : 40);
            EXPECT_TRUE(log.has(expected)) << mx << my;
        }
}
