// The Ruida job file: small plans against bytes spelled out from the file
// format's rules, the model branches, moves, powers, Z and U, the previews
// of the 1-Gb model and the file scrambling.

#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "dspplanfixture.h"
#include "job/preview/jobpreviewimage.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "model/shapes/rectshape.h"
#include "CoreGui/laser/connection/connection_udp.h"
#include "fakes/dsp/fakedsp.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

QByteArray encode(DspPlan &p, int model, LaserDevice *device = nullptr, bool scramble = false)
{
    Protocol_Ruida ruida;
    ruida.model = model;
    ruida.device = device;
    QByteArray out;
    EXPECT_TRUE(ruida.GenerateCuts(p.plan, p.options, out, scramble));
    return out;
}

// A layer as a library entry holds it: read from its element and held
// where it enters the library.
CutSetting libraryLayer(const QString &keys)
{
    QByteArray xml = QStringLiteral("<VantorLibrary><Material name=\"M\"><Entry Thickness=\"1\" Desc=\"D\">"
                                    "<CutSetting type=\"Cut\">%1</CutSetting></Entry></Material></VantorLibrary>")
                         .arg(keys)
                         .toUtf8();
    QBuffer file(&xml);
    file.open(QIODevice::ReadOnly);
    CutLibrary library;
    EXPECT_TRUE(library.read(&file));
    const CutLibraryEntry *entry = library.findByPath(QStringLiteral("M/1.0000/D"));
    return entry ? entry->settings : CutSetting();
}

// The trailer's checksum record for the bytes before it.
QByteArray checksumRecord(const QByteArray &before)
{
    uint32_t s = 0xD7;
    for (char c : before)
        s += uint8_t(c);
    QByteArray r = hexBytes("E5 05");
    for (int shift : {28, 21, 14, 7, 0})
        r.append(char((s >> shift) & (shift == 28 ? 0x0F : 0x7F)));
    return r;
}

// The body of a 5 mm square from (0, 0): the first move and four relative
// cuts.
const char *const kSquareCuts = "88 00000000 00 00000000 00"
                                "AA 2708 AB 2708 AA 5878 AB 5878";

} // namespace

TEST(RuidaEncoder, NamesItsFileType)
{
    Protocol_Ruida ruida;
    EXPECT_EQ(ruida.machineFileType(), QStringLiteral("RD file"));
    EXPECT_EQ(ruida.machineFileFilter(), QStringList{QStringLiteral("rd")});
}

