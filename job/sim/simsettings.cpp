// The "Sim_" keys in the order they are read and written.

#include "job/sim/simsettings.h"

#include "model/document/laserdevice.h"

namespace {

// One row ties a settings key to the member that holds its value. Reading and writing walk the
// same rows, so a new float key needs one row here and cannot end up handled in one direction
// alone.
struct FloatKey
{
    const char *key;
    // A pointer to member, not to a value: it belongs to no record until this->*field applies it
    // to one, which lets constant tables serve every SimSettings.
    float SimSettings::*field;
};

// Before and after the one boolean, fastWhiteScan.
constexpr FloatKey kLeadingKeys[] = {
    {"Sim_MaxSpeedX", &SimSettings::maxSpeedX},
    {"Sim_MaxSpeedY", &SimSettings::maxSpeedY},
    {"Sim_MaxAccelX", &SimSettings::maxAccelX},
    {"Sim_MaxAccelY", &SimSettings::maxAccelY},
    {"Sim_ScanAccelX", &SimSettings::scanAccelX},
    {"Sim_ScanAccelY", &SimSettings::scanAccelY},
    {"Sim_RapidSpeed", &SimSettings::rapidSpeed},
    {"Sim_CornerTolerance", &SimSettings::cornerTolerance},
    {"Sim_GlobalFactor", &SimSettings::globalFactor},
    {"Sim_SpeedFactor", &SimSettings::speedFactor},
    {"Sim_MinCornerSpeed", &SimSettings::minCornerSpeed},
};
constexpr const char *kFastWhiteScanKey = "Sim_FastWhiteScan";
constexpr FloatKey kTrailingKeys[] = {
    {"Sim_FastWhiteScanSpeed", &SimSettings::fastWhiteScanSpeed},
};

} // namespace

void SimSettings::readFromDevice(const LaserDevice *device)
{
    if (!device)
        return;
    for (const FloatKey &k : kLeadingKeys)
        device->getSettingFloat(k.key, this->*k.field);
    // The boolean has its own typed call, as the tables can point at float members only.
    device->getSettingBool(kFastWhiteScanKey, fastWhiteScan);
    for (const FloatKey &k : kTrailingKeys)
        device->getSettingFloat(k.key, this->*k.field);
}

void SimSettings::writeToDevice(LaserDevice *device) const
{
    if (!device)
        return;
    for (const FloatKey &k : kLeadingKeys)
        device->setSettingFloat(k.key, this->*k.field);
    device->setSettingBool(kFastWhiteScanKey, fastWhiteScan);
    for (const FloatKey &k : kTrailingKeys)
        device->setSettingFloat(k.key, this->*k.field);
}

void SimSettings::setGalvoDefaults(SimSettings &sim)
{
    // With these figures full speed is reached in 7000 / 1500000, about 0.005 s; the gantry
    // defaults need 500 / 3000, about 0.17 s.
    sim.maxSpeedX = sim.maxSpeedY = 7000.0f;
    sim.maxAccelX = sim.maxAccelY = 1500000.0f;
    sim.scanAccelX = sim.scanAccelY = 1500000.0f;
    sim.rapidSpeed = 7000.0f;
    sim.fastWhiteScan = true;
}
