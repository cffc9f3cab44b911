/*
 * Checks a task queue that runs each job's work on a background thread and its completion on the
 * owner's thread, one job after another. Work returns an untyped pointer, and the completion
 * receives it with a failure flag and an elapsed time, taking over whatever was allocated.
 * Completions need the owner's event loop, so tests post first and then process events until the
 * queue is idle. Destruction, immediate runs, cancellation and the program-wide queue are covered
 * as well.
 */
#include "vision/tasks/taskqueue.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"
#include "vision/tasks/cancellable.h"
#include "vision/tasks/programtaskqueue.h"

#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// What ran where, in order.
struct Journal
{
    void add(const QString &what)
    {
        QMutexLocker lock(&mutex);
        // The tag compares with the thread that built the journal, so a journal must be created on
        // the owner's thread.
        entries << what + (QThread::currentThread() == main ? "@main" : "@bg");
    }
    QStringList all() const
    {
        QMutexLocker lock(&mutex);
        return entries;
    }
    QThread *main = QThread::currentThread();
    mutable QMutex mutex;
    QStringList entries;
};

// Counts living instances in a counter owned by the test, so a leaked or discarded object shows up
// as a number after it should be gone.
struct Counted
{
    explicit Counted(std::atomic<int> &alive) : alive(alive) { ++alive; }
    ~Counted() { --alive; }
    std::atomic<int> &alive;
};

} // namespace

TEST(TaskQueue, RunsJobsInOrderWithCompletionsOnTheOwnersThread)
{
    TaskQueue queue;
    Journal journal;
    std::atomic<int> signalled{0};
    // A direct connection runs the lambda on the emitting thread, without waiting for the event
    // loop; hence the atomic counter.
    QObject::connect(&queue.thread, &TaskThread::resultReady, &queue.thread,
                     [&](void *, bool, unsigned long) { ++signalled; }, Qt::DirectConnection);
    // The index is captured by value because the jobs run after the loop has ended; a reference to
    // i would dangle.
    for (int i = 1; i <= 3; ++i)
        queue.post([&, i]() -> void * { journal.add(QString("work %1").arg(i)); return new int(i); },
                   [&, i](void *result, bool failed, uint32_t) {
                       std::unique_ptr<int> value(static_cast<int *>(result));
                       journal.add(QString("done %1 %2 %3").arg(i).arg(*value).arg(failed));
                   });
    // Even if the first work has already returned, its completion still waits for this thread's
    // event loop, so the queue cannot be idle yet.
    EXPECT_FALSE(queue.isIdle());
    ASSERT_TRUE(processUntil([&] { return queue.isIdle(); }, kHangMs));
    // "work 2" comes after "done 1": the next work does not start until the previous completion
    // has run.
    EXPECT_EQ(journal.all(), (QStringList{"work 1@bg", "done 1 1 0@main", "work 2@bg", "done 2 2 0@main",
                                          "work 3@bg", "done 3 3 0@main"}));
    EXPECT_EQ(signalled.load(), 3);
}

TEST(TaskQueue, ThrowingCallbacksEndOnlyTheirOwnJob)
{
    TaskQueue queue;
    LogCapture log;
    QStringList seen;
    // Work that throws and work that is empty both reach their completion with a null result and
    // the failed flag set, printed as "1 1".
    queue.post([]() -> void * { throw std::runtime_error("no camera"); },
               [&](void *result, bool failed, uint32_t) {
                   seen << QString("threw: %1 %2").arg(result == nullptr).arg(failed);
               });
    queue.post(nullptr, [&](void *result, bool failed, uint32_t) {
        seen << QString("empty work: %1 %2").arg(result == nullptr).arg(failed);
    });
    queue.post([]() -> void * { return nullptr; },
               [&](void *, bool, uint32_t) {
                   seen << "throwing done";
                   throw 7;
               });
    queue.post([]() -> void * { return nullptr; }, nullptr);
    // This work returns null normally and reports "last 0", so a null result alone does not mean
    // failure.
    queue.post([]() -> void * { return nullptr; }, [&](void *, bool failed, uint32_t) {
        seen << QString("last %1").arg(failed);
    });
    ASSERT_TRUE(processUntil([&] { return queue.isIdle(); }, kHangMs));
    EXPECT_EQ(seen, (QStringList{"threw: 1 1", "empty work: 1 1", "throwing done", "last 0"}));
    EXPECT_EQ(log.lines().filter("TaskQueue: caught exception in callback").size(), 2);
}