TEST(RuidaEncoder, ASquareOnAFullHeaderModel)
{
    DspPlan p;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    const QByteArray out = encode(p, RDC644XG);

    QByteArray want;
    want += hexBytes("D8 12 F0 F1 02 00 D8 00");
    // Job header.
    want += hexBytes("E7 06") + zeros(10) + hexBytes("E7 38 00");
    want += hexBytes("E7 03") + zeros(10) + hexBytes("E7 07 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("E7 50") + zeros(10) + hexBytes("E7 51 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("E7 04 00 01 00 01") + zeros(10) + hexBytes("E7 05 00");
    // Layer record: speed 100000 µm/s, powers 3277 and 9830, red.
    want += hexBytes("C9 04 00 00 00 06 0D 20");
    want += hexBytes("C6 31 00 19 4D C6 32 00 4C 66 C6 41 00 19 4D C6 42 00 19 4D");
    want += hexBytes("CA 06 00 00 00 00 01 7F CA 41 00 00");
    want += hexBytes("E7 52 00") + zeros(10) + hexBytes("E7 53 00 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("E7 61 00") + zeros(10) + hexBytes("E7 62 00 00 00 00 27 08 00 00 00 27 08");
    // Body header.
    want += hexBytes("CA 22 00");
    want += hexBytes("E7 54 00") + zeros(5) + hexBytes("E7 54 01") + zeros(5);
    want += hexBytes("E7 55 00") + zeros(5) + hexBytes("E7 55 01") + zeros(5);
    want += hexBytes("F1 03") + zeros(10) + hexBytes("F1 00 00 F1 01 00 F2 00 00 F2 01 00");
    want += hexBytes("F2 02 05 2A 39 1C 41 04 6A 15 08 20"); // "UNNAMED "
    want += hexBytes("F2 03") + zeros(10) + hexBytes("F2 04 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("F2 05 00 01 00 01 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("F2 06") + zeros(10) + hexBytes("F2 07 00 EA 00 E7 60 00");
    want += hexBytes("E7 13") + zeros(10) + hexBytes("E7 17 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("E7 23") + zeros(10) + hexBytes("E7 24 00 E7 37 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("E7 08 00 01 00 01 00 00 00 27 08 00 00 00 27 08");
    // Item settings.
    want += hexBytes("CA 01 00 CA 02 00 CA 01 30 CA 01 10 CA 01 13 C9 02 00 00 06 0D 20");
    want += hexBytes("C6 12") + zeros(5) + hexBytes("C6 13") + zeros(5) + hexBytes("C6 50 00 01 C6 51 00 01");
    want += hexBytes("C6 01 19 4D C6 02 4C 66 C6 21 19 4D C6 22 19 4D CA 03 01");
    want += hexBytes(kSquareCuts);
    want += hexBytes("EB");
    // Trailer: 10 + 10 mm cut.
    want += hexBytes("E7 00 DA 01 06 20 00 00 00 00 14 00 00 00 00 14");
    want += checksumRecord(want) + hexBytes("D7");
    EXPECT_EQ(out.toHex(' '), want.toHex(' '));
}

TEST(RuidaEncoder, ASquareOnRdlc420HasNoFullHeaderLayerRecordsOrLaserMask)
{
    DspPlan p;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    QByteArray want;
    want += hexBytes("D8 12 D8 00");
    want += hexBytes("E7 03") + zeros(10) + hexBytes("E7 07 00 00 00 27 08 00 00 00 27 08");
    want += hexBytes("E7 04 00 01 00 01") + zeros(10);
    want += hexBytes("CA 01 00 CA 02 00 CA 01 10 CA 01 13 C9 02 00 00 06 0D 20");
    want += hexBytes("C6 12") + zeros(5) + hexBytes("C6 13") + zeros(5);
    want += hexBytes("C6 01 19 4D C6 02 4C 66"); // one laser
    want += hexBytes(kSquareCuts);
    want += hexBytes("E7 00 D7");
    EXPECT_EQ(encode(p, RDLC420).toHex(' '), want.toHex(' '));
}

TEST(RuidaEncoder, Kt332nWritesNoNameAndNoUMoves)
{
    LaserDevice device;
    device.setSettingBool("EnableU", true);
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    layer->subLayers[0].uOffset = 2.0f;
    p.addSquare(layer, 0, 0, 5);

    const QByteArray name = hexBytes("F2 02 05 2A 39 1C 41 04 6A 15 08 20");
    const QByteArray uOut = hexBytes("80 04 00 00 00 0F 50");  // +2000 µm
    const QByteArray uBack = hexBytes("80 04 0F 7F 7F 70 30"); // -2000 µm
    const QByteArray kt = encode(p, KT332N, &device);
    EXPECT_EQ(kt.indexOf(name), -1);
    EXPECT_EQ(countOf(kt, hexBytes("80 04")), 0);
    const QByteArray rdc = encode(p, RDC644XG, &device);
    EXPECT_GE(rdc.indexOf(name), 0);
    const qsizetype out = rdc.indexOf(uOut);
    ASSERT_GE(out, 0);
    EXPECT_GT(rdc.indexOf(uBack), out);
}

TEST(RuidaEncoder, RelativeFormsStopAt8000AndEachPassStartsAbsolute)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    p.addPath(layer, {{0, 0}, {7.999, 0}, {7.999, 8.0}}, false);
    PathShape *second = p.addPath(layer, {{8.999, 8.0}, {9.999, 8.0}, {10.999, 9.0}, {11.999, 9.0}}, false);
    // A gap between the second path's two primitives.
    second->prims.clear();
    second->prims.append(Prim(Prim::Line, 0, 1));
    second->prims.append(Prim(Prim::Line, 2, 3));
    const QByteArray out = encode(p, RDC644XG);
    // No second settings block: same layer, angle and flag.
    const QByteArray body = hexBytes("88 00000000 00 00000000 00 AA 3E3F A8 0000003E 3F 0000003E 40"
                                     "88 00000046 27 0000003E 40 AA 0768 89 0768 0768 AA 0768 EB");
    EXPECT_GE(out.indexOf(body), 0) << out.toHex(' ').toStdString();
}

TEST(RuidaEncoder, LayerNumber32StopsTheRecordsAndCutsAsLayerZero)
{
    DspPlan p;
    p.addLayer(0);
    CutSetting *high = p.addLayer(32);
    p.addLayer(1);
    p.addSquare(high, 0, 0, 5);
    const QByteArray out = encode(p, RDC644XG);
    EXPECT_EQ(countOf(out, hexBytes("C9 04")), 1);
    EXPECT_GE(out.indexOf(hexBytes("C9 04 00")), 0);
    EXPECT_GE(out.indexOf(hexBytes("CA 22 1F")), 0);
    EXPECT_GE(out.indexOf(hexBytes("CA 01 05 CA 01 00 CA 02 00 CA 01 30")), 0);
}

TEST(RuidaEncoder, OvercutWrapsRoundAClosedTwoPrimitivePath)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    layer->subLayers[0].overcut = 12.0f; // 5 + 5 + 2 mm
    p.addPath(layer, {{0, 0}, {5, 0}}, true);
    const QByteArray out = encode(p, RDC644XG);
    const QByteArray body = hexBytes("88 00000000 00 00000000 00 AA 2708 AA 5878"
                                     "AA 2708 AA 5878 AA 0F50 EB");
    EXPECT_GE(out.indexOf(body), 0) << out.toHex(' ').toStdString();
    // 22 mm cut along X.
    EXPECT_GE(out.indexOf(hexBytes("DA 01 06 20 00 00 00 00 16 00 00 00 00 16")), 0);
}

TEST(RuidaEncoder, PerVertexPowerRewritesLayerPowersOrWritesImmediatePower)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    PathShape *square = p.addSquare(layer, 0, 0, 5);
    square->verts[1].c0x = 0.5f;
    square->verts[2].c0x = 0.5f;

    // Flag bit 0 clear: the layer powers once per change of factor.
    const QByteArray half = hexBytes("CA 01 05 CA 02 00 C6 01 19 4D C6 02 33 19 C6 21 19 4D C6 22 19 4D CA 10 00");
    const QByteArray full = hexBytes("CA 01 05 CA 02 00 C6 01 19 4D C6 02 4C 66 C6 21 19 4D C6 22 19 4D CA 10 00");
    QByteArray body = hexBytes("88 00000000 00 00000000 00") + half + hexBytes("AA 2708 AB 2708") + full
                      + hexBytes("AA 5878 AB 5878 EB");
    QByteArray out = encode(p, RDC644XG);
    EXPECT_GE(out.indexOf(body), 0) << out.toHex(' ').toStdString();

    // Flag bit 0 set: immediate power before every cut.
    square->pathFlags |= PathShape::RasterOutlineFlag;
    square->verts[3].c0x = 0.0f;
    body = hexBytes("88 00000000 00 00000000 00"
                    "C7 4000 C2 4000 AA 2708 C7 4000 C2 4000 AB 2708"
                    "C7 0000 C2 0000 AA 5878 C7 7F7F C2 7F7F AB 5878 EB");
    out = encode(p, RDC644XG);
    EXPECT_GE(out.indexOf(body), 0) << out.toHex(' ').toStdString();

    // Only RDC658XG floors the immediate power at 16.
    out = encode(p, RDC658XG);
    EXPECT_GE(out.indexOf(hexBytes("C0 00 0010 C0 10 0010 AA 5878")), 0) << out.toHex(' ').toStdString();
}

// A raster row's immediate power is the pixel's factor of full power, on
// a layer set to 10-60 % as on any other: black 100 %, half grey 50 %,
// quarter grey 25 %. The layer's range reaches only its power records.
TEST(RuidaEncoder, ImmediatePowerIsThePixelFactorOfFullPower)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    layer->subLayers[0].minPower = 10.0f;
    layer->subLayers[0].maxPower = 60.0f;
    PathShape *row = p.addPath(layer, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);
    row->pathFlags |= PathShape::RasterOutlineFlag;
    row->verts[1].c0x = 1.0f;  // 16383 = 7F 7F
    row->verts[2].c0x = 0.5f;  // round(8191.5) = 8192 = 40 00
    row->verts[3].c0x = 0.25f; // round(4095.75) = 4096 = 20 00
    const QByteArray out = encode(p, RDC644XG);
    // 10 % = round(1638.3) = 1638 = 0C 66; 60 % = round(9829.8) = 9830 = 4C 66.
    EXPECT_GE(out.indexOf(hexBytes("C6 31 00 0C 66")), 0) << out.toHex(' ').toStdString();
    EXPECT_GE(out.indexOf(hexBytes("C6 32 00 4C 66")), 0) << out.toHex(' ').toStdString();
    EXPECT_GE(out.indexOf(hexBytes("C7 7F7F C2 7F7F AA 0768")), 0) << out.toHex(' ').toStdString();
    EXPECT_GE(out.indexOf(hexBytes("C7 4000 C2 4000 AA 0768")), 0) << out.toHex(' ').toStdString();
    EXPECT_GE(out.indexOf(hexBytes("C7 2000 C2 2000 AA 0768")), 0) << out.toHex(' ').toStdString();
}

