// Every hook the lower floors ask their boxes through reaches the box of
// its kind once installAlertBoxes has run; the answering handler plays the
// user.

#include "ui/alerts/alerthooks.h"

#include "CoreGui/laser/protocolsupport.h"
#include "geometry/misc/alertinformation.h"
#include "io/translatoralert.h"
#include "job/jobalerts.h"
#include "model/shapes/bitmapshape.h"
#include "ui/alerts/alertbox.h"
#include "tests/support/scopedalertboxes.h"

#include <gtest/gtest.h>

namespace {

// Plays the user for one test: it records each request and answers with the button index in press.
// The handler captures this, so the destructor removes it before the members it writes to are
// destroyed.
struct Answerer
{
    Answerer()
    {
        // press is read when a box is raised, not when the handler is set, so a test can change
        // the answer between calls.
        setAlertHandler([this](const AlertBoxRequest &r) {
            seen << r;
            return press;
        });
    }
    ~Answerer() { setAlertHandler({}); }
    // With nothing recorded this gives a default request, since QList::last must not be called on
    // an empty list.
    AlertBoxRequest last() const { return seen.isEmpty() ? AlertBoxRequest() : seen.last(); }

    ScopedAlertBoxes boxes;
    QList<AlertBoxRequest> seen;
    int press = 0;
};

} // namespace

TEST(AlertHooks, EachHookReachesItsBox)
{
    Answerer user;
    const struct
    {
        const char *what;
        std::function<void()> raise;
        AlertBoxShape shape;
        AlertBoxIcon icon;
        bool yesNo;
        // Index of the preselected button: 0 is Yes and 1 is No, while -1 is expected where
        // nothing is asked. showProtocolAlert counts its default the other way round: passing 0
        // preselects No (index 1), passing 1 preselects Yes (index 0).
        int defaultIndex;
    } rows[] = {
        {"job question", [] { jobAskYesNo("T", "X"); }, AlertBoxShape::OkOrYesNo, AlertBoxIcon::Warning, true, 1},
        {"job choice", [] { jobChoiceWarning("T", "X", "A", "B", "C", 2); }, AlertBoxShape::ThreeButtons,
         AlertBoxIcon::Warning, false, 2},
        {"job error", [] { jobCritical("T", "X"); }, AlertBoxShape::OkOrYesNo, AlertBoxIcon::Critical, false, -1},
        {"information", [] { showAlertInformation("T", "X"); }, AlertBoxShape::OkOrYesNo,
         AlertBoxIcon::Information, false, -1},
        {"protocol alert", [] { showProtocolAlert("T", "X", true, 0); }, AlertBoxShape::OkOrYesNo,
         AlertBoxIcon::None, true, 1},
        {"protocol alert, Yes default", [] { showProtocolAlert("T", "X", true, 1); },
         AlertBoxShape::OkOrYesNo, AlertBoxIcon::None, true, 0},
        {"protocol question", [] { askProtocolQuestion("T", "X"); }, AlertBoxShape::OkOrYesNo,
         AlertBoxIcon::Warning, true, 1},
        {"translator", [] { translatorAlert("T", "X"); }, AlertBoxShape::OkOrYesNo, AlertBoxIcon::Critical,
         false, -1},
        {"bitmap", [] { BitmapShape::alert("T", "X"); }, AlertBoxShape::OkOrYesNo, AlertBoxIcon::Critical,
         false, -1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        user.seen.clear();
        r.raise();
        // Exactly one box per hook. This stops the test before last() could hand back a default
        // request and blur the failure.
        ASSERT_EQ(user.seen.size(), 1);
        const AlertBoxRequest box = user.last();
        EXPECT_EQ(box.shape, r.shape);
        EXPECT_EQ(box.icon, r.icon);
        EXPECT_EQ(box.title, "T");
        EXPECT_EQ(box.text, "X");
        EXPECT_EQ(box.yesNo, r.yesNo);
        EXPECT_EQ(box.defaultIndex, r.defaultIndex);
        EXPECT_EQ(box.parent, nullptr); // the main window
    }
}

TEST(AlertHooks, AnswersComeBackThroughTheHooks)
{
    Answerer user;
    user.press = 0;
    EXPECT_TRUE(askProtocolQuestion("Coordinate out of bounds", "Sure?"));
    EXPECT_TRUE(jobAskYesNo("Troubleshooting", "Y"));
    // The hook answers 1 for Yes although Yes is button 0, so the index is turned round on the way
    // back: press 0 gives 1, press 1 gives 0.
    EXPECT_EQ(showProtocolAlert("Overwrite?", "File exists already - overwrite it?", true, 0), 1);
    user.press = 1;
    EXPECT_FALSE(askProtocolQuestion("Coordinate out of bounds", "Sure?"));
    EXPECT_FALSE(jobAskYesNo("Troubleshooting", "Y"));
    EXPECT_EQ(showProtocolAlert("Overwrite?", "File exists already - overwrite it?", true, 0), 0);
    // The middle button, index 1, comes back as JobChoiceThird, and the last one, index 2, as
    // JobChoiceReject.
    EXPECT_EQ(jobChoiceWarning("T", "X", "Continue", "Show me", "Cancel", 2), JobChoiceThird);
    user.press = 2;
    EXPECT_EQ(jobChoiceWarning("T", "X", "Continue", "Show me", "Cancel", 2), JobChoiceReject);
    EXPECT_EQ(user.last().captions, (QStringList{"Continue", "Show me", "Cancel"}));
}
