/*
 * Checks the table of connection types and the ring buffer. The first test builds connections by
 * id and through a table entry's own factory, and looks entries up by id and by key. The ring
 * tests then drive a buffer from one thread, where each count can be worked out, and from a
 * producer and a consumer thread at once.
 */
#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/connectiontype.h"
#include "fakes/usb/fakeftdi.h"
#include "fakes/usb/fakelibusb.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

TEST(ConnectionRegistry, FactoriesByIdAndKey)
{
    // The USB transports run on the fake buses here.
    fakes::FakeLibusb usbBus;
    fakes::FakeFtdi ftdiBus;
    const struct { int id; int type; } made[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {10, 10}};
    for (const auto &m : made) {
        std::unique_ptr<Connection> c(createConnection(m.id, false));
        ASSERT_TRUE(c) << m.id;
        EXPECT_EQ(c->connectionType(), m.type);
        EXPECT_FALSE(c->isOpen());
    }
    // No such id.
    for (int id : {6, 8, 9, -1})
        EXPECT_EQ(createConnection(id, true), nullptr) << id;

    QStringList keys;
    for (const ConnectionType &t : connectionTypes())
        keys << t.key;
    // Order is compared as well as content, so adding or moving a table entry means changing this
    // list.
    EXPECT_EQ(keys, (QStringList{"CDM", "LibUSB", "TCP", "UDP", "Serial", "HTTP", "TCP_R", "None"}));
    ASSERT_TRUE(findConnectionType(4));
    EXPECT_EQ(findConnectionType(4)->displayName, QStringLiteral("Vantor Bridge"));
    EXPECT_EQ(findConnectionType(QStringLiteral("TCP_R"))->id, 4);
    // Keys match by exact case.
    EXPECT_EQ(findConnectionType(QStringLiteral("tcp")), nullptr);

    const ConnectionType *none = findConnectionType(10);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->key, QStringLiteral("None"));
    // This connection never opens and takes no bytes, yet reports its device as present: presence
    // does not mean connected.
    std::unique_ptr<Connection> c(none->factory(false));
    EXPECT_FALSE(c->open(50));
    EXPECT_EQ(c->write("abc", 3), 0);
    QByteArray buf;
    EXPECT_FALSE(c->read(buf));
    EXPECT_EQ(c->maxPacketSize(), 0);
    EXPECT_TRUE(c->isDevicePresent());
    EXPECT_EQ(c->linkLossCount(), 0);
    EXPECT_FALSE(c->isRelayUnreachable());
}

TEST(RingBuffer, PutWrapsAndTakeLineKeepsLineEnds)
{
    RingBuffer ring(16);
    char scratch[16];
    // Twelve bytes in and out leave the ring empty but positioned at 12 of 16, so the next put has
    // to wrap.
    ASSERT_EQ(ring.put("0123456789ab", 12), 12);
    ASSERT_EQ(ring.take(scratch, 12), 12);
    EXPECT_EQ(ring.writeIndex(), 12u);
    EXPECT_EQ(ring.put("ABCDEFGHIJ", 10), 10); // 4 at the end, 6 at the start
    EXPECT_EQ(ring.writeIndex(), 6u);
    EXPECT_EQ(ring.put("0123456789", 10), 6); // only the room left
    EXPECT_EQ(ring.put("x", 1), 0);
    char out[16];
    EXPECT_EQ(ring.take(out, 16), 16);
    EXPECT_EQ(std::string(out, 16), "ABCDEFGHIJ012345");
    EXPECT_EQ(ring.take(out, 0), 0);

    // A line runs up to and including the newline; a carriage return alone does not end it. Of
    // "ok\r\nok" 4 bytes are taken and 2 stay.
    const struct { std::string in; int taken; } lines[] = {
        {"ok\r\nok", 4},
        {"ok", 0},
        {"ok\r\r\n", 5},
        {"\n", 1},
    };
    for (const auto &l : lines) {
        ring.reset();
        ring.put(l.in.data(), int(l.in.size()));
        char line[16];
        EXPECT_EQ(ring.takeLine(line, 16), l.taken) << l.in;
        EXPECT_EQ(ring.count(), int(l.in.size()) - l.taken) << l.in;
    }
    // A line end beyond max is not seen.
    ring.reset();
    ring.put("abcdef\n", 7);
    EXPECT_EQ(ring.takeLine(out, 3), 0);
    EXPECT_EQ(ring.count(), 7);
}

TEST(RingBuffer, TwoThreadsMoveEveryByteInOrder)
{
    RingBuffer ring(1000);
    constexpr int kTotal = 4 << 20;
    std::thread producer([&] {
        char chunk[333];
        int next = 0;
        while (next < kTotal) {
            const int n = std::min(int(sizeof chunk), kTotal - next);
            // The value follows the stream position. As 7 is odd, the pattern repeats only every
            // 256 bytes, so a smaller shift shows as a mismatch.
            for (int i = 0; i < n; ++i)
                chunk[i] = char((next + i) * 7);
            int stored = 0;
            // A full ring stores only part of the chunk, or nothing; the rest is offered again
            // until the consumer has made room.
            while (stored < n)
                stored += ring.put(chunk + stored, n - stored);
            next += n;
        }
    });
    int got = 0;
    bool inOrder = true;
    char buf[517];
    while (got < kTotal) {
        const int n = ring.take(buf, sizeof buf);
        for (int i = 0; i < n; ++i)
            inOrder = inOrder && buf[i] == char((got + i) * 7);
        got += n;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.count(), 0);
}
