// The USB transport over the fake bus: opening by index and IDs, speeds and
// transfer sizes, lists and counts, transfers that fail in each phase, and
// the raw probe and framed exchanges through a fake board.

#include "transfer/usbtransfer.h"

#include "fakes/fakeusb.h"
#include "sdk/transfer/transfertestutil.h"

using fakes::FakeUsbBus;
using fakes::FakeUsbInfo;
using fakes::XferOutcome;

namespace {

struct Usb : testing::Test {
    void SetUp() override
    {
        bus = std::make_shared<FakeUsbBus>();
        transfer::usb::setUsbBackend(bus);
    }
    void TearDown() override { transfer::usb::setUsbBackend(nullptr); }

    std::unique_ptr<UsbTransfer> transport(int16_t index, BOARD_PROTOCOL protocol = BOARD_PROTOCOL_V1)
    {
        UsbControlParam p;
        p.devIndex = index;
        return std::unique_ptr<UsbTransfer>(
            static_cast<UsbTransfer *>(Transfer::create(COMM_USB, &p, protocol)));
    }

    // The board answers OUT transfers through its own logic.
    void attachBoard(bool framed, bool enlarge)
    {
        logic = std::make_shared<fakes::BoardLogic>(framed, enlarge);
        bus->setBoard([l = logic](uint8_t, const Bytes &bytes) {
            std::vector<Bytes> replies;
            for (const fakes::Outgoing &out : l->answer(bytes.data(), bytes.size(), "usb"))
                replies.push_back(out.bytes);
            return replies;
        });
    }

