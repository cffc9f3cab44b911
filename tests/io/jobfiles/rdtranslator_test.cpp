/*
 * Builds Ruida command streams by hand, scrambles them and checks the paths that RDTranslator
 * reads back. Small builders make the byte groups, jobAfterStart() joins them into a whole job,
 * and importPlain() wraps a bare command stream. The translator is given the bytes alone, so it
 * has to find the scramble value in the file itself. Coordinates are micrometres in the commands
 * and millimetres in the shapes: 5000 becomes 5.
 */
#include "io/jobfiles/rdtranslator.h"

#include "CoreGui/laser/dsp/dspscramble.h"
#include "tests/io/jobfiles/jobfiletestsupport.h"
#include "tests/support/bytelist.h"

#include <QColor>

#include <initializer_list>

namespace {

// Splits a 32-bit value into its top four bits and four groups of seven, high group first, so bit
// 7 stays clear in each byte. 10000 becomes 00 00 00 4E 10, as 78 * 128 + 16 = 10000. Masking
// after the shift keeps the two's complement bits of negative values.
QByteArray value35(int32_t v)
{
    return bytes({(v >> 28) & 0x0F, (v >> 21) & 0x7F, (v >> 14) & 0x7F, (v >> 7) & 0x7F, v & 0x7F});
}

// Keeps the low 14 bits: 5000 becomes 27 08 and -5000 becomes 58 78. As a signed distance the
// range is -8192 to 8191; 8192 has the same bytes as -8192.
QByteArray value14(int v)
{
    return bytes({(v >> 7) & 0x7F, v & 0x7F});
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// A command byte and two five-byte values. In this file 0x88 moves and 0xA8 cuts.
QByteArray absolute(int op, int32_t x, int32_t y)
{
    return bytes({op}) + value35(x) + value35(y);
}

// A distance along one axis: 8A and 8B move in x and y, AA and AB cut. The forms for both axes at
// once, 89 and A9, are written out where they are used.
QByteArray relative(int op, int d)
{
    return bytes({op}) + value14(d);
}

// CA 06: the layer's colour as R + 256 G + 65536 B.
QByteArray layerColour(int layer, QRgb rgb)
{
    // Red goes into the low byte, the reverse of QRgb: 0xFF0000 is stored as 255, in bytes 00 00
    // 00 01 7F.
    return bytes({0xCA, 0x06, layer}) + value35(qRed(rgb) + 256 * qGreen(rgb) + 65536 * qBlue(rgb));
}

// Works on a copy, so one plain stream can be scrambled with several values.
QByteArray scrambled(const QByteArray &plain, uint8_t value)
{
    QByteArray out = plain;
    for (char &c : out)
        c = char(dsp::ruidaScrambleByte(value, uint8_t(c)));
    return out;
}

// The job after the start block: header, two layer records, the body with a
// square on layer 0 and a bent line on layer 1, and the trailer.
QByteArray jobAfterStart()
{
    QByteArray j;
    j += bytes({0xE7, 0x06}) + zeros(10) + bytes({0xE7, 0x38, 0x00});
    j += bytes({0xE7, 0x03}) + value35(10000) + value35(20000);
    j += bytes({0xE7, 0x07}) + value35(60000) + value35(28000);
    j += bytes({0xE7, 0x04, 0x00, 0x01, 0x00, 0x01}) + zeros(10) + bytes({0xE7, 0x05, 0x00});
    // The colours are given here, ahead of the body, so the importer has to remember them by layer
    // number until the body selects a layer.
    for (int layer : {0, 1}) {
        j += bytes({0xC9, 0x04, layer}) + value35(100000);
        j += bytes({0xC6, 0x31, layer}) + value14(1638) + bytes({0xC6, 0x32, layer}) + value14(8192);
        j += layerColour(layer, layer == 0 ? 0xFF0000 : 0x0C96D9);
        j += bytes({0xCA, 0x41, layer, 0x00});
        j += bytes({0xE7, 0x52, layer}) + value35(10000) + value35(20000);
    }
    j += bytes({0xCA, 0x22, 0x01});
    j += bytes({0xE7, 0x54, 0x00}) + zeros(5) + bytes({0xF1, 0x03}) + zeros(10);
    j += bytes({0xF2, 0x02}) + value35(0x554E4E41) + value35(0x4D454420);
    j += bytes({0xEA, 0x00, 0xE7, 0x60, 0x00});
    for (int layer : {0, 1}) {
        // CA 02 selects the layer. It comes before the move that starts the path, as a path takes
        // the layer in force at its start.
        j += bytes({0xCA, 0x01, 0x00, 0xCA, 0x02, layer, 0xCA, 0x01, 0x30, 0xCA, 0x01, 0x10,
                    0xCA, 0x01, 0x12, 0xC9, 0x02})
             + value35(20000);
        j += bytes({0xC6, 0x12}) + value35(0) + bytes({0xC6, 0x13}) + value35(0);
        j += bytes({0xC6, 0x01}) + value14(1638) + bytes({0xC6, 0x02}) + value14(8192);
        j += bytes({0xCA, 0x03, 0x01});
        if (layer == 0) {
            j += absolute(0x88, 10000, 20000);
            // This command sits between the move and the first cut, and must be skipped without
            // ending the path or losing its start.
            j += bytes({0xC6, 0x11}) + value35(1000);
            // Four relative cuts of 5 mm lead back to 10, 20, so the square is closed.
            j += relative(0xAA, 5000) + relative(0xAB, 5000) + relative(0xAA, -5000)
                 + relative(0xAB, -5000);
        } else {
            j += absolute(0x88, 50000, 20000);
            j += absolute(0xA8, 60000, 20000);
            // From 60, 20 mm this cut of -0.1 and 7.999 mm ends at 59.9, 27.999.
            j += bytes({0xA9}) + value14(-100) + value14(7999);
        }
    }
    j += bytes({0xE7, 0x00, 0xEB, 0xE7, 0x00, 0xDA, 0x01, 0x06, 0x20}) + value35(25) + value35(25);
    j += bytes({0xE5, 0x05}) + value35(123456) + bytes({0xD7});
    return j;
}

class RdImportTest : public JobFileTest
{
protected:
    std::unique_ptr<Shape> import(const QByteArray &file)
    {
        RDTranslator t;
        return std::unique_ptr<Shape>(t.importFile(file.constData(), file.size()));
    }
    // A plain stream as a file on disk: a start block and the scramble.
    std::unique_ptr<Shape> importPlain(const QByteArray &commands, uint8_t value = 0x88)
    {
        return import(scrambled(bytes({0xD8, 0x12}) + commands, value));
    }
};

} // namespace

// The start blocks open with different commands, D8, F0 or CA, so the scramble value cannot be
// found by expecting one fixed first byte. Each block is tried with six values, and the geometry
// and layers must come out the same.
TEST_F(RdImportTest, JobFilesOfEveryStartBlockAndScrambleValueReadBack)
{
    const struct {
        const char *what;
        QByteArray start;
    } starts[] = {
        {"current position", bytes({0xD8, 0x12, 0xF0, 0xF1, 0x02, 0x00, 0xD8, 0x00})},
        {"user origin", bytes({0xD8, 0x11, 0xF0, 0xF1, 0x02, 0x00, 0xF1, 0x04, 0x00, 0xD8, 0x00})},
        {"absolute coords", bytes({0xD8, 0x10, 0xE6, 0x01, 0xF0, 0xF1, 0x02, 0x00, 0xD8, 0x00})},
        {"controller setting", bytes({0xF0, 0xF1, 0x02, 0x00, 0xD8, 0x00})},
        {"controller setting, short header", bytes({0xD8, 0x00})},
        {"short header", bytes({0xD8, 0x12, 0xD8, 0x00})},
        {"controller setting, model bytes first", bytes({0xCA, 0x30, 0x67, 0x10, 0xD8, 0x00})},
    };
    const QList<Segment> square{{10, 20, 15, 20}, {15, 20, 15, 25}, {15, 25, 10, 25}, {10, 25, 10, 20}};
    const QList<Segment> bent{{50, 20, 60, 20}, {60, 20, 59.9f, 27.999f}};
    for (const auto &s : starts) {
        for (const uint8_t value : {0x00, 0x11, 0x38, 0x88, 0xC6, 0xFF}) {
            const QByteArray file = scrambled(s.start + jobAfterStart(), value);
            const std::unique_ptr<Shape> g = import(file);
            const std::string what = std::string(s.what) + " / " + std::to_string(value);
            ASSERT_TRUE(g) << what;
            ASSERT_EQ(children(g.get()).size(), 2) << what;
            expectSegments(segments(pathAt(g.get(), 0)), square, what.c_str());
            expectSegments(segments(pathAt(g.get(), 1)), bent, what.c_str());
            // Red, and the second tool layer's own colour.
            EXPECT_EQ(layerIndex(pathAt(g.get(), 0)), 2) << what;
            // The colour 0x0C96D9 leads to index 31 although the file calls this layer 1.
            EXPECT_EQ(layerIndex(pathAt(g.get(), 1)), 31) << what;
        }
    }
}

// A move only sets where the next path starts; the first cut after it creates the path, and
// further cuts extend it. For the relative pair, 1, 1 moved by 1, -1 gives the start 2, 0, and the
// cut by -1, 1 ends at 1, 1. In the truncated command the missing y reads as 0, so 1 micrometre in
// x is all that remains.
TEST_F(RdImportTest, MovesStartPathsAndCutsAddLines)
{
    const struct {
        const char *what;
        QByteArray commands;
        QList<QList<Segment>> paths;
    } cases[] = {
        {"only moves", absolute(0x88, 1000, 1000) + relative(0x8A, 500) + relative(0x8B, 500), {}},
        {"a cut before any move starts at the origin", relative(0xAA, 2000), {{{0, 0, 2, 0}}}},
        {"two moves leave no empty path",
         absolute(0x88, 1000, 0) + absolute(0x88, 5000, 0) + relative(0xAB, 1000),
         {{{5, 0, 5, 1}}}},
        {"both relative forms", absolute(0x88, 1000, 1000) + bytes({0x89}) + value14(1000)
                                    + value14(-1000) + bytes({0xA9}) + value14(-1000) + value14(1000),
         {{{2, 0, 1, 1}}}},
        {"7F 7F is one micrometre back", absolute(0x88, 10000, 0) + bytes({0xAA, 0x7F, 0x7F}),
         {{{10, 0, 9.999f, 0}}}},
        {"00 00 07 50 48 is 125 mm", bytes({0xA8, 0x00, 0x00, 0x07, 0x50, 0x48}) + value35(0),
         {{{0, 0, 125, 0}}}},
        {"negative absolute values", absolute(0xA8, -3000, -4000), {{{0, 0, -3, -4}}}},
        {"other commands and stray bytes are skipped",
         bytes({0x05, 0x06}) + relative(0xAA, 1000) + bytes({0xC6, 0x11}) + value35(5)
             + bytes({0xE7, 0x00, 0x11}) + relative(0xAB, 1000),
         {{{0, 0, 1, 0}, {1, 0, 1, 1}}}},
        {"a truncated last command reads zeros", bytes({0xA8, 0x00, 0x00, 0x00, 0x00, 0x01}),
         {{{0, 0, 0.001f, 0}}}},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<Shape> g = importPlain(c.commands);
        // An empty list stands for a stream without cuts, which must give null rather than an
        // empty group.
        if (c.paths.isEmpty()) {
            EXPECT_FALSE(g) << c.what;
            continue;
        }
        ASSERT_TRUE(g) << c.what;
        ASSERT_EQ(children(g.get()).size(), c.paths.size()) << c.what;
        // The tolerance passed here is a hundredth of a micrometre, so an end point that is off by
        // one unit fails.
        for (qsizetype i = 0; i < c.paths.size(); ++i)
            expectSegments(segments(pathAt(g.get(), int(i))), c.paths.at(i), c.what, 1e-5f);
    }
    EXPECT_FALSE(import(QByteArray()));
}

TEST_F(RdImportTest, LayerColoursPickTheNearestPaletteLayerForLaterPaths)
{
    // This cut is repeated after each change, so the moves and layer commands between the cuts
    // decide which path a cut joins and which layer that path gets.
    const QByteArray cut = relative(0xAA, 1000);
    QByteArray commands;
    commands += layerColour(3, 0x0000FF) + layerColour(4, 0xFF0000);
    commands += absolute(0x88, 0, 0) + cut;                                  // no layer yet: 0
    commands += bytes({0xCA, 0x02, 0x03}) + cut;                             // same path
    commands += absolute(0x88, 0, 1000) + cut;                               // blue
    commands += bytes({0xCA, 0x02, 0x04}) + absolute(0x88, 0, 2000) + cut;   // red
    commands += bytes({0xCA, 0x02, 0x09}) + absolute(0x88, 0, 3000) + cut;   // no colour: 0
    commands += layerColour(9, 0xFFFFFF) + absolute(0x88, 0, 4000) + cut;    // far: 0
    // With loose matching off, a colour far from the palette, here white, falls back to layer 0.
    setPaletteLooseColorMatch(false);
    const std::unique_ptr<Shape> g = importPlain(commands);
    // Set back before the ASSERT, because a failing ASSERT leaves the test at once and the setting
    // would stay off for the tests after it.
    setPaletteLooseColorMatch(true);
    ASSERT_TRUE(g);
    QList<int> layers;
    for (const Shape *s : children(g.get()))
        layers.append(layerIndex(s));
    EXPECT_EQ(layers, QList<int>({0, 1, 2, 0, 0}));
    // Selecting layer 3 did not split the first path: the cut after it was added as a second line,
    // still on layer 0.
    EXPECT_EQ(pathAt(g.get(), 0)->prims.size(), 2);
}

TEST_F(RdImportTest, HostileFilesEndWithWhatWasRead)
{
    // Relative cuts past the 32-bit micrometre range end the import with
    // the cuts before it.
    QByteArray cuts;
    QByteArray moves;
    // 300000 steps of 8191 micrometres come to 2457300000, beyond the 32-bit maximum of
    // 2147483647.
    for (int i = 0; i < 300000; ++i) {
        cuts += relative(0xAA, 8191);
        moves += relative(0x8A, 8191);
    }
    const std::unique_ptr<Shape> g = importPlain(cuts);
    ASSERT_TRUE(g);
    const PathShape *p = pathAt(g.get(), 0);
    ASSERT_TRUE(p);
    // 262176 whole steps fit and reach 2147483616; the next one would pass the limit, so it is
    // left out and the import ends there.
    EXPECT_EQ(p->prims.size(), 2147483647 / 8191);
    // The integer division comes first and gives the last position that fits, about 2147483.6 mm.
    // Floats of this size are 0.25 apart, hence the wide tolerance.
    EXPECT_NEAR(p->verts.last().x, float(2147483647 / 8191 * 8191 / 1000.0), 1.0f);
    EXPECT_TRUE(shapeNumbersFinite(g.get()));
    // The moves run into the same limit, but without a cut there is no path to return.
    EXPECT_FALSE(importPlain(moves));

    // The reader counts in 32 bits: a file of 2 GiB is refused unread.
    RDTranslator t;
    // The buffer holds only a few bytes while the size passed is 2^31, one more than a 32-bit
    // signed count can hold. The refusal therefore has to come from the size alone, before the
    // data is touched.
    const QByteArray small = scrambled(bytes({0xD8, 0x12}) + relative(0xAA, 100), 0x88);
    EXPECT_EQ(t.importFile(small.constData(), qint64(1) << 31), nullptr);
}
