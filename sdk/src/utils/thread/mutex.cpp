// Mutex over std::recursive_mutex, with the copy and move rules that let
// classes holding one stay copyable.

#include "utils/thread/mutex.h"

#include <mutex>

namespace utils {

struct MutexImpl {
    std::recursive_mutex mutex;
};

Mutex::Mutex() : m_impl(new MutexImpl) {}
Mutex::Mutex(const Mutex &) : m_impl(new MutexImpl) {}
Mutex::Mutex(Mutex &&other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }
Mutex &Mutex::operator=(const Mutex &) { return *this; }

Mutex &Mutex::operator=(Mutex &&other) noexcept
{
    if (this != &other) {
        delete m_impl;
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

Mutex::~Mutex() { delete m_impl; }

void Mutex::lock() { m_impl->mutex.lock(); }
bool Mutex::tryLock() { return m_impl->mutex.try_lock(); }
void Mutex::unlock() { m_impl->mutex.unlock(); }

} // namespace utils
