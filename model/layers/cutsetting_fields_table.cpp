// The field tables themselves (key, member, write rule, per field) and their
// look-ups, which cutsetting_xml.cpp and cutsetting_json.cpp both walk; and
// the boxes that edit the fields, whose ranges a loaded layer is held to.

#include "model/layers/cutsetting_fields.h"

#include "model/layers/cutsetting_table.h"

#include "app/core/statictables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A name's position is the code kept in the field, so "line" is 0 and "arc" is 1. cutFieldNameCode
// returns that position, so reordering or inserting names changes what a stored word loads as.
constexpr QLatin1StringView kLeadStyleNames[] = {"line"_L1, "arc"_L1};
// Position is again the code: "byGroup" loads as 1 and "mergeAll" as 2. A new name belongs at the
// end.
constexpr QLatin1StringView kScanOptNames[] = {"individual"_L1, "byGroup"_L1, "mergeAll"_L1};
// Built from the image-mode table so that the key names have one home.
const std::array<QLatin1StringView, 13> kImageModeNames = [] {
    // The slots start as empty views. If the mode table has fewer than 13 rows, the remaining
    // slots stay empty; rows past the thirteenth are not taken.
    std::array<QLatin1StringView, 13> names;
    const auto table = imageModeTable();
    for (size_t i = 0; i < names.size() && i < table.size(); ++i)
        names[i] = QLatin1StringView(table[i].key);
    // The views hold no text of their own, so the table's key strings must outlive this array. The
    // order is the mode table's order, which makes a mode's row number its ditherMode code.
    return names;
}();

using S = CutSubLayer;
using L = CutSetting;
constexpr auto D = CutFieldRule::Differs;
constexpr auto A = CutFieldRule::Always;

// The JSON writer and reader of a sublayer both walk these rows, so a plain field is saved and
// loaded through its row alone. The member's type selects the reader: bool, number, float or
// string. A list of names turns an integer field into a word in the file, so a scanOpt of 1 is
// "byGroup". Keys must be unique, because the look-up stops at the first match. The type, the
// index and the old "enableCutThrough" have no row and are handled by the record's own code.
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

// Two rows get special treatment in JSON: "hide" is masked when written, and "doOutput" is read
// after the loop because its meaning depends on the cut type. Rows marked ImageOnly are skipped on
// both paths unless the layer is an image. A key should not repeat one of the sublayer table,
// since defaultOf looks there first and would take the sublayer's value.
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

// Every box of the forms that edit layer fields, with the range it takes in
// what it shows: mm and mm/s before the interface's factor, kHz for Hz
// fields, ms for the pass delays, us for the galvo timings, ns for the pulse
// width. A box that narrows at run time has the widest it can take here:
// the galvo speed up to the device's Max Speed box (20000 mm/s), the galvo
// frequency between what the Min Freq and Max Freq boxes take (0.01 to
// 5000 kHz), the window's pulse width down to a fine source's 0.05 ns, the
// tab spacing from the least tab size plus 1 mm.
constexpr quint8 Lz = CutEditor_Laser;
// The editor codes are tested with a bitwise and, so one row can serve several editors by joining
// their bits, as the next constant does.
constexpr quint8 Gz = CutEditor_Galvo;
constexpr quint8 LG = CutEditor_Laser | CutEditor_Galvo;
constexpr quint8 LW = CutEditor_LaserWindow;
constexpr quint8 GW = CutEditor_GalvoWindow;
// Field units per unit shown: the box shows kHz while the field holds Hz, so a shown 0.1 is 100 in
// the field.
constexpr double kHz = 1000.0;
constexpr auto Narrowed = CutBox_Narrowed;

