// Reading and writing the galvo keys through the device's typed getters,
// which leave a value alone when its key is missing or of another type.

#include "CoreGui/laser/galvo/galvosettings.h"

#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonValue>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace {

template<typename Record>
void readKey(const LaserDevice &device, const char *key, const typename GalvoKeyOf<Record>::Member &member,
             Record &record)
{
    std::visit(
        [&](auto field) {
            using T = std::remove_cvref_t<decltype(record.*field)>;
            if constexpr (std::is_same_v<T, int32_t>)
                device.getSettingInt(key, record.*field);
            else if constexpr (std::is_same_v<T, float>)
                device.getSettingFloat(key, record.*field);
            else if constexpr (std::is_same_v<T, bool>)
                device.getSettingBool(key, record.*field);
            else
                device.getSettingString(key, record.*field);
        },
        member);
}

template<typename Record>
void writeKey(LaserDevice &device, const char *key, const typename GalvoKeyOf<Record>::Member &member,
              const Record &record)
{
    std::visit(
        [&](auto field) {
            using T = std::remove_cvref_t<decltype(record.*field)>;
            if constexpr (std::is_same_v<T, int32_t>)
                device.setSettingInt(key, record.*field);
            else if constexpr (std::is_same_v<T, float>)
                device.setSettingFloat(key, record.*field);
            else if constexpr (std::is_same_v<T, bool>)
                device.setSettingBool(key, record.*field);
            else
                device.setSettingString(key, record.*field);
        },
        member);
}

// Only numbers have a range; the record's default stands for one that is no number.
bool holdToRange(const GalvoSettingsKey &k, GalvoSettings &s)
{
    const GalvoSettings fresh;
    return std::visit(
        [&](auto field) {
            using T = std::remove_cvref_t<decltype(s.*field)>;
            if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, float>) {
                const double held = heldGalvoValue(k, double(s.*field), double(fresh.*field));
                if (held == double(s.*field))
                    return false;
                s.*field = T(held);
                return true;
            } else {
                return false;
            }
        },
        k.member);
}

bool readFor(GalvoSettingsKey::ReadBy readBy, GalvoKind kind)
{
    switch (readBy) {
    case GalvoSettingsKey::TVKOnly: return kind == GalvoKind::TVK;
    case GalvoSettingsKey::JCZOnly: return kind == GalvoKind::JCZ;
    default: return true;
    }
}

QByteArray externalKey(int index, const char *field)
{
    return QByteArray("external") + QByteArray::number(index) + '_' + field;
}

} // namespace

GalvoSettings::GalvoSettings(GalvoKind kind) : redLightBlanking(kind == GalvoKind::TVK) {}

void GalvoSettings::resetToNeutralField()
{
    correctionFile.clear();
    fieldSize = kDefaultFieldSize;
    fieldOffsetX = fieldOffsetY = fieldAngle = 0.0f;
    galvo1IsX = true;
    galvo1Sign = galvo2Sign = 1.0f;
    galvo1Scale = galvo2Scale = 1.0f;
    galvo1Bulge = galvo2Bulge = 1.0f;
    galvo1Skew = galvo2Skew = 1.0f;
    galvo1Trapezoid = galvo2Trapezoid = 1.0f;
}

double heldLayerFrequency(const CutSubLayer &sub, const GalvoSettings &s)
{
    const double hz = double(float(sub.frequency));
    if (!(hz > 0.0))
        return hz;
    const double low = double(s.minFreq) * 1000.0;
    const double high = double(s.maxFreq) * 1000.0;
    if (!(low > 0.0) || !(high >= low))
        return hz;
    return std::clamp(hz, low, high);
}

GalvoTiming galvoTimingOf(const CutSubLayer &sub, const GalvoSettings &s)
{
    if (sub.OverrideGalvoTimings)
        return {sub.JumpSpeed, sub.MinJumpDelay, sub.MaxJumpDelay, sub.JumpDistLimit,
                sub.End_TC,    sub.Polygon_TC,   sub.LaserOn_TC,   sub.LaserOff_TC};
    return {s.jumpSpeed, s.minJumpDelay, s.maxJumpDelay, s.maxJumpDistance,
            s.endTC,     s.polygonTC,    s.laserOnTC,    s.laserOffTC};
}

