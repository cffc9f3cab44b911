// Reading and writing the "__SERIALIZE__INFORMATION__" member's fields.

#include "param/seriinfo.h"

#include "param/serirule.h"

SeriInfo::SeriInfo() : version(utils::Version::g_sdkBuildVersion) {}

SeriInfo::SeriInfo(const std::string &ext) : version(utils::Version::g_sdkBuildVersion), extension(ext)
{
}

SdkError SeriInfo::load(const SeriObject &from)
{
    std::string text;
    SdkError rc = from.get("ver", text);
    if (rc != SdkError::Success) {
        if (seri::stops(rc))
            return rc;
    } else {
        version = text;
        if (!version && seri::stops(SdkError::InvalidVersion))
            return SdkError::InvalidVersion;
    }

    // Here only an explicit Ignore lets a failure pass.
    auto strict = [](SdkError code) {
        return code != SdkError::Success && seri::raise(code) != utils::ErrorResponseType::Ignore;
    };
    if (strict(rc = from.get("os", os)))
        return rc;
    if (strict(rc = from.get("arch", arch)))
        return rc;
    if (strict(rc = from.get("extension", extension)))
        return rc;
    return SdkError::Success;
}

SdkError SeriInfo::save(SeriObject &to) const
{
    return seri::Writer(to)("ver", version.toString())("os", os)("arch", arch)("extension", extension);
}
