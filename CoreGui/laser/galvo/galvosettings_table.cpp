// The galvo device keys: the settings record's, the galvo rotary record's
// and the external motors'.

#include "CoreGui/laser/galvo/galvosettings.h"

namespace {

using S = GalvoSettings;
using K = GalvoSettingsKey;

// The ranges are the galvo settings dialog's, in the keys' units (its scales
// show percent, its open delay ms).
const K kSettingsKeys[] = {
    {"FrameSpeed", &S::frameSpeed, K::Both, 100, 20000},
    {"MaxSpeed", &S::maxSpeed, K::Both, 100, 20000},
    {"Default_LaserOn_TC", &S::laserOnTC, K::Both, -20000, 20000},
    {"Default_LaserOff_TC", &S::laserOffTC, K::Both, 0, 30000},
    {"Default_End_TC", &S::endTC, K::Both, 0, 30000},
    {"Default_Polygon_TC", &S::polygonTC, K::Both, 0, 30000},
    {"Default_JumpSpeed", &S::jumpSpeed, K::Both, 10, 20000},
    {"Default_MinJumpDelay", &S::minJumpDelay, K::Both, 0, 10000},
    {"Default_MaxJumpDelay", &S::maxJumpDelay, K::Both, 0, 200000},
    {"Default_MaxJumpDistance", &S::maxJumpDistance, K::Both, 0, 1000},

    {"CorrectionFile", &S::correctionFile},
    {"FieldOffsetX", &S::fieldOffsetX, K::Both, -40, 40},
    {"FieldOffsetY", &S::fieldOffsetY, K::Both, -40, 40},
    {"FieldAngle", &S::fieldAngle, K::Both, -360, 360},
    {"Galvo_1_is_X", &S::galvo1IsX},
    {"Galvo_1_Sign", &S::galvo1Sign, K::Both, -1, 1, true},
    {"Galvo_2_Sign", &S::galvo2Sign, K::Both, -1, 1, true},
    {"Galvo_1_Scale", &S::galvo1Scale, K::Both, 0.01, 1.99},
    {"Galvo_2_Scale", &S::galvo2Scale, K::Both, 0.01, 1.99},
    {"Galvo_1_Bulge", &S::galvo1Bulge, K::Both, 0.875, 1.125},
    {"Galvo_2_Bulge", &S::galvo2Bulge, K::Both, 0.875, 1.125},
    {"Galvo_1_Skew", &S::galvo1Skew, K::Both, 0.875, 1.125},
    {"Galvo_2_Skew", &S::galvo2Skew, K::Both, 0.875, 1.125},
    {"Galvo_1_Trapezoid", &S::galvo1Trapezoid, K::Both, 0.875, 1.125},
    {"Galvo_2_Trapezoid", &S::galvo2Trapezoid, K::Both, 0.875, 1.125},
    {"CorScaleOverride", &S::corScaleOverride, K::JCZOnly},

    {"Laser_Type", &S::laserType},
    {"Laser_FiberType", &S::fiberType},
    {"Laser_MinFreq", &S::minFreq, K::Both, 0.01, 5000},
    {"Laser_MaxFreq", &S::maxFreq, K::Both, 1, 5000},
    {"Laser_TicklePulse", &S::ticklePulse, K::Both, 1, 1000},
    {"Laser_TickleFreq", &S::tickleFreq, K::Both, 1, 10000},
    {"Laser_TickleEnable", &S::tickleEnable},
    {"Laser_PWMEnabled", &S::pwmEnabled},
    {"Laser_AnalogEnabled", &S::analogEnabled, K::TVKOnly},
    {"Laser_QPulseWidthEnabled", &S::qPulseWidthEnabled},
    {"Laser_OscillatorOnDemand", &S::oscillatorOnDemand, K::JCZOnly},
    {"Laser_OpenMODelay", &S::openMODelay, K::Both, 0, 20000},
    {"Laser_UV_MinPulse", &S::uvMinPulse, K::JCZOnly, 0.05, 10000},
    {"Laser_UV_MaxPulse", &S::uvMaxPulse, K::JCZOnly, 1, 100000},
    {"Laser_SPI_Simmer", &S::spiSimmer, K::JCZOnly, 0, 100},
    {"Laser_CO2FPKEnable", &S::co2FPKEnable},
    {"Laser_CO2FPKStart", &S::co2FPKStart, K::Both, 1, 1000},
    {"Laser_CO2FPKIncrement", &S::co2FPKIncrement, K::Both, 1, 10000},

    {"ReadyPortBit", &S::readyPortBit},
    {"ReadyBitHigh", &S::readyBitHigh},
    {"BusyPortBit", &S::busyPortBit},
    {"BusyBitHigh", &S::busyBitHigh},
    {"RedLightPortBit", &S::redLightPortBit},
    {"RedLightBitHigh", &S::redLightBitHigh},
    {"StartFramePortBit", &S::startFramePortBit},
    {"StartFrameBitHigh", &S::startFrameBitHigh},
    {"StartMarkPortBit", &S::startMarkPortBit},
    {"StartMarkBitHigh", &S::startMarkBitHigh},
    {"StopMarkPortBit", &S::stopMarkPortBit},
    {"StopMarkBitHigh", &S::stopMarkBitHigh},
    {"DoorProtectPortBit", &S::doorProtectPortBit},
    {"DoorProtectBitHigh", &S::doorProtectBitHigh},
    {"DoneMarkPortBit", &S::doneMarkPortBit},
    {"DoneMarkBitHigh", &S::doneMarkBitHigh},
    {"FocusLightPortBit", &S::focusLightPortBit, K::TVKOnly},
    {"FocusLightBitHigh", &S::focusLightBitHigh, K::TVKOnly},
    {"ChooseLaser2PortBit", &S::chooseLaser2PortBit},
    {"ChooseLaser2BitHigh", &S::chooseLaser2BitHigh},
    {"StartMarkPulseMode", &S::startMarkPulseMode},
    {"DoneMarkDuration", &S::doneMarkDuration, K::Both, 0, 10000},

    {"RedLightAlways", &S::redLightAlways},
    {"RedLightBlanking", &S::redLightBlanking},
    {"RedLightJumpDelay", &S::redLightJumpDelay, K::Both, 0, 10000},
    {"RedDotOffsetX", &S::redDotOffsetX},
    {"RedDotOffsetY", &S::redDotOffsetY},
    {"RedDotScaleX", &S::redDotScaleX, K::Both, 0.5, 1.5},
    {"RedDotScaleY", &S::redDotScaleY, K::Both, 0.5, 1.5},
    {"RedDotRestX", &S::redDotRestX, K::Both, -500, 500},
    {"RedDotRestY", &S::redDotRestY, K::Both, -500, 500},
};

using R = GalvoRotaryConfig;
// homeSpeed, homeTimeout, isRotary and doHome have no key.
const GalvoRotaryKey kRotaryKeys[] = {
    {"rotaryAxis", &R::axis},
    {"rotarySteps", &R::stepsPerUnit},
    {"rotaryMinSpeed", &R::minSpeed},
    {"rotaryMaxSpeed", &R::maxSpeed},
    {"rotaryAccelTime", &R::accelTimeMs},
    {"rotaryReturnSpeed", &R::returnSpeed},
    {"rotaryReverse", &R::reverseDirection},
    {"rotaryReturnToStart", &R::doReturn},
    {"rotaryDiameter", &R::diameter},
    {"rotaryObjDiameter", &R::objDiameter},
    {"rotaryIsChuck", &R::isChuck},
    {"rotarySplitByShape", &R::splitByShape},
    {"rotaryRunWholeSlice", &R::runWholeSlice},
    {"rotarySplitSize", &R::splitSize},
    {"rotarySplitOverlap", &R::splitOverlap},
    {"rotaryMaxShapeSize", &R::maxShapeSize},
    {"rotaryOutputCenter", &R::outputCenter},
};

using E = ExternalAxisConfig;
// The suffixes after "external0_" / "external1_", in reading and writing order.
const GalvoKeyOf<E> kExternalAxisKeys[] = {
    {"Axis", &E::Axis},
    {"Steps", &E::Steps},
    {"MinSpeed", &E::MinSpeed},
    {"MaxSpeed", &E::MaxSpeed},
    {"AccelTime", &E::AccelTime},
    {"ReturnSpeed", &E::ReturnSpeed},
    {"ReturnToStart", &E::ReturnToStart},
    {"HomeSpeed", &E::HomeSpeed},
    {"DoHome", &E::DoHome},
    {"HomeTimeout", &E::HomeTimeout},
    {"IsRotary", &E::IsRotary},
    {"Reverse", &E::Reverse},
};

} // namespace

