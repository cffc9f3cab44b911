// The field tables themselves (key, member, write rule, per field) and their
// look-ups, which cutsetting_xml.cpp and cutsetting_json.cpp both walk.

#include "model/layers/cutsetting_fields.h"

#include "model/layers/cutsetting_table.h"

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView kLeadStyleNames[] = {"line"_L1, "arc"_L1};
constexpr QLatin1StringView kScanOptNames[] = {"individual"_L1, "byGroup"_L1, "mergeAll"_L1};
// Built from the image-mode table so that the key names have one home.
const std::array<QLatin1StringView, 13> kImageModeNames = [] {
    std::array<QLatin1StringView, 13> names;
    const auto table = imageModeTable();
    for (size_t i = 0; i < names.size() && i < table.size(); ++i)
        names[i] = QLatin1StringView(table[i].key);
    return names;
}();

using S = CutSubLayer;
using L = CutSetting;
constexpr auto D = CutFieldRule::Differs;
constexpr auto A = CutFieldRule::Always;

const CutSubLayerField kSubLayerFields[] = {
    {"suboutput"_L1, &S::suboutput},
    {"minPower"_L1, &S::minPower},
    {"maxPower"_L1, &S::maxPower, A},
    {"defaultPower1"_L1, &S::defaultPower1, D, CutField_JsonOnly},
    {"minPower2"_L1, &S::minPower2},
    {"maxPower2"_L1, &S::maxPower2, A},
    {"defaultPower2"_L1, &S::defaultPower2, D, CutField_JsonOnly},
    {"speed"_L1, &S::speed, A},
    {"defaultSpeed"_L1, &S::defaultSpeed},
    {"kerf"_L1, &S::kerf},
    {"zOffset"_L1, &S::zOffset},
    {"uOffset"_L1, &S::uOffset},
    {"enableLaser1"_L1, &S::enableLaser1},
    {"enableLaser2"_L1, &S::enableLaser2},
    {"startDelay"_L1, &S::startDelay},
    {"endDelay"_L1, &S::endDelay},
    {"throughPower"_L1, &S::throughPower},
    {"throughPower2"_L1, &S::throughPower2},
    {"enableCutThroughStart"_L1, &S::enableCutThroughStart},
    {"enableCutThroughEnd"_L1, &S::enableCutThroughEnd},
    {"frequency"_L1, &S::frequency},
    {"overrideFrequency"_L1, &S::overrideFrequency},
    {"PPI"_L1, &S::PPI},
    {"enablePPI"_L1, &S::enablePPI},
    {"QPulseWidth"_L1, &S::QPulseWidth},
    {"LaserOn_TC"_L1, &S::LaserOn_TC},
    {"LaserOff_TC"_L1, &S::LaserOff_TC},
    {"End_TC"_L1, &S::End_TC},
    {"Polygon_TC"_L1, &S::Polygon_TC},
    {"JumpSpeed"_L1, &S::JumpSpeed},
    {"MinJumpDelay"_L1, &S::MinJumpDelay},
    {"MaxJumpDelay"_L1, &S::MaxJumpDelay},
    {"JumpDistLimit"_L1, &S::JumpDistLimit},
    {"wobbleStep"_L1, &S::wobbleStep},
    {"wobbleSize"_L1, &S::wobbleSize},
    {"wobbleEnable"_L1, &S::wobbleEnable},
    {"useAltSource"_L1, &S::useAltSource},
    {"OverrideGalvoTimings"_L1, &S::OverrideGalvoTimings},
    {"runBlower"_L1, &S::runBlower},
    {"autoBlower"_L1, &S::autoBlower},
    {"blowerSpeedOverride"_L1, &S::blowerSpeedOverride},
    {"blowerSpeedPercent"_L1, &S::blowerSpeedPercent},
    {"overcut"_L1, &S::overcut},
    {"rampLength"_L1, &S::rampLength},
    {"rampOuter"_L1, &S::rampOuter},
    {"numPasses"_L1, &S::numPasses},
    {"zPerPass"_L1, &S::zPerPass},
    {"anglePerPass"_L1, &S::anglePerPass},
    {"perforate"_L1, &S::perforate},
    {"perfLen"_L1, &S::perfLen},
    {"perfSkip"_L1, &S::perfSkip},
    {"dotMode"_L1, &S::dotMode},
    {"dotTime"_L1, &S::dotTime},
    {"dotSpacing"_L1, &S::dotSpacing},
    {"leadIn"_L1, &S::leadIn, D, CutField_LeadGroup},
    {"leadOut"_L1, &S::leadOut, D, CutField_LeadGroup},
    {"leadLength"_L1, &S::leadLength, A, CutField_LeadGroup},
    {"leadAngle"_L1, &S::leadAngle, A, CutField_LeadGroup},
    {"leadStyle"_L1, &S::leadStyle, A, CutField_LeadGroup, kLeadStyleNames},
    {"scanOpt"_L1, &S::scanOpt, D, 0, kScanOptNames},
    {"bidir"_L1, &S::bidir},
    {"crossHatch"_L1, &S::crossHatch},
    {"overscan"_L1, &S::overscan},
    {"overscanPercent"_L1, &S::overscanPercent},
    {"dccValue"_L1, &S::dccValue},
    {"dotWidth"_L1, &S::dotWidth},
    {"useDotCorrection"_L1, &S::useDotCorrection},
    {"isCleanup"_L1, &S::isCleanup},
    {"floodFill"_L1, &S::floodFill},
    {"interval"_L1, &S::interval},
    {"angle"_L1, &S::angle},
    {"autoRotate"_L1, &S::autoRotate},
    {"tabsEnabled"_L1, &S::tabsEnabled},
    {"subname"_L1, &S::subname, CutFieldRule::NotEmpty},
    {"forceConstantPower"_L1, &S::forceConstantPower},
};

