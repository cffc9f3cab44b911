// The raw USB connection on the fake libusb bus: library start and stop,
// the device search and selectors, kernel driver and claim, pieces of
// writes, reads, the device list and control transfers.

#include "CoreGui/laser/connection/connection_libusb.h"

#include "CoreGui/laser/connection/connection.h"
#include "app/core/debuglog.h"
#include "fakes/usb/fakelibusb.h"
#include "tests/CoreGui/laser/connection/connectionlogcapture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Packed with the product in the low half and the vendor in the high half: 24577 is 0x6001 and
// 1027 is 0x0403.
constexpr uint32_t kFtdi = 24577u | 1027u << 16; // 0403:6001

// The address is what a list selector such as "<2|9>" is compared with; the serial number matters
// only to the search by serial and may stay empty.
fakes::FakeLibusbDevice device(uint16_t vendor, uint16_t product, uint8_t address,
                               const char *serial = "")
{
    fakes::FakeLibusbDevice d;
    d.vendor = vendor;
    d.product = product;
    d.address = address;
    d.serial = serial;
    return d;
}

} // namespace

TEST(ConnectionLibUSB, AllowedIdTextIsDecimalPairsBelow65536)
{
    // The text gives product before vendor in decimal: 42151 is 0xA4A7 and 1317 is 0x0525, the
    // second device used in the search test.
    EXPECT_EQ(decimalUsbIds("24577:1027,42151:1317"),
              (QList<uint32_t>{kFtdi, 42151u | 1317u << 16}));
    EXPECT_TRUE(decimalUsbIds("COM7").isEmpty());
    // An entry with three parts, one with a number above 65535 and one in hexadecimal are all
    // dropped without an error. Empty entries around commas are skipped in the same way, as the
    // next check shows.
    EXPECT_TRUE(decimalUsbIds("1:2:3,70000:1,0x10:1").isEmpty());
    EXPECT_EQ(decimalUsbIds(",5:6,"), (QList<uint32_t>{5u | 6u << 16}));
}

TEST(ConnectionLibUSB, InitialisesOnceAndShutsDownWithTheLast)
{
    fakes::FakeLibusb bus;
    {
        std::unique_ptr<Connection> a(createConnection(5, false));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->connectionType(), 5);
        // The second connection shares the library started by the first, so there is still one
        // init call. Destroying the first leaves the library running for this one; the exit comes
        // when this one goes at the end of the block.
        Connection_LibUSB b;
        EXPECT_EQ(bus.initCalls, 1);
        a.reset();
        EXPECT_EQ(bus.exitCalls, 0);
        EXPECT_TRUE(Connection_LibUSB::libusbReady());
    }
    EXPECT_EQ(bus.exitCalls, 1);
    EXPECT_FALSE(Connection_LibUSB::libusbReady());
}

