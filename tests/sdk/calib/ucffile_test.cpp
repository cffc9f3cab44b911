// Binary correction files: the byte layout, round trips, refused files, the
// header query and the point operations that rewrite a file.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "calib/tvkcal.h"
#include "calib/ucffile.h"
#include "calibtest.h"

namespace {

template <typename T>
T le(const std::string &bytes, size_t at)
{
    // Decoded byte by byte so the test does not share the library's memcpy.
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    T out;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&out, &v, 8);
    } else {
        const uint32_t w = static_cast<uint32_t>(v);
        std::memcpy(&out, &w, 4);
    }
    return out;
}

template <typename T>
void setLe(std::string &bytes, size_t at, T value)
{
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof raw);
    if (bytes.size() < at + sizeof raw)
        bytes.resize(at + sizeof raw, '\0');
    for (size_t i = 0; i < sizeof raw; ++i)
        bytes[at + i] = static_cast<char>(raw[i]);
}

// A record with something other than its default in every stored field and
// in several that are not stored.
tagLenPar sample()
{
    tagLenPar rec;
    rec.galvoSize = 110.0;
    rec.valSize = 90.0;
    rec.nResolution = 1048575;
    rec.lenXYFlip = 1;
    rec.lenXInvert = 0;
    rec.lenYInvert = 1;
    rec.calPar.calXYFlip = 0;
    rec.calPar.calXInvert = 1;
    rec.calPar.calYInvert = 1;
    calibtest::setBox(rec, 45.0f, 1.01f, 0.2f, -0.1f);
    rec.calPar.pt9Data.k[12] = 3.5;
    rec.calPar.pt9Data.s[7] = -2.25;
    rec.calPar.bEquiScaleCor = 1;
    rec.calPar.equiCorNum = 5;
    for (int i = 0; i < 100; ++i) {
        rec.calPar.setValX[i] = i + 0.5;
        rec.calPar.setValY[i] = -i;
        rec.calPar.actualValX[i] = i * 1.01;
        rec.calPar.actualValY[i] = -i * 0.99;
        rec.calPar.fsrX[i] = 1.5;
        rec.calPar.fsrY[i] = 0.5;
        rec.equalPosX[i] = 7;
    }
    rec.calPar.stackDatas = {calibtest::makeGrid(rec, 5, 0.1f), calibtest::makeGrid(rec, 3, 0.0f, -0.2f)};
    rec.calPar.stackDatas[1].stackFlag = 0;
    rec.bucketX = 1.1;
    rec.offsetY = 2.0;
    rec.shiftScaleX = 0.5f;
    rec.use9Pt = 1;
    return rec;
}

class UcfFile : public ::testing::Test {
protected:
    std::string path(const char *name = "field.ucf") const { return dir.file(name); }
    bool noTemporaryLeft() const
    {
        for (const auto &e : std::filesystem::directory_iterator(dir.dir()))
            if (e.path().extension() == ".tmp")
                return false;
        return true;
    }

    calibtest::TempDir dir;
    TvkCal cal;
};

} // namespace

