// The task queue: one job at a time, completions on the owner's thread.

#include "vision/tasks/taskqueue.h"

#include <QDebug>

#include <stdexcept>

void TaskThread::run()
{
    timer.restart();
    try {
        // An empty work function takes the same path as one that throws: the catch below records a
        // failed job with a null result, and no exception leaves the thread.
        if (!job->work)
            throw std::bad_function_call();
        job->result = job->work();
        job->failed = false;
        job->elapsedMs = uint32_t(timer.elapsed());
        emit resultReady(job->result, false, job->elapsedMs);
    } catch (...) {
        job->result = nullptr;
        job->failed = true;
        job->elapsedMs = uint32_t(timer.elapsed());
        emit resultReady(nullptr, true, job->elapsedMs);
    }
}

TaskQueue::TaskQueue()
{
    // Automatic: the thread emits finished from itself, so the handler is
    // queued to the owner's thread.
    connect(&thread, &QThread::finished, this, &TaskQueue::onThreadFinished);
}

TaskQueue::~TaskQueue()
{
    // Waiting jobs are deleted without their done being called.
    for (TaskJob *job : pending)
        delete job;
    pending.clear();
    thread.wait(QDeadlineTimer(QDeadlineTimer::Forever));
    // The queued finished handler can no longer be relied on during destruction, so the last job
    // is completed here; if it was already handled, running is null and this does nothing.
    complete();
}

void TaskQueue::post(TaskJob *job)
{
    pending.push_back(job);
    // With a job running, the new one just waits; onThreadFinished picks it up later.
    if (!running)
        startNext();
}

void TaskQueue::post(std::function<void *()> work, std::function<void(void *, bool, uint32_t)> done)
{
    auto *job = new TaskJob;
    job->work = std::move(work);
    job->done = std::move(done);
    post(job);
}

void TaskQueue::startNext()
{
    if (running || pending.empty())
        return;
    running = pending.front();
    pending.pop_front();
    // Set before the start, because run() reads the job from this field.
    thread.job = running;
    thread.start(QThread::InheritPriority);
}

void TaskQueue::complete()
{
    if (!running)
        return;
    TaskJob *job = running;
    try {
        if (!job->done)
            throw std::bad_function_call();
        // running is still set here, so a post() made from inside done only appends to pending;
        // onThreadFinished starts it afterwards.
        job->done(job->result, job->failed, job->elapsedMs);
    } catch (...) {
        // Swallowed so that the job is still deleted and the queue moves on to the next one.
        qDebug() << "TaskQueue: caught exception in callback";
    }
    delete job;
    running = nullptr;
}

void TaskQueue::onThreadFinished()
{
    // complete() has to come first: it clears running, and startNext() returns at once while that
    // is set.
    complete();
    startNext();
}

void TaskQueue::runNow(std::function<void *()> work, std::function<void(void *, bool, uint32_t)> done)
{
    QElapsedTimer timer;
    timer.start();
    void *result = nullptr;
    bool failed = false;
    uint32_t elapsed = 0;
    try {
        if (!work)
            throw std::bad_function_call();
        result = work();
        elapsed = uint32_t(timer.elapsed());
    } catch (...) {
        failed = true;
        result = nullptr;
        // A failure reports 0 ms here, whereas run() reports the time up to the throw.
        elapsed = 0;
    }
    try {
        if (!done)
            throw std::bad_function_call();
        // Runs after a failed work too, with a null result and failed set.
        done(result, failed, elapsed);
    } catch (...) {
    }
    // Both callbacks go before returning, with what they captured.
    work = nullptr;
    done = nullptr;
}
