// A self-contained AES: tables built at compile time, plaintext padded through
// a view instead of a copy, and padding checked so a wrong key gives nothing.

#include "utils/algorithm/aes.h"

#include "utils/log/logger.h"
#include "utils/memory/paddingview.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace utils::algorithm::aes {

namespace {

// The library's one initialisation vector for CBC and CFB. Documents already
// enciphered with it must stay readable: never change these words. Each word
// gives four bytes in little-endian order.
constexpr uint32_t kLibraryIvWords[4] = {0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu};

using Block = std::array<unsigned char, 16>;

constexpr unsigned char xtime(unsigned char v)
{
    return static_cast<unsigned char>((v << 1) ^ ((v & 0x80) ? 0x1B : 0x00));
}

constexpr unsigned char gmul(unsigned char a, unsigned char b)
{
    unsigned char r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

struct Tables
{
    unsigned char sbox[256] {};
    unsigned char inv[256] {};
    unsigned char m2[256] {}, m3[256] {}, m9[256] {}, m11[256] {}, m13[256] {}, m14[256] {};
};

constexpr unsigned char rotl8(unsigned char v, int n)
{
    return static_cast<unsigned char>((v << n) | (v >> (8 - n)));
}

// The S-box walks the field by its generator 3 (p times 3, q divided by 3,
// so q is p's inverse), which keeps compile-time evaluation within every
// compiler's default step limit.
constexpr Tables makeTables()
{
    Tables t;
    unsigned char p = 1, q = 1;
    do {
        p = static_cast<unsigned char>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0x00));
        q = static_cast<unsigned char>(q ^ (q << 1));
        q = static_cast<unsigned char>(q ^ (q << 2));
        q = static_cast<unsigned char>(q ^ (q << 4));
        if (q & 0x80)
            q ^= 0x09;
        // Affine transform of FIPS-197 5.1.1.
        const unsigned char r = static_cast<unsigned char>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3)
                                                           ^ rotl8(q, 4) ^ 0x63);
        t.sbox[p] = r;
        t.inv[r] = p;
    } while (p != 1);
    t.sbox[0] = 0x63;
    t.inv[0x63] = 0;
    for (int x = 0; x < 256; ++x) {
        auto v = static_cast<unsigned char>(x);
        t.m2[x] = gmul(v, 2);
        t.m3[x] = gmul(v, 3);
        t.m9[x] = gmul(v, 9);
        t.m11[x] = gmul(v, 11);
        t.m13[x] = gmul(v, 13);
        t.m14[x] = gmul(v, 14);
    }
    return t;
}

constexpr Tables T = makeTables();

constexpr bool inverseUndoesSbox()
{
    for (int x = 0; x < 256; ++x)
        if (T.inv[T.sbox[x]] != x)
            return false;
    return true;
}
static_assert(inverseUndoesSbox());
static_assert(T.sbox[0x00] == 0x63 && T.sbox[0x01] == 0x7C && T.sbox[0x53] == 0xED
              && T.sbox[0xFF] == 0x16 && T.inv[0x63] == 0x00 && T.inv[0xED] == 0x53);

Block libraryIv()
{
    Block iv {};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            iv[4 * w + b] = static_cast<unsigned char>(kLibraryIvWords[w] >> (8 * b));
    return iv;
}

struct KeySchedule
{
    int rounds = 0;
    unsigned char bytes[15 * 16] {};
};

KeySchedule expandKey(unsigned keyIndex, const unsigned char* key, size_t keySize)
{
    const int nk = 4 + 2 * static_cast<int>(keyIndex);
    KeySchedule ks;
    ks.rounds = nk + 6;
    const int words = 4 * (ks.rounds + 1);
    paddingView k(key, keySize, 0);
    for (int i = 0; i < 4 * nk; ++i)
        ks.bytes[i] = k[static_cast<size_t>(i)];
    unsigned char rcon = 1;
    for (int i = nk; i < words; ++i) {
        unsigned char temp[4];
        std::memcpy(temp, ks.bytes + 4 * (i - 1), 4);
        if (i % nk == 0) {
            unsigned char first = temp[0];
            temp[0] = static_cast<unsigned char>(T.sbox[temp[1]] ^ rcon);
            temp[1] = T.sbox[temp[2]];
            temp[2] = T.sbox[temp[3]];
            temp[3] = T.sbox[first];
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            for (auto& b : temp)
                b = T.sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            ks.bytes[4 * i + j] = static_cast<unsigned char>(ks.bytes[4 * (i - nk) + j] ^ temp[j]);
    }
    return ks;
}

// The state is the block itself: byte r + 4c is row r, column c.
void addRoundKey(Block& s, const KeySchedule& ks, int round)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= ks.bytes[16 * round + i];
}

void shiftRows(Block& s)
{
    Block t = s;
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s[r + 4 * c] = t[r + 4 * ((c + r) % 4)];
}

void invShiftRows(Block& s)
{
    Block t = s;
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s[r + 4 * ((c + r) % 4)] = t[r + 4 * c];
}

void mixColumns(Block& s)
{
    for (int c = 0; c < 4; ++c) {
        unsigned char* p = &s[4 * c];
        unsigned char a0 = p[0], a1 = p[1], a2 = p[2], a3 = p[3];
        p[0] = static_cast<unsigned char>(T.m2[a0] ^ T.m3[a1] ^ a2 ^ a3);
        p[1] = static_cast<unsigned char>(a0 ^ T.m2[a1] ^ T.m3[a2] ^ a3);
        p[2] = static_cast<unsigned char>(a0 ^ a1 ^ T.m2[a2] ^ T.m3[a3]);
        p[3] = static_cast<unsigned char>(T.m3[a0] ^ a1 ^ a2 ^ T.m2[a3]);
    }
}

