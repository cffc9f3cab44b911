// Thread over boost::thread, whose interruption points are its stop points;
// also the forced terminate(), which parks the cancelled thread's handle.

#include "utils/thread/thread.h"

#include <atomic>
#include <cxxabi.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/chrono.hpp>
#include <boost/exception_ptr.hpp>
#include <boost/thread/thread.hpp>

#include "utils/log/utilslog.h"
#include "utils/time/timer.h"

namespace utils {

namespace {

constexpr const char *kSource = "thread/thread";

// Boost keeps the per-thread stop state; only library threads have it.
boost::detail::thread_data_base *stopState() { return boost::detail::get_current_thread_data(); }

void setStopPointsEnabled(bool enable)
{
    if (auto *data = stopState())
        data->interrupt_enabled = enable;
}

} // namespace

struct ThreadImpl {
    boost::thread thread;
    std::atomic<unsigned> id{0};
    std::atomic<bool> running{false};
    std::atomic<bool> terminated{false};
};

Thread::Thread() : m_impl(new ThreadImpl) {}

Thread::~Thread()
{
    Thread::stopAndJoin();
    delete m_impl;
}

Thread &Thread::operator=(Thread &&other) noexcept
{
    swap(other);
    return *this;
}

void Thread::swap(Thread &other) noexcept { std::swap(m_impl, other.m_impl); }

SdkError Thread::start()
{
    if (m_impl->thread.joinable())
        m_impl->thread.detach();
    m_impl->terminated = false;
    m_impl->thread = boost::thread([this] { wapper(); });
    return SdkError::Success;
}

bool Thread::beforeThreadStart() { return true; }
void Thread::afterThreadStop() {}

void Thread::wapper()
{
    ThreadImpl *impl = m_impl;
    try {
        if (!beforeThreadStart())
            return;
        impl->running = true;
        impl->id = threadID();
        // Runs however run() is left, also while an exception travels.
        struct ExitStep {
            Thread *self;
            ThreadImpl *impl;
            ~ExitStep()
            {
                if (impl->terminated)
                    return; // killed: the fields keep what they showed
                impl->id = 0;
                impl->running = false;
                self->afterThreadStop();
            }
        } exitStep{this, impl};
        run();
    } catch (const boost::thread_interrupted &) {
        UTILS_LOG(LogLevel::Debug, kSource).write("thread exited normally by reached an exit point.");
    } catch (const abi::__forced_unwind &) {
        throw; // terminate(): the system is taking the thread down
    } catch (...) {
        UTILS_LOG(LogLevel::Warning, kSource)
            .write("thread exit accidentally due to an internal exception.");
        throw;
    }
}

void Thread::stop()
{
    if (m_impl->thread.joinable())
        m_impl->thread.interrupt();
}

bool Thread::joinable() const { return m_impl && m_impl->thread.joinable(); }

bool Thread::join() const
{
    if (!joinable())
        return false;
    try {
        m_impl->thread.join();
        return true;
    } catch (...) {
        return false; // joining itself, or stopped while waiting
    }
}

void Thread::stopAndJoin()
{
    if (!m_impl || !m_impl->thread.joinable())
        return;
    try {
        m_impl->thread.interrupt();
        m_impl->thread.join();
    } catch (...) {
    }
}

void Thread::terminate()
{
    UTILS_LOG(LogLevel::Warning, kSource)
        .write("It's dangerous to terminate a thread, I hope you know what you are doing.");
    if (!m_impl->thread.joinable())
        return;
    m_impl->terminated = true;
    pthread_cancel(m_impl->thread.native_handle());
    // A cancelled thread never reports itself done to Boost, so joining it
    // would wait forever; and Boost's per-thread record must outlive the
    // thread's own clean-up. Park the handle for good: a terminated thread is
    // a small, deliberate leak.
    new boost::thread(std::move(m_impl->thread));
}

void Thread::detach()
{
    if (m_impl->thread.joinable())
        m_impl->thread.detach();
}

bool Thread::isRunning() const { return m_impl->running; }
unsigned Thread::id() const { return m_impl->id; }

void Thread::sleep(unsigned milliseconds) { Timer::sleep(milliseconds); }

void Thread::stoppableSleep(unsigned milliseconds)
{
    if (!stopState()) {
        Timer::sleep(milliseconds); // no stop request can reach this thread
        return;
    }
    boost::this_thread::sleep_until(boost::chrono::steady_clock::now()
                                    + boost::chrono::milliseconds(milliseconds));
}

void Thread::setStopPoint() { boost::this_thread::interruption_point(); }

bool Thread::shouldStop() { return boost::this_thread::interruption_requested(); }

bool Thread::isStopPointEnabled() { return boost::this_thread::interruption_enabled(); }

// The kernel's id of the thread, as tools like top and gdb show it.
unsigned Thread::threadID() { return static_cast<unsigned>(::syscall(SYS_gettid)); }

unsigned Thread::hardwareConcurrency() { return boost::thread::hardware_concurrency(); }

unsigned Thread::physicalConcurrency() { return boost::thread::physical_concurrency(); }

void Thread::rethrowException() { boost::rethrow_exception(boost::current_exception()); }

void Thread::enableStopPoint(bool enable) const { setStopPointsEnabled(enable); }

UnstoppableGuard::UnstoppableGuard() : wasEnabled(Thread::isStopPointEnabled())
{
    if (wasEnabled)
        setStopPointsEnabled(false);
}

UnstoppableGuard::~UnstoppableGuard() { setStopPointsEnabled(wasEnabled); }

StoppableGuard::StoppableGuard(const UnstoppableGuard &guard)
{
    if (guard.wasEnabled)
        setStopPointsEnabled(true);
}

StoppableGuard::~StoppableGuard() { setStopPointsEnabled(false); }

} // namespace utils
