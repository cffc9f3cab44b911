#pragma once

// The main window's "Cut Selected Graphics" and "Use Selection Origin"
// switches: each is kept both in the open document's settings and in the
// preference of the same name, and counts as on when either is.

void setCutSelectedOption(bool on);
bool cutSelectedOption();
void setUseSelectionOriginOption(bool on);
bool useSelectionOriginOption();
