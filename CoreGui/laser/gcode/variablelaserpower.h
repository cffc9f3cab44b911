#pragma once

// The "VariableLaserPower" default a custom G-code device starts with when
// its settings hold no value: what the new-device wizard shows.

// False only for the GRBL M3 flavour ("grbl_m3"), whose M3 keeps the power
// constant; true for every other flavour number.
bool defaultVariableLaserPower(int flavour);
