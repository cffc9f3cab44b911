// Loading the card driver into a driverless JCZ board (9588:9980) on the
// fake bus, with a test-made image of the image's shape: 298 records, the
// first 10 bytes at 0x0E46, 206 of 16 bytes, 51 of one byte, the last one
// byte at 0x0DB9, 3605 bytes in all.

#include "CoreGui/laser/galvo/jcz/jczrig.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <numeric>

using T = Protocol_JCZFiber_Thread;

namespace {

// Builds the records and owns their bytes: each record points into data, so the image must outlive
// any thread given its records. The tests declare it before the rig, which is therefore destroyed
// first. A copied TestImage would still point at the bytes of the original.
struct TestImage
{
    TestImage()
    {
        // The lengths add up to 10 + 206 * 16 + 32 * 6 + 8 * 7 + 51 = 3605 bytes in 1 + 206 + 32 +
        // 8 + 51 = 298 records.
        std::vector<int> lengths = {10};
        lengths.insert(lengths.end(), 206, 16);
        lengths.insert(lengths.end(), 32, 6);
        lengths.insert(lengths.end(), 8, 7);
        lengths.insert(lengths.end(), 51, 1);
        uint16_t address = 0x0332;
        for (size_t i = 0; i < lengths.size(); ++i) {
            // The first and last records have fixed addresses; those between follow on from 0x0332
            // without gaps, so record 2 is at 0x0342.
            const uint16_t at = i == 0 ? 0x0E46 : i + 1 == lengths.size() ? 0x0DB9 : address;
            if (i > 0 && i + 1 < lengths.size())
                address = uint16_t(address + lengths[i]);
            std::vector<uint8_t> bytes(size_t(lengths[i]));
            // The pattern starts 7 higher in each record and wraps at 256 (record 40 starts at
            // 24), so bytes sent from a neighbouring record are noticed.
            for (size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = uint8_t(i * 7 + b);
            data.push_back(bytes);
            records.push_back({at, uint16_t(lengths[i]), nullptr});
        }
        // The pointers are set once data has stopped growing, and to its copies, because the local
        // bytes vector ends with each pass.
        for (size_t i = 0; i < records.size(); ++i)
            records[i].bytes = data[i].data();
        records.push_back({0, 0, nullptr}); // the table's end, not sent
    }
    std::vector<std::vector<uint8_t>> data;
    std::vector<CardDriverRecord> records;
};

} // namespace

TEST(JczCardDriver, ADriverlessBoardIsFlashedClosedAndStartedUnderItsNewId)
{
    const TestImage image;
    ASSERT_EQ(image.records.size(), 299u);
    int bytes = 0;
    for (const CardDriverRecord &r : image.records)
        bytes += r.length;
    ASSERT_EQ(bytes, 3605);

    JczRig rig(FakeJczBoard::kDriverless);
    // Set before start(), so the image is in place when the thread meets the board.
    rig.thread->cardDriverImage = image.records;
    rig.start();
    ASSERT_TRUE(rig.waitState(T::kIdle));
    ASSERT_TRUE(rig.waitPosted(QStringLiteral("Found USB-Lite")));
    EXPECT_EQ(rig.posted().count(QStringLiteral("Flashing card driver...")), 1);

    // Copied under the board's lock, since the thread is still running and may use the board
    // meanwhile.
    const auto controls = rig.board.locked([&] { return rig.board.controls; });
    const auto data = rig.board.locked([&] { return rig.board.controlData; });
    // One write per record, plus one to 0xE600 before them (1) and one after them (0). Record i is
    // therefore transfer i + 1.
    ASSERT_EQ(controls.size(), 300u);
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(controls[i].requestType, 0x40);
        EXPECT_EQ(controls[i].request, 0xA0);
        EXPECT_EQ(controls[i].index, 0);
        EXPECT_EQ(controls[i].timeoutMs, unsigned(rig.thread->timing.replyTimeoutMs));
    }
    EXPECT_EQ(controls.front().value, 0xE600);
    EXPECT_EQ(data.front(), std::vector<unsigned char>{0x01});
    EXPECT_EQ(controls.back().value, 0xE600);
    EXPECT_EQ(data.back(), std::vector<unsigned char>{0x00});
    for (size_t i = 0; i < 298; ++i) {
        EXPECT_EQ(controls[i + 1].value, image.records[i].address) << i;
        EXPECT_EQ(controls[i + 1].length, image.records[i].length) << i;
        EXPECT_EQ(data[i + 1], std::vector<unsigned char>(image.data[i].begin(), image.data[i].end())) << i;
    }
    EXPECT_EQ(controls[1].value, 0x0E46);
    EXPECT_EQ(controls[298].value, 0x0DB9);
    // Closed after the download, then opened again as 9588:9899.
    EXPECT_GE(rig.board.locked([&] { return rig.board.closes; }), 1);
    EXPECT_EQ(rig.connection.foundProductId, FakeJczBoard::kProduct);
}

TEST(JczCardDriver, BoardsWithTheirDriverAndAnEmptyImageGetNoTransfer)
{
    {
        // The inner block ends this rig, and with it its thread, before the driverless one starts.
        const TestImage image;
        JczRig withDriver;
        withDriver.thread->cardDriverImage = image.records;
        withDriver.start();
        ASSERT_TRUE(withDriver.waitState(T::kIdle));
        EXPECT_EQ(withDriver.board.controlCount(), 0u);
    }

    // The program carries no image: such a board is closed and tried again,
    // as a device that does not open.
    EXPECT_TRUE(jczCardDriverImage().empty());
    JczRig driverless(FakeJczBoard::kDriverless);
    driverless.start();
    // A third open shows that the board was given up and tried again at least twice, so the checks
    // below cover repeated attempts and not just the first.
    ASSERT_TRUE(pollUntil([&] { return driverless.board.locked([&] { return driverless.board.opened.size(); }) >= 3; }, kHangMs));
    EXPECT_EQ(driverless.board.controlCount(), 0u);
    EXPECT_EQ(driverless.thread->linkState, T::kDisconnected);
    EXPECT_FALSE(driverless.posted().contains(QStringLiteral("Flashing card driver...")));
    EXPECT_TRUE(driverless.board.commands().empty());
}
