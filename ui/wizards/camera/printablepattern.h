#pragma once

// The printable calibration patterns kept as resources (":/res/misc/"),
// copied where the desktop can open them: a folder of the user's own that
// goes when the program ends. The lens wizards' download links open them.

#include <QString>

// The local copy of the named pattern ("calibration-pattern-apriltags.svg"),
// made on first use; empty (and logged) when it could not be made.
QString printablePatternFile(const QString &name);
