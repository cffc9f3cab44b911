/*
 * Checks the kinds of extension parameters and the proxy that holds one of them. A table gives
 * each kind a maker, its default JSON and a second JSON with other values, and one loop runs save,
 * load and clone over all rows through the common base. The proxy stores a clone of what it is
 * given, so later changes to the source do not reach it, and copies of the proxy are independent
 * too. An empty proxy is valid and saves nothing.
 */
#include "param/extparam.h"

#include "sdk/param/paramtest.h"
#include "sdk/param/recordtest.h"

#include <functional>

namespace {

struct KindCase {
    const char *name;
    // Makes a fresh object for each row, so that the first save shows untouched defaults.
    std::function<std::unique_ptr<ExtParam>()> make;
    const char *defaults;
    const char *other; // every field away from its default
};

// The texts must match exactly after a round trip. A float field shows its rounding, as in
// 0.10000000149011612 for 0.1, so the other float values are ones that binary holds exactly, such
// as 0.25. The fCy of MRPara comes back as 0.1 because it keeps double precision. A new kind needs
// a row here to be covered.
const KindCase kKinds[] = {
    {"AxAngleCtrlData", [] { return std::make_unique<AxAngleCtrlData>(); },
     R"({"axisId":0,"mainDir":0,"rotType":1,"circleCount":5,"angleGap":10.0,"bToZero":false})",
     R"({"axisId":1,"mainDir":2,"rotType":3,"circleCount":4,"angleGap":5.5,"bToZero":true})"},
    {"AxDivCtrlData", [] { return std::make_unique<AxDivCtrlData>(); },
     R"({"axisId":0,"mainDir":0,"stepLen":5.0,"diameter":20.0,"bDivMark":false,"vDivStep":[],)"
     R"("bToZero":false,"bRedMarkToZero":false,"dislocCompensate":0.0,"blockGapCompensate":0.0})",
     R"({"axisId":1,"mainDir":1,"stepLen":2.5,"diameter":3.5,"bDivMark":true,"vDivStep":[1.5,2.0],)"
     R"("bToZero":true,"bRedMarkToZero":true,"dislocCompensate":0.25,"blockGapCompensate":-1.0})"},
    {"AxRotTextCtrlData", [] { return std::make_unique<AxRotTextCtrlData>(); },
     R"({"axisId":0,"mainDir":0,"diameter":20.0,"bPathHeadOn":false,"bToZero":false,"bRedMarkToZero":false,)"
     R"("blockGapCompensate":0.0})",
     R"({"axisId":3,"mainDir":1,"diameter":8.0,"bPathHeadOn":true,"bToZero":true,"bRedMarkToZero":true,)"
     R"("blockGapCompensate":0.5})"},
    {"AxRingCtrlData", [] { return std::make_unique<AxRingCtrlData>(); },
     R"({"axisId":0,"mainDir":0,"diameter":20.0,"bPathHeadOn":false,"bToZero":false,"bRedMarkToZero":false})",
     R"({"axisId":2,"mainDir":1,"diameter":1.0,"bPathHeadOn":true,"bToZero":true,"bRedMarkToZero":true})"},
    {"AxSupRulerCtrlData", [] { return std::make_unique<AxSupRulerCtrlData>(); },
     R"({"rType":0,"axisId":0,"mainDir":0,"tickCount":10,"minSpace":1.0,"diameter":10.0,"bToZero":false,)"
     R"("bRedMarkToZero":false})",
     R"({"rType":2,"axisId":1,"mainDir":1,"tickCount":3,"minSpace":0.5,"diameter":4.0,"bToZero":true,)"
     R"("bRedMarkToZero":true})"},
    {"AxRotMoveCtrlData", [] { return std::make_unique<AxRotMoveCtrlData>(); },
     R"({"axisId":0,"nProjectType":0,"fDiameter":25.5,"fSpeed":400.0,"fAccSpeed":12000.0,"fSpeedMotor":10.0,)"
     R"("fAccSpeedMotor":1000.0,"fSpeedScan":1000.0,"fAccSpeedScan":10000.0,)"
     R"("fSamePosFilter":0.10000000149011612,"fSharpArcFilter":0.5,"fSpeedStep":1.0,"bToZero":false,)"
     R"("bRedMarkToZero":false})",
     R"({"axisId":1,"nProjectType":2,"fDiameter":1.5,"fSpeed":2.0,"fAccSpeed":3.0,"fSpeedMotor":4.0,)"
     R"("fAccSpeedMotor":5.0,"fSpeedScan":6.0,"fAccSpeedScan":7.0,"fSamePosFilter":0.25,"fSharpArcFilter":8.0,)"
     R"("fSpeedStep":9.0,"bToZero":true,"bRedMarkToZero":true})"},
    {"ProjectCtrlData", [] { return std::make_unique<ProjectCtrlData>(); },
     R"({"nProjectType":0,"diameter":20.0,"fFocus":1.0})", R"({"nProjectType":5,"diameter":2.0,"fFocus":3.5})"},
    {"MRPara", [] { return std::make_unique<MRPara>(); },
     R"({"fDx":0.0,"fDy":0.0,"fRa":0.0,"fCx":0.0,"fCy":0.0})",
     R"({"fDx":1.5,"fDy":-2.0,"fRa":90.0,"fCx":10.0,"fCy":0.1})"},
};

TEST(ExtParam, KindsSaveTheirDefaultsAndLoadBack)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.name);
        auto ext = k.make();
        EXPECT_EQ(savedJson(*ext), canonical(k.defaults));
        ASSERT_EQ(loadJson(*ext, k.other), SdkError::Success);
        EXPECT_EQ(savedJson(*ext), canonical(k.other));
        // A clone is of the same kind and holds the same values.
        const auto copy = ext->clone();
        // typeid on the dereferenced pointers compares the dynamic types, so a clone cut down to a
        // base would fail.
        EXPECT_EQ(typeid(*copy), typeid(*ext));
        EXPECT_EQ(savedJson(*copy), canonical(k.other));
        // Changing the original after cloning shows that the clone shares no state with it.
        ASSERT_EQ(loadJson(*ext, k.defaults), SdkError::Success);
        EXPECT_EQ(savedJson(*copy), canonical(k.other));
    }
}

