#include "param/galvoparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

#include <limits>

namespace {

const std::string kDefault =
    R"({"galvoSize":120.0,"workSize":{"x":110.0,"y":110.0},"nResolution":65535,"offset":{"x":0.0,"y":0.0},)"
    R"("rotateAngle":0.0,"rotateCenter":{"x":0.0,"y":0.0},"bXYFlip":false,"bXInvert":false,"bYInvert":false,)"
    R"("boxCorPar":{"bucketX":1.0,"bucketY":1.0,"prrlX":1.0,"prrlY":1.0,"trapeX":1.0,"trapeY":1.0,)"
    R"("scaleX":100.0,"scaleY":100.0},)"
    R"("equiCorPar":{"bEquiScaleCor":false,"equiCorNum":9,"setValX":[],"actualValX":[],"setValY":[],)"
    R"("actualValY":[],"fsrX":[],"fsrY":[]},"bUseCorFile":false,"szCorFile":""})";

GalvoParam changed()
{
    GalvoParam g;
    g.galvoSize = 50;
    g.workSize = {1, 2};
    g.setResolution(1000);
    g.offset = {3, 4};
    g.rotateAngle = 5;
    g.rotateCenter = {6, 7};
    g.bXYFlip = g.bXInvert = g.bYInvert = true;
    g.boxCorPar.trapeY = 2;
    g.boxCorPar.scaleX = 50;
    g.equiCorPar.bEquiScaleCor = true;
    g.equiCorPar.fsrY = {1, 2};
    g.bUseCorFile = true;
    g.szCorFile = "/tmp/a.cor";
    return g;
}

TEST(GalvoParam, ResolutionRule)
{
    const GalvoParam fresh;
    EXPECT_EQ(fresh.halfResolution, 32768);
    EXPECT_EQ(fresh.halfResolutionSq, 1073741824.0);
    EXPECT_EQ(fresh.unitsPerMm, 546.125);

    struct Case {
        double galvoSize;
        int32_t resolution;
        int32_t half;
        double unitsPerMm;
    } cases[] = {
        {100, 1000, 500, 10},
        {100, 1001, 501, 10.01},
        {0, 1000, 500, 546.125},
        {-1, 1000, 500, 546.125},
        {100, std::numeric_limits<int32_t>::max(), 1073741824, 21474836.47},
        {100, -3, -1, -0.03},
    };
    for (const Case &c : cases) {
        GalvoParam g;
        g.galvoSize = c.galvoSize;
        g.setResolution(c.resolution);
        EXPECT_EQ(g.nResolution, c.resolution);
        EXPECT_EQ(g.halfResolution, c.half) << c.resolution;
        EXPECT_EQ(g.halfResolutionSq, double(c.half) * double(c.half));
        EXPECT_DOUBLE_EQ(g.unitsPerMm, c.unitsPerMm) << c.galvoSize;
    }
}

TEST(GalvoParam, DefaultSaveAndRestore)
{
    EXPECT_EQ(savedJson(GalvoParam()), canonical(kDefault));
    GalvoParam g = changed();
    ASSERT_EQ(loadJson(g, kDefault), SdkError::Success);
    EXPECT_EQ(savedJson(g), canonical(kDefault));
    EXPECT_EQ(g.halfResolution, 32768);
    EXPECT_EQ(g.unitsPerMm, 546.125);

    ASSERT_EQ(loadJson(g, replaced(replaced(kDefault, "\"galvoSize\":120.0", "\"galvoSize\":50.0"),
                                   "\"nResolution\":65535", "\"nResolution\":20000")),
              SdkError::Success);
    EXPECT_EQ(g.halfResolution, 10000);
    EXPECT_EQ(g.unitsPerMm, 400);
}

TEST(GalvoParam, BadKeysKeepTheirFields)
{
    struct Case {
        const char *what;
        std::string json;
        SdkError rc;
        size_t raised; // handler calls under Abort: a nested record's key is raised again above
        double workSizeX;
        int32_t half;
    } cases[] = {
        {"workSize without y", replaced(kDefault, R"("workSize":{"x":110.0,"y":110.0})", R"("workSize":{"x":5.0})"),
         SdkError::NotFound, 1, 1, 500},
        {"workSize y a string", replaced(kDefault, R"("x":110.0,"y":110.0)", R"("x":5.0,"y":"a")"),
         SdkError::WrongType, 1, 1, 500},
        {"nResolution a fraction", replaced(kDefault, "65535", "655.5"), SdkError::WrongType, 1, 110, 500},
        {"setValX with a string", replaced(kDefault, R"("setValX":[])", R"("setValX":[1,"a",3])"),
         SdkError::WrongType, 2, 110, 32768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            AbortAnswer answer;
            GalvoParam g = changed();
            g.equiCorPar.setValX = {8};
            EXPECT_EQ(loadJson(g, c.json), c.rc);
            EXPECT_EQ(answer.raised, std::vector<SdkError>(c.raised, c.rc));
            EXPECT_EQ(g.workSize.x, c.workSizeX);
            EXPECT_EQ(g.halfResolution, c.half);
            EXPECT_EQ(g.equiCorPar.setValX, std::vector<double>{8});
            EXPECT_EQ(g.szCorFile, "/tmp/a.cor");
        }
        // Let pass, every other key loads.
        IgnoreAnswer answer;
        GalvoParam g = changed();
        EXPECT_EQ(loadJson(g, c.json), SdkError::Success);
        EXPECT_EQ(g.szCorFile, "");
        EXPECT_FALSE(g.equiCorPar.bEquiScaleCor);
        EXPECT_EQ(g.boxCorPar.scaleX, 100);
    }
}

TEST(GalvoParam, CopiesAreDeepAndMovesHandOver)
{
    GalvoParam g = changed();
    g.galvoCalPar.stackDatas.resize(2);
    g.galvoCalPar.stackDatas[1].points.resize(3);
    GalvoParam copy(g);
    copy.galvoCalPar.stackDatas[1].points.edit()[0].x1 = 9;
    copy.equiCorPar.fsrY[0] = 9;
    copy.szCorFile += "x";
    EXPECT_EQ(g.galvoCalPar.stackDatas[1].points[0].x1, 0.0f);
    EXPECT_EQ(g.equiCorPar.fsrY[0], 1);
    EXPECT_EQ(g.szCorFile, "/tmp/a.cor");

    GalvoParam moved(std::move(g));
    EXPECT_EQ(moved.galvoCalPar.stackDatas.size(), 2u);
    EXPECT_EQ(moved.szCorFile, "/tmp/a.cor");
    EXPECT_TRUE(g.galvoCalPar.stackDatas.empty());
    EXPECT_TRUE(g.szCorFile.empty());
    EXPECT_TRUE(g.equiCorPar.fsrY.empty());
    GalvoParam assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.galvoCalPar.stackDatas.size(), 2u);
    EXPECT_TRUE(moved.galvoCalPar.stackDatas.empty());
    EXPECT_EQ(assigned.halfResolution, 500);
}

} // namespace