void invMixColumns(Block& s)
{
    for (int c = 0; c < 4; ++c) {
        unsigned char* p = &s[4 * c];
        unsigned char a0 = p[0], a1 = p[1], a2 = p[2], a3 = p[3];
        p[0] = static_cast<unsigned char>(T.m14[a0] ^ T.m11[a1] ^ T.m13[a2] ^ T.m9[a3]);
        p[1] = static_cast<unsigned char>(T.m9[a0] ^ T.m14[a1] ^ T.m11[a2] ^ T.m13[a3]);
        p[2] = static_cast<unsigned char>(T.m13[a0] ^ T.m9[a1] ^ T.m14[a2] ^ T.m11[a3]);
        p[3] = static_cast<unsigned char>(T.m11[a0] ^ T.m13[a1] ^ T.m9[a2] ^ T.m14[a3]);
    }
}

Block cipher(Block s, const KeySchedule& ks)
{
    addRoundKey(s, ks, 0);
    for (int round = 1; round <= ks.rounds; ++round) {
        for (auto& b : s)
            b = T.sbox[b];
        shiftRows(s);
        if (round != ks.rounds)
            mixColumns(s);
        addRoundKey(s, ks, round);
    }
    return s;
}

Block invCipher(Block s, const KeySchedule& ks)
{
    addRoundKey(s, ks, ks.rounds);
    for (int round = ks.rounds - 1; round >= 0; --round) {
        invShiftRows(s);
        for (auto& b : s)
            b = T.inv[b];
        addRoundKey(s, ks, round);
        if (round != 0)
            invMixColumns(s);
    }
    return s;
}

Block readBlock(const paddingView& view)
{
    Block b;
    for (size_t i = 0; i < 16; ++i)
        b[i] = view[i];
    return b;
}

} // namespace

std::vector<unsigned char> encrypt(AESAlgorithm algorithm, const unsigned char* data, size_t size,
                                   const unsigned char* key, size_t keySize)
{
    const unsigned value = static_cast<unsigned>(algorithm);
    if (value > 8)
        return {};
    if (!data)
        size = 0;
    const unsigned mode = value / 3;
    const KeySchedule ks = expandKey(value % 3, key, keySize);

    const auto pad = static_cast<unsigned char>(16 - size % 16);
    const size_t blocks = size / 16 + 1;
    std::vector<unsigned char> out(blocks * 16, 0);
    paddingView plain(data, size, pad);
    Block reg = libraryIv();
    for (size_t i = 0; i < blocks; ++i) {
        Block p = readBlock(plain.sub(16 * i));
        Block c;
        if (mode == 0) {
            c = cipher(p, ks);
        } else if (mode == 1) {
            for (int j = 0; j < 16; ++j)
                reg[j] ^= p[j];
            reg = cipher(reg, ks);
            c = reg;
        } else {
            c = cipher(reg, ks);
            for (int j = 0; j < 16; ++j)
                c[j] ^= p[j];
            reg = c;
        }
        std::memcpy(out.data() + 16 * i, c.data(), 16);
    }
    return out;
}

std::vector<unsigned char> decrypt(AESAlgorithm algorithm, const unsigned char* data, size_t size,
                                   const unsigned char* key, size_t keySize)
{
    if (!data)
        size = 0;
    if (size % 16 != 0) {
        Logger(LogLevel::Error, "Utils", "(%s:%d) aes decrypt data length must be divisible by %llu",
               "algorithm/aes", __LINE__, 16ull);
        return {};
    }
    const unsigned value = static_cast<unsigned>(algorithm);
    if (value > 8 || size == 0)
        return {};
    const unsigned mode = value / 3;
    const KeySchedule ks = expandKey(value % 3, key, keySize);

    std::vector<unsigned char> out(size);
    Block reg = libraryIv();
    for (size_t off = 0; off < size; off += 16) {
        Block c;
        std::memcpy(c.data(), data + off, 16);
        Block p;
        if (mode == 0) {
            p = invCipher(c, ks);
        } else if (mode == 1) {
            p = invCipher(c, ks);
            for (int j = 0; j < 16; ++j)
                p[j] ^= reg[j];
            reg = c;
        } else {
            p = cipher(reg, ks);
            for (int j = 0; j < 16; ++j)
                p[j] ^= c[j];
            reg = c;
        }
        std::memcpy(out.data() + off, p.data(), 16);
    }

    // Every block this library enciphers ends in 1 to 16 padding bytes, but
    // any count up to 255 that checks out is removed.
    const size_t n = out.back();
    bool valid = n >= 1 && n <= out.size();
    for (size_t i = out.size() - n; valid && i < out.size() - 1; ++i)
        valid = out[i] == n;
    if (!valid) {
        // Garbage from a wrong key or damaged data: handing it back whole
        // would pass it off as a good plaintext. Neither key nor data is logged.
        Logger(LogLevel::Error, "Utils", "(%s:%d) aes decrypt failed: invalid padding",
               "algorithm/aes", __LINE__);
        return {};
    }
    out.resize(out.size() - n);
    return out;
}

} // namespace utils::algorithm::aes
