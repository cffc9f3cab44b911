#pragma once

#include "support/waitfor.h"

// A loopback TCP peer on its own thread for connection tests: accepts one
// client at a time, echoes or records what it gets, sends what the test
// queues, drops the client or stops listening on demand.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TcpPeer
{
public:
    explicit TcpPeer(bool echo = true) : m_echo(echo)
    {
        // Port 0 lets the kernel choose a free port, which getsockname then reads back. The number
        // is kept so that a reopened listener gets the same one.
        m_listen = makeListener(0);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Started last, because the loop uses m_listen and m_port from its first round.
        m_thread = std::thread([this] { loop(); });
    }
    ~TcpPeer()
    {
        m_stop = true;
        // The join comes before the closes: until the loop has ended, the worker may still use or
        // replace both descriptors.
        m_thread.join();
        if (m_client >= 0)
            ::close(m_client);
        if (m_listen >= 0)
            ::close(m_listen);
    }

    unsigned short port() const { return m_port; }
    // Everything received from all clients, in order.
    std::string received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // Only queues the bytes. Without a client they stay queued and go to the next one accepted.
    void send(const std::string &bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_toSend += bytes;
    }
    int accepted() const { return m_accepted; }
    bool hasClient() const { return m_hasClient; }
    void dropClient() { m_drop = true; }
    // Closes the listening socket, so connects are refused, and opens it again
    // on the same port.
    void stopListening() { m_listenWanted = false; }
    // Both calls affect the listener alone; a client already accepted stays connected.
    void resumeListening() { m_listenWanted = true; }
    // Stops reading from the client (its data then piles up in the socket).
    void setReading(bool on) { m_reading = on; }

    // Waits (bounded) until pred holds.
    static bool waitFor(const std::function<bool()> &pred, int ms = kHangMs)
    {
        // Checks every 5 ms: 100 ms gives 20 checks with a sleep after each, then one last check
        // below, so that a change during the final sleep still counts.
        for (int i = 0; i < ms / 5; ++i) {
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }

private:
    static int makeListener(unsigned short port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Lets resumeListening bind the same port again while earlier connections on it are still
        // in TIME_WAIT.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd, 4);
        return fd;
    }

    // One round applies the listen and drop requests, then either waits for a client or serves the
    // current one. The waits are kept to a few milliseconds so that m_stop and the other flags are
    // noticed soon.
    void loop()
    {
        while (!m_stop) {
            if (!m_listenWanted && m_listen >= 0) {
                ::close(m_listen);
                m_listen = -1;
            } else if (m_listenWanted && m_listen < 0) {
                m_listen = makeListener(m_port);
            }
            // The exchange clears the request even when no client is connected, so a drop asked
            // for too early does not hit the next client.
            if (m_drop.exchange(false) && m_client >= 0) {
                ::close(m_client);
                m_client = -1;
                m_hasClient = false;
            }
            if (m_client < 0) {
                if (m_listen < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                pollfd p{m_listen, POLLIN, 0};
                // Bounded at 10 ms because a plain accept would block and keep the destructor's
                // join waiting.
                if (::poll(&p, 1, 10) > 0) {
                    m_client = ::accept(m_listen, nullptr, nullptr);
                    if (m_client >= 0) {
                        ++m_accepted;
                        m_hasClient = true;
                    }
                }
                continue;
            }
            std::string out;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The queue is taken under the lock but sent after it is released, so a slow
                // socket does not hold up threads in send() or received().
                out.swap(m_toSend);
            }
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would end the test process.
            if (!out.empty())
                ::send(m_client, out.data(), out.size(), MSG_NOSIGNAL);
            // Comes after the send above, so queued bytes still go out while reading is off. The
            // sleep keeps the loop from spinning.
            if (!m_reading) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            pollfd p{m_client, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::recv(m_client, buf, sizeof buf, 0);
            // Zero means the client closed its side, negative means an error. Either way the next
            // round goes back to accepting.
            if (n <= 0) {
                ::close(m_client);
                m_client = -1;
                m_hasClient = false;
                continue;
            }
            {
                // Recorded before the echo goes out, so a client that has its echo will find the
                // bytes in received().
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buf, size_t(n));
            }
            if (m_echo)
                ::send(m_client, buf, size_t(n), MSG_NOSIGNAL);
        }
    }

    const bool m_echo;
    // Neither descriptor is atomic: the constructor sets m_listen before the thread starts, the
    // loop owns both while it runs, and the destructor touches them after the join.
    int m_listen = -1;
    int m_client = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    // Guards m_received and m_toSend.
    std::mutex m_mutex;
    std::string m_received;
    std::string m_toSend;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_drop{false};
    std::atomic<bool> m_reading{true};
    std::atomic<bool> m_listenWanted{true};
    std::atomic<bool> m_hasClient{false};
    // Counts accepts over the peer's whole life and does not fall on a disconnect, so a reconnect
    // shows as 2.
    std::atomic<int> m_accepted{0};
};

// A loopback port nothing listens on (bound, never listening, so a connect is
// refused at once).
class RefusingPort
{
public:
    RefusingPort()
    {
        // The socket stays open for the object's lifetime, which keeps the kernel-chosen port from
        // being given to someone else.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~RefusingPort() { ::close(m_fd); }
    unsigned short port() const { return m_port; }

private:
    int m_fd = -1;
    unsigned short m_port = 0;
};
