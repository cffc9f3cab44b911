#pragma once

// Background jobs one at a time, each on a fresh run of one embedded thread,
// with the completion on the thread that owns the queue. The completion owns
// the job's result; a job the queue discards never produced one.

#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <cstdint>
#include <deque>
#include <functional>

struct TaskJob
{
    std::function<void *()> work;                         // on the queue's thread
    std::function<void(void *, bool, uint32_t)> done;     // on the owner's thread
    void *result = nullptr; // null when work threw
    bool failed = false;
    uint32_t elapsedMs = 0;
};

class TaskThread : public QThread
{
    Q_OBJECT
public:
    QElapsedTimer timer;
    TaskJob *job = nullptr; // not owned

signals:
    void resultReady(void *result, bool failed, unsigned long elapsedMs);

protected:
    void run() override;
};

class TaskQueue : public QObject
{
    Q_OBJECT
public:
    TaskQueue();
    // Discards waiting jobs, waits for the running one however long it takes,
    // and still completes it.
    ~TaskQueue() override;

    // Takes ownership of the job.
    void post(TaskJob *job);
    void post(std::function<void *()> work, std::function<void(void *, bool, uint32_t)> done);
    bool isIdle() const { return !running && pending.empty(); }
    // Runs both on the calling thread at once; uses nothing of this queue.
    void runNow(std::function<void *()> work, std::function<void(void *, bool, uint32_t)> done);

    TaskThread thread;
    std::deque<TaskJob *> pending; // owned, oldest first
    TaskJob *running = nullptr;    // owned

private:
    void startNext();
    void onThreadFinished();
    void complete();
};