TEST(TaskQueue, DestructionDiscardsWaitingJobsAndCompletesTheRunningOne)
{
    // These outlive the inner block because the running job's completion is called while the queue
    // is being destroyed and still writes to them.
    std::atomic<int> alive{0};
    std::atomic<bool> release{false}, working{false};
    QStringList completed;
    {
        TaskQueue queue;
        queue.post(
            [&]() -> void * {
                working = true;
                while (!release)
                    QThread::msleep(1);
                return new int(42);
            },
            [&](void *result, bool failed, uint32_t) {
                std::unique_ptr<int> value(static_cast<int *>(result));
                completed << QString("running %1 %2").arg(value ? *value : -1).arg(failed);
            });
        for (int i = 0; i < 2; ++i) {
            // After each pass only the job's two callbacks hold the object, so the count of 2
            // falls to 0 only when the queue drops both waiting jobs.
            auto keep = std::make_shared<Counted>(alive);
            queue.post([keep]() -> void * { return nullptr; },
                       [&, keep](void *, bool, uint32_t) { completed << "waiting"; });
        }
        EXPECT_EQ(alive.load(), 2);
        // The first job has to be running before the queue goes; otherwise it could be among the
        // waiting ones.
        ASSERT_TRUE(pollUntil([&] { return working.load(); }, kHangMs));
        // This thread will be blocked in the queue's destructor, so another one must open the
        // gate. Its last access to release is the store itself, and the work cannot return before
        // that, so the variable is still alive.
        std::thread opener([&] {
            QThread::msleep(30);
            release = true;
        });
        opener.detach();
    } // blocks until the running work returns
    EXPECT_EQ(alive.load(), 0);
    EXPECT_EQ(completed, QStringList{"running 42 0"});
}

TEST(TaskQueue, RunNowRunsBothAtOnceOnTheCallingThread)
{
    TaskQueue queue;
    LogCapture log;
    QStringList seen;
    QThread *here = QThread::currentThread();
    // Traced: null result 1, failed 1, elapsed 0, same thread 1, giving "1 1 0 1".
    queue.runNow([]() -> void * { throw 1; },
                 [&](void *result, bool failed, uint32_t elapsed) {
                     seen << QString("%1 %2 %3 %4").arg(result == nullptr).arg(failed).arg(elapsed)
                                 .arg(QThread::currentThread() == here);
                 });
    // The number 5 travels as a pointer that is never dereferenced, showing that the result is
    // passed through unchanged.
    queue.runNow([]() -> void * { return reinterpret_cast<void *>(quintptr(5)); },
                 [&](void *result, bool failed, uint32_t) {
                     seen << QString("%1 %2").arg(quintptr(result)).arg(failed);
                     throw 2; // swallowed without a word
                 });
    queue.runNow([]() -> void * { return nullptr; }, nullptr);
    EXPECT_EQ(seen, (QStringList{"1 1 0 1", "5 0"}));
    EXPECT_TRUE(queue.isIdle());
    EXPECT_FALSE(queue.thread.isRunning());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(TaskQueue, ACancelledCompletionFreesItsResultAndLeavesTheRestAlone)
{
    TaskQueue queue;
    std::atomic<int> alive{0};
    Cancellable token;
    bool touchedWidget = false;
    queue.post([&]() -> void * { return new Counted(alive); },
               [&, token](void *result, bool, uint32_t) {
                   // Ownership is taken before the cancel check, so the early return frees the
                   // object; in the other order alive would stay at 1.
                   std::unique_ptr<Counted> owned(static_cast<Counted *>(result));
                   if (token.isCancelled())
                       return;
                   touchedWidget = true;
               });
    // Copies share one flag, so cancelling this one is seen by the copy inside the completion.
    // That completion cannot run until events are processed below, so the cancel comes first.
    Cancellable copy = token;
    copy.cancel();
    EXPECT_TRUE(token.isCancelled());
    ASSERT_TRUE(processUntil([&] { return queue.isIdle(); }, kHangMs));
    EXPECT_EQ(alive.load(), 0);
    EXPECT_FALSE(touchedWidget);
    EXPECT_FALSE(Cancellable().isCancelled()); // each new one is a fresh flag
}

TEST(TaskQueue, TheProgramQueueExistsBeforeTheEntryWithItsThreadNotStarted)
{
    // A finished thread is not running either, so after an earlier use the checks below would
    // prove nothing about the start.
    if (programTaskQueue.thread.isFinished())
        GTEST_SKIP() << "an earlier test of this process used the program queue";
    EXPECT_TRUE(programTaskQueue.isIdle());
    EXPECT_FALSE(programTaskQueue.thread.isRunning());
}
