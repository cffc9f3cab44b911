#pragma once

// The information header a parameter document carries about its writer:
// SDK version, operating system, architecture and file extension.

#include "param/param_global.h"
#include "utils/error/sdkerror.h"
#include "utils/string/version.h"

#include <cstdint>
#include <string>

class SeriObject;

class PARAM_API SeriInfo {
public:
    SeriInfo();
    explicit SeriInfo(const std::string &extension);
    SeriInfo(const SeriInfo &) = default;
    SeriInfo(SeriInfo &&) = default;
    SeriInfo &operator=(const SeriInfo &) = default;
    SeriInfo &operator=(SeriInfo &&) = default;

    // "ver" follows the common rule, and a version not above 0.0.0 raises
    // InvalidVersion; "os", "arch" and "extension" go on only when the
    // handler answers Ignore.
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    utils::Version version;
    // Other readers compare these, so they keep the values of the format's
    // first platform on every build.
    std::string os = "Windows";
    uint8_t arch = 64;
    std::string extension; // with its leading dot, lower case
};
