#pragma once

// The SDK's reader-writer lock, for tables many threads read and few change
// (log services, library loader, state machines, the task schedule).

#include "utils/utils_global.h"

namespace utils {

struct SharedMutexState;

// Reader-writer lock with an upgrade ownership that can become exclusive
// without another writer getting in between. A writer announces itself on
// lock, so later readers wait. Not recursive in any mode.
class UTILS_API SharedMutex {
public:
    SharedMutex();
    SharedMutex(const SharedMutex &other);
    SharedMutex(SharedMutex &&other) noexcept;
    SharedMutex &operator=(const SharedMutex &other);
    SharedMutex &operator=(SharedMutex &&other) noexcept;
    ~SharedMutex();

    void lockShared();
    bool tryLockShared();
    void unlockShared();

    void lock();
    bool tryLock();
    void unlock();

    void lockUpgrade();
    bool tryLockUpgrade();
    void unlockUpgrade();

    void unlockUpgradeAndLock();
    bool tryUnlockUpgradeAndLock();
    void unlockAndLockUpgrade();
    void unlockAndLockShared();
    void unlockUpgradeAndLockShared();

private:
    void releaseWaiters();

    SharedMutexState *m_state;
};

} // namespace utils
