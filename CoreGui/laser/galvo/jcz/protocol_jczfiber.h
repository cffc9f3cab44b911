#pragma once

// The JCZ galvo protocol (LMC boards over raw USB): the galvo device
// settings, the board thread it owns, the latched external inputs, the
// field moves onto the list and the two field correction tables. Until the
// protocol object's board operations are built, the machine operations
// answer as a board not reached.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"
#include "CoreGui/laser/galvo/protocol_galvo.h"
#include "app/core/matrix2.h"

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Protocol_JCZFiber : public Protocol_Galvo
{
    Q_OBJECT
public:
    Protocol_JCZFiber();
    ~Protocol_JCZFiber() override;

    bool init() override { return false; }
    QString name() const override { return QStringLiteral("JCZFiber"); }
    // A galvo head does not jog: the move is answered as done.
    bool JogXY(float, float, float, float, int) override { return true; }
    QStringList machineFileFilter() const override { return {QString()}; }
    bool canSend() const override { return true; }
    bool runGalvoJob(CutPlan &, JobOptions &, QByteArray &, bool, const Point2 &) override { return false; }

    // The external inputs, through the thread's latches; false without a
    // thread, the door also while its input is not wired.
    bool externalFrameTriggered() override { return thread && thread->frameLatch.consume(); }
    bool externalStartTriggered() override { return thread && thread->markLatch.consume(); }
    bool externalStopTriggered() override { return thread && thread->stopLatch.consume(); }
    bool isDoorOpen() override
    {
        return thread && settings.doorProtectPortBit != -1 && thread->doorLatch.consume();
    }

    void ResetFieldCorrection() override {}
    void RestoreStatusOutputs() override {}
    bool HasFocusLight() const override { return false; }
    void SetFocusLight(bool) override {}
    // A dual-source USB-Lite board picks its second source itself.
    bool SupportsAutoLaserSelect() const override { return thread && thread->boardKind == 7; }

    // The board type the thread's detection recorded; 0 without a
    // connection or a thread.
    int boardType() const;
    static QString boardName(int type);

    void queueMoveTo(bool laserOn, const Point2 &mm);
    // The correction tables: a valid correction file's, else the six
    // bulge, skew and trapezoid factors', none when all are 1.0. Marks them
    // pending and asks the thread to send the start-up parameters again.
    void buildCorrectionTables();
    // Whether "CorrectionFile" names a valid file; takes its tables when it
    // carries some.
    bool loadCorrectionFileTable();

    static constexpr double kCorrectionAngle = 0.05235987715423107; // 3°
    static constexpr int kCorrectionSide = 65;
    static constexpr int kCorrectionWords = kCorrectionSide * kCorrectionSide;

    std::unique_ptr<Protocol_JCZFiber_Thread> thread;
    Matrix2 galvoTransform;
    // Read by the thread when it uploads them; empty: no correction.
    std::vector<uint16_t> correctionTableX, correctionTableY; // guarded by correctionMutex
    QMutex correctionMutex;
    std::atomic<bool> correctionPending{true};
    bool corValid = false;
    bool corHasTable = false;
};

Protocol *createProtocol_JCZFiber();
