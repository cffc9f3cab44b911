// The per-family register rules of the DSP controller settings.

#include "CoreGui/laser/dsp/dspsettingscodec.h"

#include "CoreGui/laser/dsp/dspsettings.h"
#include "CoreGui/laser/dsp/ruidamodel.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "app/core/debuglog.h"
#include "job/sim/simsettings.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

namespace {

enum class Kind { Scaled, Plain, Shift14, Unsigned, Bits };

struct Rule
{
    Kind kind = Kind::Plain;
    double factor = 1.0;
};

// How a field sits in its register.
enum class FieldForm {
    Bit,      // 0 or 1 for the mask's one bit
    Inverted, // 1 when the bit is clear
    Shifted,  // (v & mask) >> shift
    InPlace,  // v & mask, written back as it stands
};

struct Field
{
    uint32_t mask;
    FieldForm form;
    int shift = 0;
};

using Range = std::pair<int, int>;

bool inRanges(int reg, std::initializer_list<Range> ranges)
{
    for (const Range &r : ranges)
        if (reg >= r.first && reg <= r.second)
            return true;
    return false;
}

std::optional<Rule> ruidaRule(int r)
{
    if (inRanges(r, {{5, 5}, {12, 12}, {14, 14}, {35, 43}, {51, 59}, {67, 74}, {83, 90}, {513, 515}, {521, 522},
                     {526, 526}, {533, 534}, {543, 543}, {545, 545}, {548, 549}, {557, 557}, {561, 565},
                     {568, 568}, {576, 579}, {849, 850}}))
        return Rule{Kind::Scaled, 1000.0};
    if (r == 11 || r == 27 || r == 29)
        return Rule{Kind::Scaled, 10.0};
    if (r == 33 || r == 49 || r == 65 || r == 81)
        return Rule{Kind::Scaled, 1000000.0};
    if (inRanges(r, {{17, 19}, {23, 26}, {28, 28}, {538, 540}, {567, 567}}))
        return Rule{Kind::Plain};
    if (r == 512)
        return Rule{Kind::Shift14};
    if (r == 4 || r == 16 || r == 32 || r == 48 || r == 64 || r == 80 || r == 550 || r == 783)
        return Rule{Kind::Bits};
    return std::nullopt;
}

std::optional<Rule> topwisdomRule(int r)
{
    if (inRanges(r, {{10, 10}, {12, 12}, {23, 23}, {35, 38}, {40, 40}, {51, 54}, {56, 56}, {67, 70}, {72, 72},
                     {83, 86}, {88, 88}, {99, 102}, {104, 104}, {521, 522}, {529, 529}, {535, 536}, {1060, 1060}}))
        return Rule{Kind::Scaled, 1000.0};
    if (r == 530)
        return Rule{Kind::Scaled, 100.0};
    if (r == 11)
        return Rule{Kind::Unsigned, 100000000.0};
    if (r == 33 || r == 49 || r == 65 || r == 81 || r == 97)
        return Rule{Kind::Scaled, 100000000.0};
    if (inRanges(r, {{17, 19}, {518, 519}}))
        return Rule{Kind::Plain};
    if (r == 1 || r == 4 || r == 16 || r == 22 || r == 32 || r == 48 || r == 64 || r == 80 || r == 96)
        return Rule{Kind::Bits};
    return std::nullopt;
}

std::optional<Rule> trocenRule(int r)
{
    if (inRanges(r, {{5, 5}, {12, 12}, {35, 38}, {51, 54}, {67, 70}, {83, 86}, {112, 113}, {257, 257},
                     {259, 260}, {513, 514}, {521, 522}, {529, 529}, {532, 532}, {549, 549}, {1402, 1403}}))
        return Rule{Kind::Scaled, 1000.0};
    if (r == 530)
        return Rule{Kind::Scaled, 10.0};
    if (r == 33 || r == 49 || r == 65 || r == 81)
        return Rule{Kind::Scaled, 1000000.0};
    if (r == 32 || r == 48 || r == 64 || r == 80)
        return Rule{Kind::Bits};
    return std::nullopt;
}

std::optional<Rule> ruleFor(DspSettingsFamily family, int reg)
{
    switch (family) {
    case DspSettingsFamily::Ruida:
        return ruidaRule(reg);
    case DspSettingsFamily::Topwisdom:
        return topwisdomRule(reg);
    case DspSettingsFamily::Trocen:
        return trocenRule(reg);
    }
    return std::nullopt;
}

QList<Field> fieldsOf(DspSettingsFamily family, int model, int reg)
{
    QList<Field> out;
    const auto bits = [&](std::initializer_list<uint32_t> masks) {
        for (uint32_t m : masks)
            out.append({m, FieldForm::Bit});
    };
    switch (family) {
    case DspSettingsFamily::Ruida:
        if (reg == 4)
            bits({0x1, 0x2, 0x20, 0x40, 0x200, 0x400});
        else if (reg == 16) {
            bits({0x2000, 0x4000, 0x8000, 0x400});
            out.append({0x3, FieldForm::Shifted, 0});
            if (model == RDC6445G_AEON)
                out.append({0xC, FieldForm::Shifted, 2});
        } else if (isRuidaAxisFlagRegister(reg)) {
            for (int n = 1; n <= 8; ++n)
                out.append({0x80u << n, FieldForm::Bit});
        } else if (reg == 550)
            bits({0x1, 0x4});
        else if (reg == 783) {
            bits({0x1, 0x8});
            out.append({0x600, FieldForm::Shifted, 9});
        }
        break;
    case DspSettingsFamily::Topwisdom:
        if (reg == 1)
            out.append({0x70, FieldForm::InPlace});
        else if (reg == 4) {
            bits({0x1});
            out.append({0x4, FieldForm::Inverted});
        } else if (reg == 16)
            out.append({0x18, FieldForm::InPlace});
        else if (reg == 22)
            out.append({0x1, FieldForm::InPlace});
        else if (reg == 32 || reg == 48 || reg == 64 || reg == 80 || reg == 96)
            bits({0x4000, 0x2000, 0x1000, 0x0400, 0x0200});
        break;
    case DspSettingsFamily::Trocen:
        if (reg == 32 || reg == 48 || reg == 64 || reg == 80)
            bits({0x2000, 0x1000, 0x0400, 0x0200});
        break;
    }
    return out;
}

int32_t fieldKey(DspSettingsFamily family, int reg, uint32_t mask)
{
    return family == DspSettingsFamily::Ruida ? ruidaFieldKey(reg, mask) : controllerFieldKey(reg, mask);
}

uint32_t maskOfKey(DspSettingsFamily family, int32_t key)
{
    return family == DspSettingsFamily::Ruida ? ruidaFieldMask(key) : (uint32_t(key) & 0xFFFFu);
}

QList<int> mergeOrder(DspSettingsFamily family)
{
    switch (family) {
    case DspSettingsFamily::Ruida:
        return {32, 48, 64, 80, 550, 4, 16, 783};
    case DspSettingsFamily::Topwisdom:
        return {32, 48, 64, 16, 80, 96, 4, 1, 22};
    case DspSettingsFamily::Trocen:
        return {32, 48, 64, 80};
    }
    return {};
}

// A finite number truncated toward zero, when it lies in [lo, hi].
std::optional<int64_t> truncated(double v, double lo, double hi)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double t = std::trunc(v);
    if (t < lo || t > hi)
        return std::nullopt;
    return int64_t(t);
}