// Columns are the editors, the box, the field key, the lowest and highest value shown, the field
// units per shown unit, and flags. One box name can have different ranges in different editors,
// and one field can have several boxes, whose ranges are joined later. Changing a limit here
// therefore changes both what the box takes and what cutFieldRanges reports for the field.
const CutFieldBox kEditorBoxes[] = {
    {LG, "sbMinPower"_L1, "minPower"_L1, 0, 100},
    {LG, "sbMaxPower"_L1, "maxPower"_L1, 0, 100},
    {Lz, "sbMinPower_L2"_L1, "minPower2"_L1, 0, 100},
    {Lz, "sbMaxPower_L2"_L1, "maxPower2"_L1, 0, 100},
    {Lz, "sbThroughPower"_L1, "throughPower"_L1, 0, 100},
    {Lz, "sbAirAssistPower"_L1, "blowerSpeedPercent"_L1, 0, 100},
    {Lz, "sbDCCValue"_L1, "dccValue"_L1, 0, 100},
    {Lz, "sbSpeed"_L1, "speed"_L1, 0.02, 15000},
    {Gz, "sbSpeed"_L1, "speed"_L1, 0.1, 20000, 1, Narrowed},
    // The laser editor's passes are the window's 1000, which edit the same field.
    {Lz, "sbNumPasses"_L1, "numPasses"_L1, 1, 1000},
    {Lz, "sbNumPasses_Scan"_L1, "numPasses"_L1, 1, 1000},
    {Lz, "sbNumPasses_Image"_L1, "numPasses"_L1, 1, 1000},
    {Gz, "sbNumPasses"_L1, "numPasses"_L1, 1, 5000},
    {Gz, "sbNumPasses_Scan"_L1, "numPasses"_L1, 1, 5000},
    {Gz, "sbNumPasses_Image"_L1, "numPasses"_L1, 1, 5000},
    {Gz, "sbNumPasses_global"_L1, "globalRepeat"_L1, 1, 5000},
    {Lz, "sbInterval"_L1, "interval"_L1, 0.01, 100},
    {Lz, "sbImgInterval"_L1, "interval"_L1, 0.01, 100},
    {Gz, "sbInterval"_L1, "interval"_L1, 0.001, 100},
    {Gz, "sbImgInterval"_L1, "interval"_L1, 0.001, 100},
    {Lz, "sbLinesPerInch"_L1, "interval"_L1, 1, 2540, 1, CutBox_PerInch},
    // 25.4 / 0.001 in single precision, as the galvo editor computes it.
    {Gz, "sbLinesPerInch"_L1, "interval"_L1, 1, 25399.998046875, 1, CutBox_PerInch},
    {LG, "sbPerfCut"_L1, "perfLen"_L1, 0.01, 1000},
    {LG, "sbPerfSkip"_L1, "perfSkip"_L1, 0.01, 1000},
    {Lz, "sbDotSpacing"_L1, "dotSpacing"_L1, 0.01, 1000},
    {LG, "sbKerf"_L1, "kerf"_L1, -5, 5},
    {Lz, "sbZOffset"_L1, "zOffset"_L1, -100, 100},
    {Lz, "sbZOffset_Scan"_L1, "zOffset"_L1, -100, 100},
    {Lz, "sbZOffset_Img"_L1, "zOffset"_L1, -100, 100},
    {Lz, "sbZPassStep"_L1, "zPerPass"_L1, -10, 10},
    {Lz, "sbZPassStep_Scan"_L1, "zPerPass"_L1, -10, 10},
    {Lz, "sbUOffset"_L1, "uOffset"_L1, -500, 500},
    {Lz, "sbUOffset_Scan"_L1, "uOffset"_L1, -500, 500},
    {Lz, "sbUOffset_Img"_L1, "uOffset"_L1, -500, 500},
    {Lz, "sbStartPause"_L1, "startDelay"_L1, 0, 10000},
    {Lz, "sbEndPause"_L1, "endDelay"_L1, 0, 10000},
    {Gz, "sbStartDelay"_L1, "startDelay"_L1, 0, 20000},
    {Gz, "sbEndDelay"_L1, "endDelay"_L1, 0, 20000},
    // An image's dot delays are kept in the pause fields.
    {Gz, "sbMinDotDelay"_L1, "startDelay"_L1, 0, 200},
    {Gz, "sbMaxDotDelay"_L1, "endDelay"_L1, 0, 200},
    {Lz, "sbFrequency"_L1, "frequency"_L1, 0.1, 200, kHz},
    {Lz, "sbFrequency_Scan"_L1, "frequency"_L1, 0.1, 200, kHz},
    {Lz, "sbFrequency_Img"_L1, "frequency"_L1, 0.1, 200, kHz},
    {Lz, "sbPulseFrequency"_L1, "frequency"_L1, 0.1, 4000, kHz, CutBox_QPulse},
    {Gz, "sbFrequency"_L1, "frequency"_L1, 0.01, 5000, kHz, Narrowed},
    {Lz, "sbPPI"_L1, "PPI"_L1, 0, 50000},
    {Lz, "sbPPI_Scan"_L1, "PPI"_L1, 0, 50000},
    {Lz, "sbQPulseWidth"_L1, "QPulseWidth"_L1, 1, 10000, 1, CutBox_QPulse},
    {Gz, "sbQPulseWidth"_L1, "QPulseWidth"_L1, 1, 100000},
    {Gz, "sbLaserOnTC"_L1, "LaserOn_TC"_L1, -20000, 20000},
    {Gz, "sbLaserOffTC"_L1, "LaserOff_TC"_L1, 0, 30000},
    {Gz, "sbEndTC"_L1, "End_TC"_L1, 0, 30000},
    {Gz, "sbPolyTC"_L1, "Polygon_TC"_L1, 0, 30000},
    {Gz, "sbJumpSpeed"_L1, "JumpSpeed"_L1, 10, 20000},
    {Gz, "sbMinJumpDelay"_L1, "MinJumpDelay"_L1, 0, 10000},
    {Gz, "sbMaxJumpDelay"_L1, "MaxJumpDelay"_L1, 0, 200000},
    {Gz, "sbJumpDistLimit"_L1, "JumpDistLimit"_L1, 0, 1000},
    {Gz, "sbWobbleStep"_L1, "wobbleStep"_L1, 0.002, 10},
    {Gz, "sbWobbleStep_Scan"_L1, "wobbleStep"_L1, 0.002, 10},
    {Gz, "sbWobbleSize"_L1, "wobbleSize"_L1, 0.01, 10},
    {Gz, "sbWobbleSize_Scan"_L1, "wobbleSize"_L1, 0, 100},
    {Lz, "sbOvercut"_L1, "overcut"_L1, 0, 50},
    {LG, "sbRampLength"_L1, "rampLength"_L1, 0, 10},
    {LG, "sbRampLength_Image"_L1, "rampLength"_L1, 0, 10},
    {Lz, "sbLeadLength"_L1, "leadLength"_L1, 0, 50},
    {Lz, "sbLeadAngle"_L1, "leadAngle"_L1, -90, 90},
    {Lz, "sbOverscan"_L1, "overscanPercent"_L1, 0, 50},
    {Lz, "sbOverscan_Image"_L1, "overscanPercent"_L1, 0, 50},
    {Lz, "sbDotTime"_L1, "dotTime"_L1, 1, 5000},
    {Lz, "sbDotSize_Img"_L1, "dotWidth"_L1, 0, 0.2},
    {Gz, "sbDotWidth_Scan"_L1, "dotWidth"_L1, 0, 1},
    {Gz, "sbDotWidth_Image"_L1, "dotWidth"_L1, 0, 1},
    {LG, "sbAngle"_L1, "angle"_L1, -180, 180},
    {LG, "sbImgAngle"_L1, "angle"_L1, -180, 180},
    {Gz, "sbAnglePerPass"_L1, "anglePerPass"_L1, -180, 180},
    {Gz, "sbAnglePerPass_Img"_L1, "anglePerPass"_L1, -180, 180},
    {LG, "sbTabSize"_L1, "tabSize"_L1, 0.1, 100},
    {LG, "sbTabSpacing"_L1, "tabSpacing"_L1, 1.1, 2000, 1, Narrowed},
    {LG, "sbTabCount"_L1, "tabCount"_L1, 1, 50000},
    {LG, "sbTabCountMax"_L1, "tabCountMax"_L1, 1, 50000},
    {LG, "sbTabCutPower"_L1, "tabCutPower"_L1, 0, 90},
    {Lz, "sbImgDPI"_L1, "dpi"_L1, 1, 2540},
    {Gz, "sbImgDPI"_L1, "dpi"_L1, 1, 254000},
    {Lz, "sbHalftoneCells"_L1, "cellsPerInch"_L1, 10, 200},
    {Gz, "sbHalftoneCells"_L1, "cellsPerInch"_L1, 10, 500},
    {LG, "sbHalftoneAngle"_L1, "halftoneAngle"_L1, -90, 90},
    // The window's layer fields.
    {LW | GW, "sbSpeed"_L1, "speed"_L1, 0.02, 15000},
    {LW | GW, "sbNumberOfPasses"_L1, "numPasses"_L1, 1, 1000},
    {LW | GW, "sbMinPower"_L1, "minPower"_L1, 0, 100},
    {LW | GW, "sbMaxPower"_L1, "maxPower"_L1, 0, 100},
    {LW, "sbInterval"_L1, "interval"_L1, 0.01, 100},
    {GW, "sbInterval"_L1, "interval"_L1, 0.001, 100},
    {GW, "sbFrequency"_L1, "frequency"_L1, 0.01, 5000, kHz, Narrowed},
    {GW, "sbQPulseWidth"_L1, "QPulseWidth"_L1, 0.05, 10000, 1, Narrowed},
};

