// The TopWisdom job file: a square spelled out from the format's rules, the
// length field and checksum, the header's mirror and anchor bytes, the
// per-path block and the file scrambling.

#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "dspplanfixture.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The value is set whether or not scrambling is on, so a test can encode the same plan plain and
// scrambled with one value. A failed GenerateCuts is recorded but doesn't stop the test, and
// whatever bytes were written still come back.
QByteArray encode(DspPlan &p, bool scramble = false, uint8_t value = 0)
{
    Protocol_Topwisdom tw;
    tw.scrambleValue = value;
    QByteArray out;
    EXPECT_TRUE(tw.GenerateCuts(p.plan, p.options, out, scramble));
    return out;
}

// Bytes 1-5 as the format's 7-bit groups.
int32_t lengthField(const QByteArray &out)
{
    // Unsigned, so that shifting five groups (35 bits) through 32 simply drops the top bits; a
    // negative number in 35-bit two's complement still comes back right. For example 00 00 00 27
    // 08 gives 0x27 * 128 + 8 = 5000.
    uint32_t v = 0;
    for (int i = 1; i <= 5; ++i)
        v = (v << 7) | uint8_t(out[i]);
    return int32_t(v);
}

// Everything after the framing's tag, up to the checksum record.
QByteArray content(const QByteArray &out) { return out.mid(17, out.size() - 17 - 4); }

} // namespace

TEST(TopwisdomEncoder, NamesItsFileType)
{
    Protocol_Topwisdom tw;
    EXPECT_EQ(tw.machineFileType(), QStringLiteral("OUT file"));
    EXPECT_EQ(tw.machineFileFilter(), QStringList{QStringLiteral("out")});
}

TEST(TopwisdomEncoder, ASquare)
{
    DspPlan p;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    const QByteArray out = encode(p);

    QByteArray body;
    body += hexBytes("C5 00 00");
    // Lengths are in µm, so 5 mm is 5000 (27 08). A negative is two's complement cut into 7-bit
    // groups: 58 78 is 11384, less 16384 makes -5000.
    body += hexBytes("E3 01 00 02 7F 7F 7F 58 78 E3 01 01 02 7F 7F 7F 58 78");
    body += hexBytes("E3 01 00 02 00 00 00 27 08 E3 01 01 02 00 00 00 27 08") + zeros(9);
    body += hexBytes("E3 03 00 00 E0 12 00 22 0E") + zeros(19) + hexBytes("0E") + zeros(38);
    body += hexBytes("DD 00 00 D1 12 D1 00 E0 05") + zeros(10) + hexBytes("E0 0C") + zeros(5) + hexBytes("E0 0E 00");
    body += hexBytes("E0 04 00 01 00 01 00 00 00 27 08 00 00 00 27 08");
    body += hexBytes("E0 06 00 00 00 00 00 E0 07 00 00 00 27 08 E0 08 00 00 00 00 00 E0 09 00 00 00 27 08");
    body += hexBytes("E0 0A 03 E0 0B 06");
    // The path block: red as 00 b 00 g 00 r, 100000 µm/s, 20 and 60 %.
    body += hexBytes("CD 01 00 E0 11 00 00 00 00 00 00 00 3F C5 02 00 00 06 0D 20 C5 04 00 00 18 35 00");
    // Powers are 14-bit fractions of 16383: 20 % is 3277 (19 4D) and 60 % is 9830 (4C 66).
    body += hexBytes("C0 01 19 4D C0 02 4C 66 C0 08 00 00 C0 03 00 00 C0 04 01 00");
    body += hexBytes("C0 05 00 00 C0 06 00 00 C0 09 00 00");
    // An absolute move to the corner, then four relative cuts, each along one axis with a signed
    // 14-bit distance: A2 in X, A3 in Y.
    body += hexBytes("80 00 00 00 00 00 00 00 00 00 00 82 00 00 A2 27 08 A3 27 08 A2 58 78 A3 58 78");
    body += hexBytes("E0 00 D0");

    // The checksum is an XOR that starts from 0xEF and runs over the body alone; the 17 framing
    // bytes and the tail itself stay out of it.
    uint8_t c = 0xEF;
    for (char b : body)
        c ^= uint8_t(b);
    // Split into bit 7 and the low seven bits, so that both value bytes keep their top bit clear.
    const QByteArray tail = hexBytes("E3 02") + QByteArray(1, char((c >> 7) & 1)) + QByteArray(1, char(c & 0x7F));
    // The length is the whole file less 20 bytes. It has to be known before the framing is built,
    // as the field sits in front of the body.
    const int32_t length = int32_t(17 + body.size() + tail.size() - 20);
    QByteArray want = hexBytes("E2");
    for (int shift : {28, 21, 14, 7, 0})
        want.append(char((length >> shift) & 0x7F));
    want += hexBytes("E2 01") + QByteArray("Vantorix", 8) + zeros(1);
    want += body + tail;
    EXPECT_EQ(out.toHex(' '), want.toHex(' '));
    EXPECT_EQ(lengthField(out), out.size() - 20);
}

