// The PostScript-era Illustrator reader: the header and art box, plain EPS
// refusal, the skipped sections, compressed data (zlib, zstd), DOS EPS, and
// Illustrator rasters.

#include "model/shapes/bitmapshape.h"
#include "tests/io/ai/aitestsupport.h"

#include <zstd.h>

#include <gtest/gtest.h>

namespace {

constexpr float kPt = 0.35277778f;

QByteArray zstdCompress(const QByteArray &in)
{
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(in.size()))), '\0');
    const size_t n = ZSTD_compress(out.data(), size_t(out.size()), in.constData(), size_t(in.size()), 3);
    out.truncate(qsizetype(n));
    return out;
}

QByteArray dosEps(const QByteArray &ps)
{
    QByteArray h("\xC5\xD0\xD3\xC6", 4);
    auto le32 = [&h](quint32 v) {
        for (int i = 0; i < 4; ++i)
            h.append(char((v >> (8 * i)) & 0xff));
    };
    le32(30);
    le32(quint32(ps.size()));
    le32(0);
    le32(0);
    le32(0);
    le32(0);
    h.append("\xff\xff", 2);
    return h + ps;
}

class AiPostScriptTest : public AiTest
{
protected:
    // The hand-written file's header (up to its setup) and the rest.
    void splitHand(QByteArray &head, QByteArray &body)
    {
        const QByteArray hand = readFixture("hand.ai");
        const qsizetype cut = hand.indexOf("%%EndSetup\n") + 11;
        head = hand.left(cut);
        body = hand.mid(cut);
    }
    void expectHandShapes(GroupShape *g)
    {
        ASSERT_NE(g, nullptr);
        const QList<PathShape *> p = paths(g);
        ASSERT_EQ(p.size(), 2);
        // The square on the box's corner lands at the origin; nothing from
        // the prolog, setup, pattern, placed file, text or after %%EOF.
        const Rect2 square = p[0]->bounds();
        EXPECT_NEAR(square.x, 0, 1e-3);
        EXPECT_NEAR(square.y, 0, 1e-3);
        EXPECT_NEAR(square.width, 25.4, 1e-3);
        EXPECT_TRUE(p[0]->isClosed());
        const Rect2 all = g->bounds();
        EXPECT_LT(all.right(), 144 * kPt + 0.01);
        EXPECT_LT(all.top(), 144 * kPt + 0.01);
        // The curve sits in its group.
        EXPECT_EQ(p[1]->parent->parent, g);
    }
};

TEST_F(AiPostScriptTest, HandWrittenIllustratorFileImportsWithItsLayersAndSkips)
{
    GroupShape *g = import(readFixture("hand.ai"));
    expectHandShapes(g);
    EXPECT_EQ(ai->aiVersion, 4.0f);
    EXPECT_EQ(colours(), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}));
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(AiPostScriptTest, BoundingBoxPutsArtAtTheOriginMirroredOrNot)
{
    const QByteArray file("%!PS-Adobe-3.0\n%%BoundingBox: 72 72 144 144\n%AI5_FileFormat 3\n%%EndComments\n"
                          "72 72 m\n144 72 L\n144 144 L\n72 144 L\nf\n");
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror);
        prefs.mirrorX = mirror;
        appState().workspace.activeSize = Point2(300, 200);
        GroupShape *g = import(file);
        ASSERT_NE(g, nullptr);
        const Rect2 b = paths(g)[0]->bounds();
        EXPECT_NEAR(b.x, 0, 1e-3);
        EXPECT_NEAR(b.y, 0, 1e-3);
        EXPECT_NEAR(b.width, 25.4, 1e-3);
        EXPECT_NEAR(b.height, 25.4, 1e-3);
    }
    // The Part's own case: 300 - (300 - 25.4).
    prefs.mirrorX = true;
    import("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 72 72\n%AI5_FileFormat 3\n%%EndComments\n0 0 m 72 72 L S\n");
    EXPECT_NEAR(ai->origin.x, 25.4, 1e-3);
    prefs.mirrorX = false;
    // A deferred box is ignored; a canvas scale scales.
    import("%!PS-Adobe-3.0\n%%BoundingBox: (atend)\n%AI24_LargeCanvasScale: 2\n%AI5_FileFormat 3\n"
           "%%EndComments\n0 0 m 72 0 L S\n");
    EXPECT_EQ(ai->artBox.width, 0.0f);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(paths(result.get())[0]->bounds().width, 50.8, 1e-3);
}

