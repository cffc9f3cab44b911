// Threshold scan lines: sample grid, resampling modes, run splitting and directions.

#include "geometry/raster/imagelinesampler.h"
#include "model/shapes/pathshape.h"
#include "tests/geometry/raster/rastertestsupport.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One recorded scan line. The grey values are copied so that they can be checked after the run.
struct Line
{
    int fromLast, first, end;
    QPointF start, finish;
    std::vector<int> grey;
};

class RecordingHandler : public ScanlineHandler
{
public:
    void handleLine(int lineFromLast, const uint8_t *gray, const uint8_t *, int first, int end,
                    const QPointF &start, const QPointF &finish) override
    {
        Line l{lineFromLast, first, end, start, finish, {}};
        // The buffer is indexed by sample number from the start of the line, not from first, and
        // end is exclusive.
        for (int i = first; i < end; ++i)
            l.grey.push_back(gray[i]);
        lines.push_back(l);
    }
    std::vector<Line> lines;
};

// A picture centred on the origin with the identity transform.
void place(ImageLineSampler &s, double w, double h, double step, double angle = 0.0)
{
    // The step is the distance between lines as well as between samples on a line, and the angle
    // is in radians.
    s.worldSize[0] = w;
    s.worldSize[1] = h;
    s.step = step;
    s.angle = angle;
}

struct Segment { float x0, y0, x1, y1; };

std::vector<Segment> segments(const PathShape &p)
{
    // Resolves each primitive's vertex indices into coordinates, in the order in which they were
    // emitted, so direction can be read from x0 and x1.
    std::vector<Segment> out;
    for (const Prim &q : p.prims) {
        const Vert &a = p.verts.at(q.start), &b = p.verts.at(q.end);
        out.push_back({a.x, a.y, b.x, b.y});
    }
    return out;
}

} // namespace

TEST(ImageLineSampler, AxisAlignedGridAndSamplePositions)
{
    const QImage img = greyImage(10, 4, [](int x, int y) { return x * 20 + y; });
    ImageLineSampler s(img);
    place(s, 10.0, 4.0, 1.0);
    RecordingHandler h;
    s.run(&h, 0);
    ASSERT_EQ(s.lines, 4);
    EXPECT_EQ(s.columns, 10);
    ASSERT_EQ(h.lines.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const Line &l = h.lines[k];
        // The handler's line number counts down to 0 at the last line, while the lines themselves
        // arrive from the lowest y upwards.
        EXPECT_EQ(l.fromLast, 3 - k);
        EXPECT_EQ(l.first, 0);
        EXPECT_EQ(l.end, 10);
        EXPECT_DOUBLE_EQ(l.start.x(), -5.0);
        EXPECT_DOUBLE_EQ(l.start.y(), -2.0 + k);
        EXPECT_DOUBLE_EQ(l.finish.x(), 5.0);
        // Line k reads pixel row k; sample i pixel column i.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(l.grey[i], i * 20 + k);
    }

    // Threshold handler: sample i centred at -w/2 + (i + 0.5) * step.
    const QImage dark = greyImage(10, 4, [](int x, int) { return x == 3 ? 200 : 10; });
    ImageLineSampler s2(dark);
    place(s2, 10.0, 4.0, 1.0);
    PathShape out;
    SLH_Threshold_ToPath th;
    th.output = &out;
    s2.run(&th, 0);
    const auto segs = segments(out);
    // The light column 3 splits each of the four lines in two: samples 0 to 2 and samples 4 to 9.
    // Their ends are the centres of the outer samples, -4.5 to -2.5 and -0.5 to 4.5, not the edges
    // of the pixels.
    ASSERT_EQ(segs.size(), 8u);
    EXPECT_FLOAT_EQ(segs[0].x0, -4.5f);
    EXPECT_FLOAT_EQ(segs[0].x1, -2.5f);
    EXPECT_FLOAT_EQ(segs[1].x0, -0.5f);
    EXPECT_FLOAT_EQ(segs[1].x1, 4.5f);
    for (const Vert &v : out.verts) {
        EXPECT_EQ(v.c0x, 1.0f);
        EXPECT_EQ(v.c1x, 1.0f);
        EXPECT_EQ(v.c0y, 0.0f);
        EXPECT_EQ(v.c1y, 0.0f);
        EXPECT_EQ(v.flag, 0u);
    }
}

