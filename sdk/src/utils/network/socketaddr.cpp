// SocketAddr's "ip:port" text in both directions; the address part is carried
// as given and checked only where a socket uses it.

#include "utils/network/socketaddr.h"

#include <cstdlib>
#include <cstring>

#include "utils/string/stringutils.h"

SocketAddr::SocketAddr(const char *ip, unsigned short port) : ip(ip ? ip : ""), port(port) {}

SocketAddr::SocketAddr(std::string &&ip, unsigned short port) : ip(std::move(ip)), port(port) {}

SocketAddr SocketAddr::fromString(const char *text)
{
    SocketAddr addr;
    if (!text)
        return addr;
    const char *colon = std::strchr(text, ':');
    if (!colon)
        return addr;
    addr.ip.assign(text, colon - text);
    // atoi's reading (blanks, sign, stop at the first non-digit), low 16 bits
    // kept; strtol does not overflow where atoi would.
    addr.port = static_cast<unsigned short>(std::strtol(colon + 1, nullptr, 10));
    return addr;
}

std::string SocketAddr::toString() const
{
    char text[32];
    if (utils::sprintf(text, sizeof text, "%s:%hu", ip.c_str(), port) < 0)
        return std::string();
    return text;
}