// Field angles: a value past the boxes is turned back by whole turns, so a
// scan at 270 degrees stays vertical.
const struct
{
    // Must equal a field key of the box table, because cutFieldRanges copies the period to the
    // range of the same key. Keys without a row here keep the range's own default period.
    QLatin1StringView key;
    // Size of one step back, in degrees. With 360, an angle of 270 becomes -90, inside the boxes'
    // -180 to 180; with 180, a halftone angle of 100 becomes -80, inside -90 to 90.
    double period;
} kAnglePeriods[] = {{"angle"_L1, 360.0}, {"anglePerPass"_L1, 360.0}, {"halftoneAngle"_L1, 180.0}};

// The Material Test's rows come from its own limit tables, by the field each
// parameter varies.
// The first row of a parameter names its boxes' row; the powers set all four.
constexpr struct
{
    // Doubles as the row number in the limit tables, so the parameter codes and the order of those
    // tables must agree.
    qint32 param;
    QLatin1StringView key;
    // Multiplies the limit to give the field's unit. It is 1 except for the frequency, whose
    // limits are in kHz.
    double fieldPerShown;
} kMaterialTestParams[] = {
    {MaterialTestSpeed, "speed"_L1, 1},      {MaterialTestPower, "maxPower"_L1, 1},
    {MaterialTestPower, "minPower"_L1, 1},   {MaterialTestPower, "maxPower2"_L1, 1},
    {MaterialTestPower, "minPower2"_L1, 1},  {MaterialTestInterval, "interval"_L1, 1},
    {MaterialTestPasses, "numPasses"_L1, 1}, {MaterialTestFrequency, "frequency"_L1, kHz},
    {MaterialTestQPulse, "QPulseWidth"_L1, 1},
};

