#pragma once

// Runs tasks on a fixed set of worker threads; the task schedule hands its
// due tasks to one.

#include <cstddef>
#include <functional>

#include "utils/thread/noncopyable.h"
#include "utils/utils_global.h"

namespace utils {

struct ThreadPoolImpl;

// Destroying the pool drops tasks that have not begun. One owner: movable,
// not copyable.
class UTILS_API ThreadPool : public NonCopyable {
public:
    ThreadPool();
    explicit ThreadPool(size_t threads);
    ThreadPool(ThreadPool &&other) noexcept;
    ThreadPool &operator=(ThreadPool &&other) noexcept;
    ~ThreadPool();

    void pushTask(std::function<void()> &&task);
    void pushTask(const std::function<void()> &task);
    void joinAll();
    void waitAll();

private:
    void destroy();

    ThreadPoolImpl *m_impl;
};

} // namespace utils
