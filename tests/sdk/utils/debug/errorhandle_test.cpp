/*
 * Checks the shared error handler object and the texts for system errors. Code raises an error
 * with a set of allowed responses, and the installed handler, or Abort if there is none, supplies
 * the answer. The object is shared by the process, so the fixture unloads it after each test to
 * keep a handler from reaching the next one.
 */
#include "utils/debug/errorhandle.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "utils/initparam.h"
#include "sdk/utils/utils_test_access.h"

using utils::ErrorHandle;
using utils::ErrorResponseType;
using Flags = utils::EnumFlags<ErrorResponseType>;

namespace {

class ErrorHandleTest : public ::testing::Test {
protected:
    void TearDown() override { UtilsTestAccess::unloadErrorHandle(); }
};

TEST_F(ErrorHandleTest, InstanceBeforeLoadIsUsable)
{
    // Unloading first makes instance() run without a load, whatever happened earlier in the
    // process.
    UtilsTestAccess::unloadErrorHandle();
    LogCapture capture;
    auto handle = ErrorHandle::instance();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->raiseError(SdkError::NotFound, Flags(3)), ErrorResponseType::Abort);
    EXPECT_NE(capture.text().find("please call ErrorHandle::load first!"), std::string::npos);
    // Comparing the whole list also proves that exactly one message was logged, at level 3.
    EXPECT_EQ(capture.levels(), std::vector<int>({3}));
}

TEST_F(ErrorHandleTest, HandlerAnswersAndDefault)
{
    ASSERT_EQ(UtilsTestAccess::loadErrorHandle(), SdkError::Success);
    auto handle = ErrorHandle::instance();
    EXPECT_EQ(handle->raiseError(SdkError::ParseError, Flags()), ErrorResponseType::Abort);
    // Without a handler the answer is Abort even if the allowed set holds nothing but Ignore.
    EXPECT_EQ(handle->raiseError(SdkError::ParseError, Flags(ErrorResponseType::Ignore)),
              ErrorResponseType::Abort);

    SdkError seenCode = SdkError::Success;
    int seenFlags = -1;
    // The lambda refers to this test's local variables, so it must not be called after they are
    // gone; it is replaced by an empty function before the test ends.
    handle->setErrorHandler([&](SdkError code, Flags allowed) {
        seenCode = code;
        seenFlags = allowed.value();
        return ErrorResponseType::Ignore; // outside the allowed set: passed through
    });
    EXPECT_EQ(handle->raiseError(SdkError::NotFound, Flags(ErrorResponseType::Abort)),
              ErrorResponseType::Ignore);
    EXPECT_EQ(seenFlags, 1);
    handle->raiseWarning(SdkError::WrongType);
    EXPECT_EQ(seenCode, SdkError::WrongType);
    // A warning goes to the same handler with an empty set of responses; the 0 replaces the 1 left
    // by the error before it.
    EXPECT_EQ(seenFlags, 0);

    // A second load keeps the instance and its handler; an empty function
    // brings back Abort.
    EXPECT_EQ(UtilsTestAccess::loadErrorHandle(), SdkError::Success);
    EXPECT_EQ(ErrorHandle::instance(), handle);
    handle->setErrorHandler(nullptr);
    EXPECT_EQ(handle->raiseError(SdkError::NotFound, Flags(3)), ErrorResponseType::Abort);
}

TEST(SystemError, Texts)
{
    EXPECT_EQ(utils::formatSystemError(123456), "unknown reason. (get error description failed)");
    EXPECT_EQ(utils::formatSystemError(ENOENT), "No such file or directory");
    // errno is set right before it is read because library calls in between could overwrite it.
    errno = EACCES;
    EXPECT_EQ(utils::getSystemLastError(), EACCES);
}

} // namespace
