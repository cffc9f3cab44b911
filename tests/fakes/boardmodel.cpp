// The fake board's command behaviour for both protocol generations.

#include "fakes/boardmodel.h"

#include <algorithm>

namespace fakes {

namespace {

uint16_t codeOf(const Bytes &c) { return c.size() >= 2 ? uint16_t(c[0] << 8 | c[1]) : 0; }
unsigned at16(const Bytes &c, size_t i) { return i + 1 < c.size() ? unsigned(c[i] << 8 | c[i + 1]) : 0; }
unsigned at24(const Bytes &c, size_t i)
{
    return i + 2 < c.size() ? unsigned(c[i] << 16 | c[i + 1] << 8 | c[i + 2]) : 0;
}
void put16(Bytes &r, size_t i, unsigned v)
{
    r[i] = uint8_t(v >> 8);
    r[i + 1] = uint8_t(v);
}
void put32(Bytes &r, size_t i, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        r[i + k] = uint8_t(v >> (24 - 8 * k));
}
Bytes echoOf(const Bytes &c, size_t n)
{
    Bytes r(n, 0);
    r[0] = c.size() > 0 ? c[0] : 0;
    r[1] = c.size() > 1 ? c[1] : 0;
    return r;
}

constexpr size_t kFlashSize = 0x800000;

} // namespace

BoardModel::BoardModel(int protocol) : m_protocol(protocol), m_eeprom(8192, 0) {}

std::vector<Bytes> BoardModel::queued() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued;
}

std::vector<Bytes> BoardModel::commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<uint16_t> BoardModel::commandCodes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint16_t> codes;
    for (const Bytes &c : m_commands)
        codes.push_back(codeOf(c));
    return codes;
}

size_t BoardModel::blocks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks;
}

Bytes BoardModel::flash(uint32_t offset, uint32_t length) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Bytes out(length, 0xFF);
    for (uint32_t i = 0; i < length && offset + i < m_flash.size(); ++i)
        out[i] = m_flash[offset + i];
    return out;
}

Bytes BoardModel::eeprom(uint32_t offset, uint32_t length) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Bytes(m_eeprom.begin() + offset, m_eeprom.begin() + offset + length);
}

void BoardModel::setEeprom(uint32_t offset, const Bytes &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::copy(bytes.begin(), bytes.end(), m_eeprom.begin() + offset);
}

void BoardModel::clearRecord()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queued.clear();
    m_commands.clear();
    m_blocks = 0;
}

void BoardModel::data(const Bytes &block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_blocks;
    size_t i = 0;
    while (i + 2 <= block.size()) {
        const uint16_t code = uint16_t(block[i] << 8 | block[i + 1]);
        if (code == 0)
            break; // the zero padding after the last command
        size_t len = 12;
        if (m_protocol == 7) {
            len = i + 2 < block.size() ? block[i + 2] : 0;
            if (len < 4)
                break;
        }
        len = std::min(len, block.size() - i);
        m_queued.emplace_back(block.begin() + ptrdiff_t(i), block.begin() + ptrdiff_t(i + len));
        i += len;
    }
}

int BoardModel::nextFree()
{
    if (m_state.freeCacheScript.empty())
        return m_state.freeCacheKB;
    const int v = m_state.freeCacheScript.front();
    m_state.freeCacheScript.pop_front();
    return v;
}

bool BoardModel::flashBusyNow()
{
    if (m_state.flashStuck)
        return true;
    if (m_state.flashBusyPolls > 0) {
        --m_state.flashBusyPolls;
        return true;
    }
    return false;
}

std::optional<Bytes> BoardModel::command(const Bytes &cmd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.push_back(cmd);
    if (m_state.silent)
        return std::nullopt;
    if (!m_state.overrides.empty()) {
        std::optional<Bytes> r = m_state.overrides.front();
        m_state.overrides.pop_front();
        return r;
    }
    return m_protocol == 5 ? answer5(cmd) : answer7(cmd);
}

