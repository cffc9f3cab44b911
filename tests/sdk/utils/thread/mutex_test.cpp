#include "utils/thread/mutex.h"
#include "utils/thread/shared_mutex.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

bool finishesWithin(std::future<void> &f, std::chrono::milliseconds wait)
{
    return f.wait_for(wait) == std::future_status::ready;
}

bool otherThread(std::function<bool()> f)
{
    return std::async(std::launch::async, f).get();
}

TEST(Mutex, RecursiveAndIndependentCopies)
{
    utils::Mutex m;
    m.lock();
    m.lock();
    m.lock();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(otherThread([&] { return m.tryLock(); }));
        m.unlock();
    }
    EXPECT_TRUE(otherThread([&] {
        const bool ok = m.tryLock();
        if (ok)
            m.unlock();
        return ok;
    }));

    m.lock();
    utils::Mutex copy(m); // a new, unlocked mutex
    EXPECT_TRUE(otherThread([&] {
        const bool ok = copy.tryLock();
        if (ok)
            copy.unlock();
        return ok;
    }));
    m.unlock();
}

TEST(SharedMutex, WriterAnnouncementHoldsBackNewReaders)
{
    utils::SharedMutex m;
    m.lockShared();
    m.lockShared();
    std::atomic<bool> writerIn{false}, readerIn{false};
    auto writer = std::async(std::launch::async, [&] {
        m.lock();
        writerIn = true;
        std::this_thread::sleep_for(20ms);
        writerIn = false;
        m.unlock();
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(writerIn.load());
    EXPECT_FALSE(otherThread([&] { return m.tryLockShared(); }));
    EXPECT_FALSE(m.tryLock());
    auto reader = std::async(std::launch::async, [&] {
        m.lockShared();
        readerIn = true;
        const bool clash = writerIn.load();
        m.unlockShared();
        return clash;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(readerIn.load()); // waits behind the announced writer
    m.unlockShared();
    m.unlockShared();
    EXPECT_TRUE(finishesWithin(writer, 2000ms));
    EXPECT_FALSE(reader.get()); // never inside together with the writer
    EXPECT_TRUE(m.tryLock());
    m.unlock();
}

TEST(SharedMutex, UpgradeCoexistsWithReadersAndIsExclusiveAmongUpgrades)
{
    utils::SharedMutex m;
    m.lockUpgrade();
    EXPECT_TRUE(otherThread([&] {
        const bool ok = m.tryLockShared();
        if (ok)
            m.unlockShared();
        return ok;
    }));
    EXPECT_FALSE(otherThread([&] { return m.tryLockUpgrade(); }));
    std::atomic<bool> second{false};
    auto other = std::async(std::launch::async, [&] {
        m.lockUpgrade();
        second = true;
        m.unlockUpgrade();
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(second.load());
    m.unlockUpgrade();
    other.get();
    EXPECT_TRUE(second.load());
}

TEST(SharedMutex, UpgradeHandOffSkipsWaitingWriters)
{
    utils::SharedMutex m;
    m.lockUpgrade();
    std::promise<void> readerHolds, readerRelease;
    auto reader = std::async(std::launch::async, [&] {
        m.lockShared();
        readerHolds.set_value();
        readerRelease.get_future().wait();
        m.unlockShared();
    });
    readerHolds.get_future().wait();
    EXPECT_FALSE(m.tryUnlockUpgradeAndLock()); // another reader: unchanged
    EXPECT_FALSE(otherThread([&] { return m.tryLockUpgrade(); })); // still upgrade-held

    std::atomic<int> order{0};
    std::atomic<int> upgraderAt{0}, writerAt{0};
    auto upgrader = std::async(std::launch::async, [&] {
        m.unlockUpgradeAndLock();
        upgraderAt = ++order;
        std::this_thread::sleep_for(20ms);
        m.unlock();
    });
    std::this_thread::sleep_for(20ms);
    auto writer = std::async(std::launch::async, [&] {
        m.lock();
        writerAt = ++order;
        m.unlock();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(order.load(), 0);
    readerRelease.set_value();
    reader.get();
    upgrader.get();
    writer.get();
    EXPECT_EQ(upgraderAt.load(), 1);
    EXPECT_EQ(writerAt.load(), 2);
}

TEST(SharedMutex, DowngradesLetReadersIn)
{
    utils::SharedMutex m;
    m.lock();
    std::atomic<bool> readerIn{false};
    auto reader = std::async(std::launch::async, [&] {
        m.lockShared();
        readerIn = true;
        m.unlockShared();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(readerIn.load());
    m.unlockAndLockShared(); // caller keeps a shared hold
    reader.get();
    EXPECT_TRUE(readerIn.load());
    EXPECT_FALSE(m.tryLock());
    m.unlockShared();

    m.lock();
    m.unlockAndLockUpgrade();
    EXPECT_TRUE(m.tryUnlockUpgradeAndLock());
    m.unlock();

    m.lockUpgrade();
    m.unlockUpgradeAndLockShared();
    EXPECT_TRUE(m.tryLockUpgrade()); // the upgrade slot is free again
    m.unlockUpgrade();
    m.unlockShared();
    EXPECT_TRUE(m.tryLock());
    m.unlock();
}

TEST(SharedMutexDeathTest, UnlockingAFreeLockIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            utils::SharedMutex m;
            m.unlockShared();
        },
        "assertion failed: uSharedCount>0");
    EXPECT_DEATH(
        {
            utils::SharedMutex m;
            m.unlock();
        },
        "assertion failed: bExclusive");
}

} // namespace
