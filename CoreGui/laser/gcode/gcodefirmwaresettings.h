#pragma once

// The GRBL and Marlin firmware settings: the editor's layouts and the
// read-backs through the stream thread.

#include <QList>

class Protocol_GCode_Base;
class Protocol_GCode_Thread;
struct ControllerSetting;
struct MachineSettingValues;

// Stand-ins: the settings tables are not built yet, so the editor gets no
// definitions.
void grblSettingsLayout(QList<ControllerSetting> &defs);
void marlinSettingsLayout(QList<ControllerSetting> &defs);

// Waits up to 10 × 50 ms for the protocol to be free, asks for the settings
// ("$$", Marlin "M503 S0") and waits for the answer; on success the thread's
// reported settings (number to value) go into out.
bool grblReadSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                      MachineSettingValues &out);
bool marlinReadSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                        MachineSettingValues &out);

inline constexpr int kSettingsReadyChecks = 10;
inline constexpr int kSettingsReadyPollMs = 50;