constexpr double kInt32Min = double(std::numeric_limits<int32_t>::min());
constexpr double kInt32Max = double(std::numeric_limits<int32_t>::max());

std::optional<int32_t> encodeRegister(const Rule &rule, const QVariant &value)
{
    bool ok = false;
    const double shown = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    switch (rule.kind) {
    case Kind::Scaled:
        if (auto v = truncated(shown * rule.factor, kInt32Min, kInt32Max))
            return int32_t(*v);
        return std::nullopt;
    case Kind::Plain:
        if (auto v = truncated(shown, kInt32Min, kInt32Max))
            return int32_t(*v);
        return std::nullopt;
    case Kind::Shift14:
        // The low 14 bits go as 0; the choice must fit the bits above them.
        if (auto v = truncated(shown, 0.0, double(0x3FFFF)))
            return int32_t(uint32_t(*v) << 14);
        return std::nullopt;
    case Kind::Unsigned:
        if (auto v = truncated(shown * rule.factor, 0.0, double(std::numeric_limits<uint32_t>::max())))
            return int32_t(uint32_t(*v));
        return std::nullopt;
    case Kind::Bits:
        break;
    }
    return std::nullopt;
}

} // namespace

void decodeSettingRegisters(DspSettingsFamily family, int model, const RegisterValues &registers,
                            QMap<int32_t, QVariant> &values)
{
    for (const auto &[reg, v] : registers) {
        const std::optional<Rule> rule = ruleFor(family, reg);
        if (!rule)
            continue;
        switch (rule->kind) {
        case Kind::Scaled:
            values[reg] = double(v) / rule->factor;
            break;
        case Kind::Plain:
            values[reg] = int(v);
            break;
        case Kind::Shift14:
            values[reg] = int(v >> 14);
            break;
        case Kind::Unsigned:
            values[reg] = double(uint32_t(v)) / rule->factor;
            break;
        case Kind::Bits: {
            values[reg] = int(v);
            const uint32_t u = uint32_t(v);
            for (const Field &f : fieldsOf(family, model, reg)) {
                const int32_t key = fieldKey(family, reg, f.mask);
                switch (f.form) {
                case FieldForm::Bit:
                    values[key] = (u & f.mask) != 0;
                    break;
                case FieldForm::Inverted:
                    values[key] = (u & f.mask) == 0;
                    break;
                case FieldForm::Shifted:
                    values[key] = int((u & f.mask) >> f.shift);
                    break;
                case FieldForm::InPlace:
                    values[key] = int(u & f.mask);
                    break;
                }
            }
            break;
        }
        }
    }
}

