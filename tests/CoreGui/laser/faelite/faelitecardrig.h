/*
 * Wires a protocol under test to a fake firmware and its card, and collects what the protocol
 * posts. The rig's constructor installs the card and a port list holding just the fake's port;
 * start() then connects and waits for the stream to go idle. Settings of the profile or the
 * protocol that matter to the connection belong between the two.
 */
#pragma once

// A Faelite card machine connected over a pseudo-terminal to the fake
// firmware playing its card console, with the messages it posts.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "fakes/fakegrbl.h"
#include "fakes/faelite/fakefaelitecard.h"
#include "model/document/laserdevice.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QStringList>

#include <memory>

namespace faelitetest {

// Locked because posts can come from the stream's thread while the test reads. Readers get a copy,
// so they can walk it without holding the lock.
struct Messages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int kind) override
    {
        QMutexLocker lock(&mutex);
        posted.append({text, kind});
    }
    QList<QPair<QString, int>> all() const
    {
        QMutexLocker lock(&mutex);
        return posted;
    }
    // The texts posted at this level.
    QStringList at(int level) const
    {
        QStringList out;
        for (const auto &m : all())
            if (m.second == level)
                out << m.first;
        return out;
    }
    mutable QMutex mutex;
    QList<QPair<QString, int>> posted;
};

template <typename P>
struct CardRig
{
    explicit CardRig(int bytesPerSecond = 0) : fake(std::make_unique<FakeGrblPty>(bytesPerSecond))
    {
        card.install(fake->grbl);
        // The port carries one of the machine's own USB ids.
        const SerialPortRecord port = fake->record(8137, 33241);
        setSerialPortLister([port] { return QList<SerialPortRecord>{port}; });
        device.homeOnStartup = false;
        device.positionTimerEnable = false;
        protocol.setDevice(&device);
        protocol.msgCallback = &messages;
    }
    // The thread stops before the connection it uses is closed.
    ~CardRig()
    {
        protocol.stopThread();
        connection.close();
        setSerialPortLister({});
    }
    bool start() { return gcodetest::connectAndWaitIdle(protocol, connection); }
    bool idle()
    {
        return pollUntil([this] { return gcodetest::streamIdle(protocol); }, kHangMs);
    }

    // Members are destroyed from the last to the first, so the protocol goes before the
    // connection, messages and device it points to, and the fake goes last.
    std::unique_ptr<FakeGrblPty> fake;
    FakeFaeliteCard card;
    LaserDevice device;
    Messages messages;
    Connection_Serial_Async connection;
    gcodetest::Owner<P> protocol;
};

} // namespace faelitetest
