#include "io/jobfiles/gcodetranslator.h"

#include "tests/io/jobfiles/jobfiletestsupport.h"

namespace {

class GCodeImportTest : public JobFileTest
{
protected:
    std::unique_ptr<Shape> import(const QByteArray &text)
    {
        GCodeTranslator t;
        return std::unique_ptr<Shape>(t.importFile(text.constData(), text.size()));
    }
    QList<Segment> lines(const QByteArray &text)
    {
        const std::unique_ptr<Shape> s = import(text);
        return segments(s ? s->toPath() : nullptr);
    }
};

} // namespace

TEST_F(GCodeImportTest, BurningMovesOfTheModalStateBecomeLines)
{
    const struct {
        const char *what;
        const char *text;
        QList<Segment> want;
    } cases[] = {
        {"millimetres", "G21\nM3\nG1 X10 Y0 S100\n", {{0, 0, 10, 0}}},
        {"inches without G21", "M3\nG1 X10 Y0 S100\n", {{0, 0, 254, 0}}},
        {"G20 after G21", "G21\nG20\nM3 S1\nG1 X1\n", {{0, 0, 25.4f, 0}}},
        {"no S word: power 0", "G21\nM3\nG1 X10 Y0\n", {}},
        {"laser off", "G21\nS100\nG1 X10\nM3\nG1 X20\nM5\nG1 X30\n", {{10, 0, 20, 0}}},
        {"M4 burns too", "G21\nM4 S5\nG1 X10\n", {{0, 0, 10, 0}}},
        {"G0 moves the start", "G21\nM3 S100\nG0 X5 Y5\nG1 X10 Y5\n", {{5, 5, 10, 5}}},
        {"arc neither draws nor moves", "G21\nM3 S100\nG2 X10 Y10 I5 J0\nG1 X5 Y0\n",
         {{0, 0, 5, 0}}},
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
    };
    for (const auto &c : cases)
        expectSegments(lines(c.text), c.want, c.what);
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
        const QByteArray text =
            QByteArray(c.header) + "G21\nS100\nM106\nG1 X10\nM107\nG1 X20\nM3\nG1 X30\n";
        QList<Segment> want{{20, 0, 30, 0}};
        if (c.burns)
            want.prepend({0, 0, 10, 0});
        expectSegments(lines(text), want, c.what);
    }
}

TEST_F(GCodeImportTest, ResultIsOnePathOnLayerZeroOrNull)
{
    appState().currentLayerIndex = 4;
    const std::unique_ptr<Shape> s = import("G21\nM3 S1\nG1 X1\nG0 X5\nG1 X6\n");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->type(), ShapeType::Path);
    EXPECT_EQ(layerIndex(s.get()), 0);
    // Two runs, one path.
    EXPECT_EQ(s->toPath()->prims.size(), 2);
    EXPECT_EQ(s->toPath()->verts.size(), 4);

    EXPECT_FALSE(import(""));
    EXPECT_FALSE(import("G21\nM3 S100\nG0 X10\n"));
    GCodeTranslator t;
    EXPECT_EQ(t.importFile("G1", 0), nullptr);
}

TEST_F(GCodeImportTest, JobWriterOutputImportsAsItsBurntLines)
{
    // The job writer's form: its preamble, relative moves, M3/M4 with S
    // words and a clustered power list.
    const std::unique_ptr<Shape> s = import(fixture("writer.gcode"));
    ASSERT_TRUE(s);
    expectSegments(segments(s->toPath()),
                   {{5, 5, 15, 5}, {15, 5, 15, 15}, {15, 15, 5, 15}, {5, 15, 5, 5},
                    {25, 5, 35, 5}, {35, 5, 35, 10},
                    {5, 17, 5.2f, 17}, {5.3f, 17, 5.4f, 17}, {6, 17, 6.1f, 17}},
                   "writer.gcode");
}
