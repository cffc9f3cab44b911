// The program-wide galvo flags.

#include "CoreGui/laser/galvo/galvoflags.h"

#include <atomic>

namespace {
std::atomic<bool> g_advancedFrameOpen{false};
std::atomic<bool> g_jobSeriesActive{false};
} // namespace

bool advancedFrameOpen() { return g_advancedFrameOpen; }
void setAdvancedFrameOpen(bool open) { g_advancedFrameOpen = open; }
bool jobSeriesActive() { return g_jobSeriesActive; }
void setJobSeriesActive(bool active) { g_jobSeriesActive = active; }
