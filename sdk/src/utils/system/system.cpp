// SystemDetail on Linux: the kernel release from uname, the name from
// os-release, and the language, country and script through Boost.Locale.

#include "utils/system/system.h"

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <locale>

#include <boost/locale/generator.hpp>
#include <boost/locale/info.hpp>

#include "utils/log/utilslog.h"
#include "utils/string/stringutils.h"

namespace utils {

namespace {

// One instance serves the whole process: load fills it, unload drops the locale again, and the
// getters read it. Until load runs, the version is 0.0.0 and the locale is a copy of the global
// one.
struct SystemState {
    Version version{0, 0, 0};
    std::locale locale;
    bool loaded = false;
};

SystemState &state()
{
    static SystemState s;
    return s;
}

// Kernel release "6.1.0-18-amd64" gives 6.1.0.
Version kernelVersion()
{
    utsname u{};
    if (uname(&u) != 0)
        return Version(0, 0, 0);
    int major = 0, minor = 0, patch = 0;
    // sscanf returns how many numbers it filled and leaves the others at 0, so a release of "6.1"
    // gives 6.1.0; text with no leading number falls back to 0.0.0.
    if (std::sscanf(u.release, "%d.%d.%d", &major, &minor, &patch) < 1)
        return Version(0, 0, 0);
    return Version(major, minor, patch);
}

// PRETTY_NAME of os-release, else the kernel's name.
std::string releaseName(const utsname &u)
{
    for (const char *file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            // Searching backwards from position 0 can match at the start alone, so this is a
            // prefix test; the 12 below is the length of that prefix.
            if (line.rfind("PRETTY_NAME=", 0) != 0)
                continue;
            std::string value = line.substr(12);
            // The size test keeps size() - 2 from wrapping below zero. A quoted empty value
            // becomes empty here, and the search goes on.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
            if (!value.empty())
                return value;
        }
    }
    return u.sysname[0] ? std::string(u.sysname) : std::string("Unrecognized System");
}

// Machine names mapped onto the architecture texts the SDK reports.
std::string architecture(const std::string &machine)
{
    if (machine == "x86_64" || machine == "amd64")
        return "x64";
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686")
        return "x86";
    // Must stay ahead of the "arm" prefix test: "arm64" would match it and be reported as "ARM",
    // while "armv7l" falls through to it.
    if (machine == "aarch64" || machine == "arm64")
        return "ARM x64";
    if (machine.rfind("arm", 0) == 0)
        return "ARM";
    if (machine.rfind("mips", 0) == 0)
        return "MIPS";
    if (machine.rfind("ppc", 0) == 0)
        return "PPC";
    return utils::format("Unknown Architecture: %s", machine.c_str());
}

// The pointer refers to a facet owned by the stored locale, so don't keep it across load or
// unload, which replace that locale. Null means there is no Boost facet; has_facet is asked first
// because use_facet would throw std::bad_cast.
const boost::locale::info *localeInfo()
{
    const std::locale &l = state().locale;
    if (!std::has_facet<boost::locale::info>(l))
        return nullptr;
    return &std::use_facet<boost::locale::info>(l);
}

} // namespace

SdkError SystemDetail::load(InitParam)
{
    SystemState &s = state();
    const Version v = kernelVersion();
    if (v.isValid())
        s.version = v;
    try {
        boost::locale::generator gen;
        // The classic locale is the base onto which the generator installs Boost's facets, among
        // them the info facet localeInfo looks for.
        s.locale = gen.generate(std::locale::classic(), "");
    } catch (const std::exception &) {
        // Failing to build the locale is no error for the caller: load still returns Success.
        s.locale = std::locale();
    }
    s.loaded = true;
    return SdkError::Success;
}

void SystemDetail::unload()
{
    // The version is kept, so getSystemVersion still answers after unload.
    state().locale = std::locale();
    state().loaded = false;
}

const Version &SystemDetail::getSystemVersion() { return state().version; }

// Not Windows: no Windows release is reached.
bool SystemDetail::isGreaterThanWindowsVista() { return false; }
bool SystemDetail::isGreaterThanWindows7() { return false; }
bool SystemDetail::isGreaterThanWindows8() { return false; }
bool SystemDetail::isGreaterThanWindows81() { return false; }
bool SystemDetail::isGreaterThanWindows10() { return false; }

// Reads uname afresh and so works without load. Release "6.1.0-18-amd64" on x86_64 with the name
// "Debian GNU/Linux 12" gives "Debian GNU/Linux 12, 6.1.0, x64 based".
std::string SystemDetail::getSystemVersionStr()
{
    utsname u{};
    std::string name = "Unrecognized System";
    std::string machine;
    int major = 0, minor = 0, patch = 0;
    if (uname(&u) == 0) {
        name = releaseName(u);
        machine = u.machine;
        std::sscanf(u.release, "%d.%d.%d", &major, &minor, &patch);
    }
    return utils::format("%s, %d.%d.%d, %s based", name.c_str(), major, minor, patch,
                         architecture(machine).c_str());
}

std::string SystemDetail::getSystemLanguageStr()
{
    const boost::locale::info *info = localeInfo();
    return info ? info->language() : std::string();
}

std::string SystemDetail::getSystemCountryStr()
{
    const boost::locale::info *info = localeInfo();
    return info ? info->country() : std::string();
}

std::string SystemDetail::getSystemLocaleStr()
{
    const boost::locale::info *info = localeInfo();
    if (!info)
        return {};
    return info->language() + "-" + info->country();
}

std::string SystemDetail::getSystemVariantStr()
{
    const boost::locale::info *info = localeInfo();
    if (!info)
        return {};
    // A locale modifier ("sr_RS@latin") names the script outright.
    const std::string variant = info->variant();
    static const struct { const char *modifier, *script; } kModifiers[] = {
        {"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"devanagari", "Deva"}, {"arabic", "Arab"},
    };
    // An exact match, tried before the language because it overrides it: "sr" with "latin" gives
    // "Latn", though the table below has "Cyrl" for "sr". A modifier not listed, such as "euro",
    // falls through.
    for (const auto &m : kModifiers)
        if (variant == m.modifier)
            return m.script;
    // Otherwise the language's first script, Han reported as "Hans".
    const std::string language = info->language();
    static const struct { const char *language, *script; } kScripts[] = {
        {"zh", "Hans"}, {"ja", "Hans"}, {"ko", "Hang"}, {"ru", "Cyrl"}, {"uk", "Cyrl"},
        {"be", "Cyrl"}, {"bg", "Cyrl"}, {"sr", "Cyrl"}, {"mk", "Cyrl"}, {"kk", "Cyrl"},
        {"ar", "Arab"}, {"fa", "Arab"}, {"ur", "Arab"}, {"he", "Hebr"}, {"el", "Grek"},
        {"th", "Thai"}, {"hi", "Deva"}, {"hy", "Armn"}, {"ka", "Geor"},
    };
    for (const auto &s : kScripts)
        if (language == s.language)
            return s.script;
    // These name no real language, so they must be caught before the Latin default.
    if (language.empty() || language == "C" || language == "posix")
        return {};
    return "Latn";
}

PreventSystemHibernateGuard::PreventSystemHibernateGuard() = default;
PreventSystemHibernateGuard::~PreventSystemHibernateGuard() = default;

} // namespace utils
