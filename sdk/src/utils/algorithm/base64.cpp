// The coder written out by hand, so that decoding can fill a caller's buffer
// in place and stop at the first "=" or foreign character.

#include "utils/algorithm/base64.h"

namespace utils::algorithm::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int position(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

void writeGroup(const int c[4], unsigned char* out, size_t count)
{
    const unsigned char bytes[3] = {
        static_cast<unsigned char>(c[0] << 2 | c[1] >> 4),
        static_cast<unsigned char>((c[1] & 0x0F) << 4 | c[2] >> 2),
        static_cast<unsigned char>((c[2] & 0x03) << 6 | c[3]),
    };
    for (size_t i = 0; i < count; ++i)
        out[i] = bytes[i];
}

} // namespace

size_t encodeResultLen(size_t n) { return 4 * ((n + 2) / 3); }

size_t decodeResultLen(const char* text, size_t n)
{
    if (!text || n == 0 || n % 4 != 0)
        return 0;
    size_t len = 3 * n / 4;
    if (text[n - 1] == '=')
        --len;
    if (text[n - 2] == '=')
        --len;
    return len;
}

std::string encode(const unsigned char* data, size_t size)
{
    std::string out;
    if (!data || size == 0)
        return out;
    out.reserve(encodeResultLen(size));
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = unsigned(data[i]) << 16 | unsigned(data[i + 1]) << 8 | data[i + 2];
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 0x3F]);
        out.push_back(kAlphabet[(v >> 6) & 0x3F]);
        out.push_back(kAlphabet[v & 0x3F]);
    }
    if (size - i == 1) {
        const unsigned v = unsigned(data[i]) << 16;
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 0x3F]);
        out.append("==");
    } else if (size - i == 2) {
        const unsigned v = unsigned(data[i]) << 16 | unsigned(data[i + 1]) << 8;
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 0x3F]);
        out.push_back(kAlphabet[(v >> 6) & 0x3F]);
        out.push_back('=');
    }
    return out;
}

std::string encode(const char* data, size_t size)
{
    return encode(reinterpret_cast<const unsigned char*>(data), size);
}

std::string encode(const std::string& data) { return encode(data.data(), data.size()); }

SdkError decode(const char* text, size_t n, void* dst, size_t& size)
{
    if (!text)
        n = 0;
    const size_t needed = decodeResultLen(text, n);
    if (!dst) {
        size = needed;
        return needed == 0 ? SdkError::ParseError : SdkError::Success;
    }
    if (n % 4 != 0) {
        size = 0;
        return SdkError::ParseError;
    }
    if (needed > size) {
        size = needed;
        return SdkError::NoSpace;
    }

    // The written bytes never pass `needed`: a group is only completed up to
    // the first "=", which is where the prediction counts off too.
    auto* out = static_cast<unsigned char*>(dst);
    int group[4] = {};
    size_t filled = 0;
    for (size_t i = 0; i < n; ++i) {
        const int v = position(static_cast<unsigned char>(text[i]));
        if (v < 0)
            break;
        group[filled++] = v;
        if (filled == 4) {
            writeGroup(group, out, 3);
            out += 3;
            filled = 0;
        }
    }
    if (filled > 0) {
        for (size_t i = filled; i < 4; ++i)
            group[i] = 0;
        writeGroup(group, out, filled - 1);
    }
    return SdkError::Success;
}

std::string decode(const char* text, size_t n)
{
    size_t size = decodeResultLen(text, n);
    if (size == 0)
        return {};
    std::string out(size, '\0');
    if (decode(text, n, out.data(), size) != SdkError::Success)
        return {};
    return out;
}

std::string decode(const std::string& text) { return decode(text.data(), text.size()); }

} // namespace utils::algorithm::base64