TEST(RuidaEncoder, ZReturnsAfterEveryItemUnlessOptimised)
{
    struct Case
    {
        int model;
        bool optimize;
        const char *down, *up;
        int downs, ups;
    } cases[] = {
        // Start Z 5 mm, layer Z offset 1 mm: down to 4 mm, back up by 1 mm.
        {RDC644XG, false, "80 03 00 00 00 1F 20", "80 03 00 00 00 07 68", 1, 2},
        {RDC644XG, true, "80 03 00 00 00 1F 20", "80 03 00 00 00 07 68", 1, 1},
        {KT332N, false, "80 04 00 00 00 1F 20", "80 04 00 00 00 07 68", 1, 2},
    };
    for (const Case &c : cases) {
        LaserDevice device;
        device.setSettingBool("EnableZ", true);
        device.setSettingBool("RelativeZOnly", true);
        device.setSettingBool("OptimizeZ", c.optimize);
        DspPlan p;
        p.options.startZ = 5.0f;
        CutSetting *layer = p.addLayer(0);
        layer->subLayers[0].zOffset = 1.0f;
        p.addSquare(layer, 0, 0, 5);
        p.addSquare(layer, 10, 0, 5);
        const QByteArray out = encode(p, c.model, &device);
        EXPECT_EQ(countOf(out, hexBytes(c.up)), c.ups) << c.model << c.optimize;
        // Back down for the second item only after coming up.
        const QByteArray downAgain = hexBytes(c.model == KT332N ? "80 04 0F 7F 7F 78 18" : "80 03 0F 7F 7F 78 18");
        EXPECT_EQ(countOf(out, hexBytes(c.down)), c.downs) << c.model << c.optimize;
        EXPECT_EQ(countOf(out, downAgain), c.optimize ? 0 : 1) << c.model << c.optimize;
        // The axis-move prefix comes before each Z move.
        EXPECT_GE(out.indexOf(hexBytes("CA 01 05 C9 03 00 00 00 75 18 CA 01 00 CA 02 00 CA 01 30 CA 01 10 CA 03 03")
                              + hexBytes(c.down)),
                  0);
    }
}

