#include "ui/alerts/plainmessage.h"

#include <gtest/gtest.h>

// Offscreen no box may wait for a click: the message only goes to standard error.
TEST(PlainMessage, OffscreenOnlyWritesToStandardError)
{
    const struct
    {
        const char *format;
        const char *argument;
        const char *text;
    } rows[] = {
        {"Crashed: %s", "stack.txt", "Crashed: stack.txt"},
        {"100%% %s", "sure", "100% sure"},
        {"no argument %d", nullptr, "no argument %d"},
        {"%d %s", "x", "%d x"}, // another conversion is never handed to printf
    };
    for (const auto &r : rows) {
        testing::internal::CaptureStderr();
        showPlainMessage("Vantor", r.format, r.argument);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Vantor\n") + r.text + "\n");
    }
}