TEST(ImageLineSampler, RotatedQuarterTurnGivesLinesAcrossThePicture)
{
    ImageLineSampler s(greyImage(10, 4, [](int, int) { return 0; }));
    place(s, 10.0, 4.0, 1.0, M_PI / 2);
    PathShape out;
    SLH_Threshold_ToPath th;
    th.output = &out;
    s.run(&th, 0);
    // After the quarter turn the lines are stacked along the 10 mm side and each one crosses the 4
    // mm side. Four samples span only 3 mm, as a run is measured from centre to centre.
    EXPECT_EQ(s.lines, 10);
    const auto segs = segments(out);
    ASSERT_EQ(segs.size(), 10u);
    for (const Segment &g : segs) {
        EXPECT_NEAR(g.x0, g.x1, 1e-5);
        // Four samples across; rounding of the turned corners may admit a fifth.
        const float len = std::fabs(g.y1 - g.y0);
        EXPECT_TRUE(std::fabs(len - 3.0f) < 1e-4 || std::fabs(len - 4.0f) < 1e-4) << len;
        EXPECT_GE(g.x0, -5.0f);
        EXPECT_LE(g.x0, 5.0f);
    }
}

TEST(ImageLineSampler, ThresholdHandlerRunsAndDirections)
{
    // A run of one sample gives a segment of zero length instead of being dropped. When reversed,
    // both the order of the runs and the ends of each run swap, so the four-sample case starts at
    // 3.5.
    struct Case { std::vector<int> grey; bool reversed; std::vector<Segment> expect; };
    // Samples 0..n-1 from x = 0 with spacing 1: centres at i + 0.5.
    const Case cases[] = {
        {{200, 200, 10}, false, {{2.5f, 0, 2.5f, 0}}},                  // dark last sample alone
        {{10, 10, 200}, false, {{0.5f, 0, 1.5f, 0}}},                   // ends at the last dark one
        {{10, 200, 10, 10}, true, {{3.5f, 0, 2.5f, 0}, {0.5f, 0, 0.5f, 0}}}, // walked backwards
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> g(c.grey.begin(), c.grey.end());
        PathShape out;
        SLH_Threshold_ToPath th;
        th.output = &out;
        th.reversed = c.reversed;
        // The finish lies n units from the start for n samples, which makes the spacing exactly 1.
        th.handleLine(0, g.data(), nullptr, 0, int(g.size()), QPointF(0, 0), QPointF(double(g.size()), 0));
        const auto segs = segments(out);
        ASSERT_EQ(segs.size(), c.expect.size());
        for (size_t i = 0; i < segs.size(); ++i) {
            EXPECT_FLOAT_EQ(segs[i].x0, c.expect[i].x0);
            EXPECT_FLOAT_EQ(segs[i].x1, c.expect[i].x1);
        }
    }

    // Alpha below 128 is light whatever the grey; invert swaps only grey.
    std::vector<uint8_t> grey{10, 10, 200};
    std::vector<uint8_t> alpha{255, 100, 255};
    PathShape out;
    SLH_Threshold_ToPath th;
    th.output = &out;
    // Inverting makes grey 200 the dark value, so only the last sample counts. Sample 1 stays
    // light because of its alpha; if inverting applied to that too, there would be more than this
    // one run.
    th.invert = true;
    th.handleLine(0, grey.data(), alpha.data(), 0, 3, QPointF(0, 0), QPointF(3, 0));
    ASSERT_EQ(out.prims.size(), 1);
    EXPECT_FLOAT_EQ(out.verts[0].x, 2.5f);

    // Nothing to walk: the direction stays.
    SLH_Threshold_ToPath bi;
    bi.bidirectional = true;
    bi.output = &out;
    bi.handleLine(0, grey.data(), nullptr, 2, 2, QPointF(0, 0), QPointF(0, 0));
    bi.handleLine(0, grey.data(), nullptr, -1, 2, QPointF(0, 0), QPointF(0, 0));
    EXPECT_FALSE(bi.reversed);
}

TEST(ImageLineSampler, TransparentLineStillTogglesDirection)
{
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 255));
    for (int x = 0; x < 4; ++x)
        img.setPixel(x, 1, qRgba(0, 0, 0, 0));
    ImageLineSampler s(img);
    place(s, 4.0, 3.0, 1.0);
    PathShape out;
    SLH_Threshold_ToPath th;
    th.bidirectional = true;
    th.output = &out;
    s.run(&th, 0);
    const auto segs = segments(out);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_LT(segs[0].x0, segs[0].x1); // line 0 forward
    EXPECT_LT(segs[1].x0, segs[1].x1); // line 2 forward again: line 1 toggled too
    EXPECT_TRUE(th.reversed); // three lines, three toggles
}

