#pragma once

// The DSP families' byte-level packet rules: the Ruida bit-swap scramble and
// its checksum, the TopWisdom/Trocen XOR scramble, the 14- and 35-bit number
// groups and the register-reply decoding. No connection is needed, so the RD
// file import can use them too.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace dsp {

// Ruida: swap bits 0 and 7, XOR the value, add 1.
uint8_t ruidaScrambleByte(uint8_t value, uint8_t plain);
uint8_t ruidaUnscrambleByte(uint8_t value, uint8_t scrambled);
// Scrambles bytes 2.. in place and writes their 16-bit sum, high byte first,
// into bytes 0 and 1 (0 for a buffer of two bytes or fewer).
void ruidaScramble(uint8_t value, char *buffer, int length);
void ruidaUnscramble(uint8_t value, QByteArray &bytes);
// Tries 0..255 in order; the first v that turns scrambled into plain is
// stored. Without a fit the output is left at 255.
void findScrambleValue(uint8_t &out, uint8_t scrambled, uint8_t plain);

// TopWisdom and Trocen: bytes 0 and 1 become 0, then every byte is XORed.
void xorScramble(uint8_t value, char *buffer, int length);
void xorUnscramble(uint8_t value, QByteArray &bytes);

// Five 7-bit groups, high first; the first group is masked with firstMask
// (0x0F for Ruida and Trocen, 0x7F for TopWisdom). Shifts are arithmetic.
inline constexpr uint8_t kMask35Ruida = 0x0F;
inline constexpr uint8_t kMask35Topwisdom = 0x7F;
void append35(QByteArray &out, int32_t value, uint8_t firstMask);
void append14(QByteArray &out, int32_t value);
// The same groups written at d; both return the byte after them.
inline char *put35(char *d, int32_t value, uint8_t firstMask)
{
    d[0] = char((value >> 28) & firstMask);
    d[1] = char((value >> 21) & 0x7F);
    d[2] = char((value >> 14) & 0x7F);
    d[3] = char((value >> 7) & 0x7F);
    d[4] = char(value & 0x7F);
    return d + 5;
}
inline char *put14(char *d, int32_t value)
{
    d[0] = char((value >> 7) & 0x7F);
    d[1] = char(value & 0x7F);
    return d + 2;
}
void appendU16(QByteArray &out, uint16_t value);
// Five bytes from `at` as b0<<28 | b1<<21 | b2<<14 | b3<<7 | b4, read signed;
// 0 when the bytes are not there.
int32_t decode35(const QByteArray &bytes, int at);
// Ruida power: round(percent * 163.83).
int32_t ruidaPower(double percent);
// Micrometres from millimetres, rounded, held to the 32-bit word.
int32_t micrometres(double mm);
// Microseconds from milliseconds (a dot time, a pause), the same way.
int32_t microseconds(double ms);
// A layer's speed word in µm/s: at least 1, since a word of 0 moves a cut
// with the laser on at no speed at all.
int32_t speedMicrometres(double mmPerSecond);

// `packet` with one read request per register appended: head 0 then the
// address, high byte first (TopWisdom and Trocen).
QByteArray readRequests(QByteArray packet, uint8_t head, const QList<uint16_t> &registers);

// Finds the value of a register in a reply of several records: from
// `start`, in 4-byte steps, a header h0 h1 address-high address-low followed
// by five value bytes. False when the address is not there.
bool findRecord(const QByteArray &reply, int start, uint8_t h0, uint8_t h1, uint16_t address,
                int32_t &value);

} // namespace dsp
