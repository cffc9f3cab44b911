// Protocol-7 boards: user data in the EEPROM (32-byte chunks with busy
// handling) and the offline job: document table, markers, sector erase and
// page writes.

#include <algorithm>
#include <cstring>

#include "executor/executor7.h"
#include "utils/log/logger.h"
#include "utils/thread/thread.h"

namespace {

constexpr const char *kModule = "Executor";
constexpr unsigned kChunk = 32;
constexpr int kWriteBusyLimit = 100;
constexpr int kPreReads = 3;
constexpr int kZeroAnswerLimit = 101;
constexpr int kReadFailLimit = 4;

uint32_t be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

bool Executor7::setEepromData(unsigned short address, const unsigned char *data,
                              unsigned short length)
{
    if (uint32_t(address) + length > m_eepromSize || (!data && length)) {
        Logger(LogLevel::Error, kModule, "EEPROM write range too big");
        return false;
    }
    int busy = 0;
    bool ok = true;
    for (unsigned done = 0; done < length && ok;) {
        const unsigned n = std::min<unsigned>(kChunk, length - done);
        KmxCmd c(0xAAD3, true);
        c.resize(36, false);
        c.setWordAt(4, uint16_t(address + done));
        c.setByteAt(6, uint8_t(n - 1));
        c.setBlockAt(8, data + done, n);
        uint8_t r[kReplySize];
        int replyLen = 0;
        if (!immediate(c, r, replyLen) || replyLen < 5) {
            Logger(LogLevel::Error, kModule, "EEPROM write transfer fail");
            ok = false;
        } else if (r[4] & 1) {
            if (busy > kWriteBusyLimit) {
                Logger(LogLevel::Error, kModule, "EEPROM write fail too many count");
                ok = false;
            } else {
                ++busy;
                utils::Thread::sleep(m_eepromWriteSleepMs);
            }
        } else {
            done += n;
            utils::Thread::sleep(m_eepromWriteSleepMs);
        }
    }
    Logger(LogLevel::Info, kModule, "EEPROM write fail count:%d", busy);
    return ok;
}

bool Executor7::getEepromData(unsigned short address, unsigned char *data, unsigned short length)
{
    if (uint32_t(address) + length > m_eepromSize || (!data && length)) {
        Logger(LogLevel::Error, kModule, "EEPROM read range too max");
        return false;
    }
    if (length == 0)
        return true;
    bool ready = false;
    for (int i = 0; i < kPreReads && !ready; ++i) {
        KmxCmd c(0xAAD1, true);
        c.setWordAt(4, address);
        c.setWordAt(6, uint16_t(length - 1));
        uint8_t r[kReplySize];
        int replyLen = 0;
        if (!exchange(c, r, replyLen)) {
            Logger(LogLevel::Error, kModule, "EEPROM pre read transfer fail");
            return false;
        }
        ready = replyLen >= 5 && r[2] == 0 && !(r[4] & 1);
        if (!ready && i + 1 < kPreReads)
            utils::Thread::sleep(m_eepromPollSleepMs);
    }
    if (!ready) {
        Logger(LogLevel::Error, kModule, "EEPROM pre read fail");
        return false;
    }
    utils::Thread::sleep(m_eepromWriteSleepMs);
    unsigned got = 0;
    int zeros = 0;
    int fails = 0;
    while (got < length) {
        KmxCmd c(0xAAD2, true);
        uint8_t r[kReplySize];
        int replyLen = 0;
        if (!immediate(c, r, replyLen) || replyLen < 5) {
            if (fails >= kReadFailLimit) {
                Logger(LogLevel::Error, kModule, "EEPROM read transfer err too many");
                return false;
            }
            ++fails;
            utils::Thread::sleep(m_eepromWriteSleepMs);
            continue;
        }
        const unsigned k = r[4];
        if (k == 0) {
            if (zeros >= kZeroAnswerLimit) {
                Logger(LogLevel::Error, kModule, "EEPROM read fail too many");
                return false;
            }
            ++zeros;
            utils::Thread::sleep(m_eepromPollSleepMs);
            continue;
        }
        if (replyLen < int(k) + 6) {
            Logger(LogLevel::Error, kModule, "EEPROM return data size too max");
            return false;
        }
        const unsigned take = std::min<unsigned>(k, length - got);
        std::memcpy(data + got, r + 6, take);
        got += take;
        utils::Thread::sleep(m_eepromWriteSleepMs);
    }
    return true;
}

bool Executor7::getOfflineRamSize(unsigned &size)
{
    KmxCmd c(0xAAA2, true);
    uint8_t r[kReplySize];
    int replyLen = 0;
    if (!immediate(c, r, replyLen) || replyLen < 8)
        return false;
    size = be32(r + 4);
    return true;
}

void Executor7::sendOfflineParam(std::vector<OfflineParam> entries)
{
    OfflineParam table[8];
    std::copy_n(entries.begin(), std::min<size_t>(entries.size(), 8), table);
    for (unsigned k = 0; k < 4; ++k) {
        const OfflineParam &e = table[2 * k];
        const OfflineParam &f = table[2 * k + 1];
        KmxCmd *c = buffered(uint16_t(0x0260 + k), 20);
        c->setU32LEAt(4, e.value);
        c->setU32At(8, e.address);
        c->setU32LEAt(12, f.value);
        c->setU32At(16, f.address);
        queue(c);
    }
    getOfflineCmdSize(m_offlineCmdSize);
}

void Executor7::modifyOfflineAddr(KmxCmd *command, std::vector<unsigned> addresses)
{
    if (!command || addresses.size() != 8)
        return;
    const unsigned code = command->code();
    if (code < 0x0260 || code > 0x0263)
        return;
    const unsigned k = code - 0x0260;
    command->setU32At(8, addresses[2 * k] / 2);
    command->setU32At(16, addresses[2 * k + 1] / 2);
}

bool Executor7::getOfflineCmdSize(unsigned &size)
{
    size = m_offlineCmdList.total();
    return true;
}

void Executor7::sendOfflineBlock(unsigned short a, unsigned b, bool flag)
{
    KmxCmd *c = buffered(0x0291, 12);
    c->setU32LEAt(4, b);
    c->setWordAt(8, a);
    c->setBitAt(10, 0, flag);
    queue(c);
}

void Executor7::sendSramBack()
{
    KmxCmd *c = buffered(0x0292, 8);
    c->setU32At(4, m_offlineCmdSize / 2);
    queue(c);
}

void Executor7::sendOfflineStopIo(unsigned a, unsigned b)
{
    KmxCmd *c = buffered(0x0293, 12);
    c->setU32LEAt(4, a);
    c->setU32LEAt(8, b);
    queue(c);
}

void Executor7::sendOfflineWarnIo(unsigned a, unsigned b, unsigned c, unsigned d)
{
    KmxCmd *cmd = buffered(0x0294, 20);
    cmd->setU32LEAt(4, a);
    cmd->setU32LEAt(8, b);
    cmd->setU32LEAt(12, c);
    cmd->setU32LEAt(16, d);
    queue(cmd);
}

bool Executor7::setOfflineClearFile(unsigned address)
{
    if (address % 4096 != 0 || address > 0x7FF000)
        return false;
    KmxCmd c(0xAAA4, true);
    c.setByteAt(4, 0x20);
    c.setU24At(5, address);
    return immediate(c);
}

bool Executor7::setOfflineWriteOnePage(unsigned short pageCount, unsigned short pageNumber,
                                       unsigned address, unsigned char *page,
                                       unsigned short length)
{
    if (address % 256 != 0 || address > 0x7FFF00 || length % 256 != 0 || (!page && length) ||
        !m_transfer)
        return false;
    KmxCmd c(0xAAA0, true);
    c.resize(uint16_t(length + 4), false);
    c.setWordAt(4, pageCount);
    c.setWordAt(6, pageNumber);
    c.setBlockAt(8, page, length);
    waitForEnoughCache(0x10000);
    uint8_t r[kReplySize] = {};
    int replyLen = kReplySize;
    return m_transfer->writeAndReadCmd(c.data(), c.length(), r, replyLen, false);
}

bool Executor7::getUserRamInfo(unsigned &base, unsigned &size) { return getUserRamInfoCommon(base, size); }
bool Executor7::writeUserData(const unsigned char *data, unsigned length)
{
    return writeUserDataCommon(data, length);
}
bool Executor7::setEepromDataSize(unsigned length, unsigned crc)
{
    return setEepromDataSizeCommon(length, crc);
}
bool Executor7::getUserDataSize(unsigned &length) { return getUserDataSizeCommon(length); }
bool Executor7::readUserData(unsigned char *data, unsigned length)
{
    return readUserDataCommon(data, length, true);
}
