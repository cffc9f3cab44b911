#pragma once

// The machine configuration of a galvo device, kept as keys of the device's
// "Settings" object: one record with every key's default, its reader for
// either protocol, and the records of the rotary and the external motors.

#include "model/document/projectsettings.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <span>
#include <variant>

class LaserDevice;

// Which protocol reads the record: each reads only the keys marked for it.
enum class GalvoKind { TVK, JCZ };

struct GalvoSettings
{
    explicit GalvoSettings(GalvoKind kind = GalvoKind::JCZ);

    // Speeds and timings of jobs whose layer does not override them (mm/s, µs, mm).
    float frameSpeed = 4000.0f;
    float maxSpeed = 7000.0f;
    int32_t laserOnTC = 100;
    int32_t laserOffTC = 100;
    int32_t endTC = 100;
    int32_t polygonTC = 100;
    float jumpSpeed = 4000.0f;
    int32_t minJumpDelay = 200;
    int32_t maxJumpDelay = 400;
    float maxJumpDistance = 10.0f;

    // Field geometry and correction.
    QString correctionFile; // empty: none
    float fieldOffsetX = 0.0f, fieldOffsetY = 0.0f;
    float fieldAngle = 0.0f; // degrees
    bool galvo1IsX = true;
    float galvo1Sign = 1.0f, galvo2Sign = 1.0f;
    float galvo1Scale = 1.0f, galvo2Scale = 1.0f;
    float galvo1Bulge = 1.0f, galvo2Bulge = 1.0f;
    float galvo1Skew = 1.0f, galvo2Skew = 1.0f;
    float galvo1Trapezoid = 1.0f, galvo2Trapezoid = 1.0f;
    bool corScaleOverride = false;

    // Laser source: type 0 CO2, 1 Fiber, 2 UV, 3 SPI.
    int32_t laserType = 1;
    int32_t fiberType = 0;
    float minFreq = 20.0f, maxFreq = 80.0f; // kHz
    float ticklePulse = 1.0f;               // µs
    float tickleFreq = 5.0f;                // kHz
    bool tickleEnable = true;
    bool pwmEnabled = true;
    bool analogEnabled = false;
    bool qPulseWidthEnabled = false;
    bool oscillatorOnDemand = false;
    float openMODelay = 8000.0f; // µs
    // The limits of a UV pulse width; the board arithmetic treats them as µs.
    float uvMinPulse = 1.0f, uvMaxPulse = 20.0f;
    float spiSimmer = 0.0f;
    bool co2FPKEnable = false;
    float co2FPKStart = 10.0f, co2FPKIncrement = 10.0f;

    // Ports: a bit of the board's 16-bit input or output word, -1 when not
    // connected; BitHigh false inverts the signal.
    int32_t readyPortBit = -1, busyPortBit = -1, redLightPortBit = -1;
    int32_t startFramePortBit = -1, startMarkPortBit = -1, stopMarkPortBit = -1;
    int32_t doorProtectPortBit = -1, doneMarkPortBit = -1, focusLightPortBit = -1;
    int32_t chooseLaser2PortBit = -1;
    bool readyBitHigh = true, busyBitHigh = true, redLightBitHigh = true;
    bool startFrameBitHigh = true, startMarkBitHigh = true, stopMarkBitHigh = true;
    bool doorProtectBitHigh = true, doneMarkBitHigh = true, focusLightBitHigh = true;
    bool chooseLaser2BitHigh = true;
    bool startMarkPulseMode = true; // the start input needs a press and a release
    int32_t doneMarkDuration = 50;  // ms

    // Red dot.
    bool redLightAlways = false;
    bool redLightBlanking = false; // TVK starts true
    int32_t redLightJumpDelay = 100; // µs
    float redDotOffsetX = 0.0f, redDotOffsetY = 0.0f;
    float redDotScaleX = 1.0f, redDotScaleY = 1.0f;
    float redDotRestX = 0.0f, redDotRestY = 0.0f;

    // Derived, not a key: the field's side in mm.
    float fieldSize = kDefaultFieldSize;

    static constexpr float kDefaultFieldSize = 100.0f;

    // The neutral field the correction wizard measures on: no correction
    // file, a 100 mm field without offset or angle, galvo 1 as X, every
    // sign, scale, bulge, skew and trapezoid 1. Only this copy changes.
    void resetToNeutralField();
};

struct CutSubLayer;