TEST(RuidaEncoder, LongDwellsGoOutInChunks)
{
    LaserDevice device;
    device.setSettingFloat("JobStartDelay", 25.0f);
    DspPlan p;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    const QByteArray out = encode(p, RDC644XG, &device);
    // 10 000 000 + 10 000 000 + 5 000 000 µs after the first move.
    const QByteArray dwell = hexBytes("88 00000000 00 00000000 00"
                                      "C6 11 00 04 62 2D 00 C6 11 00 04 62 2D 00 C6 11 00 02 31 16 40");
    EXPECT_GE(out.indexOf(dwell), 0) << out.toHex(' ').toStdString();
}

TEST(RuidaEncoder, TheChecksumIsTheByteSumBeforeItPlus0xD7)
{
    DspPlan p;
    p.addSquare(p.addLayer(0), 1, 2, 30);
    p.addSquare(p.addLayer(3), 40, 2, 3);
    const QByteArray out = encode(p, RDC6445G);
    const qsizetype at = out.lastIndexOf(hexBytes("E5 05"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(out.mid(at), checksumRecord(out.left(at)) + hexBytes("D7"));
    // RDC6332M has the full header but no checksum.
    EXPECT_EQ(encode(p, RDC6332M).indexOf(hexBytes("E5 05")), -1);
}

TEST(RuidaEncoder, AnEmptyPlanHasZeroBoundsAndEncodesTheSameTwice)
{
    DspPlan p;
    p.options.originX = 30.0f;
    Protocol_Ruida ruida;
    QByteArray first, second;
    ruida.GenerateCuts(p.plan, p.options, first, false);
    ruida.GenerateCuts(p.plan, p.options, second, false);
    EXPECT_EQ(first, second);
    EXPECT_GE(first.indexOf(hexBytes("E7 07") + zeros(10)), 0);
    EXPECT_TRUE(first.endsWith(hexBytes("D7")));
}

TEST(RuidaEncoder, AFileIsScrambledFromItsFirstByteASendIsNot)
{
    DspPlan p;
    p.addSquare(p.addLayer(0), 0, 0, 5);
    Protocol_Ruida ruida;
    QByteArray plain, file;
    ruida.GenerateCuts(p.plan, p.options, plain, false);
    EXPECT_TRUE(plain.startsWith(hexBytes("D8 12")));
    ruida.GenerateCuts(p.plan, p.options, file, true);
    ASSERT_EQ(file.size(), plain.size());
    // D8 with bits 0 and 7 swapped is 59; XOR 88 gives D1; plus 1.
    EXPECT_EQ(uint8_t(file[0]), 0xD2);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const uint8_t b = uint8_t(plain[i]);
        const uint8_t s = uint8_t((((b & 0x7E) | (b >> 7) | ((b << 7) & 0x80)) ^ 0x88) + 1);
        ASSERT_EQ(uint8_t(file[i]), s) << i;
    }
}

TEST(RuidaEncoder, The1GbModelCarriesBothPreviewsBottomRowFirst)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0, Qt::black);
    p.addSquare(layer, 0, 0, 50);
    p.addPath(layer, {{0, 0}, {50, 50}}, false);
    const QByteArray out = encode(p, RDC644XG_LY_1Gb);
    EXPECT_EQ(encode(p, RDC644XG).indexOf(hexBytes("E7 11")), -1);

    const struct
    {
        int render, size, pad, rows, blocks, blockBytes;
        const char *opcode;
    } images[] = {{576, 144, 3, 48, 3, 1008, "E7 11"}, {1200, 300, 1, 20, 15, 860, "E7 12"}};
    qsizetype at = out.indexOf(hexBytes("F2 07 00")) + 3;
    for (const auto &img : images) {
        // The picture the controller should show, packed here bit by bit.
        JobPreviewImage preview;
        preview.setSize(img.render, img.render);
        preview.setShapes(p.plan.items);
        preview.renderUnmirrored(false, false);
        preview.scaleTo(img.size, img.size);
        preview.toMonochrome();
        QByteArray bits;
        for (int y = img.size - 1; y >= 0; --y) {
            for (int x = 0; x < img.size; ++x)
                bits.append(preview.image.pixelIndex(x, y) == 0 ? '1' : '0');
            bits.append(QByteArray(img.pad, '0'));
        }
        ASSERT_EQ(bits.size() % 7, 0);
        QByteArray packed;
        for (qsizetype i = 0; i < bits.size(); i += 7)
            packed.append(char(bits.mid(i, 7).toInt(nullptr, 2)));
        EXPECT_GT(bits.count('1'), 0) << "the drawing shows";

        for (int b = 0; b < img.blocks; ++b) {
            ASSERT_EQ(out.mid(at, 2), hexBytes(img.opcode)) << b;
            EXPECT_EQ(out.mid(at + 2, img.blockBytes), packed.mid(b * img.blockBytes, img.blockBytes)) << b;
            at += 2 + img.blockBytes;
        }
    }
    EXPECT_EQ(out.mid(at, 2), hexBytes("EA 00"));
}

