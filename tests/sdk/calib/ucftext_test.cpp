// The text form of correction files: sections, keys, defaults, points and
// the values that refuse a file.

#include <clocale>
#include <cstdlib>
#include <string>

#include "calib/tvkcal.h"
#include "calib/ucftext.h"
#include "calibtest.h"

using namespace tvkcal;

namespace {

std::string points(int count, int n = 3, float half = 40.0f, const std::string &tail = "")
{
    std::string s;
    const float step = 2 * half / (n - 1);
    for (int k = 0; k < count; ++k) {
        const float x = -half + step * (k % n);
        const float y = half - step * (k / n);
        s += "PNT" + std::to_string(k) + "=" + std::to_string(x) + " " + std::to_string(y) + " " +
             std::to_string(x) + " " + std::to_string(y) + tail + "\n";
    }
    return s;
}

std::string cal3(const std::string &extra = "")
{
    return "[Cal3]\n" + points(9) + extra;
}

class UcfText : public ::testing::Test {
protected:
    // Reads text through the text reader alone (no fit afterwards).
    bool read(const std::string &text, tagLenPar &rec) { return readUcfText(dir.write("c.txt", text).c_str(), rec); }

    calibtest::TempDir dir;
};

} // namespace

TEST_F(UcfText, FillsLensAndCalibrationParts)
{
    const std::string text =
        "; written by hand\r\n"
        "\r\n"
        "[CalCoefs]\r\n"
        "ValSize=60\r\n"
        "Resolution=1000\r\n"
        "LEN_XYFLIP=1\r\n"
        "LEN_YINVERT= 1\r\n"
        "order=5.9\r\n"
        "[Cal3]\r\n" +
        points(9, 3, 30.0f) +
        "grid=1\r\n"
        "k4=2.5\r\n"
        "s3=0.75\r\n"
        "OX=0.125\r\n"
        "LineCount=3\r\n"
        "XT0=-45\r\n"
        "YA2=12.5\r\n"
        "[Cal5]\n" +
        points(25, 5, 30.0f) + "[Cal9]\n" + points(81, 9, 30.0f);
    tagLenPar rec;
    rec.galvoSize = 90.0;
    ASSERT_TRUE(read(text, rec));
    EXPECT_EQ(rec.valSize, 60.0);
    EXPECT_EQ(rec.galvoSize, 90.0) << "the text form has no galvo size";
    EXPECT_EQ(rec.nResolution, 1000) << "no lower bound in the text form";
    EXPECT_EQ(rec.halfResolution, 500);
    EXPECT_EQ(rec.resolutionSq, 1e6);
    EXPECT_EQ(rec.lenXYFlip, 1);
    EXPECT_EQ(rec.calPar.calXYFlip, 1);
    EXPECT_EQ(rec.lenXInvert, 0);
    EXPECT_EQ(rec.calPar.calYInvert, 1);

    const CalDataPt9 &d = rec.calPar.pt9Data;
    EXPECT_EQ(d.pts[8].x1, 30.0f);
    EXPECT_EQ(d.pts[8].y2, -30.0f);
    EXPECT_EQ(rec.calPar.bEquiScaleCor, 1);
    EXPECT_EQ(d.axisXL, 30.0) << "defaults to half the calibrated size";
    EXPECT_EQ(d.txl, 1.0);
    EXPECT_EQ(d.sxr, 1.0);
    EXPECT_EQ(d.ox, 0.125);
    EXPECT_EQ(d.y2xAngle, static_cast<double>(1.5707964f));
    EXPECT_EQ(d.k[4], 2.5);
    EXPECT_EQ(d.k[19], 1.0);
    EXPECT_EQ(d.s[3], 0.75);
    EXPECT_EQ(d.s[0], 0.0);

    const GalvoCalPar &c = rec.calPar;
    EXPECT_EQ(c.equiCorNum, 3);
    EXPECT_EQ(c.setValX[0], -45.0);
    EXPECT_EQ(c.setValX[2], static_cast<double>(static_cast<float>(2 * 90.0 / 2 - 45.0)));
    EXPECT_EQ(c.setValY[1], 0.0);
    EXPECT_EQ(c.actualValX[0], -100000.0);
    EXPECT_EQ(c.actualValY[2], 12.5);
    EXPECT_EQ(c.fsrY[2], 1.0);
    EXPECT_EQ(c.setValX[3], 0.0) << "nothing past LineCount";

    // Grids in the order 5, 9, ...; order 5.9 truncates to 5.
    ASSERT_EQ(c.stackDatas.size(), 2u);
    EXPECT_EQ(c.stackDatas[0].gridNum, 5);
    EXPECT_EQ(c.stackDatas[0].stackFlag, 1);
    EXPECT_EQ(c.stackDatas[1].gridNum, 9);
    EXPECT_EQ(c.stackDatas[1].stackFlag, 0);
    EXPECT_EQ(c.stackDatas[1].points.size(), 81u);
}

