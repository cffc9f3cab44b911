// Timer on the monotonic clock, and the plain and precise sleeps between
// which utils::load chooses the library-wide one.

#include "utils/time/timer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "utils/log/utilslog.h"

namespace utils {

namespace {

constexpr const char *kSource = "time/timer";

std::atomic<int32_t> g_resolution{-1}; // ms; -1: not loaded

void plainSleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Sleeps to an absolute point of the monotonic clock, so early wake-ups
// (signals) do not shorten it and the wait ends within the clock's period.
void preciseSleep(unsigned milliseconds)
{
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

int64_t nowNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

const TimerStart TimerStart::instance{};

void (*Timer::sleep)(unsigned) = plainSleep;

struct TimerCounters {
    int64_t start = 0;
    int64_t last = 0;
    int64_t frequency = 1000000000; // the monotonic clock counts nanoseconds
};

SdkError Timer::load(InitParam)
{
    if (g_resolution.load() == -1) {
        timespec res{};
        if (clock_getres(CLOCK_MONOTONIC, &res) == 0) {
            const int64_t ns = static_cast<int64_t>(res.tv_sec) * 1000000000 + res.tv_nsec;
            const int32_t ms = static_cast<int32_t>(std::max<int64_t>(1, (ns + 999999) / 1000000));
            g_resolution = ms;
            if (ms == 1)
                sleep = preciseSleep;
        }
    }
    UTILS_LOG(LogLevel::Debug, kSource).write("timer loaded.");
    return SdkError::Success;
}

void Timer::unload()
{
    g_resolution = -1;
    UTILS_LOG(LogLevel::Debug, kSource).write("timer unloaded.");
}

uint16_t Timer::sleepResolution() { return static_cast<uint16_t>(g_resolution.load() & 0xFFFF); }

Timer::Timer() : Timer(Milliseconds) {}

Timer::Timer(Unit unit) : m_unit(unit), m_counters(new TimerCounters) {}

Timer::Timer(const TimerStart &, Unit unit) : Timer(unit) { start(); }

Timer::Timer(Timer &&other) noexcept : m_unit(other.m_unit), m_counters(other.m_counters)
{
    other.m_counters = nullptr;
}

Timer &Timer::operator=(Timer &&other) noexcept
{
    if (this != &other) {
        delete m_counters;
        m_unit = other.m_unit;
        m_counters = other.m_counters;
        other.m_counters = nullptr;
    }
    return *this;
}

Timer::~Timer() { delete m_counters; }

// The monotonic clock is one clock for all processors, so the counter can be
// read on whichever processor the thread runs.
void Timer::start() { m_counters->start = nowNanoseconds(); }

uint64_t Timer::count()
{
    m_counters->last = nowNanoseconds();
    double elapsed = static_cast<double>(m_counters->last - m_counters->start) * 1000.0
        / static_cast<double>(m_counters->frequency);
    if (m_unit != Milliseconds)
        elapsed *= 1000.0;
    return elapsed <= 0 ? 0 : static_cast<uint64_t>(elapsed);
}

FunctionTimeMeasure::FunctionTimeMeasure(const char *name, const char *module, Timer::Unit unit,
                                         LogLevel level)
    : m_name(name), m_module(module), m_timer(TimerStart::instance, unit), m_level(level)
{
}

FunctionTimeMeasure::~FunctionTimeMeasure()
{
    const uint64_t cost = m_timer.count();
    Logger(m_level, m_module ? m_module : "")
        .write(m_name ? m_name : "")
        .write(" finished, cost ")
        .printf("%llu", static_cast<unsigned long long>(cost))
        .write(" ms.");
}

} // namespace utils