TEST(RuidaEncoder, FrequencyRecordsOnlyWhenSomeLayerOverridesIt)
{
    DspPlan p;
    CutSetting *own = p.addLayer(0);
    own->subLayers[0].overrideFrequency = true;
    own->subLayers[0].frequency = 5000;
    p.addLayer(1);
    p.addSquare(own, 0, 0, 5);
    // Without a controller to ask, the other layer takes the 20 kHz default.
    const QByteArray out = encode(p, RDC644XG);
    EXPECT_GE(out.indexOf(hexBytes("C6 60 00 00 00 00 00 27 08")), 0);
    EXPECT_GE(out.indexOf(hexBytes("C6 60 00 01 00 00 01 1C 20")), 0);
    EXPECT_EQ(encode(p, RDC6332G).indexOf(hexBytes("C6 60")), -1);
    own->subLayers[0].overrideFrequency = false;
    EXPECT_EQ(encode(p, RDC644XG).indexOf(hexBytes("C6 60")), -1);
}

TEST(RuidaEncoder, AResumedJobStartsAtItsItemPassAndPrimitiveAndSkipsNonPaths)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    layer->subLayers[0].numPasses = 2;
    p.addSquare(layer, 0, 0, 5);
    p.addSquare(layer, 10, 0, 5);
    auto *rect = new RectShape;
    rect->halfWidth = rect->halfHeight = 1.0f;
    rect->layer = layer;
    p.plan.items.append(rect);
    p.addSquare(layer, 20, 0, 5);
    p.options.startFromHere = true;
    p.options.resumeItem = 1;
    p.options.resumePass = 1;
    p.options.resumePrimitive = 2;
    const QByteArray out = encode(p, RDC644XG);
    const QByteArray twice = hexBytes("AA 2708 AB 2708 AA 5878 AB 5878");
    const QByteArray body = hexBytes("88 0000004E 10 00000000 00 89 2708 2708 AA 5878 AB 5878"
                                     "88 0000011C 20 00000000 00")
                            + twice + twice + hexBytes("EB");
    EXPECT_GE(out.indexOf(body), 0) << out.toHex(' ').toStdString();
    EXPECT_EQ(countOf(out, hexBytes("C9 02")), 1);
}

