// Buffered commands: the online list sent in blocks under the board's
// free-cache flow control, the waits for cache, axes and list end, and the
// offline list written page by page into the board's flash.

#include <chrono>
#include <cstring>
#include <vector>

#include "executor/executor.h"
#include "utils/log/logger.h"
#include "utils/thread/thread.h"

namespace {

constexpr const char *kModule = "Executor";
constexpr uint32_t kPageSize = 256;
constexpr uint32_t kSectorSize = 4096;

} // namespace

bool Executor::addCmd(KmxCmd *command)
{
    if (!command)
        return false;
    if (!m_transfer || !isEnable()) {
        delete command;
        noteLost();
        return false;
    }
    if (m_offlineMode) {
        if (uint64_t(command->length()) + m_offlineCmdList.total() <= m_sramMaxSize) {
            m_offlineCmdList.push(command);
            return true;
        }
        delete command;
        noteLost();
        return false;
    }
    // A command no block can hold would stall every later flush.
    if (command->length() > m_blockSize) {
        Logger(LogLevel::Error, kModule, "Executor::addCmd command %04X longer than block %u",
               unsigned(command->code()), unsigned(m_blockSize));
        delete command;
        noteLost();
        return false;
    }
    if (uint64_t(command->length()) + m_cmdList.total() > m_bufferSize && !exeCurCmd(false)) {
        delete command;
        noteLost();
        return false;
    }
    if (m_cmdList.push(command) == m_bufferSize)
        return exeCurCmd(false);
    return true;
}

bool Executor::exeCurCmd(bool wait)
{
    if (m_offlineMode || m_stopRun || !m_transfer || !isEnable())
        return true;
    if (!isBindByMe()) {
        Logger(LogLevel::Error, kModule, "Executor::exeCurCmd not bind");
        return false;
    }
    int budget = kCacheWaits;
    bool result = true;
    for (;;) {
        const uint32_t before = m_cmdList.total();
        uint32_t blockLength = 0;
        uint8_t *block = m_cmdList.takeBlock(m_blockSize, blockLength);
        if (!block)
            break;
        if (before > 0 && m_cmdList.total() == before) {
            // Nothing could be cut: the first command is longer than a block.
            delete[] block;
            Logger(LogLevel::Error, kModule, "Executor::exeCurCmd command longer than block");
            m_cmdList.clear();
            noteLost();
            result = false;
            break;
        }
        bool room = false;
        while (budget > 0 && !room) {
            --budget;
            room = waitForEnoughCache(2 * blockLength);
        }
        if (!room) {
            Logger(LogLevel::Error, kModule, "Executor::exeCurCmd waitForEnoughCache fail");
            delete[] block;
            noteLost();
            return false;
        }
        if (!m_stopRun) {
            uint8_t reply[kReplySize] = {};
            int replyLen = kReplySize;
            if (!m_transfer->writeAndReadData(block, int(blockLength), reply, replyLen, false)) {
                delete[] block;
                Logger(LogLevel::Error, kModule, "Executor::exeCurCmd ReadAndWriteData fail");
                noteLost();
                result = false;
                break;
            }
        }
        delete[] block;
    }
    if (wait)
        waitForFinish();
    return result;
}

void Executor::clearCmdList() { m_cmdList.clear(); }

bool Executor::waitForEnoughCache(unsigned bytes)
{
    if (isVirtual() || m_stopRun)
        return true;
    while (isEnable()) {
        if (!getDevState(m_devState, true)) {
            Logger(LogLevel::Error, kModule, "Executor::waitForEnoughCache getDevState fail");
            return false;
        }
        if (uint32_t(m_devState.freeCacheKB) * 1024u >= uint32_t(bytes + kCacheMargin) || m_stopRun)
            return true;
        utils::Thread::sleep(kCachePollMs);
        if (m_stopRun)
            return true;
    }
    return true;
}

