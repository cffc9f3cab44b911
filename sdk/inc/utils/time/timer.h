#pragma once

// Elapsed-time measurement and the library-wide sleep, plus a scope guard
// that logs how long a function took.

#include <cstdint>

#include "utils/error/sdkerror.h"
#include "utils/initparam.h"
#include "utils/log/logger.h"
#include "utils/utils_global.h"

namespace utils {

struct TimerStart {
    static const TimerStart instance;
};

struct TimerCounters;

// Elapsed time since start, in milliseconds or microseconds. Owns its counter
// block alone: movable, not copyable.
class UTILS_API Timer {
public:
    enum Unit : uint8_t { Milliseconds = 0, Microseconds = 1 };

    // The library-wide sleep; load may switch it to a 1 ms precise sleep.
    static void (*sleep)(unsigned milliseconds);
    static uint16_t sleepResolution();

    Timer();
    explicit Timer(Unit unit);
    Timer(const TimerStart &, Unit unit = Milliseconds);
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;
    Timer(Timer &&other) noexcept;
    Timer &operator=(Timer &&other) noexcept;
    virtual ~Timer();

    void start();
    uint64_t count();

private:
    friend SdkError utils::load(InitParam);
    friend void utils::unload();
    friend struct ::UtilsTestAccess;
    static SdkError load(InitParam param);
    static void unload();

    Unit m_unit;
    TimerCounters *m_counters;
};

// Logs "<name> finished, cost <n> ms." when the scope it lives in ends. Keeps
// the two text pointers, which must outlive it.
class UTILS_API FunctionTimeMeasure {
public:
    FunctionTimeMeasure(const char *name, const char *module, Timer::Unit unit = Timer::Milliseconds,
                        LogLevel level = LogLevel::Debug);
    FunctionTimeMeasure(const FunctionTimeMeasure &) = delete;
    FunctionTimeMeasure &operator=(const FunctionTimeMeasure &) = delete;
    ~FunctionTimeMeasure();

private:
    const char *m_name;
    const char *m_module;
    Timer m_timer;
    LogLevel m_level;
};

} // namespace utils
