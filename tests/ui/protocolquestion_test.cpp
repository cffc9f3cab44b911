// The protocols' yes/no question as the widget layer installs it: a warning
// box that asks, answered here by the box handler.

#include "ui/alertwarning.h"
#include "ui/gettargetfilenamedialog.h"

#include "CoreGui/laser/protocolsupport.h"

#include <gtest/gtest.h>

TEST(ProtocolQuestionBox, InstalledQuestionAsksThroughTheWarningBox)
{
    installProtocolDialogs();
    QString seenTitle, seenText;
    bool seenAsk = false;
    int answer = 1;
    setAlertWarningHandler([&](const QString &title, const QString &text, bool ask) {
        seenTitle = title;
        seenText = text;
        seenAsk = ask;
        return answer;
    });
    EXPECT_TRUE(askProtocolQuestion("Coordinate out of bounds", "Sure?"));
    EXPECT_EQ(seenTitle, "Coordinate out of bounds");
    EXPECT_EQ(seenText, "Sure?");
    EXPECT_TRUE(seenAsk);
    answer = 0;
    EXPECT_FALSE(askProtocolQuestion("Coordinate out of bounds", "Sure?"));
    setAlertWarningHandler({});
    setQuestionHook({});
    setTargetFilenameHook({});
    setAlertBoxHook({});
}
