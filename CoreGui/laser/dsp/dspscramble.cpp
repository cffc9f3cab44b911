// The DSP families' scrambling, checksums and number groups.

#include "CoreGui/laser/dsp/dspscramble.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp {

namespace {
// Scrambles and unscrambles controller bytes and packs or reads the number groups in packets.
// Swapping bits 0 and 7 is its own inverse, so the Ruida pair shares this helper and just reverses
// the order of its steps. The xor pair needs no such order. findRecord locates a value in a reply
// and leaves its decoding to decode35.
uint8_t swapBits07(uint8_t b)
{
    return uint8_t((b & 0x7E) | ((b & 0x01) << 7) | ((b & 0x80) >> 7));
}
} // namespace

uint8_t ruidaScrambleByte(uint8_t value, uint8_t plain)
{
    // With value 0x10, plain 0x01 swaps to 0x80, xors to 0x90 and ends as 0x91.
    return uint8_t((swapBits07(plain) ^ value) + 1);
}

uint8_t ruidaUnscrambleByte(uint8_t value, uint8_t scrambled)
{
    return swapBits07(uint8_t(uint8_t(scrambled - 1) ^ value));
}

// The first two bytes are reserved: they receive the 16-bit sum of the scrambled bytes, high byte
// first, and are not scrambled themselves.
void ruidaScramble(uint8_t value, char *buffer, int length)
{
    uint16_t sum = 0;
    for (int i = 2; i < length; ++i) {
        const uint8_t s = ruidaScrambleByte(value, uint8_t(buffer[i]));
        buffer[i] = char(s);
        sum = uint16_t(sum + s);
    }
    if (length >= 2) {
        buffer[0] = char(sum >> 8);
        buffer[1] = char(sum & 0xFF);
    }
}

void ruidaUnscramble(uint8_t value, QByteArray &bytes)
{
    for (char &c : bytes)
        c = char(ruidaUnscrambleByte(value, uint8_t(c)));
}

void findScrambleValue(uint8_t &out, uint8_t scrambled, uint8_t plain)
{
    // Exactly one value fits any pair, so the loop always returns early: scrambled 0x91 with plain
    // 0x01 gives 0x10.
    for (int v = 0; v < 256; ++v) {
        out = uint8_t(v);
        if (ruidaUnscrambleByte(uint8_t(v), scrambled) == plain)
            return;
    }
}

void xorScramble(uint8_t value, char *buffer, int length)
{
    if (length >= 1)
        buffer[0] = 0;
    if (length >= 2)
        buffer[1] = 0;
    // Starts at 0, so the two cleared bytes end up holding the value itself.
    for (int i = 0; i < length; ++i)
        buffer[i] = char(uint8_t(buffer[i]) ^ value);
}

void xorUnscramble(uint8_t value, QByteArray &bytes)
{
    for (char &c : bytes)
        c = char(uint8_t(c) ^ value);
}

void append35(QByteArray &out, int32_t value, uint8_t firstMask)
{
    // Written in place: job encoders write millions of these.
    const qsizetype at = out.size();
    out.resize(at + 5);
    put35(out.data() + at, value, firstMask);
}

void append14(QByteArray &out, int32_t value)
{
    const qsizetype at = out.size();
    out.resize(at + 2);
    put14(out.data() + at, value);
}

void appendU16(QByteArray &out, uint16_t value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

QByteArray readRequests(QByteArray packet, uint8_t head, const QList<uint16_t> &registers)
{
    for (uint16_t r : registers) {
        packet.append(char(head)).append('\0');
        appendU16(packet, r);
    }
    return packet;
}

int32_t decode35(const QByteArray &bytes, int at)
{
    if (at < 0 || at + 5 > bytes.size())
        return 0;
    uint32_t v = 0;
    // Seven bits per byte, highest first: 00 00 00 01 05 gives 128 + 5 = 133. Bits above 32 drop
    // out, and 0F 7F 7F 7F 7F reads as -1.
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | uint8_t(bytes[at + i]);
    return int32_t(v);
}

int32_t ruidaPower(double percent) { return int32_t(std::lround(percent * 163.83)); }

int32_t micrometres(double mm)
{
    constexpr double kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
    const double um = std::round(mm * 1000.0);
    // Clamping leaves NaN as it is, and converting that to an integer is undefined.
    if (std::isnan(um))
        return 0;
    return int32_t(std::clamp(um, kLow, kHigh));
}

int32_t microseconds(double ms)
{
    return micrometres(ms);
}

int32_t speedMicrometres(double mmPerSecond)
{
    // Zero, negative and NaN speeds all become 1.
    return std::max(micrometres(mmPerSecond), 1);
}

bool findRecord(const QByteArray &reply, int start, uint8_t h0, uint8_t h1, uint16_t address,
                int32_t &value)
{
    int i = std::max(start, 0);
    while (i + 4 <= reply.size()) {
        if (uint8_t(reply[i]) == h0 && uint8_t(reply[i + 1]) == h1) {
            // A record is nine bytes: two head, two address, five value. One cut short ends the
            // search, and value stays untouched.
            if (i + 9 > reply.size())
                return false;
            if (uint8_t(reply[i + 2]) == uint8_t(address >> 8)
                && uint8_t(reply[i + 3]) == uint8_t(address & 0xFF)) {
                value = decode35(reply, i + 4);
                return true;
            }
            i += 9; // another record: its value bytes are no header
            continue;
        }
        i += 4;
    }
    return false;
}

} // namespace dsp
