#pragma once

// A G-code protocol on the threaded serial connection to the fake GRBL on
// a pseudo-terminal, with its messages recorded: what the stream tests
// drive a job through.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "fakes/fakegrbl.h"
#include "model/document/laserdevice.h"
#include "support/protocolmessages.h"
#include "support/waitfor.h"

#include <QMutexLocker>

#include <memory>

namespace gcodetest {

template <typename P = Protocol_GRBL>
struct PtyRig
{
    explicit PtyRig(int bytesPerSecond = 0) : fake(std::make_unique<FakeGrblPty>(bytesPerSecond))
    {
        fake->injectAsOnlyPort();
        device.homeOnStartup = false;
        connection.enableDtr = true; // no settle wait on open
        protocol.msgCallback = &messages;
        protocol.setDevice(&device);
    }
    ~PtyRig()
    {
        protocol.stopThread();
        connection.close();
        setSerialPortLister({});
    }
    bool start()
    {
        protocol.setConnection(&connection);
        connection.enableDtr = true;
        return protocol.init() && pollUntil([this] { return settled(); }, kHangMs);
    }
    bool settled()
    {
        Protocol_GCode_Thread *t = protocol.streamThread;
        return t && t->state == Protocol_GCode_Thread::Ready && t->initStep >= 4 && !t->busy && !t->stopping;
    }
    void stream(const QByteArray &job)
    {
        {
            QMutexLocker lock(&protocol.jobLock);
            protocol.jobSegments = {job};
        }
        protocol.handOverCommand({}, true);
    }
    // The lines the fake parsed after the connect steps.
    QList<QByteArray> streamedLines(int skip) const { return fake->grbl.lines().mid(skip); }

    struct Owner : P
    {
        void stopThread() { this->stopStreamThread(); }
    };
    std::unique_ptr<FakeGrblPty> fake;
    LaserDevice device;
    Connection_Serial_Async connection;
    Messages messages;
    Owner protocol;
};

} // namespace gcodetest