TEST(RuidaEncoder, AnOverriddenFrequencyReadsTheControllersDefaultsOverLoopbackUdp)
{
    FakeDspCore core(DspFamily::Ruida);
    core.registers[0x057E] = int32_t(0x65000000);
    core.registers[0x0011] = 30000; // laser 1
    core.registers[0x0017] = 25000; // laser 2
    FakeDspUdpPeer peer(core);
    ASSERT_NE(peer.port(), 0);
    Connection_UDP udp;
    udp.setPorts(0, peer.port());
    udp.setHost(QStringLiteral("127.0.0.1"));
    Protocol_Ruida ruida;
    ruida.setConnection(&udp);

    DspPlan p;
    CutSetting *own = p.addLayer(0);
    own->subLayers[0].overrideFrequency = true;
    own->subLayers[0].frequency = 5000;
    p.addLayer(1);
    p.addSquare(own, 0, 0, 5);
    QByteArray out;
    ASSERT_TRUE(ruida.GenerateCuts(p.plan, p.options, out, false));
    EXPECT_GE(out.indexOf(hexBytes("C6 60 00 01 00 00 01 6A 30")), 0) << out.toHex(' ').toStdString();
    EXPECT_FALSE(udp.isOpen()); // the hold is released
}

TEST(RuidaEncoder, PowersPastFullAreHeldAtFullNotWrapped)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    layer->subLayers[0].maxPower = 120.0f;
    PathShape *square = p.addSquare(layer, 0, 0, 5);
    square->pathFlags |= PathShape::RasterOutlineFlag;
    square->verts[1].c0x = 2.0f;
    square->verts[2].c0x = std::numeric_limits<float>::quiet_NaN();
    const QByteArray out = encode(p, RDC644XG);
    EXPECT_GE(out.indexOf(hexBytes("C6 32 00 7F 7F")), 0);
    EXPECT_GE(out.indexOf(hexBytes("C6 02 7F 7F")), 0);
    EXPECT_GE(out.indexOf(hexBytes("C7 7F 7F C2 7F 7F AA 2708 C7 0000 C2 0000 AB 2708")), 0)
        << out.toHex(' ').toStdString();
}