    std::shared_ptr<FakeUsbBus> bus;
    std::shared_ptr<fakes::BoardLogic> logic;
    LogCapture log;
};

TEST_F(Usb, OpenBySpeedAndIds)
{
    FakeUsbInfo high;
    high.path = "1-2.4";
    FakeUsbInfo slow;
    slow.highSpeed = false;
    slow.path = "3-1";
    FakeUsbInfo other;
    other.product = 0x1005;
    FakeUsbInfo refused;
    refused.openFails = true;
    FakeUsbInfo noCmdIn;
    noCmdIn.endpoints = {0x02, 0x06, 0x84};
    for (const FakeUsbInfo &s : {high, slow, other, refused, noCmdIn})
        bus->addDevice(s);

    const struct {
        int16_t index;
        bool ok;
        Transfer::UsbSpped speed;
        uint32_t dataSize;
        const char *path;
        const char *logged;
    } cases[] = {
        {0, true, Transfer::USB_SPEED_HIGH, 23040, "1-2.4", "UsbTransfer::OpenDev:: 0"},
        {1, true, Transfer::USB_SPEED_SLOW, 2880, "3-1", "UsbTransfer::OpenDev:: 1"},
        {2, false, Transfer::USB_SPEED_UNKNOWN, 0, "", "UsbTransfer::OpenDev fail vid=4B4,pid=1005"},
        {3, false, Transfer::USB_SPEED_UNKNOWN, 0, "",
         "UsbTransfer::OpenDev fail: Access denied (insufficient permissions)"},
        {4, false, Transfer::USB_SPEED_HIGH, 23040, "1-1", "UsbTransfer::OpenDev:: 4"},
        {9, false, Transfer::USB_SPEED_UNKNOWN, 0, "", "UsbTransfer::OpenDev:: 9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        LogCapture caseLog;
        bus->state()->xferSizes.clear();
        auto t = transport(c.index);
        EXPECT_EQ(t->openDev(), c.ok);
        EXPECT_EQ(t->isOpen(), c.ok);
        EXPECT_EQ(t->getDevIndex(), c.ok ? c.index : -1);
        EXPECT_EQ(t->getUsbSpeedType(), c.speed);
        EXPECT_EQ(t->getDevPath(), c.path);
        EXPECT_NE(caseLog.text().find(c.logged), std::string::npos) << caseLog.text();
        if (c.dataSize) {
            EXPECT_EQ(bus->state()->xferSizes[0x02], c.dataSize);
        }
        if (c.ok) {
            EXPECT_EQ(bus->state()->xferSizes[0x06], 12u);
            EXPECT_EQ(bus->state()->xferSizes[0x84], 12u);
            EXPECT_EQ(bus->state()->xferSizes[0x88], 12u);
        }
    }
    EXPECT_EQ(bus->state()->openDevices, 0) << "every transport closed its device";
}

TEST_F(Usb, OpenCloseAndIndex)
{
    bus->addDevice(FakeUsbInfo{});
    auto t = transport(0);
    t->closeDev();
    EXPECT_NE(log.text().find("UsbTransfer::closeDev not open"), std::string::npos);
    ASSERT_TRUE(t->openDev());
    EXPECT_FALSE(t->openDev());
    EXPECT_TRUE(t->isOpen()) << "a second open keeps the first";
    EXPECT_NE(log.text().find("UsbTransfer::OpenDev already open"), std::string::npos);
    t->closeDev();
    EXPECT_NE(log.text().find("UsbTransfer::closeDev:: 0"), std::string::npos);
    EXPECT_FALSE(t->isOpen());
    EXPECT_EQ(t->getDevIndex(), -1);
    EXPECT_FALSE(t->openDev()) << "no index after closing";
    t->setDevIndex(0);
    EXPECT_TRUE(t->openDev());
    EXPECT_EQ(t->getUsbSpeedType(), Transfer::USB_SPEED_HIGH);
    t->closeDev();
    EXPECT_EQ(t->getUsbSpeedType(), Transfer::USB_SPEED_HIGH) << "the speed stays";

    auto v = transport(-1);
    v->setVirtual(true);
    EXPECT_TRUE(v->openDev());
    EXPECT_NE(log.text().find("UsbTransfer::OpenDev visual index=-1"), std::string::npos);
}

TEST_F(Usb, ListsAndCounts)
{
    FakeUsbInfo a;
    a.path = "1-3";
    FakeUsbInfo otherProduct;
    otherProduct.product = 0x00F3;
    otherProduct.path = "1-4";
    FakeUsbInfo refused;
    refused.openFails = true;
    refused.path = "1-5";
    FakeUsbInfo otherVendor;
    otherVendor.vendor = 0x1234;
    otherVendor.path = "2-1";
    FakeUsbInfo b;
    b.path = "1-10";
    for (const FakeUsbInfo &s : {a, otherProduct, refused, otherVendor, b})
        bus->addDevice(s);

    EXPECT_EQ(UsbTransfer::getDeviceCount(), 4) << "every device of the vendor";
    EXPECT_EQ(Transfer::getDeviceCount(COMM_USB, 0), 4);
    DevParMap list;
    list["1-3"].ip = "stale";
    list["0-0"] = DevPar();
    EXPECT_EQ(Transfer::getDeviceList(COMM_USB, list, true, 0), 3);
    EXPECT_EQ(list.at("1-3").ip, "0.0.0.0") << "USB entries are replaced";
    EXPECT_EQ(list.at("1-3").usbIndex, 0);
    EXPECT_EQ(list.at("1-3").commType, COMM_USB);
    EXPECT_EQ(list.at("1-10").usbIndex, 3);
    EXPECT_EQ(list.count("1-4"), 0u);
    EXPECT_NE(log.text().find("UsbTransfer::GetDevPathMap index=1 vid=1204 pid=243 open ignore"),
              std::string::npos);
    EXPECT_NE(log.text().find("UsbTransfer::GetDevPathMap index=2 open fail"), std::string::npos);
    EXPECT_EQ(bus->state()->openDevices, 0);

    // Without opening, every vendor device under its own path.
    DevParMap unopened;
    EXPECT_EQ(UsbTransfer::getDeviceList(unopened, false), 4);
    EXPECT_EQ(unopened.at("1-4").usbIndex, 1);
}

TEST_F(Usb, RawProbeAndFramedExchanges)
{
    bus->addDevice(FakeUsbInfo{});
    attachBoard(false, false);
    auto raw = transport(0, BOARD_PROTOCOL_V0);
    ASSERT_TRUE(raw->openDev());
    EXPECT_FALSE(raw->isHeadTail());
    uint8_t probe[2] = {0x01, 0x23};
    uint8_t reply[16] = {};
    int length = sizeof reply;
    ASSERT_TRUE(raw->writeAndReadCmd(probe, 2, reply, length, false));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1], 0x23);
    EXPECT_EQ(bus->state()->written[0x06].back(), (Bytes{0x01, 0x23}));
    raw->closeDev();

    attachBoard(true, true);
    auto framed = transport(0, BOARD_PROTOCOL_V1);
    ASSERT_TRUE(framed->openDev());
    length = sizeof reply;
    uint8_t cmd[3] = {0x00, 0x77, 0x01};
    ASSERT_TRUE(framed->writeAndReadCmd(cmd, 3, reply, length, true));
    EXPECT_EQ(length, 12);
    Bytes block(64, 0x5A);
    length = sizeof reply;
    ASSERT_TRUE(framed->writeAndReadData(block.data(), 64, reply, length, false));
    EXPECT_EQ(bus->state()->written[0x02].back().size(), 72u);
}

