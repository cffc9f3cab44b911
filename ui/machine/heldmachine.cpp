/*
 * Remembers the protocol and device current at construction and later tells whether both still
 * are, so a command prepared before a file choice does not reach another machine. Each check
 * compares with AppState afresh. The other methods rest on stillActive().
 */
#include "ui/machine/heldmachine.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "ui/alerts/alertbox.h"

#include <QCoreApplication>

// The flag tells a protocol freed since then from none at the start, as the guard is null in both
// cases.
HeldMachine::HeldMachine()
    : m_protocol(appState().protocol), m_hadProtocol(appState().protocol != nullptr), m_device(appState().device)
{
}

bool HeldMachine::stillActive() const
{
    const AppState &state = appState();
    // A freed protocol leaves the guard null, whatever took its address.
    if (m_hadProtocol && (!m_protocol || m_protocol.data() != state.protocol))
        return false;
    if (!m_hadProtocol && state.protocol)
        return false;
    return m_device == state.device;
}

Protocol *HeldMachine::protocol() const
{
    return stillActive() ? m_protocol.data() : nullptr;
}

bool HeldMachine::stillActiveOrSay(QWidget *parent) const
{
    if (stillActive())
        return true;
    showAlertWarning(QCoreApplication::translate("HeldMachine", "Device changed"),
                     QCoreApplication::translate("HeldMachine",
                                                 "The device or its connection changed while the file was being "
                                                 "chosen. Nothing was sent or written; please try again."),
                     false, false, parent);
    return false;
}