TEST_F(UcfFile, SaveWritesTheFixedLayout)
{
    tagLenPar rec = sample();
    ASSERT_TRUE(cal.saveUcf(path().c_str(), rec));
    const std::string f = calibtest::TempDir::read(path());

    EXPECT_EQ(f.substr(0, 7), "TVKCLDT");
    EXPECT_EQ(f.substr(7, 3), std::string(3, '\0'));
    EXPECT_EQ(le<double>(f, 10), 110.0);
    EXPECT_EQ(le<double>(f, 18), 90.0);
    EXPECT_EQ(le<double>(f, 26), 0.0);
    EXPECT_EQ(le<int32_t>(f, 34), 5);
    EXPECT_EQ(le<int32_t>(f, 38), 1048575);
    EXPECT_EQ(le<uint32_t>(f, 42), 0x001u);
    EXPECT_EQ(le<uint32_t>(f, 46), 0x100u);
    EXPECT_EQ(le<uint32_t>(f, 50), 0x101u);
    EXPECT_EQ(le<double>(f, 54), 4.0);
    EXPECT_EQ(f.substr(62, 256 - 62), std::string(256 - 62, '\0'));
    // The block as the fit left it in the caller's record.
    EXPECT_EQ(std::memcmp(f.data() + 256, &rec.calPar.pt9Data, 600), 0);
    EXPECT_EQ(le<double>(f, 256 + 368), rec.calPar.pt9Data.y2xAngle);
    EXPECT_NE(rec.calPar.pt9Data.factorX, 1.0) << "saveUcf fits the caller's record";
    EXPECT_EQ(le<int32_t>(f, 4096), 1);
    EXPECT_EQ(le<double>(f, 4100 + 32 * 4), 4.5);
    EXPECT_EQ(le<double>(f, 4100 + 32 * 4 + 8), -4.0);
    EXPECT_EQ(le<double>(f, 4100 + 32 * 4 + 16), 4 * 1.01);
    EXPECT_EQ(le<double>(f, 4100 + 32 * 4 + 24), -4 * 0.99);
    EXPECT_EQ(f.substr(4100 + 32 * 5, 60000 - 4100 - 32 * 5), std::string(60000 - 4100 - 32 * 5, '\0'));
    EXPECT_EQ(le<int32_t>(f, 60000), 2);
    EXPECT_EQ(le<int32_t>(f, 60004), 5);
    EXPECT_EQ(le<int32_t>(f, 60008), 3);
    EXPECT_EQ(le<int32_t>(f, 64000), 5);
    EXPECT_EQ(le<int32_t>(f, 64004), 1);
    EXPECT_EQ(le<float>(f, 64008), -45.0f);
    EXPECT_EQ(le<float>(f, 64008 + 8), -45.0f + 0.1f);
    const size_t second = 64008 + 25 * 16;
    EXPECT_EQ(le<int32_t>(f, second), 3);
    EXPECT_EQ(le<int32_t>(f, second + 4), 0);
    EXPECT_EQ(f.size(), second + 8 + 9 * 16);
    EXPECT_TRUE(noTemporaryLeft());
}

TEST_F(UcfFile, RoundTripRestoresTheStoredFieldsOnly)
{
    tagLenPar saved = sample();
    ASSERT_TRUE(cal.saveUcf(path().c_str(), saved));
    tagLenPar rec;
    ASSERT_TRUE(cal.loadUcf(path().c_str(), rec));

    EXPECT_EQ(rec.galvoSize, 110.0);
    EXPECT_EQ(rec.valSize, 90.0);
    EXPECT_EQ(rec.nResolution, 1048575);
    EXPECT_EQ(rec.halfResolution, 524288);
    EXPECT_EQ(rec.resolutionSq, 1048575.0 * 1048575.0);
    EXPECT_EQ(rec.lenXYFlip, 1);
    EXPECT_EQ(rec.lenYInvert, 1);
    EXPECT_EQ(rec.calPar.calXInvert, 1);
    EXPECT_EQ(rec.calPar.calYInvert, 1);
    EXPECT_EQ(rec.calPar.calXYFlip, 0);
    EXPECT_EQ(std::memcmp(&rec.calPar.pt9Data, &saved.calPar.pt9Data, 600), 0) << "not refitted";
    EXPECT_EQ(rec.calPar.bEquiScaleCor, 1);
    EXPECT_EQ(rec.calPar.equiCorNum, 5);
    EXPECT_EQ(rec.calPar.setValX[4], 4.5);
    EXPECT_EQ(rec.calPar.actualValY[4], -4 * 0.99);
    EXPECT_EQ(rec.calPar.setValX[5], 0.0) << "only equiCorNum entries";
    ASSERT_EQ(rec.calPar.stackDatas.size(), 2u);
    EXPECT_EQ(rec.calPar.stackDatas[0].points.size(), 25u);
    EXPECT_EQ(rec.calPar.stackDatas[0].points[24].x2, saved.calPar.stackDatas[0].points[24].x2);
    EXPECT_EQ(rec.calPar.stackDatas[1].stackFlag, 0);

    // Not stored: the factor tables and the lens part beyond size, resolution and flags.
    EXPECT_EQ(rec.calPar.fsrX[0], 0.0);
    EXPECT_EQ(rec.calPar.fsrY[0], 0.0);
    EXPECT_EQ(rec.bucketX, 1.0);
    EXPECT_EQ(rec.offsetY, 0.0);
    EXPECT_EQ(rec.equalPosX[0], 0.0);
    EXPECT_EQ(rec.shiftScaleX, 1.0f);
    EXPECT_EQ(rec.use9Pt, 0);
}

