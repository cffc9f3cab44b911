#include "ui/dialogs/framing/frameadvanced.h"

#include "CoreGui/laser/galvo/galvoflags.h"

#include <gtest/gtest.h>

TEST(FrameAdvanced, HoldsTheBoardsFrameFlagForItsLife)
{
    ASSERT_FALSE(advancedFrameOpen());
    {
        ScriptedDialogs dialogs;
        auto dialog = makeDialog<FrameAdvanced>(nullptr);
        EXPECT_TRUE(advancedFrameOpen());
        EXPECT_EQ(execDialog(*dialog), QDialog::Rejected);
        // Closing is not the end of its life: the caller still reads it.
        EXPECT_TRUE(advancedFrameOpen());
        EXPECT_FALSE(dialog->startRequested);
        EXPECT_FALSE(dialog->startViaMainWindow);
    }
    EXPECT_FALSE(advancedFrameOpen());
}
