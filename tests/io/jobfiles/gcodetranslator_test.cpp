/*
 * Feeds short G-code programs to the importer and compares the path it returns with the strokes a
 * laser would burn. Straight moves are checked segment by segment, while arcs are checked by
 * length, end point and distance from their centre. All expected values are in millimetres,
 * whatever unit the program uses. Later tests cover the header comments that change the meaning of
 * fan commands, the shape and layer of the result, and a complete job from a fixture file.
 */
#include "io/jobfiles/gcodetranslator.h"

#include "tests/io/jobfiles/jobfiletestsupport.h"

#include "app/core/bezier.h"

#include <cmath>

namespace {

class GCodeImportTest : public JobFileTest
{
protected:
    std::unique_ptr<Shape> import(const QByteArray &text)
    {
        GCodeTranslator t;
        return std::unique_ptr<Shape>(t.importFile(text.constData(), text.size()));
    }
    // A null import becomes a null path here, so a program that burns nothing can be compared with
    // an empty list. The shape stays owned until its segments have been copied out.
    QList<Segment> lines(const QByteArray &text)
    {
        const std::unique_ptr<Shape> s = import(text);
        return segments(s ? s->toPath() : nullptr);
    }
};

} // namespace

// A move is drawn when the motion is G1, the laser is on and the power is above 0. All three
// persist from line to line, as do position and units, so most cases change one of them and look
// at the next move.
TEST_F(GCodeImportTest, BurningMovesOfTheModalStateBecomeLines)
{
    const struct {
        const char *what;
        const char *text;
        // Each entry is start x, start y, end x, end y. A power list splits its move into equal
        // parts: S10:10:0:20 over 10 mm gives four parts of 2.5 mm, the first two join into 0 to
        // 5, the third is a gap and the fourth burns 7.5 to 10. The last value stays as the power
        // for the next move. With seventeen values over 16 mm, only sixteen parts of 1 mm are
        // made.
        QList<Segment> want;
    } cases[] = {
        {"millimetres", "G21\nM3\nG1 X10 Y0 S100\n", {{0, 0, 10, 0}}},
        {"inches without G21", "M3\nG1 X10 Y0 S100\n", {{0, 0, 254, 0}}},
        {"G20 after G21", "G21\nG20\nM3 S1\nG1 X1\n", {{0, 0, 25.4f, 0}}},
        {"no S word: power 0", "G21\nM3\nG1 X10 Y0\n", {}},
        {"laser off", "G21\nS100\nG1 X10\nM3\nG1 X20\nM5\nG1 X30\n", {{10, 0, 20, 0}}},
        {"M4 burns too", "G21\nM4 S5\nG1 X10\n", {{0, 0, 10, 0}}},
        {"G0 moves the start", "G21\nM3 S100\nG0 X5 Y5\nG1 X10 Y5\n", {{5, 5, 10, 5}}},
        {"modal G1", "G21\nM3 S100\nG1 X1\nX2\nY1\n", {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 2, 1}}},
        {"power list", "G21\nM3\nG1 X10 Y0 S10:10:0:20\nG1 X20\n",
         {{0, 0, 5, 0}, {7.5f, 0, 10, 0}, {10, 0, 20, 0}}},
        {"power list ending at 0 leaves power 0", "G21\nM3\nG1 X4 S5:0\nG1 X8\n", {{0, 0, 2, 0}}},
        {"sixteen values at most", "G21\nM3\nG1 X16 S1:0:1:0:1:0:1:0:1:0:1:0:1:0:1:0:1\n",
         {{0, 0, 1, 0}, {2, 0, 3, 0}, {4, 0, 5, 0}, {6, 0, 7, 0},
          {8, 0, 9, 0}, {10, 0, 11, 0}, {12, 0, 13, 0}, {14, 0, 15, 0}}},
        {"lower case is no word", "G21\nM3 S100\ng1 x10\n", {}},
        {"a blank after the letter ends the line", "G21\nM3 S100\nG1 X 10\n", {}},
        {"words before a bad number count", "G21\nM3 S100\nG1 X10 Y1-2\n", {{0, 0, 10, 0}}},
        {"only Z draws nothing", "G21\nM3 S100\nG1 Z5\n", {}},
        {"relative moves share vertices", "G21\nG91\nM3 S100\nG1 X1\nG1 X1\n",
         {{0, 0, 1, 0}, {1, 0, 2, 0}}},
        {"comments, CR LF and indent", "  G21 ; metric\r\n\r\n\tM3 S100\r\nG1 X10 ; X20\r\n",
         {{0, 0, 10, 0}}},
        // A code beyond the int range is no code: motion stays G0.
        {"G1e30 is ignored", "G21\nM3 S100\nG1e30 X10\nG1 X20\n", {{10, 0, 20, 0}}},
        {"M3e30 is ignored", "G21\nS100\nM3e30\nG1 X10\n", {}},
        {"truncated codes read toward zero", "G21\nM3 S100\nG1.9 X10\nG-0.5 X20\nG1 X30\n",
         {{0, 0, 10, 0}, {20, 0, 30, 0}}},
        {"coordinates past the floats", "G21\nM3 S100\nG1 X1e300\nG1 X10 Y10\n", {}},
        // Within the floats, but their span would not be.
        {"coordinates past any bed", "G21\nM3 S100\nG1 X2e38\nG1 X-2e38\nG1 X10 Y10\n", {}},
    };
    // A coordinate that is out of range spoils two moves, the one to it and the one away from it,
    // so those cases expect nothing even though their last line is ordinary.
    for (const auto &c : cases)
        expectSegments(lines(c.text), c.want, c.what);
}

