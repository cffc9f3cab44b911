#pragma once

// The GRBL and Marlin firmware settings: the editor's rows, the read-backs
// through the stream thread ("$$", "M503 S0") and the write-backs ("$n=v"
// lines, M-commands stored with "M500").

#include "CoreGui/laser/controllersetting.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QVariant>

#include <cstdint>

class Protocol_GCode_Base;
class Protocol_GCode_Thread;
struct MachineSettingValues;

// One bit of a GRBL bit-mask setting ($2, $3, $10, $23): the selector is the
// bit's position, not its mask.
constexpr int32_t grblFieldKey(int32_t setting, uint32_t bit)
{
    return controllerFieldKey(setting, bit);
}
// The read-only unit row of the Marlin list ("mm", "inch" or "unknown").
inline constexpr int32_t kMarlinUnitKey = 1;

// Each list is cleared first; nothing talks to the controller.
void grblSettingsLayout(QList<ControllerSetting> &rows);
void marlinSettingsLayout(QList<ControllerSetting> &rows);

// Waits up to 10 × 50 ms for the protocol to be free, asks for the settings
// and waits for the answer; only then is out cleared and refilled under the
// editor's keys. False when the controller did not answer.
bool grblReadSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                      MachineSettingValues &out);
bool marlinReadSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                        MachineSettingValues &out);

// The changed keys (and, for a changed field key, its whole register) back
// to the controller. False at the first command the controller refused or
// did not answer; nothing after it is sent (for Marlin not even "M500", so a
// half-applied set is never stored in the controller's memory).
bool grblWriteSettings(Protocol_GCode_Base *protocol, const MachineSettingValues &changed);
bool marlinWriteSettings(Protocol_GCode_Base *protocol, const MachineSettingValues &changed);

// The steps of the above that need no controller.
// The thread's reported settings (number to value) under the editor's keys;
// numbers the list does not show are skipped.
void grblReportedToValues(const QMap<int32_t, float> &reported, QMap<int32_t, QVariant> &out);
// The "$n=v\n" lines of a write, "$22" first.
QList<QByteArray> grblSettingLines(const QMap<int32_t, QVariant> &changed);
// An M503 answer (lines joined by '\n') into out, which is cleared first.
void parseMarlinSettings(const QByteArray &text, QMap<int32_t, QVariant> &out);
// The M-command lines of a write, each ended by '\n', without "M500".
QList<QByteArray> marlinSettingCommands(const Protocol_GCode_Base &protocol,
                                        const QMap<int32_t, QVariant> &changed);

inline constexpr int kSettingsReadyChecks = 10;
inline constexpr int kSettingsReadyPollMs = 50;
// Lets the last reply lines of "M503" reach the collected text.
inline constexpr int kMarlinCollectPauseMs = 50;
// The copy of the last M503 answer in the settings folder, for support.
inline constexpr char kMarlinDiagnosticFile[] = "Marlin_M503_name.gcode";