const CutLayerField kLayerFields[] = {
    {"priority"_L1, &L::priority, CutFieldRule::UnlessMinusOne},
    {"doOutput"_L1, &L::doOutput},
    {"hide"_L1, &L::hide},
    {"globalRepeat"_L1, &L::globalRepeat},
    {"manualTabs"_L1, &L::manualTabs},
    {"tabSize"_L1, &L::tabSize},
    {"tabCount"_L1, &L::tabCount},
    {"tabCountMax"_L1, &L::tabCountMax},
    {"limitMaxTabs"_L1, &L::limitMaxTabs},
    {"tabSpacing"_L1, &L::tabSpacing},
    {"skipInnerTabs"_L1, &L::skipInnerTabs},
    {"tabsUseSpacing"_L1, &L::tabsUseSpacing},
    {"tabCutPower"_L1, &L::tabCutPower},
    {"usePen"_L1, &L::usePen},
    {"cellsPerInch"_L1, &L::cellsPerInch},
    {"halftoneAngle"_L1, &L::halftoneAngle},
    {"negative"_L1, &L::negative, D, CutField_ImageOnly},
    {"passThrough"_L1, &L::passThrough, D, CutField_ImageOnly},
    {"ditherMode"_L1, &L::ditherMode, A, CutField_ImageOnly, kImageModeNames},
    {"cleanupPass"_L1, &L::cleanupPass, D, CutField_ImageOnly},
    {"dpi"_L1, &L::dpi, D, CutField_ImageOnly},
    {"linkDPItoInterval"_L1, &L::linkDPItoInterval, D, CutField_ImageOnly},
};

// Speeds, lengths and times in the record's units: mm/s, mm, Hz, µs for the
// galvo timings, ms for the pass delays, ns for the pulse width. The laser
// column is given where the laser editor's box is narrower; its passes are
// the quick layer settings' 1000, which edit the same field.
const CutFieldRange kSubLayerRanges[] = {
    {"minPower"_L1, &S::minPower, 0.0, 100.0},
    {"maxPower"_L1, &S::maxPower, 0.0, 100.0},
    {"minPower2"_L1, &S::minPower2, 0.0, 100.0},
    {"maxPower2"_L1, &S::maxPower2, 0.0, 100.0},
    {"throughPower"_L1, &S::throughPower, 0.0, 100.0},
    {"throughPower2"_L1, &S::throughPower2, 0.0, 100.0},
    {"blowerSpeedPercent"_L1, &S::blowerSpeedPercent, 0.0, 100.0},
    {"dccValue"_L1, &S::dccValue, 0.0, 100.0},
    {"speed"_L1, &S::speed, 0.02, 20000.0, 0.02, 15000.0},
    {"numPasses"_L1, &S::numPasses, 1.0, 5000.0, 1.0, 1000.0},
    {"interval"_L1, &S::interval, 0.0001, 100.0, 0.01, 100.0},
    {"perfLen"_L1, &S::perfLen, 0.01, 1000.0},
    {"perfSkip"_L1, &S::perfSkip, 0.01, 1000.0},
    {"dotSpacing"_L1, &S::dotSpacing, 0.01, 1000.0},
    {"kerf"_L1, &S::kerf, -5.0, 5.0},
    {"zOffset"_L1, &S::zOffset, -100.0, 100.0},
    {"zPerPass"_L1, &S::zPerPass, -10.0, 10.0},
    {"uOffset"_L1, &S::uOffset, -500.0, 500.0},
    {"startDelay"_L1, &S::startDelay, 0.0, 20000.0, 0.0, 10000.0},
    {"endDelay"_L1, &S::endDelay, 0.0, 20000.0, 0.0, 10000.0},
    {"frequency"_L1, &S::frequency, 100.0, 200000.0},
    {"PPI"_L1, &S::PPI, 0.0, 50000.0},
    {"QPulseWidth"_L1, &S::QPulseWidth, 1.0, 100000.0, 1.0, 10000.0},
    {"LaserOn_TC"_L1, &S::LaserOn_TC, -20000.0, 20000.0},
    {"LaserOff_TC"_L1, &S::LaserOff_TC, 0.0, 30000.0},
    {"End_TC"_L1, &S::End_TC, 0.0, 30000.0},
    {"Polygon_TC"_L1, &S::Polygon_TC, 0.0, 30000.0},
    {"JumpSpeed"_L1, &S::JumpSpeed, 10.0, 20000.0},
    {"MinJumpDelay"_L1, &S::MinJumpDelay, 0.0, 10000.0},
    {"MaxJumpDelay"_L1, &S::MaxJumpDelay, 0.0, 200000.0},
    {"JumpDistLimit"_L1, &S::JumpDistLimit, 0.0, 1000.0},
    {"wobbleStep"_L1, &S::wobbleStep, 0.002, 10.0},
    {"wobbleSize"_L1, &S::wobbleSize, 0.0, 100.0},
    {"overcut"_L1, &S::overcut, 0.0, 50.0},
    {"rampLength"_L1, &S::rampLength, 0.0, 10.0},
    {"leadLength"_L1, &S::leadLength, 0.0, 50.0},
    {"leadAngle"_L1, &S::leadAngle, -90.0, 90.0},
    {"overscanPercent"_L1, &S::overscanPercent, 0.0, 50.0},
};

