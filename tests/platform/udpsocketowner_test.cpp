/*
 * Checks how the user behind a UDP socket is found: kernel table text is parsed into rows, and an
 * owner is then chosen from rows by address and port. Both steps are tested on fixed data,
 * independent of the sockets open on the machine. The last test runs the whole lookup against a
 * real socket and compares the result with this process's uid.
 */
#include "platform/udpsocketowner.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

#include <unistd.h>

// Rows as the kernel prints them: each 32-bit word of the address in host
// byte order (x86), port in hex, uid in decimal.
TEST(UdpSocketOwner, TableRowsGiveAddressPortAndUid)
{
    const QByteArray v4 =
        "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        "  123: 0100007F:4D80 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 55555 2 0000000000000000 0\n"
        "  124: 00000000:4D81 00000000:0000 07 00000000:00000000 00:00000000 00000000  1001        0 55556 2 0000000000000000 0\n"
        "  125: 0200007F:C350 0100007F:4D80 01 00000000:00000000 00:00000000 00000000     0        0 55557 2 0000000000000000 0\n"
        "garbage line\n"
        "  126: 0100007F:zz 00000000:0000 07 00000000:00000000 00:00000000 00000000 5 0 1 2 0 0\n";
    const QList<UdpSocketRow> rows = parseUdpSocketTable(v4);
    // Stops the test on a wrong count, as the indexing below would run past the end of the list.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].address, QHostAddress("127.0.0.1"));
    EXPECT_EQ(rows[0].port, 19840);
    EXPECT_EQ(rows[0].uid, 1000u);
    EXPECT_EQ(rows[1].address, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(rows[1].port, 19841);
    EXPECT_EQ(rows[1].uid, 1001u);
    EXPECT_EQ(rows[2].address, QHostAddress("127.0.0.2"));
    EXPECT_EQ(rows[2].port, 50000);

    // The reversal is done within each 32-bit word, not over the whole address: FFFF0000 0100007F
    // reads as 0000FFFF 7F000001, the end of ::ffff:127.0.0.1.
    const QByteArray v6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        "   7: 00000000000000000000000000000000:4D82 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 1 2 0 0\n"
        "   8: 0000000000000000FFFF00000100007F:4D83 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000   33        0 2 2 0 0\n"
        "   9: 00000000000000000000000001000000:4D84 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000   34        0 3 2 0 0\n";
    const QList<UdpSocketRow> rows6 = parseUdpSocketTable(v6);
    ASSERT_EQ(rows6.size(), 3);
    EXPECT_EQ(rows6[0].address, QHostAddress(QHostAddress::AnyIPv6));
    EXPECT_EQ(rows6[1].address, QHostAddress("::ffff:127.0.0.1"));
    EXPECT_EQ(rows6[1].uid, 33u);
    EXPECT_EQ(rows6[2].address, QHostAddress("::1"));
}

// A sender on 127.0.0.1 is the socket bound there or on an any address; rows
// of two users on one port name no owner.
TEST(UdpSocketOwner, OwnerOfTheSendingSocket)
{
    const QHostAddress local("127.0.0.1");
    auto row = [](const char *address, quint16 port, uid_t uid) {
        return UdpSocketRow{QHostAddress(QString::fromLatin1(address)), port, uid};
    };
    // An any address of either family matches, and so does the IPv4-mapped form, but ::1 is
    // another address. Two matching rows are fine while they agree: uids 7 and 7 give 7, uids 7
    // and 8 give none. The owner is optional because 0 is a real uid, root's.
    const struct {
        QList<UdpSocketRow> rows;
        quint16 port;
        std::optional<uid_t> owner;
    } cases[] = {
        {{row("127.0.0.1", 5000, 7)}, 5000, 7},
        {{row("0.0.0.0", 5000, 7)}, 5000, 7},
        {{row("::", 5000, 8)}, 5000, 8},
        {{row("::ffff:127.0.0.1", 5000, 9)}, 5000, 9},
        {{row("127.0.0.1", 5001, 7)}, 5000, std::nullopt},
        {{row("127.0.0.2", 5000, 7)}, 5000, std::nullopt},
        {{row("::1", 5000, 7)}, 5000, std::nullopt},
        {{}, 5000, std::nullopt},
        {{row("127.0.0.1", 5000, 7), row("0.0.0.0", 5000, 7)}, 5000, 7},
        {{row("127.0.0.1", 5000, 7), row("0.0.0.0", 5000, 8)}, 5000, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(udpSocketOwner(c.rows, local, c.port), c.owner) << c.rows.size() << " rows, port " << c.port;
}

// This process's own socket is found while it is open, and gone once closed.
TEST(UdpSocketOwner, AnOpenSocketOfThisProcessIsOurs)
{
    QUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
    // Port 0 let the system choose a free port, so the number is read now; the socket no longer
    // reports it after close().
    const quint16 port = socket.localPort();
    EXPECT_EQ(udpSocketOwner(QHostAddress(QHostAddress::LocalHost), port), ::getuid());
    socket.close();
    EXPECT_EQ(udpSocketOwner(QHostAddress(QHostAddress::LocalHost), port), std::nullopt);
}
