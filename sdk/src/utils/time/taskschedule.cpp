// TaskSchedule's tick thread and task table, task ids recycled through a
// lock-free queue, and the process-wide instance utils::load makes.

#include "utils/time/taskschedule.h"

#include <chrono>
#include <map>

#include <boost/lockfree/queue.hpp>

#include "utils/log/utilslog.h"
#include "utils/thread/shared_mutex.h"
#include "utils/thread/thread.h"
#include "utils/thread/threadpool.h"
#include "utils/time/timedate.h"
#include "utils/time/timer.h"

namespace utils {

namespace {

constexpr const char *kSource = "time/taskschedule";
constexpr size_t kMaxTasks = 128;

struct Task {
    std::function<void()> function;
    int64_t next = 0;
    int64_t period = 0; // 0 or less: a single run
    int64_t end = 0;    // 0: never
};

TaskSchedule *g_instance = nullptr;

// Holds the table lock exclusively; lets go also when a stop point unwinds.
struct ExclusiveLock {
    explicit ExclusiveLock(SharedMutex &m) : mutex(m) { mutex.lock(); }
    ~ExclusiveLock() { mutex.unlock(); }
    ExclusiveLock(const ExclusiveLock &) = delete;
    ExclusiveLock &operator=(const ExclusiveLock &) = delete;
    SharedMutex &mutex;
};

} // namespace

class TaskScheduleImpl final : public Thread {
public:
    TaskScheduleImpl()
    {
        for (size_t id = 1; id <= kMaxTasks; ++id)
            freeIds.push(id);
        start();
    }

    ~TaskScheduleImpl() override
    {
        stopAndJoin();
        pool.waitAll();
    }

    // The function is moved only once an id is there for it.
    size_t add(std::function<void()> &function, int64_t next, int64_t period, int64_t end)
    {
        size_t id = 0;
        if (!freeIds.pop(id)) {
            UTILS_LOG(LogLevel::Error, kSource)
                .printf("max task count exceed, only %llu tasks supportted.",
                        static_cast<unsigned long long>(kMaxTasks));
            return TaskSchedule::invalidTaskID;
        }
        ExclusiveLock lock(tableLock);
        table.emplace(id, Task{std::move(function), next, period, end});
        return id;
    }

    bool remove(size_t id)
    {
        ExclusiveLock lock(tableLock);
        if (table.erase(id) == 0)
            return false;
        freeIds.push(id);
        return true;
    }

    void run() override
    {
        LoggerGuard guard(LogLevel::Debug, "Utils", "run", kSource, __LINE__);
        UTILS_LOG(LogLevel::Debug, kSource).write("TaskSchedule service start...");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!Thread::shouldStop()) {
            checkTasks();
            while (std::chrono::steady_clock::now() < deadline && !Thread::shouldStop())
                Timer::sleep(1);
            deadline += std::chrono::seconds(1);
        }
    }

    // The tick changes the table (next times, finished tasks), so it holds
    // the lock exclusively for its whole walk.
    void checkTasks()
    {
        const int64_t now = TimeDate::getTimestampSeconds();
        ExclusiveLock lock(tableLock);
        for (auto it = table.begin(); it != table.end();) {
            Thread::setStopPoint();
            Task &task = it->second;
            bool done = false;
            if (now >= task.next) {
                UnstoppableGuard unstoppable;
                pool.pushTask(task.function);
                if (task.period > 0 && task.next <= std::numeric_limits<int64_t>::max() - task.period)
                    task.next += task.period;
                else
                    done = true; // handed over once; it must not run again
            }
            if (task.end > 0 && now >= task.end)
                done = true;
            if (done) {
                freeIds.push(it->first);
                it = table.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::map<size_t, Task> table;
    ThreadPool pool;
    SharedMutex tableLock;
    boost::lockfree::queue<size_t, boost::lockfree::capacity<kMaxTasks>> freeIds;
};

TaskSchedule::TaskSchedule() : m_impl(new TaskScheduleImpl) {}

TaskSchedule::~TaskSchedule() { delete m_impl; }

SdkError TaskSchedule::load(InitParam)
{
    if (!g_instance)
        g_instance = new TaskSchedule;
    return SdkError::Success;
}

void TaskSchedule::unload()
{
    delete g_instance; // stops and joins the tick, waits for running tasks
    g_instance = nullptr;
    UTILS_LOG(LogLevel::Debug, kSource).write("TaskSchedule unloaded.");
}

TaskSchedule *TaskSchedule::instance()
{
    if (!g_instance)
        UTILS_LOG(LogLevel::Error, kSource).write("please call TaskSchedule::load first!");
    return g_instance;
}

size_t TaskSchedule::addSingleShotTask(int64_t time, std::function<void()> &&function)
{
    return m_impl->add(function, time, 0, neverExpire);
}

size_t TaskSchedule::addPeriodicTask(int64_t start, int64_t period,
                                     std::function<void()> &&function, int64_t end)
{
    const int64_t now = TimeDate::getTimestampSeconds();
    if (now > start) {
        if (period <= 0) {
            // No period can ever bring start up to now.
            UTILS_LOG(LogLevel::Error, kSource)
                .printf("periodic task refused: period %lld and a start in the past.",
                        static_cast<long long>(period));
            return invalidTaskID;
        }
        // Whole periods until start is no longer earlier than now.
        const __int128 behind = static_cast<__int128>(now) - start;
        const __int128 periods = (behind + period - 1) / period;
        const __int128 caughtUp = start + periods * period;
        if (caughtUp > std::numeric_limits<int64_t>::max()) {
            UTILS_LOG(LogLevel::Error, kSource).write("periodic task refused: start out of range.");
            return invalidTaskID;
        }
        start = static_cast<int64_t>(caughtUp);
    }
    return m_impl->add(function, start, period, end);
}

bool TaskSchedule::removeTask(size_t id) { return m_impl->remove(id); }

} // namespace utils
