/*
 * Pins error codes to four bytes and to a printed form of 0x plus eight zero-padded hex digits, so
 * that even Success takes ten characters.
 */
#include "utils/error/sdkerror.h"

#include <gtest/gtest.h>

#include "utils/string/stringutils.h"

namespace {

std::string text(SdkError e) { return utils::format("0x%08x", static_cast<unsigned>(e)); }

TEST(SdkError, TextFormIsTenCharacters)
{
    EXPECT_EQ(text(SdkError::NotFound), "0x00230003");
    EXPECT_EQ(text(SdkError::Success), "0x00000000");
    EXPECT_EQ(text(SdkError::BoardStateUnreadable), "0x00300002");
    EXPECT_EQ(text(SdkError::ExecOpenFailed), "0x00500006");
    static_assert(sizeof(SdkError) == 4);
}

} // namespace
