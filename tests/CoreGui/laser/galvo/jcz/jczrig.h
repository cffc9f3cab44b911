#pragma once

// A JCZ board thread with its owner on the fake board: routines are called
// one by one on the test's thread (openDirect) or the real thread runs its
// loop (start). The waits are shortened; the Part's values stay the
// defaults the tests read from Timing.

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "CoreGui/laser/protocolmessages.h"
#include "fakes/jcz/fakejczboard.h"
#include "support/waitfor.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using JczCmd = FakeJczBoard::Command;

inline JczCmd jcz(uint16_t opcode, uint16_t p1 = 0, uint16_t p2 = 0, uint16_t p3 = 0, uint16_t p4 = 0,
                  uint16_t p5 = 0)
{
    return JczCmd{opcode, {p1, p2, p3, p4, p5}};
}

inline void PrintTo(const JczCmd &c, std::ostream *os)
{
    *os << QStringLiteral("%1(%2 %3 %4 %5 %6)")
               .arg(c.opcode, 0, 16)
               .arg(c.p[0], 0, 16)
               .arg(c.p[1], 0, 16)
               .arg(c.p[2], 0, 16)
               .arg(c.p[3], 0, 16)
               .arg(c.p[4], 0, 16)
               .toStdString();
}

struct JczRig
{
    explicit JczRig(uint16_t product = FakeJczBoard::kProduct) : board(product)
    {
        connection.allowedIds = {uint32_t(FakeJczBoard::kVendor) << 16 | FakeJczBoard::kProduct,
                                 uint32_t(FakeJczBoard::kVendor) << 16 | FakeJczBoard::kDriverless};
        connection.outEndpoint = 0x02;
        connection.inEndpoint = 0x88;
        owner.connection = &connection;
        owner.msgCallback = &messages;
        owner.thread = std::make_unique<Protocol_JCZFiber_Thread>(&owner);
        thread = owner.thread.get();
        thread->connection = &connection;
        Protocol_JCZFiber_Thread::Timing &t = thread->timing;
        t.replyTimeoutMs = 50;
        t.reconnectMs = 5;
        t.openSettleMs = 1;
        t.busyWaitMs = 1;
        t.endWatchMs = 1;
        t.pausePollMs = 1;
        t.idleBoardLimitMs = 200;
        t.axisSettleMs = 30;
    }
    ~JczRig() { stop(); }

    // For routines called on the test's thread: the connection open, no sleeps.
    void openDirect()
    {
        ASSERT_TRUE(connection.open(0));
        thread->sleepBetweenPolls = false;
    }
    void start() { thread->start(); }
    // The real loop started and come to rest: idle and not busy.
    bool startIdle(int ms = kHangMs)
    {
        start();
        return waitState(Protocol_JCZFiber_Thread::kIdle, ms) && pollUntil([&] { return !owner.isBusy(); }, ms);
    }
    // True when the loop returned within the bound.
    bool stop(int ms = kHangMs)
    {
        if (!thread || !thread->isRunning())
            return true;
        thread->quitRequested = true;
        return thread->wait(unsigned(ms));
    }
    bool waitState(int state, int ms = kHangMs)
    {
        return pollUntil([&] { return thread->linkState == state; }, ms);
    }
    // Every message posted so far.
    QStringList posted()
    {
        for (const auto &m : messages.takeAll())
            seen << m.first;
        return seen;
    }
    bool waitPosted(const QString &text, int ms = kHangMs)
    {
        return pollUntil([&] { return posted().contains(text); }, ms);
    }
    // Queues a list of n list commands as a job's packets, the last one filled
    // with no-operations as the job output does.
    void queueList(int commands)
    {
        for (int i = 0; i < commands; ++i)
            thread->queueListCommand(0x8004, uint16_t(i + 1));
        {
            QMutexLocker lock(&thread->listMutex);
            while (thread->pendingList.size() < Protocol_JCZFiber_Thread::kPacketBytes)
                Protocol_JCZFiber_Thread::encodeCommand(thread->pendingList, 0x8002);
        }
        thread->flushListBuffer(true);
    }

    FakeJczBoard board;
    Connection_LibUSB connection;
    ProtocolMessageQueue messages;
    Protocol_JCZFiber owner;
    Protocol_JCZFiber_Thread *thread = nullptr; // owned by owner
    QStringList seen;
};

// The single commands of a record list, from the first with the opcode on.
inline std::vector<JczCmd> commandsFrom(const std::vector<JczCmd> &all, uint16_t opcode)
{
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].opcode == opcode)
            return {all.begin() + long(i), all.end()};
    return {};
}

inline std::vector<uint16_t> opcodesOf(const std::vector<JczCmd> &commands)
{
    std::vector<uint16_t> out;
    for (const JczCmd &c : commands)
        out.push_back(c.opcode);
    return out;
}