TEST_F(GCodeImportTest, ArcsBurnTheCurveTheyDescribeAndEndWhereItEnds)
{
    // G3 about (10, 10) from (10, 0) to (20, 10), then G2 about (30, 20) from
    // (20, 20) to (30, 30): two quarters of radius 10 between the lines.
    const std::unique_ptr<Shape> s =
        import("G21 G90\nM3 S100\nG1 X10 Y0\nG3 X20 Y10 I0 J10\nG1 X20 Y20\nG2 X30 Y30 I10 J0\n");
    ASSERT_TRUE(s);
    const PathShape *p = s->toPath();
    const double quarter = M_PI * 10 / 2;
    // Two lines of 10 and two quarters of about 15.708 give roughly 51.416. An arc run the wrong
    // way round would add three quarters instead of one.
    EXPECT_NEAR(sampledLength(*p), 10 + quarter + 10 + quarter, 1e-3);
    // One connected run: the lines are the file's, the rest are arcs whose
    // points all lie on their circles.
    const QList<Segment> all = segments(p);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_NEAR(all.last().bx, 30, 1e-4);
    EXPECT_NEAR(all.last().by, 30, 1e-4);
    QList<Segment> straight;
    for (const Prim &q : p->prims) {
        const Vert &a = p->verts[q.start];
        const Vert &b = p->verts[q.end];
        if (q.isLine()) {
            straight.append({a.x, a.y, b.x, b.y});
            continue;
        }
        // A curve uses the c0 handle of its start vertex and the c1 handle of its end vertex. Its
        // middle is the point to test, as the end points could lie on the circle even with wrong
        // handles.
        const Point2 mid = bezierPoint(Point2(a.x, a.y), Point2(a.c0x, a.c0y), Point2(b.c1x, b.c1y),
                                       Point2(b.x, b.y), 0.5f);
        // Pieces of the first arc start at y between 0 and 10 and those of the second at 20 or
        // above, so 15 tells them apart.
        const Point2 centre = a.y < 15 ? Point2(10, 10) : Point2(30, 20);
        EXPECT_NEAR((mid - centre).length(), 10, 1e-3);
    }
    expectSegments(straight, {{0, 0, 10, 0}, {20, 10, 20, 20}}, "the two lines");
    // Neighbours must share the same vertex index; two vertices at equal positions would not count
    // as connected.
    for (int i = 1; i < p->prims.size(); ++i)
        EXPECT_EQ(p->prims[i].start, p->prims[i - 1].end) << "a gap before primitive " << i;
}

TEST_F(GCodeImportTest, ArcFormsDirectionsAndModes)
{
    const double q = M_PI * 10 / 2; // a quarter turn of radius 10
    const struct {
        const char *what;
        const char *text;
        // Burnt length only, so G0 moves and arcs made with the laser off add nothing. In the last
        // case 30 is the 10 out to X10 plus the 20 from X20 back to 0; the line that starts at the
        // unreachable arc end is not drawn.
        double length;
        // Where the last burnt piece ends, which need not be the programmed end: with S10:0 on a
        // full circle about (15, 0), the first half burns and stops at (20, 0).
        float endX, endY;
    } cases[] = {
        {"clockwise the long way round", "G1 X10\nG2 X20 Y10 I0 J10\n", 10 + 3 * q, 20, 10},
        {"a whole circle", "G0 X10\nG2 X10 Y0 I5 J0\n", 2 * M_PI * 5, 10, 0},
        {"a whole circle by its centre alone", "G0 X10\nG3 I5\n", 2 * M_PI * 5, 10, 0},
        {"radius: the short arc", "G0 X10\nG3 X20 Y10 R10\n", q, 20, 10},
        {"negative radius: the long arc", "G0 X10\nG3 X20 Y10 R-10\n", 3 * q, 20, 10},
        {"modal arc mode", "G0 X10\nG3 X20 Y10 I0 J10\nX10 Y20 I-10 J0\n", 2 * q, 10, 20},
        {"relative end, centre from the start", "G91\nG1 X10\nG3 X10 Y10 I0 J10\n", 10 + q, 20, 10},
        {"laser off: moves, burns nothing", "G0 X10\nM5\nG3 X20 Y10 I0 J10\nM3\nG1 X20 Y20\n", 10, 20, 20},
        {"power list in equal angles", "G0 X10\nG3 X10 Y0 I5 J0 S10:0\n", M_PI * 5, 20, 0},
        {"no centre, no radius: ignored", "G1 X10\nG2 X20 Y20\nG1 X30\n", 30, 30, 0},
        {"another plane: seen as its chord", "G18\nG1 X10\nG2 X20 Z5 I5 K0\n", 20, 20, 0},
        // A circle reaching past any bed, whose curves would leave the
        // floats: refused like an arc without a centre.
        {"an arc past any bed", "G1 X10\nG2 X10 Y0 I0 J2e38\nG1 X20\n", 20, 20, 0},
        {"an arc ending past any bed", "G1 X10\nG3 X2.44e38 I0 J10\nG1 X20\nG1 X0\n", 30, 0, 0},
    };
    for (const auto &c : cases) {
        // The shared opening turns the laser on, so a case that must not burn its approach uses G0
        // for it.
        const std::unique_ptr<Shape> s = import(QByteArray("G21 G90\nM3 S100\n") + c.text);
        ASSERT_TRUE(s) << c.what;
        const PathShape *p = s->toPath();
        EXPECT_NEAR(sampledLength(*p), c.length, 2e-3) << c.what;
        const Vert &end = p->verts[p->prims.last().end];
        EXPECT_NEAR(end.x, c.endX, 1e-4) << c.what;
        EXPECT_NEAR(end.y, c.endY, 1e-4) << c.what;
    }
    // Inches: a quarter of radius 25.4 mm.
    const std::unique_ptr<Shape> s = import("G20\nM3 S1\nG3 X1 Y1 I0 J1\n");
    ASSERT_TRUE(s);
    EXPECT_NEAR(sampledLength(*s->toPath()), M_PI * 25.4 / 2, 2e-3);
}