const GalvoSettingsKey *findGalvoSettingsKey(QAnyStringView key)
{
    for (const GalvoSettingsKey &k : galvoSettingsKeys())
        if (QAnyStringView::compare(key, QLatin1StringView(k.key)) == 0)
            return &k;
    return nullptr;
}

double heldGalvoValue(const GalvoSettingsKey &key, double value, double fallback)
{
    if (key.isSign)
        return std::isfinite(value) && value < 0.0 ? -1.0 : 1.0;
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, key.low, key.high);
}

void readGalvoSettings(GalvoSettings &s, const LaserDevice *device, GalvoKind kind, QStringList *heldKeys)
{
    s.correctionFile.clear();
    QStringList held;
    if (device) {
        for (const GalvoSettingsKey &k : galvoSettingsKeys()) {
            if (!readFor(k.readBy, kind))
                continue;
            readKey(*device, k.key, k.member, s);
            if (holdToRange(k, s))
                held << QLatin1String(k.key);
        }
    }
    if (!held.isEmpty()) {
        qWarning().noquote() << "Device" << device->name << "holds galvo settings outside their ranges:"
                             << held.join(QLatin1String(", ")) << "- they are held within them";
        if (heldKeys)
            *heldKeys = held;
    }
    // Forced in the protocol's copy only: a fiber source always runs PWM,
    // and only a CO2 source has an analog output.
    if (s.laserType == 1)
        s.pwmEnabled = true;
    if (kind == GalvoKind::TVK && s.laserType != 0)
        s.analogEnabled = false;
    if (kind == GalvoKind::TVK)
        s.fieldSize = device ? device->width : GalvoSettings::kDefaultFieldSize;
    else if (device)
        s.fieldSize = std::max(device->width, device->height);
}

QStringList heldGalvoSettingLines(const LaserDevice &device)
{
    if (!LaserDevice::isGalvoType(device.name))
        return {};
    const GalvoKind kind = device.name == QLatin1String("TVKFiber") ? GalvoKind::TVK : GalvoKind::JCZ;
    GalvoSettings s(kind);
    QStringList keys;
    readGalvoSettings(s, &device, kind, &keys);
    QStringList lines;
    for (const QString &name : std::as_const(keys)) {
        const GalvoSettingsKey *k = findGalvoSettingsKey(name);
        const double held = std::visit(
            [&](auto field) {
                using T = std::remove_cvref_t<decltype(s.*field)>;
                if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, float>)
                    return double(s.*field);
                else
                    return 0.0;
            },
            k->member);
        const QString stored = device.settings.value(name).toVariant().toString();
        // Six digits: a float's 0.01 is shown as the dialog's 0.01.
        lines << (k->isSign ? QStringLiteral("%1 %2 is neither -1 nor 1: it is %3").arg(name, stored).arg(held)
                            : QStringLiteral("%1 %2 is outside %3 to %4: it is %5")
                                  .arg(name, stored)
                                  .arg(k->low)
                                  .arg(k->high)
                                  .arg(held, 0, 'g', 6));
    }
    return lines;
}

bool readGalvoRotary(const LaserDevice *device, GalvoRotaryConfig &config)
{
    if (!device)
        return false;
    const bool enabled = config.enabled;
    config = GalvoRotaryConfig();
    config.enabled = enabled;
    for (const GalvoRotaryKey &k : galvoRotaryKeys())
        readKey(*device, k.key, k.member, config);
    return true;
}

bool writeGalvoRotary(LaserDevice *device, const GalvoRotaryConfig &config)
{
    if (!device)
        return false;
    for (const GalvoRotaryKey &k : galvoRotaryKeys())
        writeKey(*device, k.key, k.member, config);
    return true;
}

bool readExternalAxis(const LaserDevice *device, ExternalAxisConfig &config, int index)
{
    if (!device || (index != 0 && index != 1))
        return false;
    for (const auto &k : externalAxisKeys())
        readKey(*device, externalKey(index, k.key).constData(), k.member, config);
    return true;
}

bool writeExternalAxis(LaserDevice *device, const ExternalAxisConfig &config, int index)
{
    if (!device || (index != 0 && index != 1))
        return false;
    for (const auto &k : externalAxisKeys())
        writeKey(*device, externalKey(index, k.key).constData(), k.member, config);
    return true;
}
