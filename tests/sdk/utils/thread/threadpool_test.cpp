#include "utils/thread/threadpool.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

static_assert(!std::is_copy_constructible_v<utils::ThreadPool>);
static_assert(!std::is_copy_assignable_v<utils::ThreadPool>);

TEST(ThreadPool, OneWorkerRunsInPushOrder)
{
    std::vector<int> order;
    std::mutex m;
    utils::ThreadPool pool(1);
    std::atomic<int> inside{0}, overlap{0};
    for (int i = 0; i < 20; ++i)
        pool.pushTask([&, i] {
            if (++inside > 1)
                ++overlap;
            std::this_thread::sleep_for(1ms);
            {
                std::lock_guard<std::mutex> lock(m);
                order.push_back(i);
            }
            --inside;
        });
    pool.waitAll();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(overlap.load(), 0);
}

TEST(ThreadPool, WaitAllRunsEverythingThenNothingMore)
{
    std::atomic<int> ran{0};
    utils::ThreadPool pool(4);
    const std::function<void()> task = [&] { ++ran; };
    for (int i = 0; i < 10; ++i)
        pool.pushTask(task);
    pool.waitAll();
    EXPECT_EQ(ran.load(), 10);
    pool.pushTask(task); // no workers any more
    pool.joinAll();      // nothing to do
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ran.load(), 10);
}

TEST(ThreadPool, DestructorWaitsForRunningTaskAndDropsQueued)
{
    std::atomic<bool> longDone{false};
    std::atomic<int> queuedRan{0};
    std::promise<void> started;
    {
        utils::ThreadPool pool(1);
        pool.pushTask([&] {
            started.set_value();
            std::this_thread::sleep_for(50ms);
            longDone = true;
        });
        for (int i = 0; i < 5; ++i)
            pool.pushTask([&] { ++queuedRan; });
        started.get_future().wait();
    }
    EXPECT_TRUE(longDone.load());
    EXPECT_EQ(queuedRan.load(), 0);
}

TEST(ThreadPool, ZeroThreadsAndBounds)
{
    std::atomic<int> ran{0};
    {
        utils::ThreadPool pool(0);
        pool.pushTask([&] { ++ran; });
        pool.joinAll();
    }
    EXPECT_EQ(ran.load(), 0);
    try {
        utils::ThreadPool tooMany(size_t(2147483648u));
        FAIL() << "accepted";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "thread pool size");
    }
    utils::ThreadPool byDefault;
    utils::ThreadPool moved(std::move(byDefault));
    moved.pushTask([&] { ++ran; });
    moved.joinAll();
    EXPECT_EQ(ran.load(), 1);
}

} // namespace
