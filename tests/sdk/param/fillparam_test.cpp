#include "param/fillparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

namespace {

const std::string kLayer =
    R"({"enabled":false,"fillType":4,"penID":0,"enableOutline":false,"caclAsOne":false,"enableFillEvenly":false,)"
    R"("enableCrossFill":false,"fillAngle":0.0,"fillSpace":1.0,"rayStartAngle":0.0,"rayLineCount":360,)"
    R"("startOffset":0.0,"endOffset":0.0,"outlineOffset":0.0,"clipType":4})";
const std::string kFill = R"({"layer":[)" + kLayer + "," + kLayer + "," + kLayer
    + R"(],"enableEdge":false,"edgeFirst":false,"simplify":false})";

FillLayerParam enabled(uint8_t type)
{
    FillLayerParam l;
    l.enabled = true;
    l.fillType = type;
    return l;
}

TEST(FillParam, DefaultSaveAndRestore)
{
    EXPECT_EQ(savedJson(FillParam()), canonical(kFill));
    FillParam f;
    f.layers[1] = enabled(7);
    f.layers[2].rayLineCount = 1;
    f.simplify = true;
    ASSERT_EQ(loadJson(f, kFill), SdkError::Success);
    EXPECT_EQ(savedJson(f), canonical(kFill));
}

TEST(FillParam, LayerListLoadsThePresentLayers)
{
    const std::string other = replaced(kLayer, "\"penID\":0", "\"penID\":9");
    struct Case {
        const char *what;
        std::string layer;
        SdkError rc;
        int firstPen, secondPen;
        bool edge;
    } cases[] = {
        {"one element", "[" + other + "]", SdkError::Success, 9, 3, true},
        {"four elements", "[" + other + "," + other + "," + other + ",5]", SdkError::Success, 9, 9, true},
        {"second not an object", "[" + other + ",5]", SdkError::WrongType, 9, 3, false},
        {"second bad inside", "[" + other + "," + replaced(other, "\"clipType\":4", "\"clipType\":-1") + "]",
         SdkError::WrongType, 9, 9, false},
        {"not an array", "{}", SdkError::WrongType, 3, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FillParam f;
        for (FillLayerParam &l : f.layers)
            l.penID = 3;
        const std::string json = replaced(replaced(kFill, "\"enableEdge\":false", "\"enableEdge\":true"),
                                          "[" + kLayer + "," + kLayer + "," + kLayer + "]", c.layer);
        EXPECT_EQ(loadJson(f, json), c.rc);
        EXPECT_EQ(f.layers[0].penID, c.firstPen);
        EXPECT_EQ(f.layers[1].penID, c.secondPen);
        EXPECT_EQ(f.layers[2].penID, c.what == std::string("four elements") ? 9 : 3);
        EXPECT_EQ(f.enableEdge, c.edge);
    }
}

TEST(FillParam, LayerComparisons)
{
    struct Case {
        const char *what;
        FillLayerParam a, b;
        bool same;
    };
    std::vector<Case> cases;
    cases.push_back({"both disabled", FillLayerParam(), [] { FillLayerParam l; l.penID = 3; return l; }(), true});
    cases.push_back({"one enabled", enabled(1), FillLayerParam(), false});
    cases.push_back({"type 0", enabled(0), enabled(0), false});
    cases.push_back({"type 9", enabled(9), enabled(9), false});
    cases.push_back({"types differ", enabled(1), enabled(2), false});
    auto evenly = [](double start) {
        FillLayerParam l = enabled(3);
        l.enableFillEvenly = true;
        l.startOffset = start;
        return l;
    };
    cases.push_back({"evenly ignores offsets", evenly(0), evenly(5), true});
    auto offset = [](double start) {
        FillLayerParam l = enabled(3);
        l.startOffset = start;
        return l;
    };
    cases.push_back({"offsets count otherwise", offset(0), offset(5), false});
    cases.push_back({"offsets within tolerance", offset(0), offset(0.00009), true});
    auto lines = [](double angle) {
        FillLayerParam l = enabled(2);
        l.fillAngle = angle;
        return l;
    };
    cases.push_back({"fill angle exactly", lines(1), lines(1 + 1e-12), false});
    auto type5 = [](double angle, double space) {
        FillLayerParam l = enabled(5);
        l.fillAngle = angle;
        l.fillSpace = space;
        return l;
    };
    cases.push_back({"type 5 ignores the angle", type5(1, 2), type5(3, 2), true});
    cases.push_back({"type 5 space", type5(1, 2), type5(1, 3), false});
    auto rays = [](uint64_t count, double space) {
        FillLayerParam l = enabled(7);
        l.rayLineCount = count;
        l.fillSpace = space;
        return l;
    };
    cases.push_back({"rays ignore the space", rays(10, 1), rays(10, 2), true});
    cases.push_back({"ray count", rays(10, 1), rays(11, 1), false});
    for (const Case &c : cases)
        EXPECT_EQ(c.a.isSameEffect(c.b), c.same) << c.what;
}

TEST(FillParam, RangesAndSwitches)
{
    FillLayerParam l = enabled(1);
    double range = -1;
    l.outlineOffset = -0.5;
    EXPECT_TRUE(l.fillAffectOnShapeRange(range));
    EXPECT_EQ(range, 0.5);
    l.outlineOffset = 0.5;
    l.fillAffectOnShapeRange(range);
    EXPECT_EQ(range, 0);
    l.outlineOffset = -0.5;
    l.enabled = false;
    l.fillAffectOnShapeRange(range);
    EXPECT_EQ(range, 0);

    FillParam f;
    range = -1;
    EXPECT_TRUE(f.fillAffectOnShapeRange(range));
    EXPECT_EQ(range, 0);
    EXPECT_FALSE(f.isFillEnabled());
    f.layers[0] = enabled(1);
    f.layers[2] = enabled(1);
    f.layers[2].outlineOffset = -2;
    f.fillAffectOnShapeRange(range);
    EXPECT_EQ(range, 2);
    EXPECT_EQ(f.enabledFillLayerCount(), 2u);
    FillParam g = f;
    g.edgeFirst = true;
    EXPECT_FALSE(f.isSameEffect(g));
    EXPECT_TRUE(f.disableFill());
    EXPECT_EQ(f.enabledFillLayerCount(), 0u);
    EXPECT_FALSE(f.disableFill());
    EXPECT_TRUE(f.isSameEffect(FillParam()));
    EXPECT_FALSE(f.isSameEffect(g));
    EXPECT_EQ(f.validate(), SdkError::Success);
}

TEST(FillParam, LayerDefaultsComeFromTheDefaultDocument)
{
    const DefaultDocumentScope defaults("{\"struct FillLayerParam\":" + replaced(kLayer, "\"fillSpace\":1.0", "\"fillSpace\":0.25") + "}");
    const FillParam f;
    for (const FillLayerParam &l : f.layers)
        EXPECT_EQ(l.fillSpace, 0.25);
}

} // namespace
