// Streaming an image raster job, as the GRBL writer makes it without
// clustering, through the threaded serial connection to the fake GRBL on a
// pseudo-terminal paced at 115 200 baud (11 520 bytes per second) with no
// block time: only the line limits. Reports the achieved rate of line bytes
// against the line's capacity, lines per second and overflowed bytes.
//
// The default run has 100 000 lines (a few minutes); the 10 000-line run is
// the quick form: --benchmark_filter=BM_GCodeStreamToFakeGrbl/10000/

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "fakes/fakegrbl.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// Builds a raster job as text, connects a protocol to a fake GRBL on a pseudo-terminal, and times
// the job from hand-over to the closing message. The stream thread does the sending, while the
// benchmark thread polls with waitFor, first for the thread to be ready and then for
// StreamCompleted to report the end. Setting up and connecting come before the timer starts. The
// counters set the job's own line bytes against the speed of the fake.
constexpr int kBytesPerSecond = 11520;
constexpr int kPerRow = 1000;

// Tests the condition before the clock, so one that already holds succeeds at once. Returns false
// once more than ms milliseconds have passed without it. The 2 ms sleep keeps the polling cheap
// but means the end is noticed slightly late.
bool waitFor(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Image rows of 0.1 mm burn segments with changing power.
QByteArray rasterJob(int lines)
{
    CutSetting layer;
    layer.name = QStringLiteral("Photo");
    CutSubLayer &s = layer.subLayers[0];
    s.type = CutType_Image;
    s.speed = 100.0f;
    s.maxPower = 80.0f;
    PathShape path;
    path.layer = &layer;
    // Whole rows only, and at least one: 10 000 gives 10 rows, while 500 would still give a full
    // row of 1000 segments. The true line count is therefore taken from the finished text later.
    const int rows = std::max(1, lines / kPerRow);
    for (int r = 0; r < rows; ++r) {
        const float y = float(r) * 0.1f;
        const int first = int(path.verts.size());
        for (int i = 0; i <= kPerRow; ++i) {
            Vert v(float(i) * 0.1f, y);
            v.c0x = float((i * 7 + r) % 11) / 10.0f;
            path.verts.append(v);
        }
        for (int i = 0; i < kPerRow; ++i)
            path.prims.append(Prim(Prim::Line, first + i, first + i + 1));
    }
    Protocol_GRBL writer;
    writer.clustering = false;
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    QByteArray out;
    writer.generateJob(QList<Shape *>{&path}, options, out);
    return out;
}

// Stops the stream thread in the derived destructor, which runs before the Protocol_GRBL part is
// torn down.
struct Owner : Protocol_GRBL
{
    ~Owner() override { stopStreamThread(); }
};

struct StreamCompleted : ProtocolMsgCallback
{
    // Recognises the end of a stream by the wording of its messages, so a change to those texts
    // must be made here too. The two exact texts mark a failure without ending the wait; the
    // longer forms, which begin the same way but go on with "after", do both.
    void postMessage(const QString &text, int) override
    {
        if (text.startsWith(QLatin1String("Stream completed in")))
            done = true;
        if (text == QLatin1String("Connection lost") || text == QLatin1String("Job halted"))
            failed = true;
        // A stream that did not run to its end says so in place of its time.
        if (text.startsWith(QLatin1String("Connection lost after")) || text.startsWith(QLatin1String("Job halted after"))) {
            // failed is set before done, so a waiter that sees done also sees the failure.
            failed = true;
            done = true;
        }
    }
    // Atomic because the benchmark thread polls while messages may arrive from another thread.
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
};

void BM_GCodeStreamToFakeGrbl(benchmark::State &state)
{
    const QByteArray job = rasterJob(int(state.range(0)));
    qint64 lineBytes = 0, lines = 0;
    for (const QByteArray &l : job.split('\n')) {
        const QByteArray t = l.trimmed();
        if (!t.isEmpty() && !t.startsWith(';')) {
            // Counts the trimmed text plus one byte for the newline, so "G1 X0.1" counts as 8.
            // Blank lines and lines starting with ';' are left out of both totals.
            lineBytes += t.size() + 1;
            ++lines;
        }
    }
    for (auto _ : state) {
        FakeGrblPty fake(kBytesPerSecond);
        fake.injectAsOnlyPort();
        LaserDevice device;
        device.homeOnStartup = false;
        Connection_Serial_Async connection;
        StreamCompleted messages;
        // Declared last and so destroyed first: the stream thread is stopped while the callback,
        // connection, device and fake still exist.
        Owner protocol;
        protocol.msgCallback = &messages;
        protocol.setDevice(&device);
        protocol.setConnection(&connection);
        connection.enableDtr = true;
        // A failed init() skips the wait. The lambda tests the thread pointer before reading its
        // fields, since there may be no thread yet.
        if (!protocol.init() || !waitFor([&] {
                auto *t = protocol.streamThread;
                return t && t->state == Protocol_GCode_Thread::Ready && t->initStep >= 4 && !t->busy;
            }, 20000)) {
            state.SkipWithError("the fake did not connect");
            break;
        }
        // Taken after connecting, so the start-up exchange does not count towards the fake's
        // receive rate.
        const qint64 bytesBefore = fake.bytesIn();
        {
            // The inner scope releases jobLock before handOverCommand is called.
            QMutexLocker lock(&protocol.jobLock);
            protocol.jobSegments = {job};
        }
        QElapsedTimer timer;
        timer.start();
        protocol.handOverCommand({}, true);
        waitFor([&] { return messages.done.load(); }, 3600 * 1000);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double wireSeconds = fake.secondsFirstToLastByte();
        // With 115 200 line bytes in 12.5 s this is 9216 bytes per second, a ratio of 0.8 against
        // a capacity of 11 520.
        const double achieved = double(lineBytes) / seconds;
        // UseManualTime makes this the reported time, which keeps connecting and tearing down out
        // of it.
        state.SetIterationTime(seconds);
        state.counters["lines"] = double(lines);
        state.counters["line_bytes"] = double(lineBytes);
        state.counters["bytes_per_s"] = achieved;
        state.counters["capacity_bytes_per_s"] = double(fake.bytesPerSecond());
        state.counters["fake_rx_bytes_per_s"] = double(fake.bytesIn() - bytesBefore) / seconds;
        state.counters["ratio"] = achieved / double(fake.bytesPerSecond());
        state.counters["lines_per_s"] = double(lines) / seconds;
        state.counters["overflowed"] = double(fake.grbl.overflowed.load());
        state.counters["last_reply_ok"] = protocol.lastReplyOk ? 1.0 : 0.0;
        state.counters["wire_s"] = wireSeconds;
        if (messages.failed)
            state.SkipWithError("the stream did not end well");
    }
    // Also reached after the break above, so the port lister is reset on both ways out.
    setSerialPortLister({});
}

} // namespace

BENCHMARK(BM_GCodeStreamToFakeGrbl)->Arg(100000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
