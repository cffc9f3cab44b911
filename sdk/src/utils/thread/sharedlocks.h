/*
 * Takes the SharedMutex in the constructor and releases it in the destructor, so leaving a scope
 * by return or exception gives the lock back.
 */
#pragma once

// Scoped ownership of a utils::SharedMutex, shared or exclusive.
#include "utils/thread/shared_mutex.h"

namespace utils {

class SharedLockGuard {
public:
    explicit SharedLockGuard(SharedMutex &m) : m_mutex(m) { m_mutex.lockShared(); }
    ~SharedLockGuard() { m_mutex.unlockShared(); }
    // A copy would release one hold twice.
    SharedLockGuard(const SharedLockGuard &) = delete;
    SharedLockGuard &operator=(const SharedLockGuard &) = delete;

private:
    // Must outlive the guard.
    SharedMutex &m_mutex;
};

class ExclusiveLockGuard {
public:
    explicit ExclusiveLockGuard(SharedMutex &m) : m_mutex(m) { m_mutex.lock(); }
    ~ExclusiveLockGuard() { m_mutex.unlock(); }
    ExclusiveLockGuard(const ExclusiveLockGuard &) = delete;
    ExclusiveLockGuard &operator=(const ExclusiveLockGuard &) = delete;

private:
    SharedMutex &m_mutex;
};

} // namespace utils
