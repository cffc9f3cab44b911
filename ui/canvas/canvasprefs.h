#pragma once

// The preferences the canvas and its tools read: the program's record, or a
// record of defaults while none is loaded (a bare test, the first moments of
// start-up).

class AppPrefs;

AppPrefs &canvasPrefs();
// The edit bar's units (the program's default units) are inches.
bool canvasUnitsAreInches();
