#pragma once

// Non-blocking IPv4 datagram socket; receives wait with a time-out, and a
// broadcast reaches all networks or each adapter's own.

#include "utils/network/socketbase.h"

struct sockaddr_in;

class UTILS_API UdpSocket : public utils::SocketBase {
public:
    UdpSocket();
    explicit UdpSocket(uint64_t socket);
    UdpSocket(UdpSocket &&other) noexcept;
    UdpSocket &operator=(UdpSocket &&other) noexcept;
    ~UdpSocket() override;

    SdkError open();
    SdkError setBroadcast(bool on);
    SdkError getBroadcast(bool &on);

    // The whole buffer goes out; length is the count sent on success.
    SdkError sendto(const void *data, int &length, const SocketAddr &to);
    // length: buffer size in, datagram size out. An empty datagram or one
    // larger than the buffer closes the socket (0x200002): the owner opens
    // and binds it again.
    SdkError recvfrom(void *buffer, int &length, SocketAddr &from, int timeoutMs);
    // The same wait and receive for a socket that anyone may send to: an
    // empty datagram or one larger than the buffer is consumed and answered
    // with 0x220000 (from names its sender), a receive error with 0x200002,
    // and the socket stays open either way.
    SdkError recvfromKeepOpen(void *buffer, int &length, SocketAddr &from, int timeoutMs);

    // To 255.255.255.255, or to the directed broadcast address of every
    // addressed adapter. 0 when at least one datagram went out.
    static SdkError broadcast(UdpSocket &socket, const void *data, int &length,
                              unsigned short port, bool limited);

private:
    // The open check, the wait and one receive; n is the datagram's real size
    // (or −1 on a receive error).
    SdkError receiveOne(void *buffer, int length, sockaddr_in &sa, long &n, int timeoutMs);
};