Bytes BoardModel::state5()
{
    Bytes r = echoOf({0x01, 0x01}, 12);
    uint8_t s = 0;
    if (m_state.listDone)
        s |= 0x20;
    if (m_state.boardStat >= 2)
        s |= 0x08;
    else if (m_state.boardStat == 1)
        s |= 0x28;
    if (flashBusyNow())
        s |= 0x40;
    if (m_state.offline)
        s |= 0x80;
    r[2] = s;
    r[5] = uint8_t(m_state.inPort);
    r[6] = uint8_t(std::clamp(nextFree() / 4, 0, 255));
    put16(r, 9, m_state.markCounter);
    return r;
}

std::optional<Bytes> BoardModel::answer5(const Bytes &c)
{
    const uint16_t code = codeOf(c);
    switch (code) {
    case 0x0140: {
        Bytes r = echoOf(c, 12);
        bool app = m_state.appMode;
        if (!m_state.modes.empty()) {
            app = m_state.modes.front() == 2;
            m_state.modes.pop_front();
        }
        put16(r, 10, app ? 0xAA55 : 0x55AA);
        return r;
    }
    case 0x0110: {
        Bytes r = echoOf(c, 12);
        std::copy(m_state.fpga, m_state.fpga + 4, r.begin() + 2);
        return r;
    }
    case 0x1566: {
        Bytes r = echoOf(c, 12);
        if (m_state.idByBytes) {
            r[2] = r[3] = 0xFF;
        } else {
            std::copy(m_state.id, m_state.id + 9, r.begin() + 2);
        }
        return r;
    }
    case 0x1565: {
        Bytes r = echoOf(c, 12);
        const unsigned index = at16(c, 2);
        if (index >= 3 && index <= 11)
            r[4] = m_state.id[index - 3];
        return r;
    }
    case 0x0101:
        if (m_state.stateSilent > 0) {
            --m_state.stateSilent;
            return std::nullopt;
        }
        return state5();
    case 0x0104:
        m_state.boardStat = 3;
        return echoOf(c, 12);
    case 0x0105:
        m_state.boardStat = 0;
        return echoOf(c, 12);
    case 0x010D:
        m_state.markCounter = 0;
        return echoOf(c, 12);
    case 0x0181:
        m_readAddr = at16(c, 2);
        m_readLeft = at16(c, 4) + 1;
        return echoOf(c, 12);
    case 0x0182:
        return eepromChunk(c, 2, 4);
    case 0x0183: {
        Bytes r = echoOf(c, 12);
        if (m_state.eepromBusy > 0) {
            --m_state.eepromBusy;
            r[2] = 1;
            return r;
        }
        const unsigned addr = at16(c, 2);
        const unsigned n = c.size() > 4 ? c[4] + 1u : 0;
        for (unsigned i = 0; i < n && 6 + i < c.size() && addr + i < m_eeprom.size(); ++i)
            m_eeprom[addr + i] = c[6 + i];
        return r;
    }
    case 0x0115: {
        const unsigned addr = at24(c, 3);
        if (m_flash.size() < kFlashSize)
            m_flash.resize(kFlashSize, 0xFF);
        std::fill_n(m_flash.begin() + addr, std::min<size_t>(4096, kFlashSize - addr), 0xFF);
        return echoOf(c, 12);
    }
    case 0x0113: {
        if (m_state.failPageWrites)
            return std::nullopt;
        const unsigned addr = at24(c, 3);
        if (m_flash.size() < kFlashSize)
            m_flash.resize(kFlashSize, 0xFF);
        for (size_t i = 12; i < c.size() && addr + i - 12 < kFlashSize; ++i)
            m_flash[addr + i - 12] = c[i];
        return echoOf(c, 12);
    }
    default:
        return c.size() >= 12 ? Bytes(c.begin(), c.begin() + 12) : c;
    }
}

std::optional<Bytes> BoardModel::eepromChunk(const Bytes &c, size_t countAt, size_t dataAt)
{
    if (m_state.eepromZeroReads > 0) {
        --m_state.eepromZeroReads;
        return echoOf(c, 12);
    }
    const unsigned k = std::min(32u, m_readLeft);
    Bytes r = echoOf(c, std::max<size_t>(12, dataAt + k));
    r[countAt] = uint8_t(k);
    for (unsigned i = 0; i < k; ++i)
        r[dataAt + i] = m_readAddr + i < m_eeprom.size() ? m_eeprom[m_readAddr + i] : 0;
    m_readAddr += k;
    m_readLeft -= k;
    return r;
}

