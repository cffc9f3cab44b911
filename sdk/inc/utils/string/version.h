#pragma once

// Dotted version numbers, as the SDK stamps its documents with and as
// SystemDetail reports the kernel's release.

#include "utils/utils_global.h"

#include <cstdint>
#include <string>

namespace utils {

// major.minor.patch, ordered lexicographically as signed numbers.
class UTILS_API Version
{
public:
    Version();
    Version(int32_t major, int32_t minor, int32_t patch);
    Version(const std::string& text);

    // Reads "%d.%d.%d" from the left and keeps the fields the text does not
    // reach: 1.2.3 read from "4" becomes 4.2.3.
    Version& fromString(const std::string& text);
    Version& operator=(const std::string& text);

    std::string toString() const;

    // Greater than 0.0.0.
    bool isValid() const;
    explicit operator bool() const;

    bool operator==(const Version& other) const;
    bool operator!=(const Version& other) const;
    bool operator<(const Version& other) const;
    bool operator<=(const Version& other) const;
    bool operator>(const Version& other) const;
    bool operator>=(const Version& other) const;

    // The version every document this SDK writes is stamped with.
    static const Version g_sdkBuildVersion;

private:
    int32_t m_major;
    int32_t m_minor;
    int32_t m_patch;
};

} // namespace utils
