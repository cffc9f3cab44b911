// SharedMutex's shared, upgrade and exclusive modes and the hand-overs between
// them, over one state mutex and a condition variable per kind of waiter.

#include "utils/thread/shared_mutex.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "utils/log/utilslog.h"

namespace utils {

// The count and the flags are read and changed under stateMutex. Nothing records which thread
// holds what: the checks see counts alone, and a thread asking for a second shared hold can wait
// forever if a writer announces itself in between.
struct SharedMutexState {
    uint32_t uSharedCount = 0; // shared holders, the upgrade holder included
    bool bExclusive = false;
    bool bUpgrade = false;
    bool bExclusiveWaitingBlocked = false; // a writer announced itself
    std::mutex stateMutex;
    // Readers and upgrade requests both wait here, so it is woken with notify_all; a single
    // wake-up could go to a waiter whose condition still fails.
    std::condition_variable sharedCond;
    std::condition_variable exclusiveCond;
    std::condition_variable upgradeCond;
};

namespace {

constexpr const char *kSource = "thread/shared_mutex";

[[noreturn]] void assertionFailed(const char *text, int line)
{
    // Unlocking what is not held would corrupt the counts for every other
    // user of the lock; stop here, loudly.
    Logger(LogLevel::Error, "Utils", "(%s:%d) ", kSource, line).printf("assertion failed: %s", text);
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", kSource, line, text);
    std::abort();
}

} // namespace

// Precondition checks, reported with the field names as written here.
#define SM_CHECK(cond, text)                                                                       \
    do {                                                                                           \
        if (!(cond))                                                                               \
            assertionFailed(text, __LINE__);                                                       \
    } while (0)

// The SM_HELD macros expand to several statements, so they need braces under an if; they read the
// fields and so belong after stateMutex is taken.
#define SM_HELD_FREE(s)                                                                            \
    SM_CHECK(!s.bExclusive, "!bExclusive");                                                        \
    SM_CHECK(!s.bUpgrade, "!bUpgrade");                                                            \
    SM_CHECK(s.uSharedCount == 0, "uSharedCount == 0")
#define SM_HELD_EXCLUSIVE(s)                                                                       \
    SM_CHECK(s.bExclusive, "bExclusive");                                                          \
    SM_CHECK(s.uSharedCount == 0, "uSharedCount == 0");                                            \
    SM_CHECK(!s.bUpgrade, "!bUpgrade")
#define SM_HELD_SHARED(s)                                                                          \
    SM_CHECK(!s.bExclusive, "!bExclusive");                                                        \
    SM_CHECK(s.uSharedCount > 0, "uSharedCount>0")
#define SM_HELD_UPGRADE(s)                                                                         \
    SM_CHECK(!s.bExclusive, "!bExclusive");                                                        \
    SM_CHECK(s.bUpgrade, "bUpgrade");                                                              \
    SM_CHECK(s.uSharedCount > 0, "uSharedCount>0")

SharedMutex::SharedMutex() : m_state(new SharedMutexState) {}
// A copy gets a fresh, unlocked state; locks held on the source stay with the source.
SharedMutex::SharedMutex(const SharedMutex &) : m_state(new SharedMutexState) {}
SharedMutex::SharedMutex(SharedMutex &&other) noexcept : m_state(other.m_state)
{
    other.m_state = nullptr;
}
SharedMutex &SharedMutex::operator=(const SharedMutex &) { return *this; }

SharedMutex &SharedMutex::operator=(SharedMutex &&other) noexcept
{
    if (this != &other) {
        // Nobody may hold or wait on this mutex at this point, since its state is freed.
        delete m_state;
        m_state = other.m_state;
        other.m_state = nullptr;
    }
    return *this;
}

SharedMutex::~SharedMutex() { delete m_state; }

void SharedMutex::releaseWaiters()
{
    // One writer is enough, as only one can win, while all readers may enter together. A writer
    // that loses to a reader waits again and is notified when the count next returns to 0.
    m_state->exclusiveCond.notify_one();
    m_state->sharedCond.notify_all();
}

void SharedMutex::lockShared()
{
    // std waits are never stop points: a stop request cannot break a lock wait.
    SharedMutexState &s = *m_state;
    std::unique_lock<std::mutex> lk(s.stateMutex);
    s.sharedCond.wait(lk, [&] { return !s.bExclusive && !s.bExclusiveWaitingBlocked; });
    ++s.uSharedCount;
}

bool SharedMutex::tryLockShared()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    if (s.bExclusive || s.bExclusiveWaitingBlocked)
        return false;
    ++s.uSharedCount;
    return true;
}

