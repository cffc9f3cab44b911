/*
 * Checks both outlets of showAlertInformation: with no hook set the text reaches the debug log as
 * one line, while a hook from setAlertInformationHook receives title and text.
 */
#include "geometry/misc/alertinformation.h"

#include "tests/model/shapes/shapetestsupport.h"

TEST(AlertInformation, GoesToTheHookElseToTheDebugLog)
{
    {
        DebugCapture log;
        showAlertInformation("Nesting", "Done");
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().contains("Done"));
    }
    QStringList seen;
    setAlertInformationHook([&](const QString &title, const QString &text) { seen << title << text; });
    showAlertInformation("Nesting", "Done");
    setAlertInformationHook({});
    EXPECT_EQ(seen, (QStringList{"Nesting", "Done"}));
}
