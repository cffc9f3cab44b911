#include "utils/algorithm/lzma.h"

#include "sdk/utils/stdoutcapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using namespace utils::algorithm::lzma;

namespace {

std::string pack(const std::string& s)
{
    return compress(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

std::string unpack(const std::string& s)
{
    return decompress(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (auto& c : out)
        c = static_cast<char>(gen());
    return out;
}

uint64_t sizeField(const std::string& c)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(static_cast<unsigned char>(c[5 + i])) << (8 * i);
    return v;
}

TEST(Lzma, ContainerLayout)
{
    const std::string empty = pack("");
    ASSERT_GE(empty.size(), 18u);
    EXPECT_EQ(empty.substr(0, 5), std::string("\x5D\x00\x10\x00\x00", 5));
    EXPECT_EQ(sizeField(empty), 0u);
    EXPECT_EQ(unpack(empty), "");

    const std::string c = pack(std::string(300, 'q'));
    EXPECT_EQ(c.substr(5, 8), std::string("\x2C\x01\0\0\0\0\0\0", 8));
    EXPECT_EQ(c.substr(c.size() - 5), std::string(5, '\0'));
}

TEST(Lzma, RoundTrips)
{
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "line " + std::to_string(i % 97) + "\n";
    const std::string inputs[] = {"x", randomBytes(4096, 1), std::string(4096, 'a'), text,
                                  randomBytes(3 << 20, 2)};
    for (const auto& in : inputs) {
        const std::string c = pack(in);
        ASSERT_FALSE(c.empty()) << in.size();
        EXPECT_EQ(sizeField(c), in.size());
        EXPECT_EQ(c.substr(c.size() - 5), std::string(5, '\0'));
        EXPECT_TRUE(unpack(c) == in) << in.size();
    }
}

TEST(Lzma, LegacyLzmaDecoderReadsTheContainer)
{
    const std::string in = "a parameter document body " + randomBytes(5000, 3);
    const std::string c = pack(in);
    const auto file = std::filesystem::temp_directory_path()
        / ("lzma_test_" + std::to_string(::getpid()) + ".lzma");
    std::ofstream(file, std::ios::binary) << c;
    const std::string cmd = "xz --format=lzma --single-stream -dc '" + file.string() + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0);
    std::filesystem::remove(file);
    EXPECT_TRUE(out == in) << out.size();
}

TEST(Lzma, DamagedContainersFailEmpty)
{
    const std::string in = randomBytes(10000, 4);
    const std::string c = pack(in);
    EXPECT_EQ(unpack(c.substr(0, 12)), "");

    // Without the trailing zeros the stream is still whole.
    EXPECT_TRUE(unpack(c.substr(0, c.size() - 5)) == in);

    // A size field that claims more than the stream holds (by more than the
    // few bytes the trailing zeros can still decode to).
    std::string more = c;
    more[7] = static_cast<char>(static_cast<unsigned char>(more[7]) + 1);
    EXPECT_TRUE(unpack(more).empty());

    // A size near 2^64 fails at once without trying to allocate it.
    std::string huge = c;
    for (int i = 5; i < 13; ++i)
        huge[i] = '\xFF';
    EXPECT_TRUE(unpack(huge).empty());
    huge[12] = '\x00'; // 2^56: within max_size, still no such allocation
    EXPECT_TRUE(unpack(huge).empty());

    std::string badProps = c;
    badProps[0] = '\xFF';
    EXPECT_TRUE(unpack(badProps).empty());

    // A header asking for a 3.96 GB dictionary (and 68 GB of output) is
    // refused before the decoder reserves anything.
    {
        StdoutCapture log;
        const unsigned char bomb[] = {0x5d, 0x00, 0x00, 0x24, 0xec, 0xff, 0x00,
                                      0xff, 0x09, 0x10, 0x00, 0x00, 0x00};
        EXPECT_TRUE(utils::algorithm::lzma::decompress(bomb, sizeof bomb).empty());
        EXPECT_NE(log.text().find("lzma decompress failed: a dictionary of 3961782272 bytes"),
                  std::string::npos);
    }
    // A large dictionary over a small output is cut to the output and decodes.
    std::string bigDict = c;
    bigDict[1] = '\x00';
    bigDict[2] = '\x00';
    bigDict[3] = '\x00';
    bigDict[4] = '\xF0'; // 4 026 531 840 bytes
    EXPECT_TRUE(unpack(bigDict) == in);

    std::string corrupt = c;
    for (size_t i = 40; i < 200; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    EXPECT_TRUE(unpack(corrupt) != in);
}

} // namespace