// The galvo timings of a layer: the sub-layer's own when it overrides them,
// else the device defaults.
struct GalvoTiming
{
    float jumpSpeed;
    int32_t minJumpDelay, maxJumpDelay;
    float jumpDistLimit; // mm
    int32_t endTC, polygonTC, laserOnTC, laserOffTC;
};
GalvoTiming galvoTimingOf(const CutSubLayer &sub, const GalvoSettings &settings);

// The layer's pulse frequency in Hz held to the source's range (minFreq to
// maxFreq, kHz), which the layer editor's box holds; a layer without a
// frequency (0 or less) keeps it, and so sends no period.
double heldLayerFrequency(const CutSubLayer &sub, const GalvoSettings &settings);

// One keyed field of a record, with the protocols that read it.
template<typename Record>
struct GalvoKeyOf
{
    using Member = std::variant<int32_t Record::*, float Record::*, bool Record::*, QString Record::*>;
    enum ReadBy : uint8_t { Both, TVKOnly, JCZOnly };
    const char *key;
    Member member;
    ReadBy readBy = Both;
    // What the galvo settings dialog holds, in the key's own units: a value
    // read past it is held to the nearest end and one that is no number
    // keeps the record's value. Unbounded where the dialog has no box.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    // An axis sign is -1 or +1 and nothing between: 0 would fold the axis
    // and put every mark on one line.
    bool isSign = false;
};
using GalvoSettingsKey = GalvoKeyOf<GalvoSettings>;
using GalvoRotaryKey = GalvoKeyOf<GalvoRotaryConfig>;

// Every key of the record, in the order of the device settings dialog.
std::span<const GalvoSettingsKey> galvoSettingsKeys();
// The seventeen keyed fields of the galvo rotary record.
std::span<const GalvoRotaryKey> galvoRotaryKeys();

// Reads the keys marked for the kind over the record's current values (a
// missing key or one of another JSON type keeps the value, one past its
// range is held to it), then the forced values and the field size.
// "CorrectionFile" is cleared first, so a missing key means no file. The
// stored keys are never changed; the held ones are named in heldKeys.
void readGalvoSettings(GalvoSettings &settings, const LaserDevice *device, GalvoKind kind,
                       QStringList *heldKeys = nullptr);
// For a galvo device ("JCZFiber" or "TVKFiber"), one line for each key its
// protocol holds on reading, with the stored and the held value; empty for
// other devices. The device is not changed.
QStringList heldGalvoSettingLines(const LaserDevice &device);
// The key of the settings record, or null when it has none.
const GalvoSettingsKey *findGalvoSettingsKey(QAnyStringView key);
// A value held to the key's range; a non-finite one becomes fallback. A
// sign becomes -1 when negative, +1 when positive and its default +1 when 0
// or not finite.
double heldGalvoValue(const GalvoSettingsKey &key, double value, double fallback);

// The galvo rotary record: the getter first puts the defaults into every
// field but `enabled` (which belongs to the project file), then reads the
// keys; the setter writes only the keyed fields. False without a device.
bool readGalvoRotary(const LaserDevice *device, GalvoRotaryConfig &config);
bool writeGalvoRotary(LaserDevice *device, const GalvoRotaryConfig &config);

// One external motor of a galvo machine, under "external0_" or "external1_"
// followed by the field name. The getter sets no defaults: the caller fills
// the record first.
struct ExternalAxisConfig
{
    int32_t Axis = 0;
    float Steps = 0.0f; // per rotation or per mm
    int32_t MinSpeed = 0;
    int32_t MaxSpeed = 0;
    int32_t AccelTime = 0; // ms
    int32_t ReturnSpeed = 0;
    int32_t HomeSpeed = 0;   // steps per second
    int32_t HomeTimeout = 0; // s
    bool IsRotary = false;
    bool Reverse = false;
    bool ReturnToStart = false;
    bool DoHome = false;
    bool operator==(const ExternalAxisConfig &) const = default;
};

// The twelve keys in their reading and writing order.
std::span<const GalvoKeyOf<ExternalAxisConfig>> externalAxisKeys();
// False without a device or for a motor index other than 0 and 1; the record
// is then untouched.
bool readExternalAxis(const LaserDevice *device, ExternalAxisConfig &config, int index);
bool writeExternalAxis(LaserDevice *device, const ExternalAxisConfig &config, int index);

// A move of an external motor, as the rotary and axis dialogs ask for it.
struct GalvoAxisMove
{
    int32_t axis = 0;
    int32_t minSpeed = 0;    // steps per second
    int32_t maxSpeed = 0;    // steps per second
    int32_t accelTimeMs = 0;
    int32_t target = 0;      // steps
    bool relative = false;
};