TEST_F(UcfFile, EqualScaleEntriesFollowTheCount)
{
    struct Case {
        int32_t count;
        size_t entries;
    };
    for (const Case c : {Case{150, 100}, Case{0, 0}, Case{-3, 0}, Case{21, 21}}) {
        tagLenPar rec;
        rec.calPar.equiCorNum = c.count;
        for (int i = 0; i < 100; ++i)
            rec.calPar.setValY[i] = i + 1;
        ASSERT_TRUE(cal.saveUcf(path().c_str(), rec));
        EXPECT_EQ(calibtest::TempDir::read(path()).size(), 4100 + 32 * c.entries) << c.count;
        tagLenPar back;
        ASSERT_TRUE(cal.loadUcf(path().c_str(), back));
        EXPECT_EQ(back.calPar.equiCorNum, c.count);
        EXPECT_EQ(back.calPar.setValY[99], c.entries == 100 ? 100.0 : 0.0);
        if (c.entries) {
            EXPECT_EQ(back.calPar.setValY[c.entries - 1], static_cast<double>(c.entries));
        }
    }
}

TEST_F(UcfFile, HeaderRulesOnReading)
{
    tagLenPar rec;
    ASSERT_TRUE(cal.saveUcf(path().c_str(), rec));
    std::string f = calibtest::TempDir::read(path());
    setLe(f, 10, 0.5);
    setLe(f, 18, std::numeric_limits<double>::infinity());
    setLe<int32_t>(f, 38, 4096);
    setLe<uint32_t>(f, 42, 0xFF03);
    dir.write("field.ucf", f);

    tagLenPar back;
    back.galvoSize = 150.0;
    ASSERT_TRUE(cal.loadUcf(path().c_str(), back));
    EXPECT_EQ(back.galvoSize, 150.0) << "a size of 1.0 or less is ignored";
    EXPECT_EQ(back.valSize, 80.0) << "so is one that is not finite";
    EXPECT_EQ(back.nResolution, 65535);
    EXPECT_EQ(back.halfResolution, 32768);
    EXPECT_EQ(back.resolutionSq, 4294836225.0);
    EXPECT_EQ(back.lenXYFlip, 3);
    EXPECT_EQ(back.calPar.calXYFlip, 255);
}

