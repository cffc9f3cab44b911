#pragma once

// Base of the SDK's worker threads, which stop when asked at points of their
// choosing; a form that runs a function, and guards that hold stops off.

#include <cstdint>
#include <functional>
#include <utility>

#include "utils/error/sdkerror.h"
#include "utils/thread/noncopyable.h"
#include "utils/utils_global.h"

namespace utils {

struct ThreadImpl;

// stop() asks the body to end; it ends at the next stop point (setStopPoint,
// stoppableSleep, or a join it waits in).
class UTILS_API Thread : public NonCopyable {
public:
    Thread();
    virtual ~Thread();
    Thread &operator=(Thread &&other) noexcept;

    virtual SdkError start();
    virtual bool beforeThreadStart();
    virtual void run() = 0;
    virtual void afterThreadStop();
    virtual void stop();
    virtual bool joinable() const;
    virtual bool join() const;
    virtual void stopAndJoin();
    virtual void terminate();

    void detach();
    bool isRunning() const;
    unsigned id() const;
    void swap(Thread &other) noexcept;

    static void sleep(unsigned milliseconds);
    static void stoppableSleep(unsigned milliseconds);
    static void setStopPoint();
    static bool shouldStop();
    static bool isStopPointEnabled();
    static unsigned threadID();
    static unsigned hardwareConcurrency();
    static unsigned physicalConcurrency();
    [[noreturn]] static void rethrowException();

protected:
    void enableStopPoint(bool enable) const;

private:
    void wapper();

    ThreadImpl *m_impl;
};

// A thread whose body is a function; keeps its result.
template <class T>
class ThreadMaker : public Thread {
public:
    explicit ThreadMaker(std::function<T()> body) : m_body(std::move(body)) {}
    ~ThreadMaker() override { stopAndJoin(); }
    const T &result() const { return m_result; }

protected:
    void run() override { m_result = m_body(); }

private:
    std::function<T()> m_body;
    T m_result{};
};

template <>
class ThreadMaker<void> : public Thread {
public:
    explicit ThreadMaker(std::function<void()> body) : m_body(std::move(body)) {}
    ~ThreadMaker() override { stopAndJoin(); }

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Switches the calling thread's stop points off for its lifetime.
struct UTILS_API UnstoppableGuard {
    UnstoppableGuard();
    ~UnstoppableGuard();
    UnstoppableGuard(const UnstoppableGuard &) = delete;
    UnstoppableGuard &operator=(const UnstoppableGuard &) = delete;

    bool wasEnabled;
};

// Inside an UnstoppableGuard: switches stop points back on for its lifetime,
// if the guard found them on.
struct UTILS_API StoppableGuard {
    explicit StoppableGuard(const UnstoppableGuard &guard);
    ~StoppableGuard();
    StoppableGuard(const StoppableGuard &) = delete;
    StoppableGuard &operator=(const StoppableGuard &) = delete;
};

} // namespace utils
