// MD5 written out by hand (RFC 1321); a file is digested in one pass straight
// from a read-only mapping.

#include "utils/algorithm/md5.h"

#include "utils/filesystem/mmfile.h"
#include "utils/filesystem/path.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace utils::algorithm::md5 {

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr uint8_t kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

inline uint32_t rotl(uint32_t v, unsigned s) { return (v << s) | (v >> (32 - s)); }

void block(uint32_t state[4], const unsigned char* p)
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16
            | uint32_t(p[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + w[g], kShift[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

std::string digestText(const unsigned char* data, size_t size)
{
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    size_t full = size / 64;
    for (size_t i = 0; i < full; ++i)
        block(state, data + 64 * i);

    // Tail: rest of the data, 0x80, zeros, bit length little-endian.
    unsigned char tail[128] = {};
    size_t rest = size % 64;
    if (rest)
        std::memcpy(tail, data + 64 * full, rest);
    tail[rest] = 0x80;
    size_t tailLen = rest < 56 ? 64 : 128;
    uint64_t bits = uint64_t(size) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailLen - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t off = 0; off < tailLen; off += 64)
        block(state, tail + off);

    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (uint32_t word : state) {
        for (int i = 0; i < 4; ++i) {
            unsigned char byte = static_cast<unsigned char>(word >> (8 * i));
            text.push_back(kDigits[byte >> 4]);
            text.push_back(kDigits[byte & 0x0F]);
        }
    }
    return text;
}

} // namespace

std::string md5String(const char* data, size_t size)
{
    if (!data || size == 0)
        return {};
    return digestText(reinterpret_cast<const unsigned char*>(data), size);
}

std::string md5String(const std::string& data)
{
    return md5String(data.data(), data.size());
}

std::string md5File(const char* path)
{
    if (!path)
        return {};
    // One pass over a read-only mapping; an empty file cannot be mapped and
    // gives an empty result like a missing one.
    utils::ro_mmfile file(utils::path(path), 0, 0, '\n');
    std::string digest;
    if (file.isOpen())
        digest = md5String(file.data(), static_cast<size_t>(file.size()));
    file.close();
    return digest;
}

} // namespace utils::algorithm::md5