TEST_F(AiPostScriptTest, PlainEpsIsRefusedAndIllustratorEpsImports)
{
    for (const char *name : {"cairo.eps", "gs.eps", "inkscape.eps"}) {
        SCOPED_TRACE(name);
        alerts.clear();
        const QByteArray eps = readFixture(QString::fromLatin1(name));
        ASSERT_FALSE(eps.isEmpty());
        EXPECT_EQ(import(eps), nullptr);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].title, QStringLiteral("Unsupported file type"));
        EXPECT_EQ(alerts[0].text,
                  QStringLiteral("This file is an Embedded PostScript file, and is not supported by Vantor"));
    }
    alerts.clear();
    EXPECT_NE(import("%!PS-Adobe-3.0 EPSF-3.0\n%AI5_FileFormat 3\n0 0 m\n72 72 L\nS\n"), nullptr);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(AiPostScriptTest, CompressedDataAndDosEpsReadTheSameDrawing)
{
    QByteArray head;
    QByteArray body;
    splitHand(head, body);
    // Compressed data replaces what came before it.
    expectHandShapes(import(head + "0 0 m 9999 0 L S\n%AI12_CompressedData" + zlibCompress(head + body)));
    expectHandShapes(import(head + "%AI24_ZStandard_Data" + zstdCompress(head + body)));
    expectHandShapes(import(dosEps(readFixture("hand.ai"))));
    // A broken payload: reading goes on after the marker.
    EXPECT_EQ(import(head + "%AI12_CompressedData" + QByteArray("\x78\x9c garbage\n", 11)), nullptr);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(AiPostScriptTest, HostileCompressedDataStopsAtItsBounds)
{
    // Compressed data that holds compressed data, twenty deep.
    QByteArray layer = readFixture("hand.ai");
    for (int i = 0; i < 20; ++i)
        layer = "%!PS-Adobe-3.0\n%AI5_FileFormat 4\n%%EndComments\n%AI12_CompressedData" + zlibCompress(layer);
    EXPECT_EQ(import(layer), nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].text.contains(QLatin1String("nests")));

    // A zstd bomb: 300 MB of zeros in a few kilobytes.
    ZSTD_CCtx *cctx = ZSTD_createCCtx();
    const QByteArray zeros(1 << 20, '\0');
    QByteArray bomb;
    QByteArray chunk(qsizetype(ZSTD_CStreamOutSize()), '\0');
    for (int i = 0; i < 300; ++i) {
        ZSTD_inBuffer in{zeros.constData(), size_t(zeros.size()), 0};
        const ZSTD_EndDirective mode = i == 299 ? ZSTD_e_end : ZSTD_e_continue;
        size_t left;
        do {
            ZSTD_outBuffer out{chunk.data(), size_t(chunk.size()), 0};
            left = ZSTD_compressStream2(cctx, &out, &in, mode);
            bomb.append(chunk.constData(), qsizetype(out.pos));
        } while (mode == ZSTD_e_end ? left != 0 : in.pos < in.size);
    }
    ZSTD_freeCCtx(cctx);
    alerts.clear();
    EXPECT_EQ(import("%!PS-Adobe-3.0\n%AI5_FileFormat 4\n%%EndComments\n%AI24_ZStandard_Data" + bomb), nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].text.contains(QLatin1String("unpacks")));
}

