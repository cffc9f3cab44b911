#pragma once

// Why a macro did not go to the machine, as both macro roads (the Macros
// dock and the Faelite test fire) tell the user.

#include <QString>

class Protocol;
class QWidget;

enum class MacroRefusal
{
    Busy,         // a job runs, or a file is on its way
    NotConnected, // no machine on the link
    NotAnswering, // the machine still owes the answer to its last line
    FireStillOn,  // the test fire did not go off, so nothing may move
    NoDollarCommands, // a "$" macro on a machine outside the G-code family
};

// The refusal a protocol that did not take a macro stands for, asked right
// after it refused.
MacroRefusal macroRefusalOf(const Protocol &protocol);
QString macroRefusalText(MacroRefusal why);
// A warning box titled title over parent.
void showMacroRefusal(MacroRefusal why, const QString &title, QWidget *parent);