TEST(ConnectionLibUSB, FailedInitNeverOpensAndListsNothing)
{
    fakes::FakeLibusb bus;
    bus.initResult = -99;
    // A device that matches is on the bus, so the empty list and the refused open can only come
    // from the failed start.
    bus.devices = {device(0x0403, 0x6001, 4)};
    // The start is attempted in the constructor, so the log has to be captured before the
    // connection is made.
    LogCapture log;
    Connection_LibUSB c;
    EXPECT_TRUE(log.has("LibUSB_Init failed: -99"));
    c.allowedIds = {kFtdi};
    EXPECT_FALSE(c.open(100));
    QStringList out;
    EXPECT_FALSE(c.listDevices(out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(bus.opened.empty());
}

TEST(ConnectionLibUSB, SearchFollowsListOrderAndSelectors)
{
    fakes::FakeLibusb bus;
    // Selectors and results use two different numbers: opened and claimed hold the position in
    // this list, 0 to 3, while the addresses are 2, 5, 7 and 9.
    bus.devices = {device(0x1234, 0x0001, 2), device(0x0525, 0xA4A7, 5, "B"),
                   device(0x0403, 0x6001, 7, "A"), device(0x0403, 0x6001, 9, "C")};
    Connection_LibUSB c;
    c.setAllowedDevices("24577:1027,42151:1317");

    // Empty selector: the first device that any allowed id matches.
    LogCapture log;
    // The bus order wins over the order of the allowed ids: 0403:6001 is named first in the text,
    // but 0525:A4A7 comes first on the bus at position 1 and is taken.
    ASSERT_TRUE(c.open(0));
    EXPECT_EQ(bus.opened, std::vector<int>{1});
    EXPECT_EQ(c.foundVendorId, 0x0525);
    EXPECT_EQ(c.foundProductId, 0xA4A7);
    EXPECT_TRUE(log.has("Port: 0x1234 0x0001"));
    EXPECT_TRUE(log.has("Found supported device"));
    EXPECT_TRUE(log.has("Attempting port open..."));
    EXPECT_TRUE(log.has("Port open succeeded"));
    EXPECT_EQ(bus.claimed, std::vector<int>{1});
    c.close();
    EXPECT_EQ(c.foundVendorId, 0);
    EXPECT_EQ(bus.released, std::vector<int>{1});
    EXPECT_EQ(bus.openHandles, 0);

    // A list selector takes the bus address only and reads no serial number.
    bus.opened.clear();
    // Address 9 belongs to the device at position 3, and that one is opened although the selector
    // starts with 2: the first number plays no part in the match.
    c.deviceSelector = "<2|9>";
    ASSERT_TRUE(c.open(0));
    EXPECT_EQ(bus.opened, std::vector<int>{3});
    EXPECT_EQ(bus.serialReads, 0);
    c.close();

    // A serial-number selector opens each matching device to compare.
    bus.opened.clear();
    c.deviceSelector = "A";
    ASSERT_TRUE(c.open(0));
    // Position 1 is opened to read "B", position 2 to read "A", and then position 2 again for use.
    // Position 0 has no allowed id and is not opened, and the search ends before position 3.
    EXPECT_EQ(bus.opened, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(bus.serialReads, 2);
    c.close();

    // Nothing matches: closed, no ids, every listed device freed.
    c.deviceSelector = "<2|x>";
    EXPECT_FALSE(c.open(0));
    EXPECT_EQ(c.foundVendorId, 0);
    EXPECT_EQ(bus.listedDevices, 0);
    EXPECT_EQ(bus.openHandles, 0);
}

// The blocks change the same fake device one after another, so settings carry over: the kernel
// driver made active in the second block stays active for those after it.
TEST(ConnectionLibUSB, OpenFailuresAreLoggedAndLeaveItClosed)
{
    fakes::FakeLibusb bus;
    bus.devices = {device(0x0403, 0x6001, 3)};
    Connection_LibUSB c;
    c.allowedIds = {kFtdi};

    {
        LogCapture log;
        bus.devices[0].openResult = -3;
        EXPECT_FALSE(c.open(0));
        EXPECT_TRUE(log.has("Port open returned failure: -3"));
    }
    {
        LogCapture log;
        bus.devices[0].openResult = 0;
        bus.devices[0].kernelDriverActive = true;
        bus.devices[0].claimResult = -6;
        EXPECT_FALSE(c.open(0));
        EXPECT_TRUE(log.has("Claim interface returned failure: -6"));
        // The driver was taken away before the claim failed, which fixes the order of the two
        // steps; the handle opened for them must be closed again.
        EXPECT_EQ(bus.detached, std::vector<int>{0});
        EXPECT_EQ(bus.openHandles, 0);
    }
    {
        LogCapture log;
        bus.devices[0].claimResult = 0;
        bus.devices[0].detachResult = -12;
        // A failed detach is logged but does not stop the open; the claim decides, and here it
        // succeeds.
        EXPECT_TRUE(c.open(0));
        EXPECT_TRUE(log.has("Kernel detach returned failure: -12"));
        // Cleared so that the check after close sees nothing that an earlier block may have
        // recorded.
        bus.attached.clear();
        c.close();
        // Only a driver it took away goes back.
        EXPECT_TRUE(bus.attached.empty());
    }
    {
        // Now the detach works, so close has a driver to give back and the fake records position 0
        // once.
        bus.devices[0].detachResult = 0;
        EXPECT_TRUE(c.open(0));
        c.close();
        EXPECT_EQ(bus.attached, std::vector<int>{0});
    }
    bus.listResult = -1;
    LogCapture log;
    EXPECT_FALSE(c.open(0));
    EXPECT_TRUE(log.has("LibUSB get_device_list failed: -1"));
}

TEST(ConnectionLibUSB, WritesGoOutInPiecesAndStopAtAFailure)
{
    fakes::FakeLibusb bus;
    bus.devices = {device(0x0403, 0x6001, 3)};
    Connection_LibUSB c;
    c.allowedIds = {kFtdi};
    // 10000 bytes make two full pieces of 4096 and a rest of 1808.
    const QByteArray data(10000, 'x');
    EXPECT_EQ(c.write(data.constData(), int(data.size())), 0); // not open
    ASSERT_TRUE(c.open(0));

    EXPECT_EQ(c.write(data.constData(), int(data.size())), 10000);
    ASSERT_EQ(bus.writes.size(), 3u);
    EXPECT_EQ(bus.writes[0].bytes.size(), 4096u);
    EXPECT_EQ(bus.writes[1].bytes.size(), 4096u);
    EXPECT_EQ(bus.writes[2].bytes.size(), 1808u);
    EXPECT_EQ(bus.writes[0].endpoint, 0x01);
    EXPECT_EQ(bus.writes[0].timeoutMs, 3000u);

    struct Case
    {
        std::deque<int> script;
        int expected;
    };
    // In a script 0 lets a piece through whole, a negative number is an error and a positive one
    // is the count of bytes moved. The result counts whole pieces only: in the last case 1000
    // further bytes went out, yet it is 8192 and not 9192.
    const Case cases[] = {
        {{0, -7}, 4096},    // second piece times out
        {{-1}, 0},          // first piece fails
        {{0, 0, 1000}, 8192}, // last piece moves only part
    };
    for (const Case &k : cases) {
        bus.writeScript = k.script;
        EXPECT_EQ(c.write(data.constData(), int(data.size())), k.expected);
    }
}

TEST(ConnectionLibUSB, ReadAppendsOneTransferOfAtMost1024Bytes)
{
    fakes::FakeLibusb bus;
    bus.devices = {device(0x0403, 0x6001, 3)};
    Connection_LibUSB c;
    c.allowedIds = {kFtdi};
    // The buffer starts with content so that the test can tell appending from replacing: "ab" has
    // to become "abcd", and the failed reads after it must leave that as it is.
    QByteArray buf("ab");
    EXPECT_FALSE(c.read(buf));
    ASSERT_TRUE(c.open(0));
    // Set after open on purpose: the endpoint can be changed on an open connection.
    c.inEndpoint = 0x82;
    // Three entries for four reads: once the script is used up, the fake lets the last read time
    // out.
    bus.reads = {{0, "cd"}, {0, ""}, {-1, ""}};
    EXPECT_TRUE(c.read(buf));
    EXPECT_EQ(buf, QByteArray("abcd"));
    EXPECT_FALSE(c.read(buf)); // zero bytes
    EXPECT_FALSE(c.read(buf)); // error
    EXPECT_FALSE(c.read(buf)); // time-out
    EXPECT_EQ(buf, QByteArray("abcd"));
    // Four lengths for five calls, since the read made before open did not reach the bus.
    EXPECT_EQ(bus.readLengths, (std::vector<int>{1024, 1024, 1024, 1024}));
    EXPECT_EQ(bus.readTimeouts[0], 500u);
    QByteArray line;
    EXPECT_FALSE(c.readLine(line));
}

// Another thread's close or reopen waits for a transfer in flight: the
// handle is never closed under it, and no transfer starts on a closed one.
TEST(ConnectionLibUSB, CloseAndReopenWaitForTheTransferInFlight)
{
    // start() stands for the reopen case: it closes the old handle and opens a new one, so both
    // rounds expect exactly one close and differ in the final state.
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopen" : "close");
        fakes::FakeLibusb bus;
        bus.devices = {device(0x0403, 0x6001, 3)};
        Connection_LibUSB c;
        c.allowedIds = {kFtdi};
        ASSERT_TRUE(c.open(0));
        std::mutex m;
        std::condition_variable cv;
        bool inFlight = false, release = false;
        // Runs on the reader's thread inside the transfer and holds it there. Waiting on the
        // condition variable gives up the lock, so the main thread can see inFlight and later set
        // release.
        bus.beforeBulkTransfer = [&] {
            std::unique_lock<std::mutex> lock(m);
            inFlight = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        };
        bus.reads = {{0, "ok"}};
        std::thread reader([&] {
            QByteArray buf;
            EXPECT_TRUE(c.read(buf));
            EXPECT_EQ(buf, QByteArray("ok"));
        });
        {
            std::unique_lock<std::mutex> lock(m);
            // The closer must not start before the transfer is under way, or it could close first
            // and the test would show nothing. The limit of five seconds ends the wait if the read
            // never gets that far.
            ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return inFlight; }));
        }
        std::atomic<bool> closed{false};
        std::thread closer([&] {
            if (reopen)
                c.start();
            else
                c.close();
            closed = true;
        });
        // Gives the closer time to reach the point where it has to wait. If it has not been
        // scheduled by then, both checks still hold, so a slow machine cannot make them fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(closed);
        EXPECT_EQ(bus.closes, 0);
        {
            std::lock_guard<std::mutex> lock(m);
            release = true;
        }
        cv.notify_all();
        reader.join();
        closer.join();
        // The hook refers to the mutex and condition variable of this round, which are destroyed
        // before the bus, so it is removed once both threads have ended.
        bus.beforeBulkTransfer = nullptr;
        EXPECT_EQ(bus.closes, 1);
        EXPECT_EQ(c.isOpen(), reopen);
        QByteArray after;
        // After a plain close this read must not reach the bus, and after a reopen it must use the
        // new handle; the count of transfers on closed handles covers both.
        c.read(after);
        EXPECT_EQ(bus.transfersOnClosedHandles, 0);
    }
}

