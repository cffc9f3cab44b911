// The fake board's sockets and its answering thread.

#include "fakes/fakeboard.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakes {

namespace {

// Opens a UDP socket, a second UDP socket on another address and, if asked, a TCP listener, then
// answers what arrives from one thread. start() binds the sockets before it launches that thread;
// run() polls them, passes the received bytes to m_logic and hands each answer to send(). The
// thread keeps at most one TCP client, and stop() joins it before closing the descriptors it uses.
sockaddr_in addressOf(const std::string &ip, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
    return sa;
}

// Returns a descriptor the caller must close, or -1 with boundPort untouched. Port 0 lets the
// system choose, so the real port is read back with getsockname.
int boundSocket(int type, const std::string &ip, uint16_t port, uint16_t &boundPort)
{
    const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa = addressOf(ip, port);
    socklen_t len = sizeof sa;
    if (::bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr *>(&sa), &len) != 0) {
        ::close(s);
        return -1;
    }
    boundPort = ntohs(sa.sin_port);
    return s;
}

} // namespace

FakeBoard::FakeBoard(const Options &options)
    : m_options(options), m_logic(options.framed, options.enlarge)
{
    BoardIdentity id;
    id.ip = ipBytes(options.ip);
    m_logic.setIdentity(id);
}

FakeBoard::~FakeBoard() { stop(); }

std::array<uint8_t, 4> FakeBoard::ipBytes(const std::string &ip)
{
    std::array<uint8_t, 4> out{};
    in_addr a{};
    if (::inet_pton(AF_INET, ip.c_str(), &a) == 1)
        std::memcpy(out.data(), &a, 4);
    return out;
}

bool FakeBoard::start()
{
    m_udp = boundSocket(SOCK_DGRAM, m_options.ip, m_options.udpPort, m_udpPort);
    if (m_udp < 0)
        return false;
    uint16_t unused = 0;
    // A failure here does not fail start(): m_stray stays -1 and send() falls back to m_udp.
    m_stray = boundSocket(SOCK_DGRAM, m_options.strayIp, 0, unused);
    if (m_options.tcp) {
        m_listen = boundSocket(SOCK_STREAM, m_options.ip, m_options.tcpPort, m_tcpPort);
        if (m_listen < 0 || ::listen(m_listen, 4) != 0)
            return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

// A second call finds no thread to join and every descriptor at -1, so the destructor may follow
// an explicit stop().
void FakeBoard::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int *fd : {&m_udp, &m_stray, &m_listen, &m_conn}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool FakeBoard::waitReceived(size_t count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_logic.receivedCount() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void FakeBoard::send(const Outgoing &out, const void *to, bool tcp)
{
    // The wait runs on the answering thread, so it also holds up every later answer.
    if (out.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(out.delayMs));
    if (tcp) {
        if (m_conn >= 0 && !out.bytes.empty())
            ::send(m_conn, out.bytes.data(), out.bytes.size(), MSG_NOSIGNAL);
        return;
    }
    const int s = out.fromOther && m_stray >= 0 ? m_stray : m_udp;
    ::sendto(s, out.bytes.data(), out.bytes.size(), 0, static_cast<const sockaddr *>(to),
             sizeof(sockaddr_in));
}

void FakeBoard::run()
{
    // Larger than the biggest UDP datagram (65535 bytes), so none is cut short.
    std::vector<uint8_t> buffer(70000);
    while (!m_stop) {
        // poll skips negative descriptors, so a missing listener or client needs no special case.
        // The 10 ms timeout lets the loop notice m_stop when nothing arrives.
        pollfd fds[3] = {{m_udp, POLLIN, 0}, {m_listen, POLLIN, 0}, {m_conn, POLLIN, 0}};
        if (::poll(fds, 3, 10) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_udp, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr *>(&from), &len);
            if (n >= 0) {
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                for (const Outgoing &out : m_logic.answer(buffer.data(), size_t(n), text))
                    send(out, &from, false);
            }
        }
        if (m_listen >= 0 && (fds[1].revents & POLLIN)) {
            const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                // A new client displaces the one before it.
                if (m_conn >= 0)
                    ::close(m_conn);
                m_conn = c;
            }
        }
        if (m_conn >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::recv(m_conn, buffer.data(), buffer.size(), 0);
            // Zero means the peer closed, a negative value an error; -1 then keeps the descriptor
            // out of the next poll.
            if (n <= 0) {
                ::close(m_conn);
                m_conn = -1;
                continue;
            }
            // Answers marked fromOther are dropped here, since a TCP stream has only one source
            // address.
            for (const Outgoing &out : m_logic.answer(buffer.data(), size_t(n), m_options.ip))
                if (!out.fromOther)
                    send(out, nullptr, true);
        }
    }
}

} // namespace fakes