TEST_F(Usb, FailedTransfersAbortAndReset)
{
    bus->addDevice(FakeUsbInfo{});
    const struct {
        uint8_t endpoint;
        Transfer::PortType port;
        XferOutcome outcome;
        const char *logged;
        int resets;
        int reEnumerations;
        std::vector<unsigned> waits;
    } cases[] = {
        {0x88, Transfer::PORT_CMD, XferOutcome::Pending,
         "USBERROR [UsbTransfer::readPort 0 WaitForXfer WaitForSingleObject]: fake usb status -9",
         0, 0, {100, 100}},
        {0x84, Transfer::PORT_DATA, XferOutcome::BeginStatus,
         "USBERROR [UsbTransfer::readPort 1 BeginDataXfer]: fake usb status -9", 1, 0, {}},
        {0x84, Transfer::PORT_DATA, XferOutcome::NoContext,
         "USBERROR [UsbTransfer::readPort 1 BeginDataXfer]:", 1, 0, {}},
        {0x88, Transfer::PORT_CMD, XferOutcome::FinishFails,
         "USBERROR [UsbTransfer::readPort FinishDataXfer]: fake usb status -9", 1, 0, {100}},
        {0x06, Transfer::PORT_CMD, XferOutcome::NoContext,
         "USBERROR [writeCmd BeginDataXfer]: fake usb status -9", 1, 1, {}},
        {0x02, Transfer::PORT_DATA, XferOutcome::BeginStatus,
         "USBERROR [writeData BeginDataXfer2]: fake usb status -9", 1, 0, {}},
        {0x02, Transfer::PORT_DATA, XferOutcome::Pending,
         "USBERROR [writeData WaitForXfer WaitForSingleObject]: fake usb status -9", 1, 0,
         {100, 100}},
        {0x06, Transfer::PORT_CMD, XferOutcome::FinishFails,
         "USBERROR [writeCmd FinishDataXfer]: fake usb status -9", 1, 0, {100}},
    };
    auto t = transport(0);
    ASSERT_TRUE(t->openDev());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged);
        LogCapture caseLog;
        auto &s = *bus->state();
        s.aborts = s.resets = s.reEnumerations = 0;
        s.waits.clear();
        bus->script(c.endpoint, {c.outcome});
        if (c.endpoint & 0x80)
            bus->queueIn(c.endpoint, Bytes(20, 1));
        TransferPackage p;
        const uint8_t cmd[2] = {1, 2};
        p.init(cmd, 2, true);
        const bool ok = (c.endpoint & 0x80) ? t->readPortCore(c.port, &p)
                                            : t->writePortCore(c.port, &p);
        EXPECT_FALSE(ok);
        EXPECT_NE(caseLog.text().find(c.logged), std::string::npos) << caseLog.text();
        EXPECT_GE(s.aborts, 1);
        EXPECT_EQ(s.resets, c.resets);
        EXPECT_EQ(s.reEnumerations, c.reEnumerations);
        EXPECT_EQ(s.waits, c.waits);
        for (int level : caseLog.levels())
            EXPECT_EQ(level, 3);
        s.inQueue.clear();
        EXPECT_TRUE(t->isOpen());
    }
}

// With no device or a missing endpoint nothing moves, and the transport says
// so instead of reporting success.
TEST_F(Usb, NoDeviceOrEndpointIsAFailure)
{
    FakeUsbInfo s;
    bus->addDevice(s);
    auto closed = transport(0);
    TransferPackage p;
    const uint8_t cmd[2] = {1, 2};
    p.init(cmd, 2, true);
    EXPECT_FALSE(closed->readPortCore(Transfer::PORT_CMD, &p));
    EXPECT_FALSE(closed->writePortCore(Transfer::PORT_DATA, &p));
    EXPECT_FALSE(closed->readPortCore(Transfer::PORT_CMD, nullptr));

    // A silent board: the exchange fails and counts the bus's devices.
    ASSERT_TRUE(closed->openDev());
    uint8_t reply[16];
    int length = sizeof reply;
    uint8_t c[2] = {0x00, 0x10};
    EXPECT_FALSE(closed->writeAndReadCmd(c, 2, reply, length, true));
    EXPECT_NE(log.text().find("Transfer WriteAndReadCmd error 0010: send seq=1 devCount=1 "
                              "errCount=0"),
              std::string::npos);
}

} // namespace

namespace {

// The libusb layer on this machine's bus: it only enumerates (boards of the
// vendor are seldom attached here), and a list made without opening keys
// every device apart by its bus and port numbers.
TEST(UsbLibusb, EnumeratesTheBus)
{
    const int count = UsbTransfer::getDeviceCount();
    EXPECT_GE(count, 0);
    DevParMap list;
    EXPECT_EQ(UsbTransfer::getDeviceList(list, false), count);
    for (const auto &entry : list) {
        EXPECT_FALSE(entry.first.empty());
        EXPECT_EQ(entry.first.find_first_not_of("0123456789-."), std::string::npos)
            << entry.first;
    }
    UsbControlParam p;
    p.devIndex = int16_t(count);
    UsbTransfer beyond(&p);
    EXPECT_FALSE(beyond.openDev());
    EXPECT_EQ(beyond.getDevIndex(), -1);
}

} // namespace
