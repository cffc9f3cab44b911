#pragma once

// The JCZ galvo protocol (LMC boards over raw USB): the galvo device
// settings, the board thread it owns, the transform from millimetres to
// board units, the two field correction tables, the requests it posts to the
// thread, the frames and the job output. Everything here runs on the GUI
// thread; the thread is reached only through its request word, its fields
// and its list mutex.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"
#include "CoreGui/laser/galvo/protocol_galvo.h"
#include "app/core/matrix2.h"

#include <QList>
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
    // Waits for the thread to return: every wait of its loop is bounded and
    // ends on quit, so it is never cut off halfway through a USB exchange.
    ~Protocol_JCZFiber() override;

    bool usbIds(QList<quint32> &ids) const override;
    void setConnection(Connection *c) override;
    void loadDeviceSettings() override;
    bool init() override;
    QString name() const override { return QStringLiteral("JCZFiber"); }
    // A galvo head does not jog: the move is answered as done.
    bool JogXY(float, float, float, float, int) override { return true; }
    QStringList machineFileFilter() const override { return {QString()}; }
    bool canSend() const override { return true; }

    // A started board: idle or executing.
    bool isConnected() const override;
    bool isBusy() const override;
    float jobProgress() const override;
    float elapsedJobTime() const override;
    bool isPaused() const override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    bool lastJobCutOff() const override { return thread && thread->jobCutOff; }

    bool moveGalvoAxis(GalvoAxisMove &move) override;
    bool galvoAxisValue(int axis, int timeoutMs, int &out) override;
    bool galvoQuery() override { return thread && thread->axisBusy; }

    // One outline pass of the red dot, traced for frameTraceMs.
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    void galvoPrepare() override;
    void galvoSetParams(const QList<Point2> &path, const Point2 &offset) override;
    void galvoStartFrameLoop() override;
    void galvoStopFrameLoop() override;
    void setRedLight(bool on) override;

    bool runGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag,
                     const Point2 &offset) override;

    // The external inputs, through the thread's latches; false without a
    // thread, the door also while its input is not wired.
    bool externalFrameTriggered() override { return thread && thread->frameLatch.consume(); }
    bool externalStartTriggered() override { return thread && thread->markLatch.consume(); }
    bool externalStopTriggered() override { return thread && thread->stopLatch.consume(); }
    bool isDoorOpen() override
    {
        return thread && settings.doorProtectPortBit != -1 && thread->doorLatch.consume();
    }
    int readInputPorts() override { return thread ? int(thread->inputWord.load()) : 0; }

    void ResetFieldCorrection() override;
    void RestoreStatusOutputs() override;
    bool HasFocusLight() const override { return false; }
    void SetFocusLight(bool) override {}
    // A dual-source USB-Lite board picks its second source itself.
    bool SupportsAutoLaserSelect() const override { return thread && thread->boardKind == 7; }

    // The board type the thread's detection recorded; 0 without a
    // connection or a thread.
    int boardType() const;
    static QString boardName(int type);

    // Recomputes galvoTransform from the field settings.
    void updateTransform();
    // Board speed value per mm/s: 65535 / field × 1.278 × the X galvo's scale / 1000.
    double speedFactor() const;
    // Board units per mm.
    double unitsPerMm() const { return 65535.0 / double(settings.fieldSize); }

    // A mark (or a jump) to a point in mm from the field centre, through the transform.
    void queueMoveTo(bool laserOn, const Point2 &mm);
    // The correction tables: a valid correction file's, else the six
    // bulge, skew and trapezoid factors', none when all are 1.0. Marks them
    // pending and asks the thread to send the start-up parameters again
    // when no other request is pending; otherwise the thread sends them
    // before it starts its next list.
    void buildCorrectionTables();
    // Whether "CorrectionFile" names a valid file; takes its tables when it
    // carries some.
    bool loadCorrectionFileTable();

    // Posts a request when the word is 0, clearing requestDone; false when
    // another one was pending.
    bool postRequest(int32_t request);
    // Pause and resume replace any pending request but a stop.
    void overrideRequest(int32_t request);

    static constexpr double kCorrectionAngle = 0.05235987715423107; // 3°
    static constexpr int kCorrectionSide = 65;
    static constexpr int kCorrectionWords = kCorrectionSide * kCorrectionSide;
    static constexpr int kFramePackets = 4; // queued ahead of the board while framing

    // The waits that block the GUI thread, named so tests can shorten them.
    struct Waits
    {
        int frameTraceMs = 2000;    // one-shot outline
        int frameStopMs = 5000;     // a running repeating frame coming back to idle
        int restoreOutputsMs = 2000;
    };
    Waits waits;

    std::unique_ptr<Protocol_JCZFiber_Thread> thread;
    Matrix2 galvoTransform;
    // Read by the thread when it uploads them; empty: no correction.
    std::vector<uint16_t> correctionTableX, correctionTableY; // guarded by correctionMutex
    QMutex correctionMutex;
    std::atomic<bool> correctionPending{true};
    bool corValid = false;
    bool corHasTable = false;

    // The repeating red-light frame: the path in mm (x < 0 marks a blank
    // jump to the negated point), its offset, and where the next call goes on.
    QList<Point2> framePath;
    Point2 frameOffset;
    int frameResumeIndex = 0;
    bool frameRunning = false;

    // Mark and jump speeds past the 16-bit speed word at this field size.
    QStringList cappedSpeeds(const CutPlan &plan) const override;

protected:
    bool fieldTransformFinite() const override;

private:
    // The galvo scales as configured: the speed factor keeps them when a
    // valid correction file makes the transform ignore them.
    float m_configuredScale1 = 1.0f, m_configuredScale2 = 1.0f;

    // The thread's copies of the settings, at loading and at a field reset.
    void copySettingsToThread();
    void copyFieldToThread();
    // The list start of a frame: reset, 0x8051, the frame speed and zero delays.
    void beginFrameList();
    // The frame's jump, wrapped in red-light blanking when that is set.
    void queueFramePoint(const Point2 &p);
    // Waits, with 1 ms sleeps, while the found board is not back to idle.
    void waitForIdleBoard(int limitMs);
};

Protocol *createProtocol_JCZFiber();
