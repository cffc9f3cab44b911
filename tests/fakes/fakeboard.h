#pragma once

// A fake galvo board on loopback (or in a test's own network namespace):
// one UDP socket and optionally one TCP listener at the address the test
// gives, answering through BoardLogic on a thread of its own.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "fakes/boardlogic.h"

namespace fakes {

class FakeBoard {
public:
    struct Options {
        std::string ip = "127.0.0.1";
        uint16_t udpPort = 0; // 0: any; discovery tests use 2000
        bool tcp = false;
        uint16_t tcpPort = 0;
        bool framed = true;
        bool enlarge = true;
        // Where reply-shaped strays come from; must be another local address.
        std::string strayIp = "127.0.99.1";
    };

    explicit FakeBoard(const Options &options);
    ~FakeBoard();
    FakeBoard(const FakeBoard &) = delete;
    FakeBoard &operator=(const FakeBoard &) = delete;

    // Binds and starts answering; false when an address cannot be bound.
    bool start();
    void stop();
    uint16_t udpPort() const { return m_udpPort; }
    uint16_t tcpPort() const { return m_tcpPort; }
    const std::string &ip() const { return m_options.ip; }
    BoardLogic &logic() { return m_logic; }

    // Waits (bounded) until count requests have arrived.
    bool waitReceived(size_t count, int timeoutMs) const;

    // The board's IP as the identity's four bytes.
    static std::array<uint8_t, 4> ipBytes(const std::string &ip);

private:
    void run();
    void send(const Outgoing &out, const void *to, bool tcp);

    Options m_options;
    BoardLogic m_logic;
    int m_udp = -1;
    int m_stray = -1;
    int m_listen = -1;
    int m_conn = -1;
    uint16_t m_udpPort = 0;
    uint16_t m_tcpPort = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace fakes
