#pragma once

// The largest single request made to the C allocator while a watch lives,
// on any thread of the test program: what a test says about "before any
// allocation larger than ...". The toolkit's images, lists and operator new
// all end in malloc, calloc or realloc, which this header defines for the
// whole program in front of the C library's own, so it is included by ONE
// source of a test program. Under a sanitizer, which brings its own
// allocator, it defines nothing and watches are unavailable.
//
//     allocationwatch::Watch watch;
//     ... the code under test ...
//     EXPECT_LT(watch.largest(), limit);

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VT_ALLOCATION_WATCH 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VT_ALLOCATION_WATCH 0
#endif
#endif
#ifndef VT_ALLOCATION_WATCH
#define VT_ALLOCATION_WATCH 1
#endif

namespace allocationwatch {

inline std::atomic<bool> g_armed{false};
inline std::atomic<std::size_t> g_largest{0};

inline void note(std::size_t bytes)
{
    if (!g_armed.load(std::memory_order_relaxed))
        return;
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (bytes > seen && !g_largest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
}

// One at a time.
class Watch
{
public:
    Watch()
    {
        g_largest = 0;
        g_armed = true;
    }
    ~Watch() { g_armed = false; }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
    std::size_t largest() const { return g_largest.load(); }
    static constexpr bool available = VT_ALLOCATION_WATCH != 0;
};

} // namespace allocationwatch

#if VT_ALLOCATION_WATCH
#include <cstdlib>

// The C library's own entry points, which stay exported beside malloc.
extern "C" {
void *__libc_malloc(std::size_t) noexcept;
void *__libc_calloc(std::size_t, std::size_t) noexcept;
void *__libc_realloc(void *, std::size_t) noexcept;

void *malloc(std::size_t bytes) noexcept
{
    allocationwatch::note(bytes);
    return __libc_malloc(bytes);
}

void *calloc(std::size_t count, std::size_t size) noexcept
{
    allocationwatch::note(count * size);
    return __libc_calloc(count, size);
}

void *realloc(void *old, std::size_t bytes) noexcept
{
    allocationwatch::note(bytes);
    return __libc_realloc(old, bytes);
}
}
#endif