bool encodeSettingChanges(DspSettingsFamily family, int model, const QMap<int32_t, QVariant> &changes,
                          RegisterValues &writes, int32_t &badKey)
{
    writes.clear();
    RegisterValues out;
    QMap<int, uint32_t> merged;
    const auto refuse = [&](int32_t key) {
        badKey = key;
        return false;
    };

    // Whole registers first: the bit-field ones only seed their merge.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const int32_t key = it.key();
        if (key < 0 || key >= 0x10000)
            continue;
        const std::optional<Rule> rule = ruleFor(family, key);
        if (!rule)
            continue;
        if (rule->kind == Kind::Bits) {
            bool ok = false;
            const qlonglong whole = it.value().toLongLong(&ok);
            if (!ok || whole < kInt32Min || whole > double(std::numeric_limits<uint32_t>::max()))
                return refuse(key);
            merged[key] = uint32_t(whole);
            continue;
        }
        const std::optional<int32_t> v = encodeRegister(*rule, it.value());
        if (!v)
            return refuse(key);
        out.append({uint16_t(key), *v});
    }

    // Fields merge into the register as last read; without that value the
    // other bits of the register would be written as 0.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const int32_t key = it.key();
        if (key < 0x10000)
            continue;
        const int reg = int(uint32_t(key) >> 16);
        const uint32_t mask = maskOfKey(family, key);
        const QList<Field> fields = fieldsOf(family, model, reg);
        const Field *field = nullptr;
        for (const Field &f : fields)
            if (mask != 0 && f.mask == mask)
                field = &f;
        if (!field)
            continue;
        if (!merged.contains(reg))
            return refuse(key);
        uint32_t &r = merged[reg];
        switch (field->form) {
        case FieldForm::Bit:
        case FieldForm::Inverted: {
            const bool set = it.value().toBool() != (field->form == FieldForm::Inverted);
            r = set ? (r | field->mask) : (r & ~field->mask);
            break;
        }
        case FieldForm::Shifted:
        case FieldForm::InPlace: {
            bool ok = false;
            const qlonglong n = it.value().toLongLong(&ok);
            const int shift = field->form == FieldForm::Shifted ? field->shift : 0;
            if (!ok || n < 0 || n > qlonglong(field->mask))
                return refuse(key);
            const uint32_t bits = uint32_t(n) << shift;
            if (bits & ~field->mask)
                return refuse(key);
            r = (r & ~field->mask) | bits;
            break;
        }
        }
    }

    for (int reg : mergeOrder(family))
        if (merged.contains(reg))
            out.append({uint16_t(reg), int32_t(merged.value(reg))});
    writes = out;
    return true;
}

bool simSettingsFromValues(DspSettingsFamily family, const QMap<int32_t, QVariant> &values, SimSettings &sim)
{
    sim = SimSettings();
    const auto has = [&](std::initializer_list<int32_t> keys) {
        for (int32_t k : keys)
            if (!values.contains(k))
                return false;
        return true;
    };
    const auto get = [&](int32_t key) { return float(values.value(key).toDouble()); };
    if (!has({35, 51, 5}))
        return false;
    sim.maxSpeedX = get(35);
    sim.maxSpeedY = get(51);
    sim.rapidSpeed = get(5);
    if (!has({514, 37, 53}))
        return false;
    sim.maxAccelX = std::min(get(514), get(37));
    sim.maxAccelY = std::min(get(514), get(53));
    if (family == DspSettingsFamily::Ruida) {
        if (has({538})) {
            const float scale = get(538) / 100.0f;
            sim.maxAccelX *= scale;
            sim.maxAccelY *= scale;
            sim.maxAccelZ *= scale;
        }
        if (!has({549, 565}))
            return false;
        sim.scanAccelX = 0.925f * std::min(get(37), get(549));
        sim.scanAccelY = 0.925f * std::min(get(53), get(565));
        sim.globalFactor = 1.0f;
        return true;
    }
    if (family == DspSettingsFamily::Trocen && has({549})) {
        sim.scanAccelX = std::min(get(549), get(37));
        sim.scanAccelY = std::min(get(549), get(53));
        sim.globalFactor = 0.8f;
        return true;
    }
    return false;
}

bool readDecodedSettings(DspSettingsFamily family, int model, const RegisterReader &read,
                         MachineSettingValues &values)
{
    RegisterValues pairs;
    if (!read(pairs))
        return false;
    values.values.clear();
    decodeSettingRegisters(family, model, pairs, values.values);
    return true;
}

bool writeEncodedSettings(DspSettingsFamily family, int model, const RegisterSender &send,
                          const MachineSettingValues &values)
{
    RegisterValues pairs;
    int32_t badKey = 0;
    if (!encodeSettingChanges(family, model, values.values, pairs, badKey)) {
        if (debugLogFlag)
            qDebug() << "Setting refused, key" << badKey;
        return false;
    }
    return send(pairs);
}

bool readSimFigures(DspSettingsFamily family, int model, const RegisterReader &read, SimSettings &sim)
{
    MachineSettingValues values;
    if (!readDecodedSettings(family, model, read, values))
        return false;
    return simSettingsFromValues(family, values.values, sim);
}