TEST_F(UcfFile, RefusedFilesChangeOnlyTheGridList)
{
    tagLenPar good = sample();
    ASSERT_TRUE(cal.saveUcf(path().c_str(), good));
    const std::string f = calibtest::TempDir::read(path());
    auto patched = [&](size_t at, auto value) {
        std::string b = f;
        setLe(b, at, value);
        return b;
    };
    const size_t grid2 = 64000 + 8 + 25 * 16;
    std::string version3 = f;
    version3[7] = '3';
    std::string nanBlock = patched(256 + 288, std::nan(""));
    std::string nanPoint = patched(64008 + 4, std::numeric_limits<float>::infinity());
    struct Case {
        const char *what;
        std::string bytes;
    };
    const Case cases[] = {
        {"version mark '3'", version3},
        {"cut inside the header", f.substr(0, 300)},
        {"cut before the equal-scale entries end", f.substr(0, 4100 + 32 * 5 - 1)},
        {"cut inside the grid-size list", f.substr(0, 60006)},
        {"cut before the grids", f.substr(0, 63000)},
        {"cut inside the last grid", f.substr(0, f.size() - 1)},
        {"1000 grids", patched(60000, int32_t{1000})},
        {"a grid side of 0", patched(grid2, int32_t{0})},
        {"a negative grid side", patched(64000, int32_t{-5})},
        {"a grid larger than the file", patched(grid2, int32_t{46340})},
        {"more grids than the file holds", patched(60000, int32_t{999})},
        {"a block value that is not finite", nanBlock},
        {"a grid point that is not finite", nanPoint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = dir.write("bad.ucf", c.bytes);
        tagLenPar rec;
        rec.galvoSize = 77.0;
        rec.calPar.equiCorNum = 9;
        rec.calPar.stackDatas.push_back(StackData());
        EXPECT_FALSE(cal.loadUcf(p.c_str(), rec));
        EXPECT_TRUE(rec.calPar.stackDatas.empty());
        EXPECT_EQ(rec.galvoSize, 77.0);
        EXPECT_EQ(rec.calPar.equiCorNum, 9);
        EXPECT_EQ(rec.calPar.pt9Data.factorX, 1.0);
    }

    // Ending before 60000 is a file without grids.
    tagLenPar rec;
    const std::string p = dir.write("nogrids.ucf", f.substr(0, 59000));
    ASSERT_TRUE(cal.loadUcf(p.c_str(), rec));
    EXPECT_TRUE(rec.calPar.stackDatas.empty());
    EXPECT_EQ(rec.galvoSize, 110.0);
}

TEST_F(UcfFile, ShortOrMissingFilesAreNotBinary)
{
    tagLenPar rec;
    rec.calPar.stackDatas.push_back(StackData());
    EXPECT_FALSE(cal.loadUcf(path("missing.ucf").c_str(), rec));
    EXPECT_TRUE(rec.calPar.stackDatas.empty());
    EXPECT_FALSE(cal.loadUcf(dir.str().c_str(), rec)) << "a folder";
    double g = 1, v = 2;
    int32_t n = 3;
    EXPECT_FALSE(cal.getBasePara(dir.str().c_str(), g, v, n));
    for (const std::string &bytes : {std::string(), std::string("TVKCLD")}) {
        const std::string p = dir.write("short.ucf", bytes);
        EXPECT_FALSE(cal.loadUcf(p.c_str(), rec)) << bytes.size() << " bytes go to the text reader";
    }
}

TEST_F(UcfFile, BaseParametersWithoutLoading)
{
    double galvo = -1, val = -2;
    int32_t count = -3;
    EXPECT_FALSE(cal.getBasePara(path("missing.ucf").c_str(), galvo, val, count));
    EXPECT_FALSE(cal.getBasePara(dir.write("short.ucf", std::string(37, 'x')).c_str(), galvo, val, count));
    EXPECT_EQ(galvo, -1);
    EXPECT_EQ(val, -2);
    EXPECT_EQ(count, -3);

    std::string header(38, '\0');
    setLe(header, 10, 123.0);
    setLe(header, 18, 0.5);
    setLe<int32_t>(header, 34, 42);
    ASSERT_TRUE(cal.getBasePara(dir.write("head.ucf", header).c_str(), galvo, val, count));
    EXPECT_EQ(galvo, 123.0);
    EXPECT_EQ(val, 0.5) << "no magic and no size rule here";
    EXPECT_EQ(count, 42);
}

TEST_F(UcfFile, FailedSavesLeaveTheOldFileWhole)
{
    tagLenPar rec = sample();
    ASSERT_TRUE(cal.saveUcf(path().c_str(), rec));
    const std::string before = calibtest::TempDir::read(path());

    tagLenPar tooMany;
    tooMany.calPar.stackDatas.assign(1000, calibtest::makeGrid(tooMany, 2));
    tagLenPar missingPoints;
    missingPoints.calPar.stackDatas.push_back(calibtest::makeGrid(missingPoints, 5));
    missingPoints.calPar.stackDatas[0].points.pop_back();
    tagLenPar zeroSide;
    zeroSide.calPar.stackDatas.push_back(StackData());
    zeroSide.calPar.stackDatas[0].gridNum = 0;
    tagLenPar notFinite;
    notFinite.calPar.setValX[3] = std::nan("");
    tagLenPar fine;
    for (tagLenPar *r : {&tooMany, &missingPoints, &zeroSide, &notFinite}) {
        EXPECT_FALSE(cal.saveUcf(path().c_str(), *r));
        EXPECT_EQ(calibtest::TempDir::read(path()), before);
    }
    // A write that cannot happen: the temporary name is taken by a folder.
    std::filesystem::create_directory(path() + ".tmp");
    EXPECT_FALSE(cal.saveUcf(path().c_str(), fine));
    EXPECT_EQ(calibtest::TempDir::read(path()), before);
    std::filesystem::remove(path() + ".tmp");
    EXPECT_FALSE(cal.saveUcf(dir.file("no/such/folder.ucf").c_str(), fine));
    EXPECT_TRUE(noTemporaryLeft());

    // 999 grids is the most a file holds.
    tagLenPar most;
    most.calPar.stackDatas.assign(999, calibtest::makeGrid(most, 2));
    ASSERT_TRUE(cal.saveUcf(path().c_str(), most));
    tagLenPar back;
    ASSERT_TRUE(cal.loadUcf(path().c_str(), back));
    EXPECT_EQ(back.calPar.stackDatas.size(), 999u);
}

TEST_F(UcfFile, DefaultRecordSavesOnlyFiniteNumbers)
{
    tagLenPar rec;
    ASSERT_TRUE(cal.saveUcf(path().c_str(), rec));
    const std::string f = calibtest::TempDir::read(path());
    for (size_t at = 256 + 144; at < 256 + 600; at += 8)
        EXPECT_TRUE(std::isfinite(le<double>(f, at))) << at;
    for (size_t at : {10u, 18u, 26u, 54u})
        EXPECT_TRUE(std::isfinite(le<double>(f, at)));
}

TEST_F(UcfFile, PointOperationsRewriteTheFile)
{
    // A path without a file: the defaults plus the given points.
    std::vector<tagVelPointF> pts = {{-10, -10.2f}, {0, 0.1f}, {10, 10.3f}};
    ASSERT_TRUE(cal.setEqualPnts(path().c_str(), 0, 3, pts.data()));
    tagLenPar rec;
    ASSERT_TRUE(cal.loadUcf(path().c_str(), rec));
    EXPECT_EQ(rec.galvoSize, 100.0);
    EXPECT_EQ(rec.calPar.setValX[2], 10.0);
    EXPECT_EQ(rec.calPar.actualValX[2], 10.3f);
    EXPECT_EQ(rec.calPar.equiCorNum, 21) << "the count is not changed";
    int count = 1000;
    std::vector<tagVelPointF> out(1000, tagVelPointF{-1, -1});
    ASSERT_TRUE(cal.getEqualPnts(path().c_str(), 0, count, out.data()));
    EXPECT_EQ(count, 21);
    EXPECT_EQ(out[0].y, -10.2f);
    EXPECT_EQ(out[20].x, 0.0f);
    EXPECT_EQ(out[21].x, -1.0f);

    std::vector<tagCalData> box(9);
    for (int k = 0; k < 9; ++k)
        box[k] = tagCalData{-40.0f + 40 * (k % 3), 40.0f - 40 * (k / 3), -40.5f + 40.5f * (k % 3), 40.5f - 40.5f * (k / 3)};
    ASSERT_TRUE(cal.setCalibPnts(path().c_str(), -1, 3, box.data()));
    std::vector<tagCalData> grid(25, tagCalData{1, 1, 1, 1});
    ASSERT_TRUE(cal.setCalibPnts(path().c_str(), 0, 5, grid.data()));

    std::vector<tagCalData> back(9);
    int n = 3;
    ASSERT_TRUE(cal.getCalibPnts(path().c_str(), -1, n, back.data()));
    EXPECT_EQ(back[8].x2, 40.5f);
    n = 5;
    std::vector<tagCalData> backGrid(25);
    ASSERT_TRUE(cal.getCalibPnts(path().c_str(), 0, n, backGrid.data()));
    EXPECT_EQ(backGrid[24].x1, 1.0f);
    ASSERT_TRUE(cal.loadUcf(path().c_str(), rec));
    EXPECT_NEAR(rec.calPar.pt9Data.factorX, 80.0 / 81.0, 1e-6) << "the set operations fit before writing";

    // Points that cannot be stored leave the file alone.
    const std::string before = calibtest::TempDir::read(path());
    EXPECT_FALSE(cal.setCalibPnts(path().c_str(), 0, 3, box.data()));
    EXPECT_EQ(calibtest::TempDir::read(path()), before);

    // A file that exists but does not load is not replaced by defaults.
    std::string refused = before;
    refused[7] = '3';
    dir.write("field.ucf", refused);
    EXPECT_FALSE(cal.setEqualPnts(path().c_str(), 0, 3, pts.data()));
    EXPECT_FALSE(cal.setCalibPnts(path().c_str(), -1, 3, box.data()));
    EXPECT_EQ(calibtest::TempDir::read(path()), refused);
}
