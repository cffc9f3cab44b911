// Board command packets and the command queue that cuts them into blocks.

#include "executor/kmxcmd.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "utils/numeric/byteorder.h"

namespace {

// Queue room kept between blocks: a few blocks of the shortest commands.
constexpr size_t kKeptRoom = 4096;

} // namespace

KmxCmd::KmxCmd(uint16_t code, bool fixedForm)
    : m_code(code), m_hostBigEndian(utils::isBigEndian()), m_fixedForm(fixedForm)
{
    m_length = fixedForm ? 12 : 4;
    allocate();
    const uint16_t wire = utils::ut_htons(code);
    std::memcpy(m_buffer, &wire, 2);
    if (!fixedForm) {
        m_buffer[2] = uint8_t(m_length);
        m_buffer[3] = m_flag;
    }
}

KmxCmd::KmxCmd(uint16_t code, uint16_t argumentLength)
    : m_code(code), m_hostBigEndian(utils::isBigEndian()), m_fixedForm(false)
{
    m_length = uint16_t(argumentLength + 4);
    allocate();
    const uint16_t wire = utils::ut_htons(code);
    std::memcpy(m_buffer, &wire, 2);
    m_buffer[2] = uint8_t(m_length & 0xFF);
    m_buffer[3] = m_flag;
}

KmxCmd::~KmxCmd() { release(); }

void KmxCmd::allocate()
{
    m_buffer = m_length <= kInlineBytes ? m_inline : new uint8_t[m_length];
    std::memset(m_buffer, 0, m_length);
}

void KmxCmd::release()
{
    if (m_buffer != m_inline)
        delete[] m_buffer;
    m_buffer = nullptr;
}

void KmxCmd::resize(uint16_t argumentLength, bool withHeader)
{
    release();
    m_length = uint16_t(argumentLength + 4);
    allocate();
    const uint16_t wire = utils::ut_htons(m_code);
    std::memcpy(m_buffer, &wire, 2);
    if (withHeader) {
        m_buffer[2] = uint8_t(m_length & 0xFF);
        m_buffer[3] = m_flag;
    }
}

void KmxCmd::setBytes(unsigned position, const void *source, unsigned count, bool keepOrder)
{
    if (!source || !fits(4 + position, count))
        return;
    const uint8_t *src = static_cast<const uint8_t *>(source);
    uint8_t *dst = m_buffer + 4 + position;
    if (!m_hostBigEndian && !keepOrder)
        std::reverse_copy(src, src + count, dst);
    else
        std::memcpy(dst, src, count);
}

void KmxCmd::setBit(unsigned position, unsigned bit, bool on) { setBitAt(4 + position, bit, on); }

void KmxCmd::setWordAt(unsigned at, uint16_t v)
{
    if (!fits(at, 2))
        return;
    m_buffer[at] = uint8_t(v >> 8);
    m_buffer[at + 1] = uint8_t(v);
}

void KmxCmd::setByteAt(unsigned at, uint8_t v)
{
    if (fits(at, 1))
        m_buffer[at] = v;
}

void KmxCmd::setU24At(unsigned at, uint32_t v)
{
    if (!fits(at, 3))
        return;
    m_buffer[at] = uint8_t(v >> 16);
    m_buffer[at + 1] = uint8_t(v >> 8);
    m_buffer[at + 2] = uint8_t(v);
}

void KmxCmd::setU32At(unsigned at, uint32_t v)
{
    if (!fits(at, 4))
        return;
    for (int i = 0; i < 4; ++i)
        m_buffer[at + i] = uint8_t(v >> (24 - 8 * i));
}

void KmxCmd::setU32LEAt(unsigned at, uint32_t v)
{
    if (!fits(at, 4))
        return;
    for (int i = 0; i < 4; ++i)
        m_buffer[at + i] = uint8_t(v >> (8 * i));
}

void KmxCmd::setBitAt(unsigned at, unsigned bit, bool on)
{
    if (!fits(at, 1) || bit > 7)
        return;
    if (on)
        m_buffer[at] = uint8_t(m_buffer[at] | (1u << bit));
    else
        m_buffer[at] = uint8_t(m_buffer[at] & ~(1u << bit));
}

void KmxCmd::setBlockAt(unsigned at, const uint8_t *src, unsigned count)
{
    if (src && count && fits(at, count))
        std::memcpy(m_buffer + at, src, count);
}

KmxCmdList::~KmxCmdList()
{
    for (KmxCmd *c : m_commands)
        delete c;
}

uint32_t KmxCmdList::push(KmxCmd *command)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_commands.push_back(command);
    m_total += command->length();
    return m_total;
}

KmxCmd *KmxCmdList::at(size_t index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands.at(index);
}

size_t KmxCmdList::count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands.size();
}

uint8_t *KmxCmdList::takeBlock(uint32_t limit, uint32_t &blockLength)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_commands.empty())
        return nullptr;
    uint64_t sum = 0;
    size_t taken = 0;
    while (taken < m_commands.size() && sum + m_commands[taken]->length() <= limit)
        sum += m_commands[taken++]->length();
    blockLength = uint32_t(std::max<uint64_t>(sum, 12));
    uint8_t *block = new uint8_t[blockLength + 1]();
    uint32_t at = 0;
    for (size_t i = 0; i < taken; ++i) {
        KmxCmd *c = m_commands[i];
        std::memcpy(block + at, c->data(), c->length());
        at += c->length();
        m_total -= c->length();
        delete c;
    }
    m_commands.erase(m_commands.begin(), m_commands.begin() + ptrdiff_t(taken));
    // The next block's commands reuse the room; a list that grew large for
    // an offline download gives it back.
    if (m_commands.empty() && m_commands.capacity() > kKeptRoom)
        std::vector<KmxCmd *>().swap(m_commands);
    return block;
}

void KmxCmdList::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (KmxCmd *c : m_commands)
        delete c;
    std::vector<KmxCmd *>().swap(m_commands);
    m_total = 0;
}
