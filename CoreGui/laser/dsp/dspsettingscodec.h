#pragma once

// Turning DSP controller registers into the values the machine-settings
// editor shows, and edited values back into register writes. One rule per
// register and family; registers without a rule are passed over.

#include <QList>
#include <QMap>
#include <QPair>
#include <QVariant>

#include <cstdint>
#include <functional>

enum class DspSettingsFamily { Ruida, Topwisdom, Trocen };

using RegisterValues = QList<QPair<uint16_t, int32_t>>;

// Fills `values` with each register's shown value under its register key and
// every field of a bit-field register under its field key. `model` is the
// Ruida model code (ignored for the others).
void decodeSettingRegisters(DspSettingsFamily family, int model, const RegisterValues &registers,
                            QMap<int32_t, QVariant> &values);

// The writes for the edited keys: plain and scaled registers in key order,
// then the merged bit-field registers in the family's order. False, with
// nothing in `writes`, when a value does not fit its register or field, or
// when a field comes without its register's last-read value; `badKey` then
// names the key.
bool encodeSettingChanges(DspSettingsFamily family, int model, const QMap<int32_t, QVariant> &changes,
                          RegisterValues &writes, int32_t &badKey);

struct SimSettings;
// The motion figures of the job-time estimate from the values read: the
// record is reset to its defaults first. False when a figure's registers are
// missing (the figures set before that stay). Ruida and Trocen only.
bool simSettingsFromValues(DspSettingsFamily family, const QMap<int32_t, QVariant> &values, SimSettings &sim);

struct MachineSettingValues;
using RegisterReader = std::function<bool(RegisterValues &)>;
using RegisterSender = std::function<bool(const RegisterValues &)>;
// The editor's side of every family: read and decode (the values are left
// alone when the read fails), encode and send (a refused edit is logged by
// key and nothing is sent), and the simulation figures from a fresh read.
bool readDecodedSettings(DspSettingsFamily family, int model, const RegisterReader &read,
                         MachineSettingValues &values);
bool writeEncodedSettings(DspSettingsFamily family, int model, const RegisterSender &send,
                          const MachineSettingValues &values);
bool readSimFigures(DspSettingsFamily family, int model, const RegisterReader &read, SimSettings &sim);

// Closes a protocol's progress window on every way out of a settings read
// or write.
template <class P> struct SettingsProgressScope
{
    explicit SettingsProgressScope(P &p) : protocol(p) {}
    ~SettingsProgressScope() { protocol.closeProgress(); }
    SettingsProgressScope(const SettingsProgressScope &) = delete;
    SettingsProgressScope &operator=(const SettingsProgressScope &) = delete;
    P &protocol;
};
