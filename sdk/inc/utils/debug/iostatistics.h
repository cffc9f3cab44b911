#pragma once

// The bytes sent and received by one channel, counted by every network and
// serial channel (IoBase) for callers watching its traffic.

#include <cstdint>

#include "utils/utils_global.h"

namespace utils {

struct IoCounters;

// Atomic, so any thread may count.
class UTILS_API IoStatistics {
public:
    IoStatistics();
    IoStatistics(const IoStatistics &other);
    IoStatistics(IoStatistics &&other) noexcept;
    IoStatistics &operator=(const IoStatistics &other);
    IoStatistics &operator=(IoStatistics &&other) noexcept;
    ~IoStatistics();

    void swap(IoStatistics &other) noexcept;
    void addSendBytesCount(uint64_t n);
    void addRecvBytesCount(uint64_t n);
    void getStatistics(uint64_t &sent, uint64_t &received) const;
    void resetStatistics();

private:
    IoCounters *m_counters; // behind a pointer so the record can move
};

UTILS_API void swap(IoStatistics &a, IoStatistics &b) noexcept;

} // namespace utils
