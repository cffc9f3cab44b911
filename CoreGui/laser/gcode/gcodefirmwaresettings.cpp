// The firmware settings read-backs of the GRBL and Marlin kinds; the tables
// and the conversion to the editor's keys are still to come.

#include "CoreGui/laser/gcode/gcodefirmwaresettings.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/machinesettingvalues.h"

#include <QThread>

namespace {

bool readSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                  const QByteArray &query, MachineSettingValues &out)
{
    if (!protocol || !thread)
        return false;
    for (int i = 0; i < kSettingsReadyChecks && protocol->isBusy(); ++i)
        QThread::msleep(kSettingsReadyPollMs);
    if (!protocol->sendCommandWithTimeout(query, true))
        return false;
    const QMap<int32_t, float> reported = thread->firmwareSettingsCopy();
    for (auto it = reported.cbegin(); it != reported.cend(); ++it)
        out.values.insert(it.key(), double(it.value()));
    return true;
}

} // namespace

void grblSettingsLayout(QList<ControllerSetting> &) {}
void marlinSettingsLayout(QList<ControllerSetting> &) {}

bool grblReadSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                      MachineSettingValues &out)
{
    return readSettings(protocol, thread, QByteArrayLiteral("$$\n"), out);
}

bool marlinReadSettings(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread,
                        MachineSettingValues &out)
{
    // Stand-in: the M503 reply parsing is still to come; the settings the
    // classifier took from the answer are what there is.
    return readSettings(protocol, thread, QByteArrayLiteral("M503 S0\n"), out);
}
