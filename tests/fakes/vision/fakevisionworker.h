#pragma once

// A capture worker the test drives: it records every slot call with its
// arguments in order, emits started, frames, settings and finished when told
// (or answers start and stop by itself), and keeps the frame budget.

#include "vision/device/modelist.h"
#include "vision/device/visionworker.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>

class QThread;

class FakeVisionWorker : public VisionWorker
{
    Q_OBJECT
public:
    struct Call
    {
        QString slot;
        QVariantList args;
        bool operator==(const Call &o) const { return slot == o.slot && args == o.args; }
    };

    FakeVisionWorker();

    bool isAvailable() override { return present; }

    QList<Call> calls() const;
    // "start", "startMode(3)", "accepted": the slots with their format.
    QStringList callNames() const;
    void clearCalls();

    // Runs fn on the worker's thread and waits for it.
    void onWorker(const std::function<void()> &fn);
    // Every call queued before it has run.
    void sync() { onWorker([] {}); }

    void emitStarted();
    void emitFinished();
    void emitSettings(const VisionCameraSettings &settings);
    // A small frame of that format; false when the budget dropped it.
    bool emitFrame(int format);

    ModeList modes;
    std::atomic<bool> present{true};
    // start and stop answer at once with started and finished.
    std::atomic<bool> answerStart{true};
    std::atomic<bool> answerStop{true};
    std::atomic<int> droppedFrames{0};
    std::atomic<int> acceptedCount{0};

public slots:
    void start() override;
    void stop() override;
    void startMode(int format) override;
    void stopMode(int format) override;
    void accepted(void *handle) override;
    void requestSettings() override;
    void updateSettings(const VisionCameraSettings &settings) override;

private:
    void record(const QString &slot, const QVariantList &args = {});

    mutable QMutex m_lock;
    QList<Call> m_calls;
};
