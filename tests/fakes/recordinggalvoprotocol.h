#pragma once

// A galvo protocol with no board behind it, for the galvo dialogs: it logs
// each galvo operation as one line, as RecordingProtocol logs its commands
// ("galvoSetParams(4 points, 0, 0)"), keeps every frame path it was handed
// and answers connection, busy and door as the test sets. Busy can also
// clear after a number of queries, as a job that ends.

#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/galvo/protocol_galvo.h"

#include "job/sim/simsettings.h"

#include <QStringList>

#include <new>
#include <optional>
#include <utility>

class RecordingGalvoProtocol : public Protocol_Galvo
{
public:
    RecordingGalvoProtocol() : Protocol_Galvo(GalvoKind::JCZ) {}

    bool connected = true, doorOpen = false, busy = false;
    int busyQueries = 0; // > 0: answers busy this many more times
    mutable int busyAsked = 0;
    QList<QList<Point2>> framePaths;
    QList<Point2> frameOffsets;
    QStringList calls;

    // The board type the dialogs tell apart ("JCZFiber", "TVKFiber").
    QString typeName = QStringLiteral("RecordingGalvo");
    QString name() const override { return typeName; }
    bool init() override { return true; }
    bool isConnected() const override { return connected; }
    bool isBusy() const override
    {
        ++busyAsked;
        if (busyQueries > 0) {
            --const_cast<RecordingGalvoProtocol *>(this)->busyQueries;
            return true;
        }
        return busy;
    }
    bool isDoorOpen() override { return doorOpen; }
    bool JogXY(float, float, float, float, int) override { return false; }
    QStringList machineFileFilter() const override { return {}; }
    bool jobAnswer = true;  // false: the board takes no job
    bool stopAnswer = true; // false: the stop is not confirmed
    // Memory runs out with part of the job handed to the board.
    bool jobRunsOutOfMemory = false;
    bool runGalvoJob(CutPlan &, JobOptions &, QByteArray &, bool, const Point2 &) override
    {
        record("runGalvoJob");
        if (jobRunsOutOfMemory)
            throw std::bad_alloc();
        return jobAnswer;
    }

    void ResetFieldCorrection() override { record("ResetFieldCorrection"); }
    void RestoreStatusOutputs() override { record("RestoreStatusOutputs"); }
    bool HasFocusLight() const override { return false; }
    void SetFocusLight(bool) override {}
    bool autoLaserSelect = false;
    bool SupportsAutoLaserSelect() const override { return autoLaserSelect; }

    // The board's input word, and how often it was read.
    int inputBits = 0;
    int inputReads = 0;
    int readInputPorts() override
    {
        ++inputReads;
        return inputBits;
    }

    // The controller's simulation figures: the galvo protocol's own unless
    // scripted; simAnswer false fails the read.
    bool simAnswer = true;
    std::optional<SimSettings> simReply;
    bool readSimParams(SimSettings &sim) override
    {
        record("readSimParams");
        if (!simAnswer)
            return false;
        if (simReply) {
            sim = *simReply;
            return true;
        }
        return Protocol_Galvo::readSimParams(sim);
    }
    void loadDeviceSettings() override { record("loadDeviceSettings"); }
    bool stop() override
    {
        record("stop");
        return stopAnswer;
    }
    void galvoPrepare() override { record("galvoPrepare"); }
    void galvoSetParams(const QList<Point2> &path, const Point2 &offset) override
    {
        framePaths << path;
        frameOffsets << offset;
        record(QStringLiteral("galvoSetParams(%1 points, %2, %3)")
                   .arg(path.size())
                   .arg(double(offset.x))
                   .arg(double(offset.y)));
    }
    void galvoStartFrameLoop() override { record("galvoStartFrameLoop"); }
    void galvoStopFrameLoop() override { record("galvoStopFrameLoop"); }

    // The calls logged since the last take, and the log cleared.
    QStringList take()
    {
        QStringList out;
        out.swap(calls);
        return out;
    }

    // External and rotary motors, pause and the external inputs: the moves
    // accepted, refusals logged as "moveGalvoAxis refused".
    QList<GalvoAxisMove> moves;
    bool moveAnswer = true;      // false: every move refused
    int refuseMoves = 0;         // > 0: refuses this many more moves first
    int axisMovingQueries = 0;   // > 0: the axis answers moving this many more times
    bool axisValueAnswer = true; // false: the position cannot be read
    int axisValue = 0;
    QList<int> axisValueAxes;
    bool machinePaused = false, pauseAnswer = true, resumeAnswer = true;
    bool resumeClearsPause = true; // false: stays paused after a resume
    bool stopInput = false, frameInput = false, startInput = false;
    QList<std::pair<ExternalAxisConfig, int>> writtenAxes;

    bool moveGalvoAxis(GalvoAxisMove &move) override
    {
        if (!moveAnswer || refuseMoves > 0) {
            refuseMoves = qMax(0, refuseMoves - 1);
            record(QStringLiteral("moveGalvoAxis refused"));
            return false;
        }
        moves << move;
        record(QStringLiteral("moveGalvoAxis(%1, %2)").arg(move.axis).arg(move.target));
        return true;
    }
    bool galvoAxisValue(int axis, int, int &out) override
    {
        axisValueAxes << axis;
        if (axisValueAnswer)
            out = axisValue;
        return axisValueAnswer;
    }
    bool galvoQuery() override
    {
        if (axisMovingQueries > 0) {
            --axisMovingQueries;
            return true;
        }
        return false;
    }
    bool isPaused() const override { return machinePaused; }
    bool pause() override
    {
        record("pause");
        if (pauseAnswer)
            machinePaused = true;
        return pauseAnswer;
    }
    bool resume() override
    {
        record("resume");
        if (resumeAnswer && resumeClearsPause)
            machinePaused = false;
        return resumeAnswer;
    }
    bool externalStopTriggered() override { return std::exchange(stopInput, false); }
    bool externalFrameTriggered() override { return std::exchange(frameInput, false); }
    bool externalStartTriggered() override { return std::exchange(startInput, false); }
    bool setExternalAxisSettings(const ExternalAxisConfig &config, int axis) override
    {
        writtenAxes << std::pair(config, axis);
        return Protocol_Galvo::setExternalAxisSettings(config, axis);
    }

private:
    void record(const char *name) { calls << QString::fromLatin1(name) + QStringLiteral("()"); }
    void record(const QString &line) { calls << line; }
};
