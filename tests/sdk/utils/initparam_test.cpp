#include "utils/initparam.h"

#include <gtest/gtest.h>

#include "sdk/utils/utils_test_access.h"
#include "utils/debug/errorhandle.h"
#include "utils/time/timer.h"

namespace {

TEST(LibraryStart, LoadThenUnload)
{
    {
        LogCapture capture;
        ASSERT_EQ(utils::load(utils::InitParam()), SdkError::Success);
        EXPECT_EQ(utils::Timer::sleepResolution(), 1);
        ASSERT_TRUE(utils::ErrorHandle::instance());
        EXPECT_EQ(capture.text().find("please call"), std::string::npos) << capture.text();
        EXPECT_NE(capture.text().find("ErrorHandle loaded."), std::string::npos);
    }
    auto kept = std::make_shared<LogCapture::Svc>();
    UtilsTestAccess::install(kept);
    utils::unload();
    EXPECT_EQ(utils::Timer::sleepResolution(), 65535);
    Logger(LogLevel::Error, "Utils", "dropped");
    EXPECT_EQ(kept->text.find("dropped"), std::string::npos);
    UtilsTestAccess::install(std::make_shared<LogConsole>());
}

} // namespace
