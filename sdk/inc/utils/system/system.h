#pragma once

// Facts about the operating system and the user's locale, gathered when
// utils::load runs, and a guard meant to keep the system from sleeping.

#include <cstdint>
#include <string>

#include "utils/error/sdkerror.h"
#include "utils/initparam.h"
#include "utils/string/version.h"
#include "utils/utils_global.h"

namespace utils {

// On Linux the stored version is the kernel's (major.minor.patch of its
// release); the Windows release comparisons answer false there.
class UTILS_API SystemDetail {
public:
    SystemDetail() = default;
    SystemDetail(const SystemDetail &) = default;
    SystemDetail &operator=(const SystemDetail &) { return *this; }
    SystemDetail &operator=(SystemDetail &&) { return *this; }

    static const Version &getSystemVersion();
    static bool isGreaterThanWindowsVista();
    static bool isGreaterThanWindows7();
    static bool isGreaterThanWindows8();
    static bool isGreaterThanWindows81();
    static bool isGreaterThanWindows10();

    // "<name>, <major>.<minor>.<patch>, <architecture> based".
    static std::string getSystemVersionStr();
    static std::string getSystemLanguageStr();
    static std::string getSystemCountryStr();
    static std::string getSystemLocaleStr(); // "en-US"
    static std::string getSystemVariantStr(); // four-letter script code, or empty

private:
    friend SdkError utils::load(InitParam);
    friend void utils::unload();
    friend struct ::UtilsTestAccess;
    static SdkError load(InitParam param);
    static void unload();
};

// Keeps the system awake while it exists. Linux desktops are kept awake by
// the session's own inhibitors; the SDK has no session bus to talk to, so
// this guard changes nothing and only keeps the interface.
class UTILS_API PreventSystemHibernateGuard {
public:
    PreventSystemHibernateGuard();
    ~PreventSystemHibernateGuard();
    PreventSystemHibernateGuard(const PreventSystemHibernateGuard &) = default;
    PreventSystemHibernateGuard &operator=(const PreventSystemHibernateGuard &) = default;

private:
    uint32_t m_previousState = 0;
};

} // namespace utils
