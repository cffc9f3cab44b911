/*
 * Checks the AES encrypt and decrypt functions from outside: known vectors, output sizes, key
 * handling and the results for bad input. Small helpers build byte vectors from hex or counting
 * patterns and pass them on as pointer and length. Encryption appends padding even to full blocks,
 * so a test that needs one raw cipher block takes the first 16 bytes of an ECB result. Failure
 * tests also capture stdout, since the decryptor prints its messages there.
 */
#include "utils/algorithm/aes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace utils::algorithm::aes;
using Bytes = std::vector<unsigned char>;

namespace {

// Two digits make one byte, so "0aff" gives {0x0A, 0xFF}. An odd last digit is dropped by the i +
// 1 bound, and std::stoi throws if a pair does not start with a hex digit.
Bytes fromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Counts up from start and wraps past 255: sequence(3, 254) is 254, 255, 0.
Bytes sequence(size_t n, unsigned char start = 0)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(start + i);
    return out;
}

// An empty vector may hand over a null data pointer with length 0, so calls with {} exercise that
// input too.
Bytes enc(AESAlgorithm a, const Bytes& data, const Bytes& key)
{
    return encrypt(a, data.data(), data.size(), key.data(), key.size());
}

Bytes dec(AESAlgorithm a, const Bytes& data, const Bytes& key)
{
    return decrypt(a, data.data(), data.size(), key.data(), key.size());
}

// The range is not checked: n must not exceed v.size().
Bytes head(const Bytes& v, size_t n) { return Bytes(v.begin(), v.begin() + static_cast<long>(n)); }

