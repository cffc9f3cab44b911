// The fake controller's job reader, on bytes spelled out from the job
// format's rules: the roads that check cuts against a design lean on it.

#include "fakes/dsp/fakedsp.h"

#include <gtest/gtest.h>

namespace {

QByteArray rd(int32_t v)
{
    QByteArray out;
    for (int shift : {28, 21, 14, 7, 0})
        out.append(char((uint32_t(v) >> shift) & (shift == 28 ? 0x0F : 0x7F)));
    return out;
}
QByteArray op(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}
QByteArray rdShort(int v)
{
    return op({(v >> 7) & 0x7F, v & 0x7F});
}

} // namespace

TEST(FakeDspJobReader, ReadsMovesCutsAndWhatIsInForceFromTheByteLayout)
{
    QByteArray job = op({0xD8, 0x12}) + op({0xD8, 0x00});
    job += op({0xC9, 0x04, 0x03}) + rd(25000) + op({0xC6, 0x31, 0x03}) + rdShort(3277)
           + op({0xC6, 0x32, 0x03}) + rdShort(6553) + op({0xCA, 0x06, 0x03}) + rd(16711680);
    job += op({0xCA, 0x02, 0x03}) + op({0xC9, 0x02}) + rd(100000) + op({0xC6, 0x01}) + rdShort(16)
           + op({0xC6, 0x02}) + rdShort(2457);
    job += op({0x88}) + rd(-1000) + rd(2000);   // absolute move, a negative X
    job += op({0xA9}) + rdShort(-100) + rdShort(50); // both relative, cut
    job += op({0xAA}) + rdShort(-8000);           // X only
    job += op({0xAB}) + rdShort(7999);            // Y only
    job += op({0x8B}) + rdShort(-1);              // a move
    job += op({0xA8}) + rd(0) + rd(0);
    job += op({0xEE, 0x01});                       // nothing this reader knows: skipped
    uint32_t sum = 0;
    for (char c : job)
        sum += uint8_t(c);
    job += op({0xE5, 0x05}) + rd(int32_t(sum + 0xD7)) + op({0xD7});

    const RuidaJob read = readRuidaJob(job);
    EXPECT_EQ(read.startFrom, 0);
    EXPECT_TRUE(read.complete);
    EXPECT_TRUE(read.hasChecksum);
    EXPECT_TRUE(read.checksumMatches);
    EXPECT_EQ(read.malformedMoves, 0);
    ASSERT_EQ(read.steps.size(), 6);
    struct Want
    {
        bool cut;
        int32_t x0, y0, x1, y1;
    };
    const Want want[] = {{false, 0, 0, -1000, 2000},        {true, -1000, 2000, -1100, 2050},
                         {true, -1100, 2050, -9100, 2050},  {true, -9100, 2050, -9100, 10049},
                         {false, -9100, 10049, -9100, 10048}, {true, -9100, 10048, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        const RuidaJobStep &s = read.steps[i];
        EXPECT_EQ(s.cut, want[i].cut) << i;
        EXPECT_EQ(s.x0, want[i].x0) << i;
        EXPECT_EQ(s.y0, want[i].y0) << i;
        EXPECT_EQ(s.x1, want[i].x1) << i;
        EXPECT_EQ(s.y1, want[i].y1) << i;
        EXPECT_EQ(s.layer, 3) << i;
        EXPECT_EQ(s.speed, 100000) << i;
        EXPECT_EQ(s.minPower, 16) << i;
        EXPECT_EQ(s.maxPower, 2457) << i;
    }
    EXPECT_EQ(read.cuts().size(), 4);
    ASSERT_TRUE(read.layers.contains(3));
    EXPECT_EQ(read.layers[3].speed, 25000);
    EXPECT_EQ(read.layers[3].minPower, 3277);
    EXPECT_EQ(read.layers[3].maxPower, 6553);
    EXPECT_EQ(read.layers[3].colour, 16711680);

    // One byte changed: the checksum no longer matches; cut short: no D7.
    QByteArray bent = job;
    bent[3] = char(0x10);
    EXPECT_FALSE(readRuidaJob(bent).checksumMatches);
    EXPECT_FALSE(readRuidaJob(job.left(job.size() - 1)).complete);
    // A cut missing an operand byte is no cut.
    EXPECT_EQ(readRuidaJob(op({0xA9}) + rdShort(5) + op({0x01})).malformedMoves, 1);
}

// The job as stored on disk is scrambled byte by byte; the reader's
// unscrambling gives the plain bytes back (a zero arrives as value + 1).
TEST(FakeDspJobReader, UnscramblesTheFileForm)
{
    const uint8_t value = 0x88;
    EXPECT_EQ(unscrambleRuidaFile(value, QByteArray(1, char(value + 1))), QByteArray(1, '\0'));
    // 0xD7 = 1101 0111: bits 0 and 7 exchanged stays 0xD7; XOR 0x88 = 0x5F; + 1 = 0x60.
    EXPECT_EQ(unscrambleRuidaFile(value, QByteArray(1, char(0x60))), QByteArray(1, char(0xD7)));
}