TEST(ImageLineSampler, ResamplingModes)
{
    const QImage img = greyImage(6, 6, [](int x, int y) { return (x * x * 7 + y * 13 + x * y * 3) % 200; });
    ImageLineSampler s(img);
    place(s, 6.0, 6.0, 1.0);
    RecordingHandler h;
    // Modes outside 0 to 3 are pulled to the nearest valid one.
    s.run(&h, -1);
    EXPECT_EQ(s.mode, 0);
    s.run(&h, 7);
    EXPECT_EQ(s.mode, 3);

    // Reads a reference pixel with the same clamping at the edges that is expected of the sampler.
    auto P = [&](int x, int y) { return double(img.pixelColor(std::clamp(x, 0, 5), std::clamp(y, 0, 5)).blue()); };
    const double px = 2.3, py = 1.6;
    const int x0 = 2, y0 = 1;
    // The position (2.3, 1.6) splits into pixel (2, 1) and these fractions. Whole coordinates fall
    // on pixels, so the nearest one is (2, 2).
    const double fx = 0.3, fy = 0.6;
    uint8_t g = 0, a = 0;
    s.sample(px, py, 0, g, a);
    EXPECT_EQ(g, P(2, 2));
    {
        const double top = P(x0, y0) * (1 - fx) + P(x0 + 1, y0) * fx;
        const double bot = P(x0, y0 + 1) * (1 - fx) + P(x0 + 1, y0 + 1) * fx;
        s.sample(px, py, 1, g, a);
        EXPECT_EQ(g, int(top * (1 - fy) + bot * fy + 0.5));
    }
    {
        // Cosine weights replace the plain fractions and flatten the blend near each pixel: 0.3
        // becomes about 0.21 and 0.6 about 0.65.
        const double cx = (1 - std::cos(M_PI * fx)) / 2, cy = (1 - std::cos(M_PI * fy)) / 2;
        const double top = P(x0, y0) * (1 - cx) + P(x0 + 1, y0) * cx;
        const double bot = P(x0, y0 + 1) * (1 - cx) + P(x0 + 1, y0 + 1) * cx;
        s.sample(px, py, 2, g, a);
        EXPECT_EQ(g, int(std::lround(top * (1 - cy) + bot * cy)));
    }
    {
        // A Catmull-Rom cubic: it passes through p1 at t = 0 and p2 at t = 1, and uses the outer
        // two only for the slopes.
        auto cr = [](double p0, double p1, double p2, double p3, double t) {
            return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                          + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
        };
        // Four rows are interpolated across first, then their results down the column. The rows
        // are 0 to 3 and the columns 1 to 4, one before and two after the base pixel.
        double rows[4];
        for (int j = 0; j < 4; ++j)
            rows[j] = cr(P(x0 - 1, y0 - 1 + j), P(x0, y0 - 1 + j), P(x0 + 1, y0 - 1 + j), P(x0 + 2, y0 - 1 + j), fx);
        const double v = cr(rows[0], rows[1], rows[2], rows[3], fy);
        s.sample(px, py, 3, g, a);
        // The cubic can overshoot its neighbours, so the result is limited to what a byte can
        // hold.
        EXPECT_EQ(g, int(std::clamp(std::lround(v), 0L, 255L)));
    }
    // Off the picture the indices clamp to the edge.
    s.sample(-7.0, 40.0, 0, g, a);
    EXPECT_EQ(g, P(0, 5));
}

TEST(ImageLineSampler, NarrowGreyPictureReadsLikeItsCopy)
{
    for (int w : {1, 2}) {
        const QImage img = greyImage(w, 5, [](int x, int y) { return (x * 97 + y * 61) % 256; });
        PathShape a, b;
        for (auto [pic, out] : {std::pair{img, &a}, {as32(img), &b}}) {
            ImageLineSampler s(pic);
            // A step of half a pixel makes the blending mode mix neighbouring pixels, including
            // beyond the edges of these very narrow pictures.
            place(s, w, 5.0, 0.5);
            SLH_Threshold_ToPath th;
            th.output = out;
            s.run(&th, 1);
        }
        const auto sa = segments(a), sb = segments(b);
        // The counts have to match before the loop indexes both lists.
        ASSERT_EQ(sa.size(), sb.size()) << w;
        for (size_t i = 0; i < sa.size(); ++i)
            EXPECT_EQ(sa[i].x0, sb[i].x0);
    }
}

TEST(ImageLineSampler, UnusableStepSamplesNothing)
{
    // The last step is positive and finite, but 4 / 1e-9 is four billion samples a line, more than
    // a 32-bit int can count, so it is refused like the others.
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e-9}) {
        ImageLineSampler s(greyImage(4, 4, [](int, int) { return 0; }));
        place(s, 4.0, 4.0, step);
        RecordingHandler h;
        DebugCapture log;
        s.run(&h, 0);
        EXPECT_TRUE(h.lines.empty()) << step;
        EXPECT_EQ(log.lines().size(), 1) << step;
    }
    // Braces are needed here: with parentheses this line would declare a function. An empty
    // picture must give no lines even with a usable step.
    ImageLineSampler empty{QImage()};
    place(empty, 4.0, 4.0, 1.0);
    RecordingHandler h;
    empty.run(&h, 0);
    EXPECT_TRUE(h.lines.empty());
}