TEST(Aes, Fips197KnownAnswersForEveryKeySize)
{
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    struct Case
    {
        AESAlgorithm algorithm;
        size_t keySize;
        const char* cipher;
    } cases[] = {
        {ECB_128, 16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {ECB_192, 24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {ECB_256, 32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        const Bytes out = enc(c.algorithm, plain, sequence(c.keySize));
        // The 16-byte plaintext fills its block, so a whole padding block follows and the output
        // is 32 bytes. The assertion stops the test before head() could read past a shorter
        // result.
        ASSERT_EQ(out.size(), 32u);
        EXPECT_EQ(head(out, 16), fromHex(c.cipher)) << c.keySize;
        EXPECT_EQ(dec(c.algorithm, out, sequence(c.keySize)), plain);
    }
}

TEST(Aes, LibraryIvIsFixed)
{
    // Stored documents depend on this vector: these bytes must never change.
    const Bytes key = sequence(16);
    // With empty input the one block to encrypt is the padding, sixteen bytes of value 16, so the
    // output depends on nothing but key and IV.
    const Bytes cbc = enc(CBC_128, {}, key);
    const Bytes cfb = enc(CFB_128, {}, key);
    const Bytes iv = fromHex("72f36e3c3af54fa57f520e518c68059b");
    // CBC: E(IV ^ padding block); CFB: E(IV) ^ padding block.
    Bytes x(16);
    // Rebuilds the block that CBC gives to the cipher; its first byte is 0x72 ^ 0x10 = 0x62. ECB
    // then has to produce the same ciphertext from it.
    for (int i = 0; i < 16; ++i)
        x[i] = iv[i] ^ 16;
    EXPECT_EQ(cbc, head(enc(ECB_128, x, key), 16));
    // CFB encrypts the IV itself and XORs the result with the data, so here the padding value goes
    // in after the cipher step.
    Bytes stream = head(enc(ECB_128, iv, key), 16);
    for (auto& b : stream)
        b ^= 16;
    EXPECT_EQ(cfb, stream);
}

TEST(Aes, PaddingAndRoundTripsInEveryMode)
{
    const Bytes key = sequence(32, 7);
    // Covers the nine selectors 0 to 8 with one 32-byte key; the modes with smaller keys use just
    // its beginning.
    for (unsigned a = 0; a <= 8; ++a) {
        const auto alg = AESAlgorithm(a);
        const Bytes empty = enc(alg, {}, key);
        ASSERT_EQ(empty.size(), 16u) << a;
        EXPECT_TRUE(dec(alg, empty, key).empty());
        // Plain size and expected cipher size. Padding adds 1 to 16 bytes, so 15 becomes 16, but
        // 16 becomes 32.
        const size_t sizes[][2] = {{15, 16}, {16, 32}, {17, 32}, {100, 112}};
        for (const auto& s : sizes) {
            const Bytes plain = sequence(s[0], 3);
            const Bytes out = enc(alg, plain, key);
            EXPECT_EQ(out.size(), s[1]) << a;
            EXPECT_EQ(dec(alg, out, key), plain) << a << " " << s[0];
        }
    }
    const Bytes one = head(enc(ECB_128, sequence(15), sequence(16)), 16);
    EXPECT_EQ(head(enc(ECB_128, sequence(15), sequence(16)), 16), one);
    // Null data and a null key are accepted when their lengths are 0; the result is still one
    // padding block.
    EXPECT_TRUE(encrypt(ECB_128, nullptr, 0, nullptr, 0).size() == 16);
}

TEST(Aes, KeyIsZeroExtendedOrCut)
{
    const Bytes plain = sequence(20);
    // Three key bytes for a 24-byte mode: the other 21 count as zero, so the key resized with
    // zeros must encrypt identically.
    Bytes shortKey = {1, 2, 3};
    Bytes padded = shortKey;
    padded.resize(24, 0);
    EXPECT_EQ(enc(CBC_192, plain, shortKey), enc(CBC_192, plain, padded));
    EXPECT_EQ(enc(ECB_128, plain, {}), enc(ECB_128, plain, Bytes(16, 0)));
    // Of these 40 bytes a 256-bit mode uses the first 32 and ignores the last 8.
    const Bytes longKey = sequence(40, 9);
    EXPECT_EQ(enc(CFB_256, plain, longKey), enc(CFB_256, plain, head(longKey, 32)));
}

TEST(Aes, ModesDifferAndDoNotCrossDecrypt)
{
    const Bytes key = sequence(16, 1);
    const Bytes plain = sequence(40, 5);
    const Bytes ecb = enc(ECB_128, plain, key), cbc = enc(CBC_128, plain, key),
                cfb = enc(CFB_128, plain, key);
    EXPECT_EQ(ecb.size(), cbc.size());
    EXPECT_EQ(cbc.size(), cfb.size());
    EXPECT_NE(ecb, cbc);
    EXPECT_NE(cbc, cfb);
    EXPECT_NE(ecb, cfb);
    // The result may be empty or garbage, depending on how the last bytes look as padding, so the
    // test asks just that the plaintext does not come back.
    EXPECT_NE(dec(CBC_128, ecb, key), plain);
    EXPECT_NE(dec(ECB_128, cfb, key), plain);
    EXPECT_NE(dec(CFB_128, cbc, key), plain);
}

TEST(Aes, InvalidInputsGiveEmptyResults)
{
    const Bytes key = sequence(16);
    // 9 is the first value past the valid selectors 0 to 8.
    EXPECT_TRUE(enc(AESAlgorithm(9), sequence(4), key).empty());
    EXPECT_TRUE(dec(AESAlgorithm(9), sequence(16), key).empty());
    EXPECT_TRUE(enc(AESAlgorithm(-1), sequence(4), key).empty());

    // The length complaint is expected even with an unknown algorithm, so a bad length has to be
    // reported whether or not the mode exists.
    for (size_t n : {15u, 17u}) {
        testing::internal::CaptureStdout();
        const Bytes out = dec(AESAlgorithm(9), sequence(n), key);
        // Ends the capture. gtest allows one stdout capture at a time, so this has to run before
        // the next round starts another.
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(out.empty());
        EXPECT_NE(log.find("aes decrypt data length must be divisible by 16"), std::string::npos)
            << log;
    }

    // No bytes: nothing to decipher and nothing to report.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(decrypt(CBC_128, nullptr, 0, key.data(), key.size()).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Aes, UnpaddingAcceptsAnyConsistentCount)
{
    const Bytes key = sequence(16);
    // ECB blocks are independent, so the first blocks of a ciphertext decrypt
    // to exactly the chosen bytes, with no padding block after them.
    const Bytes thirtyTwo = head(enc(ECB_128, Bytes(32, 32), key), 32);
    EXPECT_TRUE(dec(ECB_128, thirtyTwo, key).empty());

    Bytes tail = Bytes(16, 0xAA);
    // A final 3 repeated three times removes three bytes and leaves the 13 bytes of 0xAA.
    tail[13] = tail[14] = tail[15] = 3;
    EXPECT_EQ(dec(ECB_128, head(enc(ECB_128, tail, key), 16), key), head(tail, 13));
}

TEST(Aes, InvalidPaddingIsAFailureNotPlaintext)
{
    const Bytes key = sequence(16);
    // The three blocks break different rules: a count of 0, a count of 17 in 16 bytes of data, and
    // a count of 4 where one of the last four bytes (index 13) is 9.
    Bytes lastZero(16, 5);
    lastZero[15] = 0;
    Bytes tooLarge(16, 1);
    tooLarge[15] = 17;
    Bytes mismatch(16, 4);
    mismatch[13] = 9;
    for (const Bytes& block : {lastZero, tooLarge, mismatch}) {
        const Bytes cipher = head(enc(ECB_128, block, key), 16);
        testing::internal::CaptureStdout();
        const Bytes out = dec(ECB_128, cipher, key);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(out.empty());
        EXPECT_NE(log.find("aes decrypt failed: invalid padding"), std::string::npos) << log;
    }
    // A wrong key is caught the same way (almost always).
    const Bytes cipher = enc(CBC_128, sequence(30), key);
    testing::internal::CaptureStdout();
    const Bytes wrong = dec(CBC_128, cipher, sequence(16, 1));
    testing::internal::GetCapturedStdout();
    // Inequality is as much as can be asked in general: garbage that happens to end in the byte 1
    // passes as valid padding and comes back non-empty.
    EXPECT_NE(wrong, sequence(30));
}

} // namespace
