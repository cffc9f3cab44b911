#pragma once

// Peak resident memory of a benchmark, measured from a reset point.

#include <cstdint>

// Restarts the kernel's peak resident figure at the current use.
void resetPeakMemory();
// The peak resident size since the last reset, in bytes (0 when unknown).
uint64_t peakResidentBytes();
