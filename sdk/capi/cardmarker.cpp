// The per-card state: construction and the life of the list thread.

#include "capi/cardmarker.h"

#include "executor/executor.h"

CardMarker::CardMarker() : pens(32)
{
    pens.resize(256);
    for (uint32_t i = 0; i < 2; ++i) {
        ListStore &l = lists[i];
        l.number = i;
        l.autoChangePos = -1;
    }
}

CardMarker::~CardMarker()
{
    stopThread();
}

uint32_t CardMarker::cmdSize()
{
    return executor && executor->getProtVer() == 5 ? 12 : 18;
}

void CardMarker::startThread()
{
    std::lock_guard<std::mutex> lock(mutex);
    stop = false;
    thread = std::make_shared<utils::ThreadMaker<void>>([this] { executeListCore(); });
    thread->start();
}

void CardMarker::stopThread()
{
    pause = false;
    stop = true;
    loop = false;
    if (!thread)
        return;
    thread->stop();
    {
        std::lock_guard<std::mutex> lock(mutex);
        cond.notify_all();
    }
    thread->join();
    thread.reset();
}

void CardMarker::executeListCore()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!utils::Thread::shouldStop()) {
        cond.wait(lock);
    }
}
