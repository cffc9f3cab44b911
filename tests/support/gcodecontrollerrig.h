/*
 * Runs a protocol of type P against a controller made of plain code. Each write on the
 * RecordingConnection goes through ScriptedController::feed, and the answer is served back on the
 * same connection. Replies can be scripted before start, which connects the protocol, initialises
 * it and waits until its stream is idle.
 */
#pragma once

// A G-code protocol on a recording connection to a small scripted
// controller, for the tests of its GUI-thread side.

#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "fakes/recordingconnection.h"
#include "fakes/tcppeer.h"
#include "model/document/laserdevice.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>

#include <atomic>
#include <memory>

namespace gcodetest {

// A controller that answers "ok" per line (or a scripted reply), takes the
// real-time bytes aside, and can fall silent.
struct ScriptedController
{
    // An unfinished line is kept for the next call: "G0 X" and then "1\nM5\n" give the lines "G0
    // X1" and "M5" and two answers.
    QByteArray feed(const QByteArray &in)
    {
        QMutexLocker lock(&mutex);
        QByteArray out;
        for (char c : in) {
            // These bytes are taken out even in the middle of a line and get no "ok": "G1?X2\n" is
            // received as "G1X2".
            if (c == '\x18' || c == '!' || c == '~' || c == '?') {
                realtime += c;
                continue;
            }
            if (c != '\n') {
                line += c;
                continue;
            }
            const QByteArray got = line;
            line.clear();
            if (got.isEmpty())
                continue;
            // Noted before the silent check, so tests still see lines that go unanswered.
            received.append(got);
            if (silent)
                continue;
            // The whole line must equal the scripted key, without its newline.
            out += replies.value(got, QByteArrayLiteral("ok\r\n"));
        }
        return out;
    }
    QList<QByteArray> lines() const
    {
        QMutexLocker lock(&mutex);
        return received;
    }
    QByteArray realtimeBytes() const
    {
        QMutexLocker lock(&mutex);
        return realtime;
    }
    void reply(const QByteArray &to, const QByteArray &with)
    {
        QMutexLocker lock(&mutex);
        replies.insert(to, with);
    }

    // Mutable so that the const readers can lock it too; silent is atomic and can be switched
    // without the lock.
    mutable QMutex mutex;
    std::atomic<bool> silent{false};
    QByteArray line, realtime;
    QList<QByteArray> received;
    QMap<QByteArray, QByteArray> replies;
};

// waitMs bounds each wait for the stream to become idle.
template <typename P>
struct ControllerRig
{
    explicit ControllerRig(int waitMs = kHangMs) : waitMs(waitMs)
    {
        device.homeOnStartup = false;
        device.positionTimerEnable = false;
        connection.onWrite = [this](const QByteArray &bytes) {
            connection.serve(controller.feed(bytes));
        };
        protocol = std::make_unique<P>();
        protocol->setDevice(&device);
    }
    // The protocol goes first, while the device, connection and controller it works with still
    // exist.
    ~ControllerRig() { protocol.reset(); }

    bool start()
    {
        protocol->setConnection(&connection);
        return protocol->init() && idle();
    }
    bool settled() const { return streamIdle(*protocol); }
    bool idle() const
    {
        return TcpPeer::waitFor([this] { return settled(); }, waitMs);
    }
    Protocol_GCode_Thread *thread() const { return protocol->streamThread; }

    const int waitMs;
    LaserDevice device;
    RecordingConnection connection;
    ScriptedController controller;
    std::unique_ptr<P> protocol;
};

} // namespace gcodetest
