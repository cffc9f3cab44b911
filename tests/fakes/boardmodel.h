#pragma once

// What a galvo board does with board commands, for both protocol
// generations: modes, identity, state with free cache and list end, run
// control, the mark counter, EEPROM with busy answers, offline flash with
// erase and page writes, and the data blocks turned back into the commands
// they carry. Written from the documented layouts, never from the
// executor's code. Thread-safe: the UDP fake answers from its own thread.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "fakes/boardframe.h"

namespace fakes {

class BoardModel {
public:
    explicit BoardModel(int protocol); // 5 or 7

    // The reply to one command, or nothing for a board that stays silent.
    std::optional<Bytes> command(const Bytes &cmd);
    // One data block: the commands it holds are appended to queued().
    void data(const Bytes &block);

    struct State {
        std::deque<int> modes;        // answers of the next mode polls; then appMode
        bool appMode = true;
        uint16_t identity = 0x1234;   // protocol 7
        uint8_t fpga[4] = {5, 5, 80, 12};
        uint8_t id[9] = {1, 2, 0x01, 0x02, 3, 4, 5, 0x00, 0x06}; // r2..r10 of 0x1566
        bool idByBytes = false;       // 0x1566 answers FF FF; bytes by 0x1565
        int freeCacheKB = 4000;
        std::deque<int> freeCacheScript; // next state answers' free cache, then freeCacheKB
        bool listDone = true;
        int boardStat = 0;
        bool offline = false;
        uint32_t inPort = 0;
        uint32_t outPort = 0;
        uint16_t markCounter = 0;
        int flashBusyPolls = 0;       // state answers with flash busy after an erase or page
        bool flashStuck = false;
        bool failPageWrites = false;
        int eepromBusy = 0;           // busy answers before the next chunk is taken
        int eepromZeroReads = 0;      // 0xAAD2 / 0x0182 answers with no bytes
        uint32_t offlineSize = 0x100000;
        bool silent = false;
        int stateSilent = 0;          // state queries left unanswered
        std::deque<std::optional<Bytes>> overrides; // replaces the next replies
    };

    // Work on the model's state under its lock.
    template <class F>
    auto with(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_state);
    }
    std::vector<Bytes> queued() const;
    std::vector<Bytes> commands() const; // immediate commands in order
    std::vector<uint16_t> commandCodes() const;
    size_t blocks() const;
    Bytes flash(uint32_t offset, uint32_t length) const;
    Bytes eeprom(uint32_t offset, uint32_t length) const;
    void setEeprom(uint32_t offset, const Bytes &bytes);
    void clearRecord();

private:
    std::optional<Bytes> answer5(const Bytes &c);
    std::optional<Bytes> answer7(const Bytes &c);
    Bytes state5();
    Bytes state7();
    int nextFree();
    bool flashBusyNow();

    const int m_protocol;
    mutable std::mutex m_mutex;
    State m_state;
    std::vector<Bytes> m_queued;
    std::vector<Bytes> m_commands;
    size_t m_blocks = 0;
    std::vector<uint8_t> m_flash;
    std::vector<uint8_t> m_eeprom;
    unsigned m_readAddr = 0;
    unsigned m_readLeft = 0;

    std::optional<Bytes> eepromChunk(const Bytes &c, size_t countAt, size_t dataAt);
};

} // namespace fakes