// The span views the static array, so nothing is copied and it stays valid while the program runs.
// Rows are positional (key, member, readBy, low, high, isSign), so a row with a range must state
// readBy too. A row without one keeps Both and infinite ends: Laser_Type has no limit here, while
// a FieldOffsetX of 55 is held to 40. The two Sign rows set isSign because the range -1 to 1 alone
// would let 0 through. Each ranged field's default lies inside its row's range; keep that true
// when changing either. fieldSize has no row because it is derived.
std::span<const GalvoSettingsKey> galvoSettingsKeys() { return kSettingsKeys; }
// These rows carry the whole key, prefix included, so it is used as it stands. The member
// pointer's type picks the variant's alternative, which decides how the value is read and written;
// a field that is not int32_t, float, bool or QString does not compile here. No row gives a range,
// so low and high stay infinite and the table limits no rotary value. Since only keyed fields are
// written, one without a row, such as homeSpeed or enabled, does not reach the device's settings;
// a new field that must be kept there needs a row.
std::span<const GalvoRotaryKey> galvoRotaryKeys() { return kRotaryKeys; }
// A row holds only the end of its key, so one table serves both motors: "Steps" becomes
// "external0_Steps" for index 0 and "external1_Steps" for index 1. The twelve rows cover every
// member of ExternalAxisConfig, though in another order than the struct declares them. Keep the
// two in step: a member added without a row would still count in operator== but would not be
// stored, so a record read back could differ from the one written. Like the rotary rows, these set
// no range.
std::span<const GalvoKeyOf<ExternalAxisConfig>> externalAxisKeys() { return kExternalAxisKeys; }