void SharedMutex::unlockShared()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    SM_HELD_SHARED(s);
    // Only the step to 0 can let a waiter in: writers and the upgrader both wait for it.
    if (--s.uSharedCount == 0) {
        if (s.bUpgrade) {
            // The upgrader waits in unlockUpgradeAndLock: hand over directly.
            s.bUpgrade = false;
            // Set here, under stateMutex, and not left to the woken upgrader: otherwise a writer
            // could see count 0 and no exclusive holder and take the lock first. With an upgrader
            // and two readers the count goes from 3 to 2 in unlockUpgradeAndLock, then to 1 and 0
            // here.
            s.bExclusive = true;
            s.upgradeCond.notify_one();
        } else {
            s.bExclusiveWaitingBlocked = false;
        }
        releaseWaiters();
    }
}

void SharedMutex::lock()
{
    SharedMutexState &s = *m_state;
    std::unique_lock<std::mutex> lk(s.stateMutex);
    // While this is set, new shared and upgrade requests wait, so a steady flow of readers cannot
    // keep the count above 0.
    s.bExclusiveWaitingBlocked = true; // announced once, on entry
    s.exclusiveCond.wait(lk, [&] { return s.uSharedCount == 0 && !s.bExclusive; });
    s.bExclusive = true;
}

bool SharedMutex::tryLock()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    // A failed try leaves no announcement behind, so it does not hold up readers. The announcement
    // of another writer is not looked at, so a try can overtake that writer.
    if (s.uSharedCount != 0 || s.bExclusive)
        return false;
    s.bExclusive = true;
    return true;
}

void SharedMutex::unlock()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    SM_HELD_EXCLUSIVE(s);
    s.bExclusive = false;
    s.bExclusiveWaitingBlocked = false;
    SM_HELD_FREE(s);
    releaseWaiters();
}

void SharedMutex::lockUpgrade()
{
    SharedMutexState &s = *m_state;
    std::unique_lock<std::mutex> lk(s.stateMutex);
    // At most one upgrade holder exists, but it lives alongside readers: lockShared does not look
    // at bUpgrade.
    s.sharedCond.wait(
        lk, [&] { return !s.bExclusive && !s.bExclusiveWaitingBlocked && !s.bUpgrade; });
    ++s.uSharedCount;
    s.bUpgrade = true;
}

bool SharedMutex::tryLockUpgrade()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    if (s.bExclusive || s.bExclusiveWaitingBlocked || s.bUpgrade)
        return false;
    ++s.uSharedCount;
    s.bUpgrade = true;
    SM_HELD_UPGRADE(s);
    return true;
}

void SharedMutex::unlockUpgrade()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    s.bUpgrade = false;
    --s.uSharedCount;
    if (s.uSharedCount > 0) {
        s.sharedCond.notify_all(); // a new upgrade request may go ahead
    } else {
        s.bExclusiveWaitingBlocked = false;
        releaseWaiters();
    }
}

void SharedMutex::unlockUpgradeAndLock()
{
    SharedMutexState &s = *m_state;
    std::unique_lock<std::mutex> lk(s.stateMutex);
    SM_HELD_UPGRADE(s);
    // Gives up its own count first; waiting for 0 while still counted would never end. With no
    // other reader the wait returns at once and the flags are set below; otherwise the last reader
    // has set them already.
    --s.uSharedCount;
    // The last reader's unlockShared hands ownership over and sets the flags.
    s.upgradeCond.wait(lk, [&] { return s.uSharedCount == 0; });
    s.bUpgrade = false;
    s.bExclusive = true;
    SM_HELD_EXCLUSIVE(s);
}

bool SharedMutex::tryUnlockUpgradeAndLock()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    SM_HELD_UPGRADE(s);
    // A count of 1 is the caller itself. On false the upgrade hold is kept, and the caller must
    // still release it.
    if (s.bExclusive || s.bExclusiveWaitingBlocked || !s.bUpgrade || s.uSharedCount != 1)
        return false;
    s.uSharedCount = 0;
    s.bExclusive = true;
    s.bUpgrade = false;
    SM_HELD_EXCLUSIVE(s);
    return true;
}

void SharedMutex::unlockAndLockUpgrade()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    SM_HELD_EXCLUSIVE(s);
    // The whole change happens under stateMutex, so no writer can slip in between giving up the
    // exclusive hold and taking the upgrade one.
    s.bExclusive = false;
    s.bUpgrade = true;
    ++s.uSharedCount;
    s.bExclusiveWaitingBlocked = false;
    SM_HELD_UPGRADE(s);
    releaseWaiters();
}

void SharedMutex::unlockAndLockShared()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    SM_HELD_EXCLUSIVE(s);
    s.bExclusive = false;
    // The count rises from 0 to 1 before the waiters are woken, so a woken writer goes back to
    // waiting while readers may join.
    ++s.uSharedCount;
    s.bExclusiveWaitingBlocked = false;
    releaseWaiters();
}

void SharedMutex::unlockUpgradeAndLockShared()
{
    SharedMutexState &s = *m_state;
    std::lock_guard<std::mutex> lk(s.stateMutex);
    SM_HELD_UPGRADE(s);
    // The count stays as it is, because the upgrade holder was already counted as shared.
    s.bUpgrade = false;
    s.bExclusiveWaitingBlocked = false;
    releaseWaiters();
}

} // namespace utils
