// Bookkeeping only, as Linux timers need no loading or resolution change: the
// loaded flag and the fine-resolution request count, under a mutex.

#include "platform/timerfunctions.h"

#include <mutex>

namespace {
bool g_linked = false;
std::mutex g_resolutionMutex;
int g_requests = 0;
}

void loadTimerLibrary()
{
    g_linked = true;
}

void unloadTimerLibrary()
{
    g_linked = false;
}

bool timerLibraryLoaded()
{
    return g_linked;
}

void useFineTimerResolution(bool enable)
{
    std::lock_guard<std::mutex> guard(g_resolutionMutex);
    if (enable)
        ++g_requests;
    else if (g_requests > 0)
        --g_requests;
}

int fineTimerResolutionRequests()
{
    std::lock_guard<std::mutex> guard(g_resolutionMutex);
    return g_requests;
}
