// Version's text form and ordering, and the build version the SDK stamps on
// the documents it writes.

#include "utils/string/version.h"

#include "utils/string/stringutils.h"

#include <tuple>

namespace utils {

const Version Version::g_sdkBuildVersion(2, 0, 4758);

Version::Version() : m_major(0), m_minor(0), m_patch(0) {}

Version::Version(int32_t major, int32_t minor, int32_t patch)
    : m_major(major), m_minor(minor), m_patch(patch)
{
}

Version::Version(const std::string& text) : Version() { fromString(text); }

Version& Version::fromString(const std::string& text)
{
    int values[3] = {m_major, m_minor, m_patch};
    const int got = utils::sscanf(text.c_str(), "%d.%d.%d", &values[0], &values[1], &values[2]);
    // sscanf assigns from the left and stops at the first mismatch.
    if (got >= 1)
        m_major = values[0];
    if (got >= 2)
        m_minor = values[1];
    if (got >= 3)
        m_patch = values[2];
    return *this;
}

Version& Version::operator=(const std::string& text) { return fromString(text); }

std::string Version::toString() const
{
    char buffer[40];
    const int n = utils::sprintf(buffer, sizeof buffer, "%d.%d.%d", m_major, m_minor, m_patch);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool Version::isValid() const { return *this > Version(); }

Version::operator bool() const { return isValid(); }

bool Version::operator==(const Version& o) const
{
    return std::tie(m_major, m_minor, m_patch) == std::tie(o.m_major, o.m_minor, o.m_patch);
}
bool Version::operator!=(const Version& o) const { return !(*this == o); }
bool Version::operator<(const Version& o) const
{
    return std::tie(m_major, m_minor, m_patch) < std::tie(o.m_major, o.m_minor, o.m_patch);
}
bool Version::operator<=(const Version& o) const { return !(o < *this); }
bool Version::operator>(const Version& o) const { return o < *this; }
bool Version::operator>=(const Version& o) const { return !(*this < o); }

} // namespace utils
