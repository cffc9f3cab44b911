#pragma once

// The address the SDK's sockets take and report: an IPv4 address as dotted
// text plus a port in host order.

#include <cstdint>
#include <string>

#include "utils/utils_global.h"

struct UTILS_API SocketAddr {
    std::string ip = "0.0.0.0";
    unsigned short port = 0;

    SocketAddr() = default;
    SocketAddr(const char *ip, unsigned short port);
    SocketAddr(std::string &&ip, unsigned short port);
    SocketAddr(const SocketAddr &) = default;
    SocketAddr(SocketAddr &&) = default;
    SocketAddr &operator=(const SocketAddr &) = default;
    SocketAddr &operator=(SocketAddr &&) = default;
    ~SocketAddr() = default;

    // "ip:port"; a text without ':' gives the default address. The address
    // part is not checked.
    static SocketAddr fromString(const char *text);
    std::string toString() const;
};