TEST(ExtParam, DivisionStepsAreReplacedWholeOrNotAtAll)
{
    // The text is split around the step list so that each case can put in its own; bToZero is true
    // in the tail to show whether reading got that far.
    const std::string head = R"({"axisId":0,"mainDir":0,"stepLen":5.0,"diameter":20.0,"bDivMark":false,"vDivStep":)";
    const std::string tail = R"(,"bToZero":true,"bRedMarkToZero":false,"dislocCompensate":0.0,"blockGapCompensate":0.0})";
    AxDivCtrlData div;
    div.vDivStep = {9, 9};
    // Three good numbers come before the bad one, yet none of them is taken: the steps stay {9, 9}
    // and reading stops before bToZero.
    EXPECT_EQ(loadJson(div, head + R"([1,2,3,"x"])" + tail), SdkError::WrongType);
    EXPECT_EQ(div.vDivStep, (std::vector<float>{9, 9}));
    EXPECT_FALSE(div.bToZero);
    // An empty list is a valid value and clears the old steps.
    EXPECT_EQ(loadJson(div, head + "[]" + tail), SdkError::Success);
    EXPECT_TRUE(div.vDivStep.empty());
    EXPECT_TRUE(div.bToZero);

    AxDivCtrlData source;
    source.vDivStep = {1, 2};
    AxDivCtrlData moved(std::move(source));
    EXPECT_EQ(moved.vDivStep.size(), 2u);
    // The steps are handed over by the move and not copied.
    EXPECT_TRUE(source.vDivStep.empty());
}

TEST(ExtParam, ProxyHoldsAClone)
{
    ExtParamProxy proxy;
    SeriObject empty(utils::JsonSave::instance);
    EXPECT_EQ(proxy.save(empty), SdkError::Success);
    EXPECT_TRUE(empty.keys().empty());
    // With nothing held there are no fields to read, so even a wrongly typed axisId is no error.
    EXPECT_EQ(proxy.load(parsed(R"({"axisId":"x"})")), SdkError::Success);

    AxRingCtrlData ring;
    ring.axisId = 3;
    proxy.setExtParam(ring);
    // The proxy already has its clone, so the saved id below is still 3.
    ring.axisId = 4;
    EXPECT_EQ(keysOf(savedJson(proxy)),
              (std::vector<std::string>{"axisId", "mainDir", "diameter", "bPathHeadOn", "bToZero", "bRedMarkToZero"}));
    ExtParamProxy copy(proxy);
    // Replacing the held parameter must not affect the copy, which still saves the six keys of the
    // ring and not the five of MRPara.
    proxy.setExtParam(MRPara());
    EXPECT_EQ(keysOf(savedJson(copy)).size(), 6u);
    EXPECT_NE(savedJson(copy).find("\"axisId\":3"), std::string::npos);
    // Assigning a proxy to itself must not lose what it holds.
    copy = copy;
    EXPECT_EQ(keysOf(savedJson(copy)).size(), 6u);
    ExtParamProxy taken(std::move(copy));
    EXPECT_EQ(keysOf(savedJson(taken)).size(), 6u);
    // After the move the source is empty again and saves no keys, the same state that clear()
    // gives.
    EXPECT_TRUE(keysOf(savedJson(copy)).empty());
    taken.clear();
    EXPECT_TRUE(keysOf(savedJson(taken)).empty());
}

} // namespace
