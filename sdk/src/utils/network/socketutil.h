#pragma once

// Conversions between SocketAddr and the system's IPv4 socket address, for
// the socket sources only, so the public headers need no system headers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>

#include "utils/network/socketaddr.h"

namespace utils::net {

// Dotted IPv4 text only (inet_pton accepts "255.255.255.255", unlike
// inet_addr's error value).
inline bool parseIPv4(const char *text, in_addr &out)
{
    return text && ::inet_pton(AF_INET, text, &out) == 1;
}

inline bool toSockaddr(const std::string &ip, unsigned short port, sockaddr_in &out)
{
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return parseIPv4(ip.c_str(), out.sin_addr);
}

inline SocketAddr fromSockaddr(const sockaddr_in &sa)
{
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    return SocketAddr(text, ntohs(sa.sin_port));
}

} // namespace utils::net