TEST_F(AiPostScriptTest, RastersBecomeBitmapsWithTheirGreyValues)
{
    const QByteArray header("%!PS-Adobe-3.0\n%AI5_FileFormat 4\n%%EndComments\n");
    GroupShape *g = import(header + "%AI5_BeginRaster\n[1 0 0 1 0 0] 0 0 2 2 2 2 8 1 0 0 0 XI\n%00FF\n%FF00\n"
                                    "%%EndData\n%AI5_EndRaster\n");
    ASSERT_NE(g, nullptr);
    auto *bitmap = static_cast<BitmapShape *>(g->firstChild());
    ASSERT_EQ(bitmap->type(), ShapeType::Bitmap);
    const QImage image = *bitmap->sourceImage;
    EXPECT_EQ(qGray(image.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(image.pixel(1, 0)), 255);
    EXPECT_EQ(qGray(image.pixel(0, 1)), 255);
    EXPECT_EQ(qGray(image.pixel(1, 1)), 0);
    EXPECT_NEAR(bitmap->bounds().width, 2 * kPt, 1e-4);

    // Binary RGB with one alpha plane after the colour samples.
    QByteArray samples;
    samples += QByteArray("\xff\x00\x00\x00\x00\xff", 6); // red, blue
    samples += QByteArray("\x80\x20", 2);                 // alpha
    g = import(header + "[1 0 0 1 0 0] 0 0 2 1 2 1 8 3 1 0 1 XI\n" + samples + "%%EndData\n0 0 m 5 5 l S\n");
    ASSERT_NE(g, nullptr);
    bitmap = static_cast<BitmapShape *>(g->firstChild());
    ASSERT_EQ(bitmap->type(), ShapeType::Bitmap);
    EXPECT_TRUE(bitmap->sourceImage->hasAlphaChannel());
    EXPECT_EQ(qAlpha(bitmap->sourceImage->pixel(0, 0)), 0x80);
    EXPECT_EQ(qAlpha(bitmap->sourceImage->pixel(1, 0)), 0x20);
    EXPECT_EQ(paths(g).size(), 1); // reading went on after the samples

    // A 1-bit raster declaring just too few bytes for its rows is dropped,
    // and nothing is read past its data.
    const QByteArray thin(1250, '\x55'); // 100 x 100 at 1 bit needs 13 x 100
    EXPECT_EQ(import(header + "[1 0 0 1 0 0] 0 0 100 100 100 100 1 1 0 0 1 XI\n" + thin + "%%EndData\n"),
              nullptr);
    // Sizes far past any image are refused before anything is allocated.
    EXPECT_EQ(import(header + "[1 0 0 1 0 0] 0 0 9 9 2000000000 2000000000 8 4 1 0 1 XI\nxx%%EndData\n"),
              nullptr);
    // A raster wider than any picture an image shape takes, whose bytes are
    // all there (524 288 x 2 at one bit: 131 072), is dropped like one the
    // bitmap rejects, and reading goes on.
    g = import(header + "[1 0 0 1 0 0] 0 0 524288 2 524288 2 1 1 0 0 1 XI\n" + QByteArray(131072, '\x55')
               + "%%EndData\n0 0 m 5 5 l S\n");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->childCount(), 1);
    EXPECT_EQ(paths(g).size(), 1);
}

TEST_F(AiPostScriptTest, GreyOfASample)
{
    const unsigned char rgb[][3] = {{255, 255, 255}, {10, 20, 30}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const int rgbGrey[] = {255, 18, 76, 150, 28};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rgbToGray(rgb[i]), rgbGrey[i]) << i;
    const unsigned char cmyk[][4] = {{0, 0, 0, 255}, {0, 0, 0, 0}, {128, 128, 128, 0}};
    const int cmykGrey[] = {0, 255, 126};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cmykToGray(cmyk[i]), cmykGrey[i]) << i;
}

} // namespace