TEST(TopwisdomEncoder, AnEmptyPlanStillHasFramingHeaderAndEnd)
{
    DspPlan p;
    const QByteArray out = encode(p);
    EXPECT_TRUE(out.startsWith(hexBytes("E2")));
    EXPECT_EQ(out.mid(6, 11), hexBytes("E2 01") + QByteArray("Vantorix", 8) + zeros(1));
    // With no paths there is no path block, so the header's last records run straight into the end
    // record.
    EXPECT_TRUE(content(out).endsWith(hexBytes("E0 0A 03 E0 0B 06 E0 00 D0")));
    EXPECT_EQ(lengthField(out), out.size() - 20);
}

TEST(TopwisdomEncoder, MirrorAndAnchorShapeTheHeader)
{
    struct Case
    {
        // Each mirror flips the sign of its own E3 01 record and clears its bit in E0 0A: X bit 0,
        // Y bit 1, from 03 with neither. In these rows E0 0B is alignH + 3 * alignV, so 2 and 1
        // give 5.
        bool mirrorX, mirrorY;
        int alignH, alignV;
        const char *widths, *flags;
    } cases[] = {
        {true, false, 0, 0, "E3 01 00 02 00 00 00 27 08 E3 01 01 02 7F 7F 7F 58 78", "E0 0A 02 E0 0B 00"},
        {false, true, 2, 1, "E3 01 00 02 7F 7F 7F 58 78 E3 01 01 02 00 00 00 27 08", "E0 0A 01 E0 0B 05"},
        {true, true, 1, 2, "E3 01 00 02 00 00 00 27 08 E3 01 01 02 00 00 00 27 08", "E0 0A 00 E0 0B 07"},
    };
    for (const Case &c : cases) {
        DspPlan p;
        p.options.mirrorX = c.mirrorX;
        p.options.mirrorY = c.mirrorY;
        p.options.alignH = c.alignH;
        p.options.alignV = c.alignV;
        p.addSquare(p.addLayer(0), 0, 0, 5);
        const QByteArray out = encode(p);
        // 20 is the 17 framing bytes plus the three of C5 00 00, so the records must open the body
        // and not merely occur in it.
        EXPECT_EQ(out.indexOf(hexBytes(c.widths)), 20) << c.mirrorX << c.mirrorY;
        EXPECT_GE(out.indexOf(hexBytes(c.flags)), 0) << c.mirrorX << c.mirrorY;
    }
}