TEST_F(GCodeImportTest, HeaderCommentsDecideWhetherFanCommandsSwitchTheLaser)
{
    const struct {
        const char *what;
        const char *header;
        bool burns;
    } cases[] = {
        {"Marlin", "; Marlin device profile\n", true},
        {"LinuxCNC", ";LinuxCNC\n", true},
        {"none", "; GRBL device profile\n", false},
        {"Smoothieware wins", "; Smoothieware and Marlin\n", false},
        {"FabKit wins", "; FabKit, Marlin\n", false},
        {"after the bounds line", "; Bounds: X0 Y0 to X1 Y1\n; Marlin\n", false},
        {"bounds with a name", "; Bounds: X0 Marlin\n; x\n", true},
        {"not a ';' comment", "(Marlin)\n", false},
    };
    for (const auto &c : cases) {
        // Three moves of 10 mm: the first follows M106, the second M107, the third M3. The third
        // burns under any header and shows that the laser commands still work when the fan ones
        // are ignored.
        const QByteArray text =
            QByteArray(c.header) + "G21\nS100\nM106\nG1 X10\nM107\nG1 X20\nM3\nG1 X30\n";
        QList<Segment> want{{20, 0, 30, 0}};
        // Marlin or LinuxCNC in a leading ';' comment makes the first move burn, unless
        // Smoothieware or FabKit is named too. The bounds line is the last one searched, so a name
        // on it counts and a name below it does not.
        if (c.burns)
            want.prepend({0, 0, 10, 0});
        expectSegments(lines(text), want, c.what);
    }
}

TEST_F(GCodeImportTest, ResultIsOnePathOnLayerZeroOrNull)
{
    // A current layer other than 0 shows that the importer does not simply take over the selected
    // one.
    appState().currentLayerIndex = 4;
    const std::unique_ptr<Shape> s = import("G21\nM3 S1\nG1 X1\nG0 X5\nG1 X6\n");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->type(), ShapeType::Path);
    EXPECT_EQ(layerIndex(s.get()), 0);
    // Two runs, one path.
    EXPECT_EQ(s->toPath()->prims.size(), 2);
    // The G0 from 1 to 5 separates the runs, so no vertex is shared and each line keeps two of its
    // own.
    EXPECT_EQ(s->toPath()->verts.size(), 4);

    EXPECT_FALSE(import(""));
    EXPECT_FALSE(import("G21\nM3 S100\nG0 X10\n"));
    GCodeTranslator t;
    // The given length decides, not the text's terminator: with 0 the G1 is not read and the
    // result is null.
    EXPECT_EQ(t.importFile("G1", 0), nullptr);
}

TEST_F(GCodeImportTest, JobWriterOutputImportsAsItsBurntLines)
{
    // The job writer's form: its preamble, relative moves, M3/M4 with S
    // words and a clustered power list.
    const std::unique_ptr<Shape> s = import(fixture("writer.gcode"));
    ASSERT_TRUE(s);
    // A closed square of 10 mm, two joined lines, then the power list at y = 17, whose unburnt
    // stretches from 5.2 to 5.3 and from 5.4 to 6 must stay gaps.
    expectSegments(segments(s->toPath()),
                   {{5, 5, 15, 5}, {15, 5, 15, 15}, {15, 15, 5, 15}, {5, 15, 5, 5},
                    {25, 5, 35, 5}, {35, 5, 35, 10},
                    {5, 17, 5.2f, 17}, {5.3f, 17, 5.4f, 17}, {6, 17, 6.1f, 17}},
                   "writer.gcode");
}
