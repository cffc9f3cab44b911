// ThreadPool over Boost.Asio's thread_pool, which already queues and runs the
// tasks; this file adds the ownership and the join and wait rules.

#include "utils/thread/threadpool.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "utils/thread/thread.h"

namespace utils {

struct ThreadPoolImpl {
    explicit ThreadPoolImpl(size_t n) : pool(n), threads(n) {}
    boost::asio::thread_pool pool;
    size_t threads; // 0 once joined: later tasks queue and never run
};

ThreadPool::ThreadPool() : ThreadPool(Thread::hardwareConcurrency()) {}

ThreadPool::ThreadPool(size_t threads) : m_impl(new ThreadPoolImpl(threads)) {}

ThreadPool::ThreadPool(ThreadPool &&other) noexcept : m_impl(other.m_impl)
{
    other.m_impl = nullptr;
}

ThreadPool &ThreadPool::operator=(ThreadPool &&other) noexcept
{
    if (this != &other) {
        destroy();
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

ThreadPool::~ThreadPool() { destroy(); }

void ThreadPool::destroy()
{
    if (!m_impl)
        return;
    m_impl->pool.stop();
    if (m_impl->threads > 0)
        m_impl->pool.join();
    delete m_impl;
    m_impl = nullptr;
}

void ThreadPool::pushTask(std::function<void()> &&task)
{
    boost::asio::post(m_impl->pool, std::move(task));
}

void ThreadPool::pushTask(const std::function<void()> &task) { boost::asio::post(m_impl->pool, task); }

void ThreadPool::joinAll()
{
    if (m_impl->threads == 0)
        return;
    m_impl->pool.join();
    m_impl->threads = 0;
}

void ThreadPool::waitAll()
{
    m_impl->pool.wait();
    m_impl->threads = 0;
}

} // namespace utils
