// The packet-USB connection on the fake FTDI device calls: the device log
// block, the choice by id before serial number, writes and reads.

#include "CoreGui/laser/connection/connection_cdm.h"

#include "CoreGui/laser/connection/connection.h"
#include "app/core/debuglog.h"
#include "fakes/usb/fakeftdi.h"
#include "tests/CoreGui/laser/connection/connectionlogcapture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// Builds a device whose flags, type and location are fixed; the log test below expects exactly
// these values, so changing one here changes the expected lines there.
fakes::FakeFtdiDevice ftdi(uint32_t id, const char *serial)
{
    fakes::FakeFtdiDevice d;
    d.detail.id = id;
    d.detail.serialNumber = serial;
    d.detail.description = "FT232R USB UART";
    d.detail.flags = 0x2;
    d.detail.type = 3;
    d.detail.locId = 0x0107;
    return d;
}

// The vendor sits in the high half and the product in the low half: 0x0403 is 1027 and 0x6001 is
// 24577. The allowed-device text puts them the other way round, as "24577:1027".
constexpr uint32_t kFtdiId = 0x04036001;
constexpr uint32_t kOtherId = 0x05250A4A;

} // namespace

TEST(ConnectionCDM, WritesTheDeviceLogBlock)
{
    // The fake bus is declared before the connection, so it is still there when the connection is
    // destroyed.
    fakes::FakeFtdi bus;
    bus.devices = {ftdi(kFtdiId, "A900XYZ")};
    std::unique_ptr<Connection> made(createConnection(1, false));
    ASSERT_NE(made, nullptr);
    auto *c = qobject_cast<Connection_CDM *>(made.get());
    ASSERT_NE(c, nullptr);
    c->setAllowedDevices("24577:1027");
    // Capturing starts just before open, because the whole list of lines is compared and any
    // earlier line would break the match.
    LogCapture log;
    ASSERT_TRUE(c->open(0));
    EXPECT_EQ(log.lines(), (QStringList{"Number of devices is 1", "Dev 0", " Flags=0x2", " Type=0x3",
                                    " ID=0x4036001  (1027, 24577)", " LocId=0x107",
                                    " SerialNumber=A900XYZ", " Description=FT232R USB UART"}));
    // 24577 | 1027 << 16 is 0x04036001, the same number as the device's ID, so the allowed text
    // reaches the driver layer in the packed form.
    EXPECT_EQ(bus.lastExtraIds, std::vector<uint32_t>{24577u | 1027u << 16});
}

TEST(ConnectionCDM, ChoosesByIdBeforeSerialNumber)
{
    struct Case
    {
        const char *allowed;   // setAllowedDevices text, or null
        const char *serial;    // serialName set afterwards, or null
        std::vector<uint32_t> opened;
    };
    // Each device in list order is tried by id first, then by serial number.
    const Case cases[] = {
        {"24577:1027", "S-FTDI", {1}},
        {"24577:1027", nullptr, {1}},
        {"1:2", "S-OTHER", {0}},
        // No ids: only the serial number chooses.
        {"S-OTHER", nullptr, {0}},
        {"S-FTDI", nullptr, {1}},
        {nullptr, nullptr, {}},
        {"", "", {}},
    };
    // A new bus for each case keeps opened empty at the start. With "1:2" no id matches, so the
    // serial number "S-OTHER" picks device 0; with "S-OTHER" as the allowed text there is no id
    // pair and the text itself serves as serial number.
    for (const Case &k : cases) {
        fakes::FakeFtdi bus;
        bus.devices = {ftdi(kOtherId, "S-OTHER"), ftdi(kFtdiId, "S-FTDI")};
        Connection_CDM c;
        if (k.allowed)
            c.setAllowedDevices(k.allowed);
        if (k.serial)
            c.serialName = k.serial;
        EXPECT_EQ(c.isDevicePresent(), !k.opened.empty()) << (k.allowed ? k.allowed : "-");
        // Asking for presence must not open anything, so this check has to come before open.
        EXPECT_TRUE(bus.opened.empty());
        EXPECT_EQ(c.open(0), !k.opened.empty());
        EXPECT_EQ(bus.opened, k.opened) << (k.allowed ? k.allowed : "-");
    }
}

TEST(ConnectionCDM, SkipsUnreadableDevicesAndForgetsAFailedOpen)
{
    fakes::FakeFtdi bus;
    bus.devices = {ftdi(kFtdiId, "A"), ftdi(kFtdiId, "B")};
    bus.devices[0].detailFails = true;
    Connection_CDM c;
    c.setAllowedDevices("24577:1027");
    EXPECT_EQ(c.listDevices(), QStringList{"B"});
    ASSERT_TRUE(c.open(0));
    // "B" is the first name in the list but is opened by its place on the bus, which is 1: the
    // unreadable device still counts in the numbering.
    EXPECT_EQ(bus.opened, std::vector<uint32_t>{1});
    bus.devices[1].openStatus = -3;
    // Opening again first gives up the handle already held, which is the one close counted below;
    // when the new open fails, nothing is left open.
    EXPECT_FALSE(c.open(0));
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(bus.closes, 1);
}

TEST(ConnectionCDM, WriteAndReadCarryTheBytesAndLogDriverErrors)
{
    fakes::FakeFtdi bus;
    bus.devices = {ftdi(kFtdiId, "A")};
    Connection_CDM c;
    c.setAllowedDevices("24577:1027");
    // A write on a closed connection returns 0, the same result as a driver error further down, so
    // callers see a count and never a negative code.
    EXPECT_EQ(c.write("ab", 2), 0);
    ASSERT_TRUE(c.open(0));
    EXPECT_EQ(c.write("\x01\x02\x03", 3), 3);
    EXPECT_EQ(bus.written, std::string("\x01\x02\x03"));

    QByteArray buf;
    EXPECT_FALSE(c.read(buf)); // nothing waits
    bus.reads = {"xy"};
    EXPECT_TRUE(c.read(buf));
    EXPECT_EQ(buf, QByteArray("xy"));

    // The log is captured from here on because the two error lines come from the statuses set
    // next.
    LogCapture log;
    bus.writeStatus = -666;
    EXPECT_EQ(c.write("a", 1), 0);
    bus.readStatus = -4;
    EXPECT_FALSE(c.read(buf));
    EXPECT_TRUE(log.lines().contains("FTErr write: -666"));
    EXPECT_TRUE(log.lines().contains("FTErr read: -4"));
    QByteArray line;
    EXPECT_FALSE(c.readLine(line));
    c.closeAndDiscard();
    EXPECT_FALSE(c.isOpen());
}
