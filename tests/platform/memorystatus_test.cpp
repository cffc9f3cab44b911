#include "platform/memorystatus.h"

#include <gtest/gtest.h>

TEST(MemoryStatus, ParsesKilobyteFigures)
{
    const QByteArray text = "Name:\tVantor\nVmPeak:\t  200 kB\nVmSize:\t  150 kB\n"
                            "VmHWM:\t 80 kB\nVmRSS:\t   64 kB\nVmSwap:\t0 kB\nbroken line\nVmData: x kB\n";
    const MemoryStatus s = parseMemoryStatus(text);
    EXPECT_EQ(s.peakVirtualSize, 200u * 1024);
    EXPECT_EQ(s.virtualSize, 150u * 1024);
    EXPECT_EQ(s.peakResidentSize, 80u * 1024);
    EXPECT_EQ(s.residentSize, 64u * 1024);
    EXPECT_EQ(s.swapSize, 0u);
}

TEST(MemoryStatus, ReadsThisProcess)
{
    const MemoryStatus s = readMemoryStatus();
    EXPECT_GT(s.residentSize, 0u);
    EXPECT_GE(s.virtualSize, s.residentSize);
}

TEST(MemoryStatus, AvailableMemoryIsMemAvailableNotMemFree)
{
    const QByteArray meminfo = "MemTotal:       16000000 kB\nMemFree:          100000 kB\n"
                               "MemAvailable:    8000000 kB\nBuffers:          200000 kB\n";
    EXPECT_EQ(parseAvailableMemory(meminfo), 8000000ull * 1024);
    EXPECT_EQ(parseAvailableMemory("MemTotal: 10 kB\n"), 0u);
    EXPECT_GT(readAvailableMemory(), 0u);
}

TEST(MemoryStatus, UsableMemoryIsTheSmallerOfWhatIsFreeAndTheLimitsRoom)
{
    const struct
    {
        uint64_t available, limit, used, usable;
    } cases[] = {
        {8000, 0, 5000, 8000},    // no limit
        {8000, 6000, 5000, 1000}, // the limit leaves less
        {800, 6000, 5000, 800},   // the system has less
        {0, 6000, 5000, 1000},    // nothing known of the system
        {8000, 4000, 5000, 1},    // over the limit already: next to nothing
        {0, 0, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(usableMemory(c.available, c.limit, c.used), c.usable) << c.available << " " << c.limit;
    EXPECT_GT(readUsableMemory(), 0u);
}
