// A channel's byte counters: copies take the counts, moves take the counters
// themselves, as atomics cannot move.

#include "utils/debug/iostatistics.h"

#include <atomic>
#include <utility>

namespace utils {

struct IoCounters {
    std::atomic<uint64_t> sentBytes{0};
    std::atomic<uint64_t> receivedBytes{0};
};

IoStatistics::IoStatistics() : m_counters(new IoCounters) {}

IoStatistics::IoStatistics(const IoStatistics &other) : m_counters(new IoCounters)
{
    *this = other;
}

IoStatistics::IoStatistics(IoStatistics &&other) noexcept : m_counters(other.m_counters)
{
    other.m_counters = nullptr;
}

IoStatistics &IoStatistics::operator=(const IoStatistics &other)
{
    if (this == &other || !other.m_counters)
        return *this;
    if (!m_counters)
        m_counters = new IoCounters;
    m_counters->sentBytes = other.m_counters->sentBytes.load();
    m_counters->receivedBytes = other.m_counters->receivedBytes.load();
    return *this;
}

IoStatistics &IoStatistics::operator=(IoStatistics &&other) noexcept
{
    if (this != &other) {
        delete m_counters;
        m_counters = other.m_counters;
        other.m_counters = nullptr;
    }
    return *this;
}

IoStatistics::~IoStatistics() { delete m_counters; }

void IoStatistics::swap(IoStatistics &other) noexcept { std::swap(m_counters, other.m_counters); }

void IoStatistics::addSendBytesCount(uint64_t n) { m_counters->sentBytes.fetch_add(n); }
void IoStatistics::addRecvBytesCount(uint64_t n) { m_counters->receivedBytes.fetch_add(n); }

void IoStatistics::getStatistics(uint64_t &sent, uint64_t &received) const
{
    sent = m_counters->sentBytes.load();
    received = m_counters->receivedBytes.load();
}

void IoStatistics::resetStatistics()
{
    m_counters->sentBytes = 0;
    m_counters->receivedBytes = 0;
}

void swap(IoStatistics &a, IoStatistics &b) noexcept { a.swap(b); }

} // namespace utils
