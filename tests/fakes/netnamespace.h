#pragma once

// Whether a test runs inside the network namespace scripts/netns-run.sh
// makes: another network stack than the launcher's, holding exactly `links`.
// Anywhere else the namespace tests skip, so nothing reaches a real network.

#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <set>
#include <string>
#include <unistd.h>

namespace fakes {

inline bool inLauncherNamespace(const std::set<std::string> &links)
{
    const char *flag = std::getenv("VT_NETNS");
    const char *outer = std::getenv("VT_NETNS_OUTER");
    char self[64] = {};
    if (!flag || std::strcmp(flag, "1") != 0 || !outer || !*outer ||
        ::readlink("/proc/self/ns/net", self, sizeof self - 1) <= 0 ||
        std::strcmp(self, outer) == 0)
        return false;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    std::set<std::string> names;
    for (ifaddrs *a = list; a; a = a->ifa_next)
        names.insert(a->ifa_name);
    ::freeifaddrs(list);
    return names == links;
}

} // namespace fakes
