// The words of a macro the machine did not take.

#include "ui/docks/macrorefusal.h"

#include "CoreGui/laser/protocol.h"
#include "ui/alerts/alertbox.h"

#include <QCoreApplication>

// Turns a macro that did not go out into a reason, a sentence and a warning box. macroRefusalOf
// reads the reason from the protocol's present state, asking about the link first, so a protocol
// that is both disconnected and busy counts as NotConnected. It cannot yield FireStillOn or
// NoDollarCommands, which the caller has to pass in itself. Either kind goes through
// showMacroRefusal, which fetches the words from macroRefusalText.
MacroRefusal macroRefusalOf(const Protocol &protocol)
{
    if (!protocol.isConnected())
        return MacroRefusal::NotConnected;
    if (protocol.isBusy() || protocol.isTransferring())
        return MacroRefusal::Busy;
    // Connected, free, and it still refused: the wait for the answer to the
    // line before ran out.
    return MacroRefusal::NotAnswering;
}

QString macroRefusalText(MacroRefusal why)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("MacroRefusal", text); };
    switch (why) {
    case MacroRefusal::Busy:
        return tr("The macro was not sent: the machine is busy.\nWait for its job or file to finish first.");
    case MacroRefusal::NotConnected:
        return tr("The macro was not sent: the machine is not connected.");
    case MacroRefusal::NotAnswering:
        return tr("The macro was not sent: the machine is not answering its last command.\n"
                  "Check the connection and try again.");
    case MacroRefusal::FireStillOn:
        return tr("The macro was not sent: the laser could not be switched off first.");
    case MacroRefusal::NoDollarCommands:
        return tr("The macro was not sent: this machine takes no \"$\" commands.");
    }
    // Reached only by a value outside the enum; with no default label, a compiler can warn when a
    // new reason has no text.
    return {};
}

void showMacroRefusal(MacroRefusal why, const QString &title, QWidget *parent)
{
    showAlertWarning(title, macroRefusalText(why), false, false, parent);
}
