#pragma once

// What a fake galvo board answers, whatever carries its packages: search,
// bind and address requests, echoed commands and acknowledged data, with a
// script of faults for the next replies. Command behaviour beyond the echo
// comes through a handler, so later boards can add their own.

#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "fakes/boardframe.h"

namespace fakes {

enum class Fault {
    None,
    Drop,           // no reply
    Delay,          // reply after delayMs
    Garble,         // wrong checksum
    WrongSeq,       // another sequence number
    ZeroSeq,        // sequence 0
    WrongEcho,      // another command code in the echo
    NetErr,         // network error code netErr in the flags byte
    AskResend,      // data: the resend-request marker
    FirstMarker,    // data: the first-send marker whatever the retry
    StrayOther,     // first a reply-shaped datagram from another address
    StrayEmpty,     // first an empty datagram from the board's address
    StrayOversized, // first a datagram larger than any receive buffer
    ShortSearch,    // a valid search reply cut to shortLen bytes
    LengthHigh,     // byte 2 not 0, checksum still right
    Twice,          // the reply sent twice
};

struct Action {
    Fault fault = Fault::None;
    int delayMs = 0;
    int netErr = 0;
    int shortLen = 20;
    int repeat = 1; // the (faulty) reply sent this many times
};

// One datagram or segment the board sends.
struct Outgoing {
    Bytes bytes;
    int delayMs = 0;
    bool fromOther = false; // from another address than the board's
};

struct BoardIdentity {
    std::array<uint8_t, 4> ip{};
    std::array<uint8_t, 4> mask{255, 255, 255, 0};
    std::array<uint8_t, 4> gateway{};
    std::array<uint8_t, 6> mac{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    uint8_t bindState = 0; // byte 29: 1 or 3 bound; 0 or 1 protocol 1
    std::array<uint8_t, 4> bindHost{};
};

struct Received {
    Bytes bytes;
    std::string fromIp;
};

class BoardLogic {
public:
    // framed: packages in head/tail form; enlarge: the enlarge markers and
    // padding. Both follow the board protocol the test plays.
    BoardLogic(bool framed, bool enlarge);

    // A reply payload for a command, or false to fall back to the echo.
    using CommandHandler = std::function<bool(const Bytes &command, Bytes &reply)>;
    void setCommandHandler(CommandHandler handler);
    // Sees every data payload the board acknowledges (padding included).
    using DataHandler = std::function<void(const Bytes &payload)>;
    void setDataHandler(DataHandler handler);
    void script(std::initializer_list<Action> actions);
    void setIdentity(const BoardIdentity &identity);
    BoardIdentity identity() const;

    // Every request as it arrived, in order.
    std::vector<Received> received() const;
    size_t receivedCount() const;

    std::vector<Outgoing> answer(const uint8_t *bytes, size_t n, const std::string &fromIp);

private:
    Action nextAction();
    Bytes searchReply() const;
    void applyFault(const Action &action, Bytes &frame, std::vector<Outgoing> &out);

    const bool m_framed;
    const bool m_enlarge;
    mutable std::mutex m_mutex;
    CommandHandler m_handler;
    DataHandler m_dataHandler;
    std::deque<Action> m_script;
    BoardIdentity m_identity;
    std::vector<Received> m_received;
};

} // namespace fakes
