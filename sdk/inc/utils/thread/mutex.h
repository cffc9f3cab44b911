#pragma once

// The SDK's exported recursive lock; the standard mutex stays behind a
// pointer so that the library interface names no standard-library lock.

#include "utils/utils_global.h"

namespace utils {

struct MutexImpl;

// A recursive mutex. A copy is a new, independent mutex; assigning a copy
// changes nothing.
class UTILS_API Mutex {
public:
    Mutex();
    Mutex(const Mutex &other);
    Mutex(Mutex &&other) noexcept;
    Mutex &operator=(const Mutex &other);
    Mutex &operator=(Mutex &&other) noexcept;
    ~Mutex();

    void lock();
    bool tryLock();
    void unlock();

private:
    MutexImpl *m_impl;
};

} // namespace utils
