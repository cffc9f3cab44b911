#pragma once

// One board command as the bytes that leave for the board, the guarded queue
// in which buffered commands wait to be cut into transfer blocks, and the
// readers of board replies (whose bytes 0-1 echo the command code).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "executor/executor_global.h"

class EXECUTOR_API KmxCmd {
public:
    // Fixed form: 12 bytes, the code in bytes 0-1. Header form: 4 bytes,
    // code, low byte of the length, flag.
    KmxCmd(uint16_t code, bool fixedForm);
    // The same as the header form followed by resize(argumentLength, true),
    // in one allocation: buffered commands are made this way.
    KmxCmd(uint16_t code, uint16_t argumentLength);
    virtual ~KmxCmd();
    KmxCmd(const KmxCmd &) = delete;
    KmxCmd &operator=(const KmxCmd &) = delete;

    // A new zeroed buffer of argumentLength + 4 bytes with the code; with
    // header, byte 2 = low byte of the new length and byte 3 = flag.
    void resize(uint16_t argumentLength, bool withHeader);

    // 16-bit big-endian stores at bytes 2, 4, 6, 8, 10; nothing when the
    // buffer is too short.
    void setWord2(uint16_t v) { setWordAt(2, v); }
    void setWord4(uint16_t v) { setWordAt(4, v); }
    void setWord6(uint16_t v) { setWordAt(6, v); }
    void setWord8(uint16_t v) { setWordAt(8, v); }
    void setWord10(uint16_t v) { setWordAt(10, v); }

    // Copies count bytes to byte 4 + position on; reversed on a
    // little-endian host unless keepOrder, so a host integer lands
    // big-endian.
    void setBytes(unsigned position, const void *source, unsigned count, bool keepOrder);
    void setBit(unsigned position, unsigned bit, bool on);

    // Absolute stores (byte 0 = first code byte); out-of-buffer writes are
    // dropped. Wider fields are most significant byte first.
    void setWordAt(unsigned at, uint16_t v);
    void setByteAt(unsigned at, uint8_t v);
    void setU24At(unsigned at, uint32_t v);
    void setU32At(unsigned at, uint32_t v);
    void setU32LEAt(unsigned at, uint32_t v);
    void setBitAt(unsigned at, unsigned bit, bool on);
    void setBlockAt(unsigned at, const uint8_t *src, unsigned count);

    uint16_t code() const { return m_code; }
    uint16_t length() const { return m_length; }
    uint8_t *data() { return m_buffer; }
    const uint8_t *data() const { return m_buffer; }

private:
    // Buffered commands are short and made by the hundred thousand: those
    // that fit keep their bytes in the command itself.
    static constexpr uint16_t kInlineBytes = 24;

    bool fits(unsigned at, unsigned count) const { return m_buffer && at + count <= m_length; }
    // A zeroed buffer of m_length bytes, in place when it fits.
    void allocate();
    void release();

    uint16_t m_code;
    uint16_t m_length = 0;
    uint8_t m_flag = 0;
    uint8_t *m_buffer = nullptr;
    bool m_hostBigEndian;
    bool m_fixedForm;
    uint8_t m_inline[kInlineBytes];
};

// Reply readers: position 0 is the first byte after the echoed code.
inline uint8_t replyByte(const uint8_t *reply, unsigned position) { return reply[position + 2]; }
inline uint16_t replyWord(const uint8_t *reply, unsigned position)
{
    return uint16_t(reply[position + 2] << 8 | reply[position + 3]);
}
inline uint32_t replyDword(const uint8_t *reply, unsigned position)
{
    return uint32_t(reply[position + 2]) << 24 | uint32_t(reply[position + 3]) << 16 |
           uint32_t(reply[position + 4]) << 8 | reply[position + 5];
}
inline uint32_t replyU24(const uint8_t *reply, unsigned position)
{
    return uint32_t(reply[position + 2]) << 16 | uint32_t(reply[position + 3]) << 8 |
           reply[position + 4];
}
inline bool replyBit(const uint8_t *reply, unsigned position, unsigned bit)
{
    return (reply[position + 2] >> (bit & 7)) & 1;
}

class EXECUTOR_API KmxCmdList {
public:
    KmxCmdList() = default;
    virtual ~KmxCmdList();
    KmxCmdList(const KmxCmdList &) = delete;
    KmxCmdList &operator=(const KmxCmdList &) = delete;

    // The list owns the command from here on; returns the new total.
    uint32_t push(KmxCmd *command);
    // Throws std::out_of_range past the end; the command stays the list's.
    KmxCmd *at(size_t index);
    size_t count();
    // Read without the lock: an instantaneous value.
    uint32_t total() const { return m_total.load(std::memory_order_relaxed); }
    // The oldest commands whose lengths sum to at most limit, back to back
    // in a zeroed buffer of blockLength + 1 bytes (blockLength at least 12);
    // the caller frees it with delete[]. Null when the queue is empty.
    uint8_t *takeBlock(uint32_t limit, uint32_t &blockLength);
    void clear();

private:
    std::mutex m_lock;
    std::vector<KmxCmd *> m_commands;
    std::atomic<uint32_t> m_total{0};
};
