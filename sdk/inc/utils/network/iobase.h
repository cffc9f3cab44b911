#pragma once

// What every connection object (socket, serial port, Modbus slave) has: the
// last error in Windows numbering, its native handle and its byte counters.

#include <cstdint>
#include <string>
#include <utility>

#include "utils/debug/iostatistics.h"
#include "utils/network/lasterror.h"

namespace utils {

// The error numbering is explained in lasterror.h.
template <typename Handle>
class IoBase {
public:
    ~IoBase() = default;

    Handle nativeSocket() const { return m_handle; }
    void setNativeSocket(const Handle &handle) { m_handle = handle; }

    void getStatistics(unsigned long long &sent, unsigned long long &received) const
    {
        uint64_t s = 0, r = 0;
        m_statistics.getStatistics(s, r);
        sent = s;
        received = r;
    }
    void resetStatistics() { m_statistics.resetStatistics(); }

    // The text is handed out once: the slot is cleared by reading it.
    std::string getLastErr()
    {
        std::string text = lasterr::text(m_lastErr);
        m_lastErr = 0;
        return text;
    }

    void swap(IoBase &other)
    {
        std::swap(m_lastErr, other.m_lastErr);
        std::swap(m_handle, other.m_handle);
        m_statistics.swap(other.m_statistics);
    }

protected:
    IoBase() : m_handle() {}
    explicit IoBase(const Handle &handle) : m_handle(handle) {}
    // The source keeps nothing to count with; its handle is reset by the
    // derived class, which knows the closed value.
    IoBase(IoBase &&other) noexcept
        : m_lastErr(other.m_lastErr), m_handle(other.m_handle),
          m_statistics(std::move(other.m_statistics))
    {
        other.m_lastErr = 0;
        other.m_handle = Handle();
    }
    IoBase &operator=(IoBase &&other) noexcept
    {
        if (this != &other) {
            m_lastErr = other.m_lastErr;
            m_handle = other.m_handle;
            m_statistics = std::move(other.m_statistics);
        }
        return *this;
    }

    void setLastErr(int code) const { m_lastErr = code; }
    int lastErrCode() const { return m_lastErr; }
    IoStatistics &statistics() { return m_statistics; }

private:
    mutable int32_t m_lastErr = 0; // written by const operations too
    Handle m_handle;
    IoStatistics m_statistics;
};

} // namespace utils