TEST(ConnectionLibUSB, ListDevicesNamesEachAllowedMatch)
{
    fakes::FakeLibusb bus;
    bus.devices = {device(0x0403, 0x6001, 7), device(0x1111, 0x2222, 8), device(0x0525, 0xA4A7, 12)};
    bus.devices[1].descriptorFails = true;
    Connection_LibUSB c;
    c.setAllowedDevices("24577:1027,42151:1317");
    QStringList out{"kept"};
    LogCapture log;
    ASSERT_TRUE(c.listDevices(out));
    // A name is the position on the bus and then the address: position 0 at address 7, position 2
    // at address 12. The unreadable device keeps its place in the count, and what the list already
    // held stays in front.
    EXPECT_EQ(out, (QStringList{"kept", "<0|7>", "<2|12>"}));
    EXPECT_TRUE(log.has("Port: 0x0403 0x6001"));
    EXPECT_FALSE(log.has("Port: 0x1111"));
    EXPECT_TRUE(c.isDevicePresent());
    // Neither listing nor the presence test may open a device; the descriptors are enough for
    // both.
    EXPECT_TRUE(bus.opened.empty());
}

TEST(ConnectionLibUSB, ControlTransferNeedsAnOpenDevice)
{
    fakes::FakeLibusb bus;
    bus.devices = {device(0x0403, 0x6001, 7)};
    Connection_LibUSB c;
    c.allowedIds = {kFtdi};
    unsigned char data[4] = {};
    EXPECT_FALSE(c.controlTransfer(0x40, 0xA0, 0xE600, 0, data, 4));
    // The refusal comes before the bus is touched, so a closed connection leaves no control record
    // behind.
    EXPECT_TRUE(bus.controls.empty());
    ASSERT_TRUE(c.open(0));
    EXPECT_TRUE(c.controlTransfer(0x40, 0xA0, 0xE600, 0, data, 4));
    ASSERT_EQ(bus.controls.size(), 1u);
    EXPECT_EQ(bus.controls[0].value, 0xE600);
    EXPECT_EQ(bus.controls[0].timeoutMs, 3000u);
    // The device stays open here, so the false result comes from the transfer's own error code.
    bus.controlResult = -9;
    EXPECT_FALSE(c.controlTransfer(0x40, 0xA0, 0xE600, 0, data, 4));
}