TEST_F(UcfText, GrammarEdges)
{
    struct Case {
        const char *what;
        std::string text;
        bool ok;
        void (*check)(const tagLenPar &);
    };
    const std::string longLine = "[Cal3]\nx=" + std::string(kMaxTextLine, '1') + "\n";
    const Case cases[] = {
        {"first ValSize wins", "[CalCoefs]\nValSize=120\nValSize=50\n" + cal3(), true,
         [](const tagLenPar &r) { EXPECT_EQ(r.valSize, 120.0); }},
        {"no Resolution", cal3(), true,
         [](const tagLenPar &r) {
             EXPECT_EQ(r.nResolution, 65535);
             EXPECT_EQ(r.valSize, 100.0);
         }},
        {"a byte-order mark hides the first section", "\xEF\xBB\xBF[CalCoefs]\nValSize=50\n" + cal3(), true,
         [](const tagLenPar &r) { EXPECT_EQ(r.valSize, 100.0); }},
        {"a later section replaces the earlier", "[CalCoefs]\nValSize=50\n[CalCoefs]\norder=4\n" + cal3(), true,
         [](const tagLenPar &r) { EXPECT_EQ(r.valSize, 100.0); }},
        {"keys before any section are ignored", "ValSize=50\n" + cal3(), true,
         [](const tagLenPar &r) { EXPECT_EQ(r.valSize, 100.0); }},
        {"a trailing blank in a point", "[Cal3]\n" + points(9, 3, 40.0f, " "), true, nullptr},
        {"LineCount 1 reads no table", cal3("LineCount=1\nXT0=5\n"), true,
         [](const tagLenPar &r) { EXPECT_EQ(r.calPar.setValX[0], -7.0); }},
        {"LineCount 150 reads 100 entries", cal3("LineCount=150\nXT99=7\nXR100=3\n"), true,
         [](const tagLenPar &r) {
             EXPECT_EQ(r.calPar.equiCorNum, 150);
             EXPECT_EQ(r.calPar.setValX[99], 7.0);
             EXPECT_EQ(r.calPar.fsrX[99], 1.0);
         }},
        {"24 of 25 grid points add no grid", cal3() + "[Cal5]\n" + points(24, 5), true,
         [](const tagLenPar &r) { EXPECT_TRUE(r.calPar.stackDatas.empty()); }},
        {"empty file", "", false, nullptr},
        {"no Cal3", "[CalCoefs]\nValSize=50\n", false, nullptr},
        {"an unclosed section header names another section", "[Cal3\n" + points(9), false, nullptr},
        {"eight points", "[Cal3]\n" + points(8), false, nullptr},
        {"a point of three numbers", "[Cal3]\n" + points(8) + "PNT8=1 2 3\n", false, nullptr},
        {"two blanks between numbers", "[Cal3]\n" + points(8) + "PNT8=1  2 3 4\n", false, nullptr},
        {"a blank before '='", "[Cal3]\n" + points(8) + "PNT8 =1 2 3 4\n", false, nullptr},
        {"a point that is not finite", "[Cal3]\n" + points(8) + "PNT8=1 2 3 1e300\n", false, nullptr},
        {"letters for ValSize", "[CalCoefs]\nValSize=abc\n" + cal3(), false, nullptr},
        {"ValSize out of range", "[CalCoefs]\nValSize=1e99\n" + cal3(), false, nullptr},
        {"ValSize not a number", "[CalCoefs]\nValSize=nan\n" + cal3(), false, nullptr},
        {"Resolution out of range", "[CalCoefs]\nResolution=99999999999\n" + cal3(), false, nullptr},
        {"an empty numeric value", cal3("grid=\n"), false, nullptr},
        {"a line over 64 KiB", cal3() + longLine, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tagLenPar rec;
        rec.calPar.setValX[0] = -7.0;
        rec.valSize = 33.0;
        const bool ok = read(c.text, rec);
        EXPECT_EQ(ok, c.ok);
        if (ok && c.check)
            c.check(rec);
        if (!ok) {
            EXPECT_EQ(rec.valSize, 33.0) << "a refused file changes nothing";
        }
    }
}

TEST_F(UcfText, NumbersIgnoreTheProcessLocale)
{
    // Built before the locale changes: the test's own formatting follows it.
    const std::string text = "[CalCoefs]\nValSize=62.5\n" + cal3("k4=0.25\n") + "[Cal5]\n" + points(25, 5, 31.25f);
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // Not installed: compile it into the test's folder where the
        // locale sources are present.
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            setenv("LOCPATH", dir.str().c_str(), 1);
            std::setlocale(LC_ALL, "de_DE.UTF-8");
        }
    }
    char *current = std::setlocale(LC_NUMERIC, nullptr);
    if (std::string(current) != "de_DE.UTF-8") {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    }
    EXPECT_EQ(std::localeconv()->decimal_point, std::string(","));
    tagLenPar rec;
    const bool ok = read(text, rec);
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    ASSERT_TRUE(ok);
    EXPECT_EQ(rec.valSize, 62.5);
    EXPECT_EQ(rec.calPar.pt9Data.k[4], 0.25);
    ASSERT_EQ(rec.calPar.stackDatas.size(), 1u);
    EXPECT_EQ(rec.calPar.stackDatas[0].points[1].x1, -15.625f);
}

TEST_F(UcfText, LoadFitsATextFile)
{
    tagLenPar rec;
    const std::string path = dir.write("c.txt", "[CalCoefs]\nValSize=80\n" + cal3("AxisXL=3\nk2=9\nk7=4\n"));
    ASSERT_TRUE(TvkCal().loadUcf(path.c_str(), rec));
    EXPECT_EQ(rec.calPar.pt9Data.axisXL, 40.0) << "the fit replaces the text's axis length";
    EXPECT_NEAR(rec.calPar.pt9Data.k[2], 0.0, 1e-9);
    EXPECT_EQ(rec.calPar.pt9Data.k[7], 4.0) << "entries past 3 survive the fit";
}