TEST(RuidaEncoder, AnOvercutRoundAPathOfNoLengthEnds)
{
    DspPlan p;
    CutSetting *layer = p.addLayer(0);
    layer->subLayers[0].overcut = 5.0f;
    p.addPath(layer, {{1, 1}, {1, 1}}, true);
    const QByteArray out = encode(p, RDC644XG);
    EXPECT_TRUE(out.endsWith(hexBytes("D7")));
    EXPECT_EQ(countOf(out, hexBytes("A8")) + countOf(out, hexBytes("AA")) + countOf(out, hexBytes("AB")), 0);
}

TEST(RuidaEncoder, SettingVariantsReachTheirRecords)
{
    struct Case
    {
        const char *name;
        std::function<void(CutSubLayer &, LaserDevice &, JobOptions &)> set;
        const char *present;
        const char *absent;
    } cases[] = {
        {"dots: a dwell on every start, relative moves between them",
         [](CutSubLayer &s, LaserDevice &, JobOptions &) {
             s.dotMode = true;
             s.dotTime = 2.0f;
         },
         "88 00000000 00 00000000 00 C6 10 0000000F 50 8A 0768 C6 10 0000000F 50 EB", "AA"},
        {"cut-through start: its delay and power in the settings, no dwell",
         [](CutSubLayer &s, LaserDevice &, JobOptions &) {
             s.enableCutThroughStart = true;
             s.startDelay = 3.0f;
             s.throughPower = 40.0f;
         },
         "C6 12 00 00 00 17 38 C6 13 00 00 00 00 00 C6 50 33 19 C6 51 33 19", "C6 11"},
        {"a plain start delay is a dwell after the first move",
         [](CutSubLayer &s, LaserDevice &, JobOptions &) { s.startDelay = 3.0f; },
         "88 00000000 00 00000000 00 C6 11 00 00 00 17 38 AA 0768", nullptr},
        {"weak powers are raised to 16, default ones are 0",
         [](CutSubLayer &s, LaserDevice &, JobOptions &) {
             s.minPower = 0.05f;
             s.defaultPower2 = true;
         },
         "C6 31 00 00 10 C6 32 00 4C 66 C6 41 00 00 00 C6 42 00 00 00", nullptr},
        {"absolute Z down and back up",
         [](CutSubLayer &s, LaserDevice &d, JobOptions &o) {
             d.setSettingBool("EnableZ", true);
             d.setSettingBool("RelativeZOnly", false);
             o.startZ = 5.0f;
             s.zOffset = 1.0f;
         },
         "80 0B 00 00 00 1F 20", "80 03"},
        {"Z on a polar table counts down from 17 mm",
         [](CutSubLayer &s, LaserDevice &d, JobOptions &o) {
             d.setSettingBool("EnableZ", true);
             d.setSettingBool("RelativeZOnly", false);
             d.setSettingBool("VarnakPolar", true);
             o.startZ = 5.0f;
             s.zOffset = 1.0f;
         },
         "80 0B 00 00 00 65 48", nullptr}, // 17000 - 4000
        {"feeder first: the feed before the body",
         [](CutSubLayer &, LaserDevice &, JobOptions &o) {
             o.feederEnabled = true;
             o.feedFirst = true;
             o.feedDistance = 2.0f;
             o.feedRepeatCount = 3;
         },
         "F2 07 00 C9 06 04 00 00 00 00 00 80 04 00 00 00 0F 50 EA 00", nullptr},
    };
    for (const Case &c : cases) {
        DspPlan p;
        CutSetting *layer = p.addLayer(0);
        LaserDevice device;
        c.set(layer->subLayers[0], device, p.options);
        p.addPath(layer, {{0, 0}, {1, 0}, {2, 0}}, false);
        const QByteArray out = encode(p, RDC644XG, &device);
        EXPECT_GE(out.indexOf(hexBytes(c.present)), 0) << c.name << "\n" << out.toHex(' ').toStdString();
        if (c.absent) {
            EXPECT_EQ(out.indexOf(hexBytes(c.absent)), -1) << c.name;
        }
    }
}