// Adds one box per parameter and field pair, so the single power limit yields four boxes with
// equal ranges. These boxes are named by their field key, which lets materialTestFieldKey supply
// the name to look up.
void appendMaterialTestBoxes(std::vector<CutFieldBox> &boxes, quint8 editor, std::span<const MaterialTestLimit> limits)
{
    for (const auto &p : kMaterialTestParams) {
        // A parameter without a row in this table is passed over instead of being read beyond the
        // end of the span; its fields then get no test box for this editor.
        if (p.param < 0 || size_t(p.param) >= limits.size())
            continue;
        // The limits are single precision: taken at the decimals they were
        // written with, so 0.1 kHz is 100 Hz and not a hair above.
        const auto decimal = [](float v) { return QString::number(double(v), 'g', 7).toDouble(); };
        const MaterialTestLimit &row = limits[size_t(p.param)];
        // The key is given twice, as box name and as field. The rounding matters once fieldBounds
        // multiplies: 0.1 in single precision widens to about 0.1000000015, which would put the
        // lower bound just above 100 Hz and shut out exactly 100.
        boxes.push_back({editor, p.key, p.key, decimal(row.minimum), decimal(row.maximum), p.fieldPerShown});
    }
}

// The single source of boxes for the look-ups and ranges below. It hands out a reference to a
// static vector that is not changed after it is built, so pointers and spans into it stay valid.
const std::vector<CutFieldBox> &allBoxes()
{
    // Built on the first call rather than at program start, so the limit tables are not asked for
    // during static initialisation by this code.
    static const std::vector<CutFieldBox> boxes = [] {
        std::vector<CutFieldBox> out(std::begin(kEditorBoxes), std::end(kEditorBoxes));
        appendMaterialTestBoxes(out, CutEditor_LaserTest, materialTestLimitsLaser());
        appendMaterialTestBoxes(out, CutEditor_GalvoTest, materialTestLimitsGalvo());
        return out;
    }();
    return boxes;
}

