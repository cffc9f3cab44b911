#pragma once

// The SDK's timed jobs: functions run at local times, once or periodically;
// utils::load makes the process-wide scheduler.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "utils/error/sdkerror.h"
#include "utils/initparam.h"
#include "utils/utils_global.h"

namespace utils {

class TaskScheduleImpl;

// Times are whole seconds of TimeDate's local clock. A tick thread checks
// the table once per second and hands due tasks to a pool of its own. At
// most 128 tasks at a time. One owner of its tick thread and pool: not
// copyable.
class UTILS_API TaskSchedule {
public:
    static constexpr int64_t minutely = 60;
    static constexpr int64_t hourly = 3600;
    static constexpr int64_t daily = 86400;
    static constexpr int64_t neverExpire = 0;
    static constexpr size_t invalidTaskID = std::numeric_limits<size_t>::max();

    TaskSchedule();
    ~TaskSchedule();
    TaskSchedule(const TaskSchedule &) = delete;
    TaskSchedule &operator=(const TaskSchedule &) = delete;

    // The process-wide scheduler made by utils::load; null (and an error
    // record) before that.
    static TaskSchedule *instance();

    // Runs once at the given time, then leaves the table.
    size_t addSingleShotTask(int64_t time, std::function<void()> &&function);
    // First run at start, moved forward by whole periods when start has
    // passed; dropped once end (> 0) has come. A period of 0 or less makes
    // a single run at start, refused when start has passed.
    size_t addPeriodicTask(int64_t start, int64_t period, std::function<void()> &&function,
                           int64_t end = neverExpire);
    // A run already handed to the pool still takes place.
    bool removeTask(size_t id);

private:
    friend SdkError utils::load(InitParam);
    friend void utils::unload();
    friend struct ::UtilsTestAccess;
    static SdkError load(InitParam param);
    static void unload();

    TaskScheduleImpl *m_impl;
};

} // namespace utils