TEST(RuidaEncoder, TheLayerRecordSwapsThePerPathDirectionCodesOfEachAxis)
{
    struct Case
    {
        int type;
        float angle;
        bool bidir;
        const char *record; // CA 41 of layer 0
        const char *perPath;
    } cases[] = {
        {CutType_Fill, 0.0f, true, "CA 41 00 02", "CA 01 01 CA 02 00"},
        {CutType_Fill, 180.0f, false, "CA 41 00 01", "CA 01 02 CA 02 00"},
        {CutType_Fill, 90.0f, true, "CA 41 00 04", "CA 01 03 CA 02 00"},
        {CutType_Fill, 270.0f, false, "CA 41 00 03", "CA 01 04 CA 02 00"},
        {CutType_Fill, 45.0f, true, "CA 41 00 00", "CA 01 00 CA 02 00"},
        {CutType_Line, 0.0f, true, "CA 41 00 00", "CA 01 00 CA 02 00"},
    };
    for (const Case &c : cases) {
        DspPlan p;
        CutSetting *layer = p.addLayer(0, QColor(255, 0, 0), c.type);
        layer->subLayers[0].angle = c.angle;
        layer->subLayers[0].bidir = c.bidir;
        p.addSquare(layer, 0, 0, 5)->scanAngle = c.angle;
        const QByteArray out = encode(p, RDC644XG);
        EXPECT_GE(out.indexOf(hexBytes(c.record)), 0) << c.type << " " << c.angle << " " << c.bidir;
        EXPECT_GE(out.indexOf(hexBytes(c.perPath)), 0) << c.type << " " << c.angle << " " << c.bidir;
    }
}

TEST(RuidaEncoder, ASpeedFromALayerFileReachesTheSpeedWordWithinTheEditorsRange)
{
    // The editors hold 0.02 to 20000 mm/s; past them the word rounded to 0
    // (a cut with the laser on standing still) or wrapped.
    const struct
    {
        const char *speed;
        int32_t word; // µm/s
    } cases[] = {{"0.0004", 20}, {"4294967.3", 20000000}, {"2200000", 20000000}, {"250", 250000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        DspPlan p;
        CutSetting *layer = p.addLayer(0);
        layer->copyFrom(libraryLayer(QStringLiteral("<speed Value=\"%1\"/>").arg(QLatin1String(c.speed))), -1);
        p.addSquare(layer, 0, 0, 5);
        const RuidaJob job = readRuidaJob(encode(p, RDC644XG));
        ASSERT_FALSE(job.steps.isEmpty());
        for (const RuidaJobStep &s : job.steps)
            EXPECT_EQ(s.speed, c.word);
    }
}

// A dot time read from a file past the box (1 to 5000 ms) reaches the
// controller held to it: 5000 ms is a dot of 5000000 µs. Before, 100000 ms
// went out as a dot of 100 s with the laser on. A dot time set past the
// 32-bit word (never from a file) is held to the word, not wrapped round to
// a dot of 1 µs.
TEST(RuidaEncoder, ADotTimeReachesTheControllerHeldToItsBoxAndItsWord)
{
    const struct
    {
        const char *file; // the file's dot time, or none
        float set;        // else set in the session
        int32_t dot;      // µs
    } cases[] = {{"100000", 0, 5000000}, {"2.5", 0, 2500}, {nullptr, 3.0e6f, 2147483647}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "set");
        DspPlan p;
        CutSetting *layer = p.addLayer(0);
        if (c.file) {
            layer->copyFrom(libraryLayer(QStringLiteral("<dotMode Value=\"1\"/><dotTime Value=\"%1\"/>")
                                             .arg(QLatin1String(c.file))),
                            -1);
        } else {
            layer->subLayer(0).dotMode = true;
            layer->subLayer(0).dotTime = c.set;
        }
        p.addPath(layer, {{0, 0}, {1, 0}, {2, 0}}, false);
        const RuidaJob job = readRuidaJob(encode(p, RDC644XG));
        ASSERT_FALSE(job.dots.isEmpty());
        for (const int32_t dot : job.dots)
            EXPECT_EQ(dot, c.dot);
    }
}