// A box's range in the field's units.
CutFieldBounds fieldBounds(const CutFieldBox &b)
{
    // Lines per inch run opposite to the interval in mm, so the ends swap: 1 to 2540 lines become
    // 0.01 to 25.4 mm. The low end must be above zero, and fieldPerShown plays no part in such
    // rows.
    if (b.flags & CutBox_PerInch)
        return {25.4 / b.high, 25.4 / b.low};
    // For the laser's frequency box, 0.1 to 200 kHz becomes 100 to 200000 Hz.
    return {b.low * b.fieldPerShown, b.high * b.fieldPerShown};
}

// A field's value in a fresh record, where the field has a number.
std::optional<double> defaultOf(QLatin1StringView latin)
{
    // Works for both record types, since the field's variant holds pointers to members of the
    // matching record. The value is returned as a copy, so the temporary record passed in may end
    // with the call.
    const auto number = [](const auto &record, const auto &field) -> std::optional<double> {
        return std::visit(
            [&](auto member) -> std::optional<double> {
                using T = std::remove_cvref_t<decltype(record.*member)>;
                // Integer fields stored as names count as numbers here too. Switches and texts
                // have no place in a range and give no value.
                if constexpr (std::is_same_v<T, float> || std::is_same_v<T, qint32>)
                    return double(record.*member);
                return std::nullopt;
            },
            field.member);
    };
    // The look-ups take a UTF-16 view, to which a Latin-1 view does not convert. The string needs
    // a name of its own so that it outlives the view made from it.
    const QString key(latin);
    if (const CutSubLayerField *f = findCutSubLayerField(key))
        return number(CutSubLayer(), *f);
    if (const CutLayerField *f = findCutLayerField(key))
        return number(CutSetting(), *f);
    // The key is in neither table, and the caller leaves its range as the boxes gave it.
    return std::nullopt;
}

