// The Trocen job file: a square spelled out from the format's rules, the
// command counter and byte-sum checksum, the header's mirror flags, tool
// markers, the colour previews, the layer table and the file scrambling.

#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "dspplanfixture.h"
#include "model/document/laserdevice.h"
#include "tests/support/syntheticcutplan.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QByteArray encode(DspPlan &p, bool scramble = false, uint8_t value = 0, LaserDevice *device = nullptr)
{
    Protocol_Trocen trocen;
    trocen.scrambleValue = value;
    trocen.device = device;
    QByteArray out;
    EXPECT_TRUE(trocen.GenerateCuts(p.plan, p.options, out, scramble));
    return out;
}

int32_t value35(const QByteArray &bytes, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | uint8_t(bytes[at + i]);
    return int32_t(v);
}

constexpr qsizetype kPreviewBytes = 2 + 128 * 3 + 1 + 208 * 208 + 1 + 136 * 136 + 1;

// Where the D8 10 checksum record starts: the preview follows it.
qsizetype checksumAt(const QByteArray &out) { return out.indexOf(hexBytes("D9 D1")) - 7; }

} // namespace

TEST(TrocenEncoder, NamesItsFileType)
{
    Protocol_Trocen trocen;
    EXPECT_EQ(trocen.machineFileType(), QStringLiteral("UD5 file"));
    EXPECT_EQ(trocen.machineFileFilter(), QStringList{QStringLiteral("ud5")});
}

