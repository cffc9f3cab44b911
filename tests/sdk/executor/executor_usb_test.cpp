// Both board generations over the USB transport and the fake bus: init,
// state, run control and a buffered list whose decoded blocks equal the
// queued commands.

#include <gtest/gtest.h>

#include <memory>

#include "executortest.h"
#include "fakes/boardlogic.h"
#include "fakes/fakeusb.h"
#include "transfer/usbtransfer.h"

namespace {

// The backend is global to the process, so the fake bus is installed before the transport is
// created and taken out at the end.
template <class E>
void runUsbList(int protocol)
{
    auto bus = std::make_shared<fakes::FakeUsbBus>();
    transfer::usb::setUsbBackend(bus);
    fakes::BoardModel model(protocol);
    // Protocol 7 frames its packages over USB, protocol 5 sends them raw.
    const bool framed = protocol == 7;
    auto logic = std::make_shared<fakes::BoardLogic>(framed, framed);
    logic->setCommandHandler([&model](const Bytes &cmd, Bytes &reply) {
        const auto r = model.command(cmd);
        if (!r)
            return false;
        reply = *r;
        return true;
    });
    logic->setDataHandler([&model](const Bytes &block) { model.data(block); });
    // The bus hands over each outgoing transfer and gets the replies back. The model is captured
    // by reference and has to outlive the traffic, while the shared pointer keeps the logic alive.
    bus->setBoard([&model, logic, framed](uint8_t endpoint, const Bytes &bytes) {
        std::vector<Bytes> replies;
        // Raw protocol 5 blocks have no frame for BoardLogic to decode, so they go straight to the
        // model, and 12 zero bytes serve as the reply.
        if (!framed && endpoint == UsbTransfer::kDataOut) {
            model.data(bytes);
            replies.push_back(Bytes(12, 0));
            return replies;
        }
        for (const fakes::Outgoing &out : logic->answer(bytes.data(), bytes.size(), "usb"))
            replies.push_back(out.bytes);
        return replies;
    });
    bus->addDevice(fakes::FakeUsbInfo{});

    UsbControlParam p;
    p.devIndex = 0;
    std::unique_ptr<Transfer> t(
        Transfer::create(COMM_USB, &p, protocol == 7 ? BOARD_PROTOCOL_V1 : BOARD_PROTOCOL_V0));
    ASSERT_TRUE(t);
    {
        // The inner scope ends the executor while its transport and the fake backend are still in
        // place.
        E e;
        e.setTransfer(t.get());
        DevPar dev;
        dev.commType = COMM_USB;
        ASSERT_EQ(e.init(dev, false, false), SdkError::Success);
        EXPECT_EQ(e.m_blockSize, protocol == 7 ? 500u : 23040u);
        DevBaseState state;
        ASSERT_TRUE(e.getDevState(state, true));
        ASSERT_TRUE(e.setStartMark());
        // The record is cleared after the start mark, so the count of 100 below covers the moves
        // alone.
        model.clearRecord();
        for (int i = 0; i < 100; ++i)
            e.sendMoveToAbs({i, i + 1}, 2, 3);
        // An 18-byte protocol 7 move fits 27 times into 500 bytes, so the 100 moves cross several
        // blocks and this call sends the rest.
        ASSERT_TRUE(e.exeCurCmd(true));
        const auto got = model.queued();
        ASSERT_EQ(got.size(), 100u);
        for (int i = 0; i < 100; ++i) {
            const Bytes &c = got[size_t(i)];
            EXPECT_EQ(c[1], 0x41);
            // X is a 24-bit value at byte 8 in protocol 7 and a 16-bit one at byte 4 in protocol
            // 5.
            if (protocol == 7)
                EXPECT_EQ(c[8] << 16 | c[9] << 8 | c[10], i);
            else
                EXPECT_EQ(c[4] << 8 | c[5], i);
        }
        EXPECT_TRUE(e.setStopMark());
        e.unInit();
    }
    transfer::usb::setUsbBackend(nullptr);
}

} // namespace

TEST(ExecutorUsb, Protocol7List) { runUsbList<Exec7>(7); }
TEST(ExecutorUsb, Protocol5List) { runUsbList<Exec5>(5); }
