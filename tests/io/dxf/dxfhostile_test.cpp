// Damaged and hostile DXF files: every cut of a drawing ends with a result
// or null, numbers that are not finite never reach a shape, and the fuzz
// corpus's hostile drawing imports within the limits.

#include "tests/io/dxf/dxftestsupport.h"

#include "io/importlimits.h"

namespace {

class DxfHostileTest : public DxfTest
{
};

TEST_F(DxfHostileTest, EveryCutOfADrawingEnds)
{
    for (const char *file : {"blocks_r12.dxf", "polylines_r12.dxf", "splines.dxf"}) {
        SCOPED_TRACE(file);
        const QByteArray bytes = readDxfFixture(file);
        ASSERT_FALSE(bytes.isEmpty());
        for (qsizetype n = 0; n < bytes.size(); n += 97) {
            Shape *s = import(bytes.left(n));
            if (s) {
                EXPECT_TRUE(shapeNumbersFinite(s));
                EXPECT_LE(shapeTreeDepth(s), ImportLimits::MaxGroupDepth);
            }
        }
    }
}

TEST_F(DxfHostileTest, NumbersThatAreNotFiniteMakeNoShape)
{
    const DxfPairs entities{
        {0, "LINE"}, {10, "nan"}, {20, "0"}, {11, "1"}, {21, "1"},
        {0, "CIRCLE"}, {10, "inf"}, {20, "0"}, {40, "1"},
        {0, "CIRCLE"}, {10, "1e308"}, {20, "0"}, {40, "1e308"},
        {0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "1e300"}, {10, "1"}, {20, "0"},
        {0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}, {41, "1e38"}, {42, "1e38"},
        {0, "ARC"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "0"}, {51, "90"},
    };
    const DxfPairs blocks{{0, "BLOCK"}, {2, "B"}, {0, "CIRCLE"}, {10, "1e30"}, {20, "0"},
                          {40, "1"}, {0, "ENDBLK"}};
    Shape *s = import(dxfDrawing(entities, {}, {}, blocks));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(shapeNumbersFinite(s));
    // The arc, and the bulge as far as it stays finite.
    EXPECT_GE(group()->childCount(), 1);
    EXPECT_LE(group()->childCount(), 2);
}

TEST_F(DxfHostileTest, CorpusDrawingsImportWithinTheLimits)
{
    for (const char *file : {"hostile.dxf", "text.dxf"}) {
        SCOPED_TRACE(file);
        QFile f(QStringLiteral(VT_TEST_DATA_DIR "/fuzz/dxf/") + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Shape *s = import(f.readAll());
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(shapeNumbersFinite(s));
    }
}

} // namespace