bool Executor::waitForMoveFinish(unsigned char axis)
{
    if (isVirtual()) {
        utils::Thread::sleep(5);
        return true;
    }
    if (m_offlineMode || m_reMark)
        return true;
    while (!m_stopRun) {
        if (!isEnable())
            break;
        if (getDevExtState(m_devExtState, true) &&
            (axis > 3 || !(m_devExtState.axisBusy[axis] & 1)))
            break;
        if (m_stopRun)
            break;
        utils::Thread::sleep(kAxisPollMs);
    }
    return isEnable();
}

bool Executor::waitForFinish()
{
    if (isVirtual()) {
        utils::Thread::sleep(5);
        return true;
    }
    if (m_offlineMode || m_reMark)
        return true;
    while (!m_stopRun && isEnable()) {
        if (getDevState(m_devState, true)) {
            if (m_devState.listDone)
                break;
            if (m_devState.nBoardStat < 2) {
                Logger(LogLevel::Info, kModule, "Executor::waitForFinish m_devState.nBoardStat:%d",
                       int(m_devState.nBoardStat));
                break;
            }
        }
        if (m_stopRun)
            break;
        if (!m_devState.bConnected) {
            Logger(LogLevel::Info, kModule, "Executor::waitForFinish !bConnected");
            break;
        }
        utils::Thread::sleep(kListPollMs);
    }
    return isEnable();
}

// Polls until the flash is idle: false when the board stops answering or
// stays busy past the bound, which a dead page write would otherwise hide.
bool Executor::waitFlashIdle()
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (!getDevState(m_devState, true))
            return false;
        if (!m_devState.flashBusy)
            return true;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(m_flashBusyLimitMs))
            return false;
        utils::Thread::sleep(kFlashPollMs);
    }
}

bool Executor::OfflineDownload(SdkError &error)
{
    if (!m_offlineMode) {
        error = SdkError::ExecNotOffline;
        return false;
    }
    if (!m_transfer || !isEnable())
        return true;
    if (!isBindByMe()) {
        Logger(LogLevel::Error, kModule, "Executor::OfflineDownload not bind");
        error = SdkError::ExecNotBound;
        return false;
    }
    const size_t n = m_offlineCmdList.count();
    for (size_t i = 0; i < n; ++i)
        modifyOfflineAddr(m_offlineCmdList.at(i), m_offlineAddrs);
    if (m_offlineCmdList.total() > m_sramMaxSize) {
        Logger(LogLevel::Error, kModule, "Executor::OfflineDownload cmdlist size big than sram size");
        error = SdkError::ExecListTooLarge;
        return false;
    }
    uint32_t blockLength = 0;
    uint8_t *block = m_offlineCmdList.takeBlock(m_sramMaxSize, blockLength);
    if (!block) {
        Logger(LogLevel::Error, kModule, "Executor::OfflineDownload no data to download");
        error = SdkError::ExecNothingToDownload;
        return false;
    }
    std::vector<uint8_t> data(block, block + blockLength);
    delete[] block;
    if (m_protVer == 7)
        data.insert(data.end(), 24, 0xFF);

    const uint32_t pageCount = uint32_t((data.size() + kPageSize - 1) / kPageSize);
    for (uint32_t i = 1; i <= pageCount; ++i) {
        const uint32_t offset = (i - 1) * kPageSize;
        if (offset % kSectorSize == 0) {
            if (!setOfflineClearFile(offset) || !waitFlashIdle()) {
                Logger(LogLevel::Error, kModule, "Executor::OfflineDownload erase fail at %u",
                       unsigned(offset));
                error = SdkError::Failure;
                return false;
            }
        }
        uint8_t page[kPageSize];
        std::memset(page, 0xFF, kPageSize);
        const size_t take = std::min<size_t>(kPageSize, data.size() - offset);
        std::memcpy(page, data.data() + offset, take);
        if (!setOfflineWriteOnePage(uint16_t(pageCount), uint16_t(i), offset, page, kPageSize) ||
            !waitFlashIdle()) {
            Logger(LogLevel::Error, kModule, "Executor::OfflineDownload page %u write fail",
                   unsigned(i));
            error = SdkError::Failure;
            return false;
        }
    }
    return true;
}
