// One Mersenne twister behind a mutex serves every thread; reals come from
// generate_canonical with the type's full mantissa (24 or 53 bits).

#include "utils/random/random.h"

#include <mutex>
#include <random>

namespace utils::random {

namespace {

struct Engine
{
    std::mutex lock;
    std::mt19937 twister {std::random_device {}()};
};

// Built while the library loads; lives until it unloads.
Engine g_engine;

template <typename T> T drawInt(T lo, T hi)
{
    std::uniform_int_distribution<T> dist(lo, hi);
    std::lock_guard<std::mutex> guard(g_engine.lock);
    return dist(g_engine.twister);
}

template <typename T, int Bits> T drawReal(T lo, T hi)
{
    T u;
    {
        std::lock_guard<std::mutex> guard(g_engine.lock);
        u = std::generate_canonical<T, Bits>(g_engine.twister);
    }
    return lo + u * (hi - lo);
}

} // namespace

short rand(short lo, short hi) { return drawInt(lo, hi); }
unsigned short rand(unsigned short lo, unsigned short hi) { return drawInt(lo, hi); }
int rand(int lo, int hi) { return drawInt(lo, hi); }
unsigned int rand(unsigned int lo, unsigned int hi) { return drawInt(lo, hi); }
long long rand(long long lo, long long hi) { return drawInt(lo, hi); }
unsigned long long rand(unsigned long long lo, unsigned long long hi) { return drawInt(lo, hi); }
float rand(float lo, float hi) { return drawReal<float, 24>(lo, hi); }
double rand(double lo, double hi) { return drawReal<double, 53>(lo, hi); }

} // namespace utils::random
