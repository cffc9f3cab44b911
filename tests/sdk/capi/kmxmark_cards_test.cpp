// The card manager's card life over fake USB boards: enumeration,
// assignment, acquisition, release, removal, selection and the serial
// number; the network search to one loopback board; the range search's
// refusals, which send nothing.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>

#include "capi/kmxmark.h"
#include "executor/executor.h"
#include "fakes/fakeboard.h"
#include "sdk/capi/usbboards.h"
#include "transfer/udptransfer.h"

namespace {

// Drives KmxMark objects made inside each test, so nothing here depends on the shared instance. A
// search fills a found map, an assignment picks an entry by index and gives it a card number, and
// later calls use that number only. The checks tell two refusals apart: OutOfRange for an unknown
// index, address or card, and NotReady for a card whose state is gone. This helper gives addresses
// in network byte order, the form the search calls take.
uint32_t net(const char *ip)
{
    return ::inet_addr(ip);
}

TEST(KmxMarkCards, AssignmentByIndexAcquiresAndRefusesDuplicates)
{
    UsbBoards boards(2);
    KmxMark m;
    ASSERT_EQ(m.searchUsb(), 2);
    // With two boards found the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(m.assignUsb(2, 5), SdkError::OutOfRange) << "index equal to the count";
    // Index 0 is valid here, so the refusal comes from the reserved card number alone.
    EXPECT_EQ(m.assignUsb(0, KmxMark::kNoCard), SdkError::OutOfRange);
    EXPECT_FALSE(m.hasCard(5));

    ASSERT_EQ(m.assignUsb(0, 7), SdkError::Success);
    ASSERT_NE(m.executor(7), nullptr);
    EXPECT_EQ(m.executor(7)->getProtVer(), 5);
    EXPECT_TRUE(m.marker(7)->thread) << "the list thread runs from assignment on";
    // Board 1 is still free, so it is the used number 7 that causes the refusal. The entry must
    // keep the first board's device path.
    EXPECT_EQ(m.assignUsb(1, 7), SdkError::AlreadyExists);
    EXPECT_EQ(m.cards().at(7).devPath, m.usbFound().begin()->second.devPath)
        << "the first board stays";
    EXPECT_EQ(m.countCards(true), 1u);
    EXPECT_EQ(m.countCards(false), 0u);
    EXPECT_EQ(m.acquire(7), SdkError::Success) << "already acquired";
    EXPECT_EQ(m.select(7), SdkError::Success);
    EXPECT_EQ(m.select(8), SdkError::OutOfRange);
    // Card 7 exists, hence StateConflict; an unknown card gets OutOfRange from the same call.
    EXPECT_EQ(m.removeNet(7), SdkError::StateConflict) << "a USB card has no binding";

    ASSERT_EQ(m.assignUsb(1, 8), SdkError::Success);
    EXPECT_EQ(m.countCards(true), 2u);
}

TEST(KmxMarkCards, ReleaseKeepsTheCardRemoveErasesIt)
{
    UsbBoards boards(1);
    KmxMark m;
    ASSERT_EQ(m.searchUsb(), 1);
    ASSERT_EQ(m.assignUsb(0, 3), SdkError::Success);
    // Card 4 was never assigned, which differs from the NotReady that a released card 3 gets
    // below.
    EXPECT_EQ(m.release(4), SdkError::OutOfRange);
    ASSERT_EQ(m.release(3), SdkError::Success);
    EXPECT_TRUE(m.hasCard(3));
    // Release drops the state but keeps the card entry, so a non-null marker can't be assumed from
    // hasCard.
    EXPECT_EQ(m.marker(3), nullptr);
    EXPECT_EQ(m.release(3), SdkError::NotReady);
    // Acquire needs an existing state and does not make one. The way back is remove followed by a
    // new assignment.
    EXPECT_EQ(m.acquire(3), SdkError::NotReady) << "no state any more";
    EXPECT_EQ(m.select(3), SdkError::NotReady);
    EXPECT_EQ(m.assignUsb(0, 3), SdkError::AlreadyExists) << "until removed";

    EXPECT_EQ(m.remove(9), SdkError::OutOfRange);
    ASSERT_EQ(m.remove(3), SdkError::Success);
    EXPECT_FALSE(m.hasCard(3));
    // Index 0 works again without another search, so removing a card leaves the found map as it
    // was.
    ASSERT_EQ(m.assignUsb(0, 3), SdkError::Success);
    EXPECT_NE(m.executor(3), nullptr);
    EXPECT_EQ(m.countCards(true), 1u);
}

TEST(KmxMarkCards, FailedInitialisationStillCountsAsAcquired)
{
    UsbBoards boards(1);
    KmxMark m;
    ASSERT_EQ(m.searchUsb(), 1);
    // Set after the search, so that the board is still found and the failure falls on the
    // assignment.
    boards.failOpens(0);
    EXPECT_EQ(m.assignUsb(0, 1), SdkError::Success) << "assign_card drops the result";
    EXPECT_NE(m.executor(1), nullptr);
    // The executor object exists despite the failed open, and that is enough for acquire to answer
    // Success at once.
    EXPECT_EQ(m.acquire(1), SdkError::Success);
    ASSERT_EQ(m.release(1), SdkError::Success);
    ASSERT_EQ(m.remove(1), SdkError::Success);

    // Acquired by hand, the initialisation's own code comes back.
    m.cards()[2] = m.usbFound().begin()->second;
    // A state without an executor is what makes the next acquire do real work and report its
    // result.
    m.markers()[2] = std::make_shared<CardMarker>();
    EXPECT_EQ(m.acquire(2), SdkError::ExecOpenFailed);
    // The failed first call left its executor in place, so a repeat does not show whether the
    // board is open.
    EXPECT_EQ(m.acquire(2), SdkError::Success);
}

TEST(KmxMarkCards, SerialNumberIsTruncatedToTheBuffer)
{
    UsbBoards boards(1);
    KmxMark m;
    ASSERT_EQ(m.searchUsb(), 1);
    ASSERT_EQ(m.assignUsb(0, 0), SdkError::Success);
    const std::string id = m.executor(0)->getDevID();
    // The id must be longer than three characters, or the four-byte buffer below would cut nothing
    // off.
    ASSERT_GT(id.size(), 3u);

    char buffer[64];
    // The filler makes a missing terminator or an unwanted write visible.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(m.serialNumber(0, buffer, sizeof buffer), SdkError::Success);
    EXPECT_EQ(std::string(buffer), id);
    std::memset(buffer, 'x', sizeof buffer);
    // The size includes the terminator: 4 bytes hold three characters and the zero.
    ASSERT_EQ(m.serialNumber(0, buffer, 4), SdkError::Success);
    EXPECT_EQ(std::string(buffer), id.substr(0, 3));
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(m.serialNumber(0, buffer, 0), SdkError::Success);
    EXPECT_EQ(buffer[0], 'x') << "nothing written for a size below 1";

    EXPECT_EQ(m.serialNumber(1, buffer, 4), SdkError::OutOfRange);
    ASSERT_EQ(m.release(0), SdkError::Success);
    EXPECT_EQ(m.serialNumber(0, buffer, 4), SdkError::NotReady);
}

// The search to one address, with the board answering on loopback: no
// broadcast and no adapter walk. Only the found map is used here; the
// transports to network boards are made in the namespace tests.
TEST(KmxMarkSearch, NetworkSearchToOneLoopbackBoard)
{
    fakes::FakeBoard::Options o;
    o.ip = "127.0.41.1";
    o.udpPort = UdpTransfer::kBoardPort;
    fakes::FakeBoard board(o);
    fakes::BoardIdentity id = board.logic().identity();
    id.ip = fakes::FakeBoard::ipBytes("127.0.41.1");
    id.bindState = 1;
    id.bindHost = fakes::FakeBoard::ipBytes("127.0.0.1");
    board.logic().setIdentity(id);
    ASSERT_TRUE(board.start());
    // The timeout is static and outlives this test, so the default is put back at the end.
    UdpTransfer::setSearchCardTimeout(100);

    KmxMark m;
    ASSERT_EQ(m.searchNet(net("127.0.0.1"), net("127.0.41.1")), 1);
    EXPECT_EQ(m.foundNetIp(0), net("127.0.41.1"));
    EXPECT_EQ(m.foundNetIp(1), 0u) << "index equal to the count";
    EXPECT_TRUE(m.netFound().begin()->second.bound);
    EXPECT_EQ(m.assignNet(1, 0), SdkError::OutOfRange);
    // Assignment by address looks in the found map only; .2 was not found, so it is refused.
    EXPECT_EQ(m.assignNetIp(net("127.0.41.2"), 0), SdkError::OutOfRange);
    EXPECT_EQ(m.countCards(false), 0u);

    // A range whose end is not above its first, and one of more than 65536
    // addresses: the found map is emptied and nothing is sent.
    const size_t received = board.logic().receivedCount();
    EXPECT_EQ(m.searchNetRange(net("127.0.41.1"), net("127.0.41.1")), 0);
    EXPECT_TRUE(m.netFound().empty());
    // Searching again refills the map, as otherwise the next check for an empty map would prove
    // nothing.
    ASSERT_EQ(m.searchNet(net("127.0.0.1"), net("127.0.41.1")), 1);
    EXPECT_EQ(m.searchNetRange(net("127.0.41.2"), net("127.0.41.1")), 0);
    EXPECT_TRUE(m.netFound().empty());
    ASSERT_EQ(m.searchNet(net("127.0.0.1"), net("127.0.41.1")), 1);
    EXPECT_EQ(m.searchNetRange(net("127.0.0.0"), net("127.1.0.1")), 0);
    EXPECT_TRUE(m.netFound().empty());
    EXPECT_EQ(board.logic().receivedCount(), received + 2) << "only the two searches";
    UdpTransfer::setSearchCardTimeout(UdpTransfer::kDefaultSearchTimeoutMs);
}

TEST(KmxMarkSearch, StaticAddressOfACardAndUnknownCards)
{
    KmxMark m;
    DevPar dev;
    dev.ip = "192.168.7.20";
    dev.mask = "255.255.255.0";
    dev.gateway = "192.168.7.1";
    // The entry is put in by hand, without a state or a board: the address getters need the card
    // entry only.
    m.cards()[4] = dev;
    uint32_t ip = 0, mask = 0, gateway = 0;
    ASSERT_EQ(m.getStaticIp(4, &ip, &mask, &gateway), SdkError::Success);
    // Octets 192, 168, 7, 20 are C0, A8, 07, 14 in hex; with the first one lowest the word reads
    // 0x1407A8C0.
    EXPECT_EQ(ip, 0x1407A8C0u) << "first octet in the lowest byte";
    EXPECT_EQ(mask, 0x00FFFFFFu);
    EXPECT_EQ(gateway, 0x0107A8C0u);
    EXPECT_EQ(m.cardIp(4), 0x1407A8C0u);
    // cardIp has no error code, so 0 stands for an unknown card.
    EXPECT_EQ(m.cardIp(5), 0u);
    EXPECT_EQ(m.getStaticIp(5, &ip, &mask, &gateway), SdkError::OutOfRange);
    EXPECT_EQ(m.setStaticIp(5, ip, mask, gateway), SdkError::OutOfRange);
    EXPECT_EQ(m.removeNet(5), SdkError::OutOfRange);
    EXPECT_EQ(m.removeNet(4), SdkError::StateConflict) << "not bound by this library";
}

} // namespace