Bytes BoardModel::state7()
{
    Bytes r = echoOf({0xAA, 0x05}, 32);
    r[4] = uint8_t(m_state.boardStat);
    r[5] = uint8_t((m_state.offline ? 1 : 0) | (flashBusyNow() ? 2 : 0));
    r[12] = m_state.listDone ? 1 : 0;
    const uint32_t free = uint32_t(std::max(nextFree(), 0));
    r[13] = uint8_t(free >> 16);
    r[14] = uint8_t(free >> 8);
    r[15] = uint8_t(free);
    put32(r, 16, m_state.inPort);
    if (m_state.identity == 0x1700) {
        for (int k = 0; k < 4; ++k)
            r[20 + k] = uint8_t(m_state.outPort >> (8 * k));
    } else {
        put32(r, 20, m_state.outPort);
    }
    put16(r, 28, m_state.markCounter);
    return r;
}

std::optional<Bytes> BoardModel::answer7(const Bytes &c)
{
    const uint16_t code = codeOf(c);
    Bytes r = echoOf(c, 12);
    switch (code) {
    case 0x0123:
        return Bytes(12, 0xFF); // protocol 7 boards do not echo the probe
    case 0xFFF1: {
        bool app = m_state.appMode;
        if (!m_state.modes.empty()) {
            app = m_state.modes.front() == 2;
            m_state.modes.pop_front();
        }
        r[2] = app ? 0x04 : 0x00;
        return r;
    }
    case 0xF0F0: {
        Bytes t = echoOf(c, 52);
        put16(t, 4, m_state.identity);
        std::copy(m_state.fpga, m_state.fpga + 4, t.begin() + 42);
        return t;
    }
    case 0xAA05:
        if (m_state.stateSilent > 0) {
            --m_state.stateSilent;
            return std::nullopt;
        }
        return state7();
    case 0xAA07:
        return echoOf(c, 44);
    case 0xAA10: {
        const unsigned v = at16(c, 2);
        m_state.boardStat = v == 3 ? 3 : 0;
        return r;
    }
    case 0xAA34:
        m_state.markCounter = 0;
        return r;
    case 0xAAD1:
        m_readAddr = at16(c, 4);
        m_readLeft = at16(c, 6) + 1;
        return r;
    case 0xAAD2:
        return eepromChunk(c, 4, 6);
    case 0xAAD3: {
        if (m_state.eepromBusy > 0) {
            --m_state.eepromBusy;
            r[4] = 1;
            return r;
        }
        const unsigned addr = at16(c, 4);
        const unsigned n = c.size() > 6 ? c[6] + 1u : 0;
        for (unsigned i = 0; i < n && 8 + i < c.size() && addr + i < m_eeprom.size(); ++i)
            m_eeprom[addr + i] = c[8 + i];
        return r;
    }
    case 0xAAA4: {
        const unsigned addr = at24(c, 5);
        if (m_flash.size() < kFlashSize)
            m_flash.resize(kFlashSize, 0xFF);
        std::fill_n(m_flash.begin() + addr, std::min<size_t>(4096, kFlashSize - addr), 0xFF);
        return r;
    }
    case 0xAAA0: {
        if (m_state.failPageWrites)
            return std::nullopt;
        const unsigned number = at16(c, 6);
        if (number == 0)
            return r;
        const size_t addr = size_t(number - 1) * 256;
        if (m_flash.size() < kFlashSize)
            m_flash.resize(kFlashSize, 0xFF);
        for (size_t i = 8; i < c.size() && addr + i - 8 < kFlashSize; ++i)
            m_flash[addr + i - 8] = c[i];
        return r;
    }
    case 0xAAA2:
        put32(r, 4, m_state.offlineSize);
        return r;
    default:
        return r;
    }
}

} // namespace fakes
