#pragma once

// How many passes of a rotating scan make one full rotation cycle, for the
// pass count of the builder and the angle steps of the raster stage.

// P passes turning by anglePerPass each visit P / C distinct angles C times
// over only when the total angle is a whole number N of turns: then the
// pattern repeats gcd(P, N) times. Otherwise (and for N = 0) every pass is
// its own angle step and C = P. Passes below 1 count as 1.
int passesPerRotationCycle(int passes, float anglePerPass);