// Fields an old combined fill-and-line layer can carry for its second pass. This list has
// numPasses, zPerPass and anglePerPass, which the JSON list below does not, so the two cannot be
// merged without changing what is read.
constexpr QLatin1StringView kXmlPostKeys[] = {
    "minPower"_L1,     "maxPower"_L1,      "defaultPower1"_L1, "minPower2"_L1,
    "maxPower2"_L1,    "defaultPower2"_L1, "speed"_L1,         "defaultSpeed"_L1,
    "kerf"_L1,         "zOffset"_L1,       "numPasses"_L1,     "zPerPass"_L1,
    "anglePerPass"_L1, "enableLaser1"_L1,  "enableLaser2"_L1,  "startDelay"_L1,
    "endDelay"_L1,     "throughPower"_L1,  "throughPower2"_L1, "enableCutThrough"_L1,
    "enableCutThroughStart"_L1, "enableCutThroughEnd"_L1, "perforate"_L1, "perfLen"_L1,
    "perfSkip"_L1,     "dotMode"_L1,       "dotTime"_L1,       "dotSpacing"_L1,
};

// The order matters: "enableCutThrough" sets both switches and comes before the two separate keys,
// so a separate key read later can still replace its value. The JSON reader puts "post_" in front
// of these names.
constexpr QLatin1StringView kJsonPostKeys[] = {
    "minPower"_L1,   "maxPower"_L1,     "defaultPower1"_L1, "minPower2"_L1,    "maxPower2"_L1,
    "defaultPower2"_L1, "speed"_L1,     "defaultSpeed"_L1,  "kerf"_L1,         "zOffset"_L1,
    "enableLaser1"_L1, "enableLaser2"_L1, "perforate"_L1,   "perfLen"_L1,      "perfSkip"_L1,
    "dotMode"_L1,    "dotTime"_L1,      "dotSpacing"_L1,    "startDelay"_L1,   "endDelay"_L1,
    "throughPower"_L1, "throughPower2"_L1, "enableCutThrough"_L1, "enableCutThroughStart"_L1,
    "enableCutThroughEnd"_L1,
};

// Shared by both field tables. It goes through the rows in order and compares case-sensitively.
// The result points into the table itself, not at a copy, so it lasts as long as the table.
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

// An unknown key gives null, as "enableCutThrough" does because it is no field of its own. Callers
// must test before use.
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

// Turns a stored word into its field code. An unknown word, or a field without names, gives -1,
// which the JSON reader takes as "leave the value alone".
qint32 cutFieldNameCode(std::span<const QLatin1StringView> names, QStringView name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i])
            return qint32(i);
    }
    return -1;
}

// Writes to type only on success, so a caller can preset a value and keep it when the name is
// unknown.
bool cutTypeFromName(QStringView name, bool legacy, qint32 &type)
{
    if (name.isEmpty())
        return false;
    const auto names = cutModeNames();
    // The names are shifted by one against the type codes: slot 1 belongs to type 0, and slot 0 is
    // left out because it would give -1.
    for (size_t i = 1; i < names.size(); ++i) {
        if (name != names[i])
            continue;
        const qint32 t = qint32(i) - 1;
        // The combined type is accepted only from callers that can deal with it.
        // CutSetting::fromJson does so by splitting it into a fill and a line sublayer.
        if (t == CutType_FillAndLine && !legacy)
            return false;
        type = t;
        return true;
    }
    return false;
}

QString cutToolLayerName(qint32 index)
{
    // Tool layers start at palette index 30, so 30 gives "T1" and 31 gives "T2".
    return u"T"_s + QString::number(index - 29);
}

std::span<const CutFieldBox> cutFieldBoxes()
{
    return allBoxes();
}

// Returns the first row that shares a bit with the given editors, so pass a single editor:
// "sbSpeed" reaches 15000 for the laser but 20000 for the galvo, and a joined mask would get the
// laser's row.
const CutFieldBox *findCutFieldBox(quint8 editor, QStringView box)
{
    for (const CutFieldBox &b : allBoxes())
        if ((b.editors & editor) && box == b.box)
            return &b;
    return nullptr;
}

