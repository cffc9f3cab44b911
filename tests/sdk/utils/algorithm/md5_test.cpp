/*
 * Checks MD5 over strings, raw buffers and whole files, with digests given as upper-case hex.
 * Empty text stands for "no digest", so missing input, empty input and an unreadable file look the
 * same to a caller.
 */
#include "utils/algorithm/md5.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace utils::algorithm::md5;

namespace {

TEST(Md5, KnownDigestsInUpperCase)
{
    struct Case
    {
        std::string input;
        const char* digest;
    } cases[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        // 56 bytes: the length no longer fits the first tail block.
        {std::string(56, 'x'), "668A72D5BA17F08E62DABCAFAD6DB14B"},
        {std::string(64, 'x'), "C1BB4F81D892B2D57947682AEB252456"},
    };
    // The input size is printed on failure because the cases differ mainly in how they fill MD5's
    // 64-byte blocks.
    for (const auto& c : cases)
        EXPECT_EQ(md5String(c.input), c.digest) << c.input.size();
    EXPECT_EQ(md5String("abc", 3), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Md5, NoInputGivesEmptyText)
{
    EXPECT_EQ(md5String(nullptr, 3), "");
    EXPECT_EQ(md5String("abc", 0), "");
    // Empty input does not give the MD5 digest of zero bytes but an empty string.
    EXPECT_EQ(md5String(std::string()), "");
    EXPECT_EQ(md5File(nullptr), "");
}

TEST(Md5, WholeFile)
{
    // The process id keeps test runs in parallel processes out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("md5_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "abc.bin";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before md5File opens it.
    std::ofstream(file, std::ios::binary) << "abc";
    const auto empty = dir / "empty.bin";
    std::ofstream(empty, std::ios::binary).flush();

    EXPECT_EQ(md5File(file.c_str()), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(md5File(empty.c_str()), "");
    EXPECT_EQ(md5File((dir / "missing.bin").c_str()), "");
    std::filesystem::remove_all(dir);
}

} // namespace