TEST(TopwisdomEncoder, PathBlocksLayerPlaceAndImmediatePower)
{
    DspPlan p;
    CutSetting *listed = p.addLayer(0);
    // No path uses this layer, so it must not add a block to the count below.
    p.addLayer(1);
    CutSetting *unlisted = p.addLayer(2);
    // The path added below still points at this layer, so it has to stay alive until encode has
    // run.
    p.plan.layers.removeAll(unlisted); // still owned below
    std::unique_ptr<CutSetting> owner(unlisted);

    p.addSquare(listed, 0, 0, 5);
    p.addSquare(listed, 10, 0, 5); // same block: none written again
    PathShape *gap = p.addPath(unlisted, {{20, 0}, {21, 0}, {22, 0}, {23, 0}}, false);
    // Two separate lines, 0-1 and 2-3, leave 1-2 uncut and force a second move in the middle of
    // the path.
    gap->prims.clear();
    gap->prims.append(Prim(Prim::Line, 0, 1));
    gap->prims.append(Prim(Prim::Line, 2, 3));
    gap->pathFlags |= PathShape::RasterOutlineFlag;
    // The power is set on the vertex where each cut ends; 0.5 comes out as 8192 (40 00).
    gap->verts[1].c0x = 0.5f;
    gap->verts[3].c0x = 0.5f;

    const QByteArray out = encode(p);
    EXPECT_EQ(countOf(out, hexBytes("CD 01")), 2);
    EXPECT_EQ(countOf(out, hexBytes("E0 00")), 2); // before the second block, and the end
    // A layer missing from the plan's list has place -1, which is 7F 7F in 14 bits.
    EXPECT_GE(out.indexOf(hexBytes("E0 11 7F 7F")), 0);
    // The move to the second square's corner is absolute, 82 00 00 after it.
    EXPECT_GE(out.indexOf(hexBytes("80 00 00 00 4E 10 00 00 00 00 00 82 00 00 A2 27 08")), 0);
    // Immediate power 8192 once (unchanged on the second cut); 82 00 00
    // only after the path's first move.
    const QByteArray gapBody = hexBytes("80 00 00 01 1C 20 00 00 00 00 00 82 00 00 C1 40 00 C2 40 00 A2 07 68"
                                        "80 00 00 01 2B 70 00 00 00 00 00 A2 07 68 E0 00 D0");
    EXPECT_GE(out.indexOf(gapBody), 0) << out.toHex(' ').toStdString();
}

TEST(TopwisdomEncoder, OvercutCutsOnWithoutMarkers)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    // The path is 10 mm round, out and back. Seven more millimetres repeat the whole first side
    // (27 08) and then 2 mm of the second: 70 30 is 14384 - 16384 = -2000.
    layer->subLayers[0].overcut = 7.0f;
    p.addPath(layer, {{0, 0}, {5, 0}}, true);
    const QByteArray out = encode(p);
    const QByteArray body = hexBytes("80 00 00 00 00 00 00 00 00 00 00 82 00 00 A2 27 08 A2 58 78"
                                     "A2 27 08 A2 70 30 E0 00 D0");
    EXPECT_GE(out.indexOf(body), 0) << out.toHex(' ').toStdString();
}

TEST(TopwisdomEncoder, AFileIsXoredWhole)
{
    DspPlan p;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    const QByteArray plain = encode(p, false, 0x5A);
    const QByteArray file = encode(p, true, 0x5A);
    // Stops here on a size mismatch, since the loop indexes both arrays by the plain file's
    // length.
    ASSERT_EQ(file.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
        ASSERT_EQ(uint8_t(file[i]), uint8_t(plain[i]) ^ 0x5A) << i;
}

TEST(TopwisdomEncoder, ProcessOffsetLongCutsAndPowersThatIgnoreTheDefaultFlag)
{
    LaserDevice device;
    device.enableProcessOffset = true;
    // The square's X range 0 to 10 mm therefore goes out as 2000 to 12000 µm, in the header's
    // bounds as well as in the cuts.
    device.processOffsetX = 2.0f; // taken off the origin
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    layer->subLayers[0].minPower = 0.05f;
    layer->subLayers[0].defaultPower1 = true;
    // A 10 mm side is 10000 µm, past the 8191 a signed 14-bit distance can hold, so the cuts below
    // are absolute (A0) and not A2 or A3.
    p.addSquare(layer, 0, 0, 10);
    // Built by hand because encode() takes no device.
    Protocol_Topwisdom tw;
    tw.device = &device;
    QByteArray out;
    tw.GenerateCuts(p.plan, p.options, out, false);
    EXPECT_GE(out.indexOf(hexBytes("E0 06 00 00 00 0F 50 E0 07 00 00 00 5D 60")), 0);
    // Were the default flag obeyed, these set powers would not show: 0.05 goes out as 16 (00 10),
    // about 0.1 % of 16383, and the other power keeps its 60 %.
    EXPECT_GE(out.indexOf(hexBytes("C0 01 00 10 C0 02 4C 66")), 0);
    const QByteArray body = hexBytes("80 00 00 00 0F 50 00 00 00 00 00 82 00 00"
                                     "A0 00 00 00 5D 60 00 00 00 00 00 A0 00 00 00 5D 60 00 00 00 4E 10"
                                     "A0 00 00 00 0F 50 00 00 00 4E 10 A0 00 00 00 0F 50 00 00 00 00 00 E0 00 D0");
    EXPECT_GE(out.indexOf(body), 0) << out.toHex(' ').toStdString();
}