// Gives the range in the units the box shows, without fieldPerShown, so the laser's sbFrequency
// yields 0.1 to 200. For limits in field units use cutFieldBoundsFor.
CutFieldBounds cutBoxBounds(quint8 editor, QStringView box)
{
    const CutFieldBox *b = findCutFieldBox(editor, box);
    // Qt drops this check from builds without debug checks, and the test below then returns an
    // empty range instead of following a null pointer.
    Q_ASSERT_X(b, "cutBoxBounds", "a box without a row");
    if (!b)
        return {0.0, 0.0};
    return {b->low, b->high};
}

// Takes the first matching row, so the power parameter gives "maxPower" although it sets four
// fields. An unknown parameter gives an empty key.
QLatin1StringView materialTestFieldKey(qint32 param)
{
    for (const auto &p : kMaterialTestParams)
        if (p.param == param)
            return p.key;
    return {};
}

// One range per field, in field units, wide enough for the boxes of all editors together. The
// speed, for one, takes its low end from a box starting at 0.02 and reaches at least the galvo's
// 20000. It is computed once and then kept, so pointers from findCutFieldRange remain valid.
std::span<const CutFieldRange> cutFieldRanges()
{
    static const std::vector<CutFieldRange> ranges = [] {
        std::vector<CutFieldRange> out;
        for (const CutFieldBox &b : allBoxes()) {
            const CutFieldBounds f = fieldBounds(b);
            auto it = std::find_if(out.begin(), out.end(), [&](const CutFieldRange &r) { return r.key == b.key; });
            // The first box of a field starts its range. The iterator must not be used after the
            // push, which may move the vector's storage, so the loop goes on at once.
            if (it == out.end()) {
                out.push_back({b.key, f.low, f.high});
                continue;
            }
            it->low = std::min(it->low, f.low);
            it->high = std::max(it->high, f.high);
        }
        for (CutFieldRange &r : out) {
            // A fresh record has to lie within its own ranges, even where its default is a marker
            // that no box can show.
            if (const std::optional<double> d = defaultOf(r.key)) {
                r.low = std::min(r.low, *d);
                r.high = std::max(r.high, *d);
            }
            for (const auto &a : kAnglePeriods)
                if (a.key == r.key)
                    r.period = a.period;
        }
        return out;
    }();
    return ranges;
}

// Null means that no box edits the field, as with "scanOpt" or "subname"; there is then no limit
// to hold it to.
const CutFieldRange *findCutFieldRange(QStringView key)
{
    for (const CutFieldRange &r : cutFieldRanges())
        if (key == r.key)
            return &r;
    return nullptr;
}

// Narrower than cutFieldRanges: it joins just the boxes of the given editors, in field units. For
// the laser editor's frequency, the boxes end at 200000 Hz without qPulse and at 4000000 Hz with
// it.
CutFieldBounds cutFieldBoundsFor(QLatin1StringView key, quint8 editors, bool qPulse)
{
    // Empty until a box matches. Starting from zeros instead would pull 0 into ranges that exclude
    // it, such as a tab size from 0.1.
    std::optional<CutFieldBounds> hull;
    for (const CutFieldBox &b : allBoxes()) {
        if (!(b.editors & editors) || b.key != key || (!qPulse && (b.flags & CutBox_QPulse)))
            continue;
        const CutFieldBounds f = fieldBounds(b);
        hull = hull ? CutFieldBounds{std::min(hull->low, f.low), std::max(hull->high, f.high)} : f;
    }
    if (hull) {
        // A fresh record's value is no value past the boxes (a tab count of
        // -1, "not set").
        if (const std::optional<double> d = defaultOf(key))
            hull = CutFieldBounds{std::min(hull->low, *d), std::max(hull->high, *d)};
        return *hull;
    }
    // None of these editors has a box for the field, so the range over all editors applies. A
    // laser asking for wobbleSize gets the galvo's range this way. QPulse boxes count here even
    // when qPulse is false.
    for (const CutFieldRange &r : cutFieldRanges())
        if (r.key == key)
            return {r.low, r.high};
    // A field without any box is unlimited: holding a finite number to these bounds leaves it
    // unchanged.
    return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
}
