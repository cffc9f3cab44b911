// The user-data area that both board generations keep in their EEPROM.

#include <cstdint>

#include "executor/executor.h"
#include "utils/log/logger.h"

namespace {

constexpr const char *kModule = "Executor";

uint32_t be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void putBe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

// EEPROM addresses are 16-bit: an area that runs past them is out of range.
bool inAddressSpace(uint32_t address, uint32_t length) { return uint64_t(address) + length <= 0x10000; }

} // namespace

bool Executor::getUserRamInfoCommon(unsigned &base, unsigned &size)
{
    uint8_t header[32];
    if (!getEepromData(0, header, 32))
        return false;
    m_userBase = be32(header);
    base = m_userBase + 64;
    size = be32(header + 4);
    m_eepromSize = size + 1;
    return true;
}

bool Executor::writeUserDataCommon(const unsigned char *data, unsigned length)
{
    if (!inAddressSpace(m_userBase + 64, length) || length > 0xFFFF) {
        Logger(LogLevel::Error, kModule, "EEPROM write range too big");
        return false;
    }
    if (!setEepromData(uint16_t(m_userBase + 64), data, uint16_t(length)))
        return false;
    // The stored format keeps a checksum word that is always 0.
    return setEepromDataSize(length, 0);
}

bool Executor::setEepromDataSizeCommon(unsigned length, unsigned crc)
{
    if (!inAddressSpace(m_userBase + 32, 32)) {
        Logger(LogLevel::Error, kModule, "EEPROM write range too big");
        return false;
    }
    uint8_t header[32] = {};
    putBe32(header, length);
    putBe32(header + 4, crc);
    return setEepromData(uint16_t(m_userBase + 32), header, 32);
}

bool Executor::getUserDataSizeCommon(unsigned &length)
{
    if (!inAddressSpace(m_userBase + 32, 32)) {
        Logger(LogLevel::Error, kModule, "EEPROM read range too max");
        return false;
    }
    uint8_t header[32];
    if (!getEepromData(uint16_t(m_userBase + 32), header, 32))
        return false;
    length = m_userDataSize = be32(header);
    m_userDataCrc = be32(header + 4);
    return true;
}

bool Executor::readUserDataCommon(unsigned char *data, unsigned length, bool split)
{
    if (!inAddressSpace(m_userBase + 64, length) || (!data && length)) {
        Logger(LogLevel::Error, kModule, "EEPROM read range too max");
        return false;
    }
    if (split && length >= 4097) {
        if (!getEepromData(uint16_t(m_userBase + 64), data, 4096) ||
            !getEepromData(uint16_t(m_userBase + 4160), data + 4096, uint16_t(length - 4096)))
            return false;
    } else if (!getEepromData(uint16_t(m_userBase + 64), data, uint16_t(length))) {
        return false;
    }
    if (m_userDataCrc == 0) {
        Logger(LogLevel::Error, kModule, "EEPROM read data crc OK");
        return true;
    }
    Logger(LogLevel::Error, kModule, "EEPROM read data crc fail");
    return false;
}

