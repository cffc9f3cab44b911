#pragma once

// This process's memory use from /proc/self/status, which the benchmarks
// read before and after a load, and the memory the system can still give
// from /proc/meminfo.

#include <QByteArray>

#include <cstdint>

// Memory figures of this process in bytes (0 when not reported).
struct MemoryStatus {
    uint64_t virtualSize = 0;     // VmSize
    uint64_t peakVirtualSize = 0; // VmPeak
    uint64_t residentSize = 0;    // VmRSS
    uint64_t peakResidentSize = 0; // VmHWM
    uint64_t swapSize = 0;        // VmSwap
};

// Reads /proc/self/status.
MemoryStatus readMemoryStatus();
// Parses the text of a /proc/<pid>/status file.
MemoryStatus parseMemoryStatus(const QByteArray &statusText);

// MemAvailable of /proc/meminfo in bytes: what the system can hand out
// without swapping; 0 when not reported.
uint64_t readAvailableMemory();
uint64_t parseAvailableMemory(const QByteArray &meminfoText);

// What this process can still take, in bytes: the system's MemAvailable,
// or less when an address-space limit (RLIMIT_AS) leaves less room above
// what the process holds; 0 when neither is known.
uint64_t readUsableMemory();
// The same from the figures: the system's available memory (0 unknown),
// the address-space limit (0 none) and the address space in use.
uint64_t usableMemory(uint64_t available, uint64_t addressLimit, uint64_t addressUsed);