constexpr QLatin1StringView kXmlPostKeys[] = {
    "minPower"_L1,     "maxPower"_L1,      "defaultPower1"_L1, "minPower2"_L1,
    "maxPower2"_L1,    "defaultPower2"_L1, "speed"_L1,         "defaultSpeed"_L1,
    "kerf"_L1,         "zOffset"_L1,       "numPasses"_L1,     "zPerPass"_L1,
    "anglePerPass"_L1, "enableLaser1"_L1,  "enableLaser2"_L1,  "startDelay"_L1,
    "endDelay"_L1,     "throughPower"_L1,  "throughPower2"_L1, "enableCutThrough"_L1,
    "enableCutThroughStart"_L1, "enableCutThroughEnd"_L1, "perforate"_L1, "perfLen"_L1,
    "perfSkip"_L1,     "dotMode"_L1,       "dotTime"_L1,       "dotSpacing"_L1,
};

constexpr QLatin1StringView kJsonPostKeys[] = {
    "minPower"_L1,   "maxPower"_L1,     "defaultPower1"_L1, "minPower2"_L1,    "maxPower2"_L1,
    "defaultPower2"_L1, "speed"_L1,     "defaultSpeed"_L1,  "kerf"_L1,         "zOffset"_L1,
    "enableLaser1"_L1, "enableLaser2"_L1, "perforate"_L1,   "perfLen"_L1,      "perfSkip"_L1,
    "dotMode"_L1,    "dotTime"_L1,      "dotSpacing"_L1,    "startDelay"_L1,   "endDelay"_L1,
    "throughPower"_L1, "throughPower2"_L1, "enableCutThrough"_L1, "enableCutThroughStart"_L1,
    "enableCutThroughEnd"_L1,
};

template<typename Field>
const Field *findField(std::span<const Field> fields, QStringView key)
{
    for (const Field &f : fields) {
        if (key == f.key)
            return &f;
    }
    return nullptr;
}

} // namespace

std::span<const CutSubLayerField> cutSubLayerFields()
{
    return kSubLayerFields;
}

std::span<const CutLayerField> cutLayerFields()
{
    return kLayerFields;
}

const CutSubLayerField *findCutSubLayerField(QStringView key)
{
    return findField(cutSubLayerFields(), key);
}

const CutLayerField *findCutLayerField(QStringView key)
{
    return findField(cutLayerFields(), key);
}

std::span<const QLatin1StringView> cutXmlPostKeys()
{
    return kXmlPostKeys;
}

std::span<const QLatin1StringView> cutJsonPostKeys()
{
    return kJsonPostKeys;
}

qint32 cutFieldNameCode(std::span<const QLatin1StringView> names, QStringView name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i])
            return qint32(i);
    }
    return -1;
}

bool cutTypeFromName(QStringView name, bool legacy, qint32 &type)
{
    if (name.isEmpty())
        return false;
    const auto names = cutModeNames();
    for (size_t i = 1; i < names.size(); ++i) {
        if (name != names[i])
            continue;
        const qint32 t = qint32(i) - 1;
        if (t == CutType_FillAndLine && !legacy)
            return false;
        type = t;
        return true;
    }
    return false;
}

QString cutToolLayerName(qint32 index)
{
    return u"T"_s + QString::number(index - 29);
}

std::span<const CutFieldRange> cutSubLayerRanges()
{
    return kSubLayerRanges;
}

const CutFieldRange &cutSubLayerRange(QLatin1StringView key)
{
    for (const CutFieldRange &r : kSubLayerRanges)
        if (r.key == key)
            return r;
    Q_ASSERT_X(false, "cutSubLayerRange", "no such key");
    return kSubLayerRanges[0];
}

CutFieldBounds cutFieldBounds(const CutFieldRange &range, CutFamily family)
{
    if (family == CutFamily::Laser && !std::isnan(range.laserLow))
        return {range.laserLow, range.laserHigh};
    return {range.low, range.high};
}

CutFieldBounds laserFieldBounds(QLatin1StringView key)
{
    return cutFieldBounds(cutSubLayerRange(key), CutFamily::Laser);
}
