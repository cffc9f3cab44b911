#pragma once

// The support data report as the Help menu's "Generate Support Data" hands
// it out. The report is built above the widget floor (the program's entry
// knows the build and the start-up facts), so the entry installs the
// builder here; without one there is no report.

#include <QString>

#include <functional>

using SupportDataProvider = std::function<QString()>;
void setSupportDataProvider(SupportDataProvider provider);
// A fresh report; empty without a provider.
QString currentSupportData();
