#pragma once

#include <atomic>

// Debug-log switch, set by enableDebugLog while the log file is open and read
// from any thread. Stand-in until the debug log itself lands and owns it.
extern std::atomic<bool> debugLogFlag;
