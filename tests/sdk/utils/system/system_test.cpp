#include "utils/system/system.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include <gtest/gtest.h>

#include "sdk/utils/utils_test_access.h"

namespace {

using utils::SystemDetail;

bool anyGreater()
{
    return SystemDetail::isGreaterThanWindowsVista() || SystemDetail::isGreaterThanWindows7()
        || SystemDetail::isGreaterThanWindows8() || SystemDetail::isGreaterThanWindows81()
        || SystemDetail::isGreaterThanWindows10();
}

// The whole story from a process that has not loaded the detail yet.
bool versionIsTheKernelsAfterLoad()
{
    if (SystemDetail::getSystemVersion() != utils::Version(0, 0, 0) || anyGreater()
        || !SystemDetail::getSystemLocaleStr().empty()) // no locale yet, and no failure
        return false;
    if (UtilsTestAccess::loadSystemDetail() != SdkError::Success)
        return false;
    utsname u{};
    if (uname(&u) != 0)
        return false;
    int major = 0;
    int minor = 0;
    std::sscanf(u.release, "%d.%d", &major, &minor);
    const bool kernels = SystemDetail::getSystemVersion().toString().rfind(
                             std::to_string(major) + "." + std::to_string(minor) + ".", 0)
        == 0u;
    if (!kernels || anyGreater())
        return false;
    UtilsTestAccess::unloadSystemDetail();
    return SystemDetail::getSystemVersion().isValid(); // the version stays
}

// Before the first load there is no version; another test of this process
// may have loaded it already, so the story runs in a fresh one.
TEST(SystemDetail, VersionIsTheKernelsAfterLoad)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(versionIsTheKernelsAfterLoad() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(SystemDetail, VersionText)
{
    const std::string text = SystemDetail::getSystemVersionStr();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(.+, \d+\.\d+\.\d+, .+ based)"))) << text;
#if defined(__x86_64__)
    EXPECT_NE(text.find(", x64 based"), std::string::npos) << text;
#endif
}

TEST(SystemDetail, LocaleTexts)
{
    struct Case {
        const char *name, *language, *country, *locale, *variant;
    } cases[] = {
        {"en_US.UTF-8", "en", "US", "en-US", "Latn"},
        {"zh_CN.UTF-8", "zh", "CN", "zh-CN", "Hans"},
        {"sr_RS.UTF-8@latin", "sr", "RS", "sr-RS", "Latn"},
        {"ru_RU.UTF-8", "ru", "RU", "ru-RU", "Cyrl"},
    };
    const char *old = std::getenv("LC_ALL");
    const std::string kept = old ? old : "";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setenv("LC_ALL", c.name, 1);
        ASSERT_EQ(UtilsTestAccess::loadSystemDetail(), SdkError::Success);
        EXPECT_EQ(SystemDetail::getSystemLanguageStr(), c.language);
        EXPECT_EQ(SystemDetail::getSystemCountryStr(), c.country);
        EXPECT_EQ(SystemDetail::getSystemLocaleStr(), c.locale);
        EXPECT_EQ(SystemDetail::getSystemVariantStr(), c.variant);
        UtilsTestAccess::unloadSystemDetail();
    }
    if (old)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(SystemDetail::getSystemVariantStr(), "");
}

} // namespace
