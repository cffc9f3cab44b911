// The JCZ board's frames and replies: the one frame writer and the reply
// decoders, which never read past the bytes that arrived.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"

#include <QtEndian>

#include <cstdlib>

namespace {

// Does no length check of its own, so callers test the reply size first; going through a byte
// pointer, the offset needs no alignment.
uint16_t wordAt(const QByteArray &reply, int offset)
{
    return qFromLittleEndian<uint16_t>(reply.constData() + offset);
}

} // namespace

QByteArray Protocol_JCZFiber_Thread::packCommand(uint16_t opcode, uint16_t p1, uint16_t p2, uint16_t p3,
                                                 uint16_t p4, uint16_t p5)
{
    // Six little-endian words fill the frame from byte 0, two bytes apart, so the opcode sits in
    // bytes 0 and 1 and p5 in bytes 10 and 11.
    QByteArray out(kCommandBytes, '\0');
    const uint16_t words[6] = {opcode, p1, p2, p3, p4, p5};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<uint16_t>(words[i], out.data() + 2 * i);
    return out;
}

void Protocol_JCZFiber_Thread::encodeCommand(QByteArray &out, uint16_t opcode, uint16_t p1, uint16_t p2,
                                             uint16_t p3, uint16_t p4, uint16_t p5)
{
    out.append(packCommand(opcode, p1, p2, p3, p4, p5));
}

bool Protocol_JCZFiber_Thread::replyDataWords(const QByteArray &reply, uint16_t &first, uint16_t &second)
{
    // On a short reply the outputs keep the caller's values.
    if (reply.size() < kReplyBytes)
        return false;
    first = wordAt(reply, 2);
    second = wordAt(reply, 4);
    return true;
}

bool Protocol_JCZFiber_Thread::replySignature(const QByteArray &reply, uint8_t &byte2, uint8_t &byte3)
{
    if (reply.size() < kReplyBytes)
        return false;
    byte2 = uint8_t(reply[2]);
    byte3 = uint8_t(reply[3]);
    return true;
}

bool Protocol_JCZFiber_Thread::replyInputWord(const QByteArray &reply, uint16_t &word)
{
    if (reply.size() < kReplyBytes)
        return false;
    // The word is inverted, so a reply word of 0xFFFE gives 0x0001.
    word = uint16_t(~wordAt(reply, 2));
    return true;
}

bool Protocol_JCZFiber_Thread::replyAxisPosition(const QByteArray &reply, int32_t &position)
{
    if (reply.size() < kReplyBytes)
        return false;
    // The position is sign and magnitude, not two's complement: 24 bits of magnitude, then the
    // sign in the top bit of byte 5. Bytes 2 to 5 of 10 27 00 80 (hex) give -10000.
    const int32_t magnitude = int32_t(uint8_t(reply[2])) | int32_t(uint8_t(reply[3])) << 8 |
                              int32_t(uint8_t(reply[4])) << 16;
    position = (uint8_t(reply[5]) & 0x80) ? -magnitude : magnitude;
    return true;
}

void Protocol_JCZFiber_Thread::axisTargetWords(int32_t target, uint16_t &low, uint16_t &high)
{
    // Widened to 64 bits first, because the most negative 32-bit value has no positive counterpart
    // in its own type. A target of -70000 has the magnitude 0x11170 and becomes low 0x1170, high
    // 0x8001.
    const uint32_t magnitude = uint32_t(std::llabs(int64_t(target)));
    low = uint16_t(magnitude & 0xFFFF);
    high = uint16_t((magnitude >> 16) & 0x7FFF);
    if (target < 0)
        high = uint16_t(high | 0x8000);
}
