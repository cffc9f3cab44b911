// The galvo device keys: the settings record's, the galvo rotary record's
// and the external motors'.

#include "CoreGui/laser/galvo/galvosettings.h"

namespace {

using S = GalvoSettings;
using K = GalvoSettingsKey;

const K kSettingsKeys[] = {
    {"FrameSpeed", &S::frameSpeed},
    {"MaxSpeed", &S::maxSpeed},
    {"Default_LaserOn_TC", &S::laserOnTC},
    {"Default_LaserOff_TC", &S::laserOffTC},
    {"Default_End_TC", &S::endTC},
    {"Default_Polygon_TC", &S::polygonTC},
    {"Default_JumpSpeed", &S::jumpSpeed},
    {"Default_MinJumpDelay", &S::minJumpDelay},
    {"Default_MaxJumpDelay", &S::maxJumpDelay},
    {"Default_MaxJumpDistance", &S::maxJumpDistance},

    {"CorrectionFile", &S::correctionFile},
    {"FieldOffsetX", &S::fieldOffsetX},
    {"FieldOffsetY", &S::fieldOffsetY},
    {"FieldAngle", &S::fieldAngle},
    {"Galvo_1_is_X", &S::galvo1IsX},
    {"Galvo_1_Sign", &S::galvo1Sign},
    {"Galvo_2_Sign", &S::galvo2Sign},
    {"Galvo_1_Scale", &S::galvo1Scale},
    {"Galvo_2_Scale", &S::galvo2Scale},
    {"Galvo_1_Bulge", &S::galvo1Bulge},
    {"Galvo_2_Bulge", &S::galvo2Bulge},
    {"Galvo_1_Skew", &S::galvo1Skew},
    {"Galvo_2_Skew", &S::galvo2Skew},
    {"Galvo_1_Trapezoid", &S::galvo1Trapezoid},
    {"Galvo_2_Trapezoid", &S::galvo2Trapezoid},
    {"CorScaleOverride", &S::corScaleOverride, K::JCZOnly},

    {"Laser_Type", &S::laserType},
    {"Laser_FiberType", &S::fiberType},
    {"Laser_MinFreq", &S::minFreq},
    {"Laser_MaxFreq", &S::maxFreq},
    {"Laser_TicklePulse", &S::ticklePulse},
    {"Laser_TickleFreq", &S::tickleFreq},
    {"Laser_TickleEnable", &S::tickleEnable},
    {"Laser_PWMEnabled", &S::pwmEnabled},
    {"Laser_AnalogEnabled", &S::analogEnabled, K::TVKOnly},
    {"Laser_QPulseWidthEnabled", &S::qPulseWidthEnabled},
    {"Laser_OscillatorOnDemand", &S::oscillatorOnDemand, K::JCZOnly},
    {"Laser_OpenMODelay", &S::openMODelay},
    {"Laser_UV_MinPulse", &S::uvMinPulse, K::JCZOnly},
    {"Laser_UV_MaxPulse", &S::uvMaxPulse, K::JCZOnly},
    {"Laser_SPI_Simmer", &S::spiSimmer, K::JCZOnly},
    {"Laser_CO2FPKEnable", &S::co2FPKEnable},
    {"Laser_CO2FPKStart", &S::co2FPKStart},
    {"Laser_CO2FPKIncrement", &S::co2FPKIncrement},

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
    {"DoneMarkDuration", &S::doneMarkDuration},

    {"RedLightAlways", &S::redLightAlways},
    {"RedLightBlanking", &S::redLightBlanking},
    {"RedLightJumpDelay", &S::redLightJumpDelay},
    {"RedDotOffsetX", &S::redDotOffsetX},
    {"RedDotOffsetY", &S::redDotOffsetY},
    {"RedDotScaleX", &S::redDotScaleX},
    {"RedDotScaleY", &S::redDotScaleY},
    {"RedDotRestX", &S::redDotRestX},
    {"RedDotRestY", &S::redDotRestY},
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

std::span<const GalvoSettingsKey> galvoSettingsKeys() { return kSettingsKeys; }
std::span<const GalvoRotaryKey> galvoRotaryKeys() { return kRotaryKeys; }
std::span<const GalvoKeyOf<ExternalAxisConfig>> externalAxisKeys() { return kExternalAxisKeys; }