TEST(TrocenEncoder, ASquare)
{
    DspPlan p;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    const QByteArray out = encode(p);

    QByteArray want;
    want += hexBytes("D8 12 D8 00 D4 01 E8 05 00 00 00 00 08"); // four relative cuts
    want += hexBytes("E8 06") + zeros(10) + hexBytes("E8 10") + zeros(5) + hexBytes("E8 16") + zeros(5);
    want += hexBytes("E8 09") + zeros(10);
    want += hexBytes("E8 03 00 00 00 00 00 00 00 00 27 08 E8 07 00 00 00 27 08 00 00 00 00 00");
    want += hexBytes("E8 11") + zeros(10) + hexBytes("E8 12 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("E8 04 00 01 00 01 00 00 00 27 08 00 00 00 27 08 E8 18 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("E8 13") + zeros(10) + hexBytes("E8 14 00 E8 19 00 E8 15 00 00 00 00 00 00 00 00 27 08");
    want += hexBytes("E8 17 3B") + zeros(5); // 9 + 2 + 8 x 6
    want += hexBytes("CB 01 00 CB 02 00 01 CB 01 10 CB 01 13 C8 02 00 00 06 0D 20 C8 03") + zeros(5);
    want += hexBytes("C9 01 19 4D C9 02 4C 66 CD 00 00 00 CC 12") + zeros(5) + hexBytes("CC 13") + zeros(5);
    want += hexBytes("80 00 00 00 00 00 00 00 00 00 00 A2 27 08 A3 27 08 A2 58 78 A3 58 78 E8 00");
    uint32_t sum = 0;
    for (qsizetype i = 4; i < want.size(); ++i)
        sum += uint8_t(want[i]);
    want += hexBytes("D8 10");
    for (int shift : {28, 21, 14, 7, 0})
        want.append(char((sum >> shift) & (shift == 28 ? 0x0F : 0x7F)));

    ASSERT_GT(out.size(), want.size() + kPreviewBytes);
    EXPECT_EQ(out.left(want.size()).toHex(' '), want.toHex(' '));
    const QByteArray table = hexBytes("DD 00 00 01 DD 07 00 DD 01 1F 00 00 DD 02 07 68"
                                      "DD 03 04 58 DD 04 01 48 DD 05 00 00 DD 06 00 00"
                                      "DD 13 00 00 DD 14 00 00 DD 15 00 00 DD 16 00 00 DD 7F D0");
    EXPECT_EQ(out.mid(want.size() + kPreviewBytes).toHex(' '), table.toHex(' '));
}

TEST(TrocenEncoder, TheCounterCountsRelativeCutsTwiceAndTheSumStopsAtTheBody)
{
    struct Case
    {
        double side;
        int32_t counter;
    } cases[] = {{10.0, 4}, {5.0, 8}};
    for (const Case &c : cases) {
        DspPlan p;
        p.addSquare(p.addLayer(0), 0, 0, c.side);
        const QByteArray out = encode(p);
        EXPECT_EQ(value35(out, 8), c.counter) << c.side;
        const qsizetype at = checksumAt(out);
        ASSERT_EQ(out.mid(at, 2), hexBytes("D8 10"));
        EXPECT_EQ(out.mid(at - 2, 2), hexBytes("E8 00"));
        uint32_t sum = 0;
        for (qsizetype i = 4; i < at; ++i)
            sum += uint8_t(out[i]);
        EXPECT_EQ(value35(out, at + 2), int32_t(sum)) << c.side;
    }
}

TEST(TrocenEncoder, MirrorXSwapsTheCornersAndTheFlag)
{
    DspPlan p;
    p.options.mirrorX = true;
    p.options.alignH = 1;
    p.options.alignV = 0;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    const QByteArray out = encode(p);
    EXPECT_GE(out.indexOf(hexBytes("E8 03 00 00 00 27 08 00 00 00 27 08 E8 07 00 00 00 00 00 00 00 00 00 00")), 0);
    EXPECT_GE(out.indexOf(hexBytes("E8 17 14") + zeros(5)), 0); // 10 + 2 + 8 x 1
}

TEST(TrocenEncoder, ToolLayersMarkTheirMovesAndImmediatePowerLeadsThem)
{
    DspPlan p;
    CutSetting *tool = p.addLayer(1, Qt::blue, CutType_Tool);
    PathShape *gap = p.addPath(tool, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);
    gap->prims.clear();
    gap->prims.append(Prim(Prim::Line, 0, 1));
    gap->prims.append(Prim(Prim::Line, 2, 3));
    gap->pathFlags |= PathShape::RasterOutlineFlag;
    gap->verts[1].c0x = 0.5f;
    gap->verts[3].c0x = 0.5f;
    const QByteArray out = encode(p);
    // C6 only when the power changes, C7 every time; D6 round the second
    // move and after the last cut.
    const QByteArray body = hexBytes("C6 40 00 C7 40 00 80 00 00 00 00 00 00 00 00 00 00 D6 C7 40 00 A2 07 68"
                                     "C7 40 00 D6 80 00 00 00 0F 50 00 00 00 00 00 D6 C7 40 00 A2 07 68 D6 E8 00");
    EXPECT_GE(out.indexOf(body), 0) << out.toHex(' ').toStdString();
}

TEST(TrocenEncoder, LayerTableEntriesByKind)
{
    LaserDevice device;
    device.setSettingBool("Laser2Enabled", true);
    DspPlan p;
    CutSetting *both = p.addLayer(0, Qt::black, CutType_FillAndLine);
    CutSetting *offFirst = p.addLayer(1, Qt::black, CutType_Line);
    offFirst->subLayers[0].enableLaser1 = false;
    offFirst->subLayers[0].enableLaser2 = true;
    CutSetting *grey = p.addLayer(2, Qt::black, CutType_Image);
    grey->ditherMode = 9;
    p.addSquare(offFirst, 0, 0, 5);
    p.addSquare(both, 10, 0, 5);
    const QByteArray out = encode(p, false, 0, &device);

    EXPECT_GE(out.indexOf(hexBytes("C9 00 00 00 CD 01 19 4D CD 02 19 4D")), 0);
    const QByteArray table = out.mid(checksumAt(out) + 7 + kPreviewBytes);
    QByteArray want;
    // Scan+Cut twice, kinds 0 and 1.
    for (const char *kind : {"00", "01"}) {
        want += hexBytes("DD 00 00 01 DD 07") + hexBytes(kind) + hexBytes("DD 01 00 00 00 DD 02 07 68");
        want += hexBytes("DD 03 04 58 DD 04 01 48 DD 05 00 00 DD 06 00 00");
        want += hexBytes("DD 13 00 00 DD 14 00 00 DD 15 00 00 DD 16 00 00 DD 7F");
    }
    // Laser 1 off: zero first powers; the second laser's 20 %.
    want += hexBytes("DD 00 00 02 DD 07 00 DD 01 00 00 00 DD 02 07 68");
    want += hexBytes("DD 03 00 00 DD 04 00 00 DD 05 01 48 DD 06 01 48");
    want += hexBytes("DD 13 00 00 DD 14 00 00 DD 15 00 00 DD 16 00 00 DD 7F");
    // Grayscale image.
    want += hexBytes("DD 00 00 03 DD 07 00 DD 01 00 00 00 DD 02 07 68 DD 18 00");
    want += hexBytes("DD 03 04 58 DD 04 01 48 DD 05 00 00 DD 06 00 00");
    want += hexBytes("DD 13 00 00 DD 14 00 00 DD 15 00 00 DD 16 00 00 DD 17 00 00 DD 7F D0");
    EXPECT_EQ(table.toHex(' '), want.toHex(' '));
}

TEST(TrocenEncoder, PreviewsShareOnePaletteWithWhiteLast)
{
    DspPlan p;
    p.addSquare(p.addLayer(0, QColor(255, 0, 0)), 0, 0, 20);
    p.addSquare(p.addLayer(1, QColor(0, 0, 255)), 2, 12, 6); // upper left
    const QByteArray out = encode(p);
    const qsizetype at = out.indexOf(hexBytes("D9 D1"));
    ASSERT_GT(at, 0);
    const QByteArray palette = out.mid(at + 2, 128 * 3);
    // Colours keep their top four bits, then go 5-6-5.
    const QByteArray red = hexBytes("1E 00 00"), blue = hexBytes("00 00 1E"), white = hexBytes("1E 3C 1E");
    EXPECT_EQ(palette.mid(127 * 3, 3), white);
    int redIndex = -1, blueIndex = -1;
    for (int i = 0; i < 127; ++i) {
        if (palette.mid(i * 3, 3) == red && redIndex < 0)
            redIndex = i;
        if (palette.mid(i * 3, 3) == blue && blueIndex < 0)
            blueIndex = i;
    }
    ASSERT_GE(redIndex, 0);
    ASSERT_GE(blueIndex, 0);
    const qsizetype large = at + 2 + 128 * 3;
    ASSERT_EQ(out.mid(large, 1), hexBytes("D2"));
    const QByteArray big = out.mid(large + 1, 208 * 208);
    const qsizetype small = large + 1 + 208 * 208;
    ASSERT_EQ(out.mid(small, 1), hexBytes("D3"));
    const QByteArray little = out.mid(small + 1, 136 * 136);
    EXPECT_EQ(out.mid(small + 1 + 136 * 136, 1), hexBytes("DE"));
    for (const QByteArray *image : {&big, &little}) {
        EXPECT_GT(image->count(char(redIndex)), 0);
        EXPECT_GT(image->count(char(blueIndex)), 0);
        EXPECT_GT(image->count(char(127)), image->size() / 2);
        for (char c : *image)
            ASSERT_LT(uint8_t(c), 0x80);
    }
    // Top row first, unmirrored: the blue square in the upper left quarter.
    int upperLeft = 0, elsewhere = 0;
    for (int y = 0; y < 208; ++y)
        for (int x = 0; x < 208; ++x)
            if (big[y * 208 + x] == char(blueIndex))
                (y < 104 && x < 104 ? upperLeft : elsewhere) += 1;
    EXPECT_GT(upperLeft, 100);
    EXPECT_EQ(elsewhere, 0);
}

TEST(TrocenEncoder, AFileIsXoredWhole)
{
    DspPlan p;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    const QByteArray plain = encode(p, false, 0x33);
    const QByteArray file = encode(p, true, 0x33);
    ASSERT_EQ(file.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
        ASSERT_EQ(uint8_t(file[i]), uint8_t(plain[i]) ^ 0x33) << i;
}

namespace {

// One record a line (every opcode has its top bit set, every value byte
// not), the preview's index rows a line each, so that the file reads
// against the format record by record.
QByteArray recordLines(const QByteArray &bytes)
{
    QByteArray text;
    int rowLength = 0; // the index rows of the D2 and D3 previews
    int inRow = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        const bool opcode = b >= 0x80;
        const bool rowEnds = !opcode && rowLength > 0 && inRow == rowLength;
        if (i > 0)
            text += opcode || rowEnds ? '\n' : ' ';
        if (opcode) {
            rowLength = b == 0xD2 ? 208 : b == 0xD3 ? 136 : 0;
            inRow = 0;
        } else {
            inRow = rowEnds ? 1 : inRow + 1;
        }
        text += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    }
    return text + '\n';
}

} // namespace

// The benchmark's kind of plan, a few paths of it: relative and absolute
// cuts, absolute jumps, four layers and back to the first, per-vertex power
// with and without the outline flag. The file pins every byte.
TEST(TrocenEncoder, GoldenFileOfTheSyntheticPlan)
{
    CutPlan plan;
    synthetic::buildCutPlan(plan, 30, 6);
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    Protocol_Trocen trocen;
    QByteArray out;
    ASSERT_TRUE(trocen.GenerateCuts(plan, options, out, false));
    const QByteArray text = recordLines(out);

    const QString path = QStringLiteral(VT_TEST_DATA_DIR "/dsp/trocen_synthetic.txt");
    if (qEnvironmentVariableIsSet("VT_UPDATE_GOLDEN")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> want = file.readAll().split('\n');
    const QList<QByteArray> got = text.split('\n');
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got.at(i).toStdString(), want.at(i).toStdString()) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}

// The layer table carries the speed in tenths of mm/s in a 14-bit word: a
// speed the boxes take past 1638.3 mm/s goes out at the word's most, 16383
// (7F 7F), not wrapped round to 361.6 mm/s (2000 mm/s: 20000 & 0x3FFF).
TEST(TrocenEncoder, ALayerTableSpeedPastItsWordGoesOutAtItsMost)
{
    const struct
    {
        float speed;
        const char *word;
    } cases[] = {{2000.0f, "7F 7F"}, {1638.3f, "7F 7F"}, {100.0f, "07 68"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        DspPlan p;
        CutSetting *layer = p.addLayer(0);
        layer->subLayers[0].speed = c.speed;
        p.addSquare(layer, 0, 0, 5);
        const QByteArray table = encode(p);
        EXPECT_GE(table.lastIndexOf(hexBytes("DD 01 1F 00 00 DD 02") + hexBytes(c.word)), 0)
            << table.right(64).toHex(' ').toStdString();
    }
}
