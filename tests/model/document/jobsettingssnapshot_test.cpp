// The job-settings snapshot against the preferences: building, copying and
// comparing with the forced selection switches, and the accessors.

#include "model/document/jobsettingssnapshot.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>

namespace {

// Leaves the two selection switches untouched, so tests can force them one by one. The distance
// 0.5 is exact in binary, which lets it be compared with plain equality.
AppPrefs changedPrefs()
{
    AppPrefs prefs;
    prefs.optimize.byLayer = 2;
    prefs.optimize.byGroup = 0;
    prefs.optimize.byPriority = -1;
    prefs.optimize.whichDirection = 3;
    prefs.optimize.innerToOuter = false;
    prefs.optimize.byDirection = true;
    prefs.optimize.reduceTravel = false;
    prefs.optimize.hideBacklash = true;
    prefs.optimize.reduceDirChanges = true;
    prefs.optimize.chooseCorners = true;
    prefs.optimize.allowReverse = false;
    prefs.optimize.removeOverlaps = true;
    prefs.optimize.optimalEntryPoint = true;
    prefs.optimize.overlapDist = 0.5f;
    prefs.setCutOrigin(1);
    prefs.setAlignH(2);
    prefs.setAlignV(1);
    return prefs;
}

} // namespace

TEST(JobSettingsSnapshot, BuiltFromThePreferences)
{
    const AppPrefs prefs = changedPrefs();
    // Without a device the start mode can come only from the preferences.
    const OptimizeSettings s = jobSettingsFromPrefs(prefs, nullptr);
    EXPECT_EQ(s.byLayer, 2);
    EXPECT_EQ(s.byGroup, 0);
    EXPECT_EQ(s.byPriority, -1);
    EXPECT_EQ(s.whichDirection, 3);
    EXPECT_FALSE(s.innerToOuter);
    EXPECT_TRUE(s.byDirection);
    EXPECT_FALSE(s.reduceTravel);
    EXPECT_TRUE(s.hideBacklash);
    EXPECT_TRUE(s.reduceDirChanges);
    EXPECT_TRUE(s.chooseCorners);
    EXPECT_FALSE(s.allowReverse);
    EXPECT_TRUE(s.removeOverlaps);
    EXPECT_TRUE(s.optimalEntryPoint);
    EXPECT_EQ(s.overlapDist, 0.5f);
    EXPECT_FALSE(s.cutSelected);
    EXPECT_FALSE(s.useSelectedOrigin);
    EXPECT_EQ(startFromMode(s), 1);
    EXPECT_EQ(anchorH(s), 2);
    EXPECT_EQ(anchorV(s), 1);

    // The device's "CutOrigin" overrides the preference.
    LaserDevice device;
    // A device that stores no "CutOrigin" leaves the preference's 1 in force; after the next line
    // its 3 wins.
    EXPECT_EQ(startFromMode(jobSettingsFromPrefs(prefs, &device)), 1);
    device.setSettingInt("CutOrigin", 3);
    EXPECT_EQ(startFromMode(jobSettingsFromPrefs(prefs, &device)), 3);
}

TEST(JobSettingsSnapshot, CopyAndCompareTreatForcedSwitchesAsOn)
{
    AppPrefs prefs = changedPrefs();
    OptimizeSettings source = jobSettingsFromPrefs(prefs, nullptr);
    source.cutSelected = false;
    // One switch off and one on, so the copy shows that both states are carried over when no
    // preference forces them.
    source.useSelectedOrigin = true;
    source.cutOrigin = 2;

    OptimizeSettings copy;
    copyJobSettings(copy, source, prefs);
    EXPECT_TRUE(sameJobSettings(copy, source, prefs));
    EXPECT_FALSE(copy.cutSelected);
    EXPECT_EQ(copy.cutOrigin, 2);

    prefs.optimize.cutSelected = true; // the preference forces "Cut Selected" on
    // The source still has cutSelected off; the copy turns it on because of the preference alone.
    copyJobSettings(copy, source, prefs);
    EXPECT_TRUE(copy.cutSelected);
    EXPECT_TRUE(copy.useSelectedOrigin);
    EXPECT_TRUE(sameJobSettings(copy, source, prefs));  // the right side is forced too
    EXPECT_FALSE(sameJobSettings(source, copy, prefs)); // the left side is not
    prefs.optimize.cutSelected = false;
    // With the force gone, the copy's stored true meets the source's false, so the two differ
    // again.
    EXPECT_FALSE(sameJobSettings(copy, source, prefs));

    prefs.optimize.useSelectedOrigin = true;
    // The mirror case for the second switch: off in the source, on in the preference, and so on in
    // the copy.
    source.useSelectedOrigin = false;
    copyJobSettings(copy, source, prefs);
    EXPECT_TRUE(copy.useSelectedOrigin);

    // Every field counts; the distance is compared exactly.
    copyJobSettings(copy, source, prefs);
    // Each check starts again from a fresh copy, so the one changed field is the only thing that
    // can make the comparison fail.
    OptimizeSettings other = copy;
    // This is the next float above 0.5, so a comparison with a tolerance would be caught here.
    other.overlapDist = std::nextafter(copy.overlapDist, 1.0f);
    EXPECT_FALSE(sameJobSettings(copy, other, prefs));
    other = copy;
    other.alignV = copy.alignV + 1;
    EXPECT_FALSE(sameJobSettings(copy, other, prefs));
    other = copy;
    other.whichDirection = 0;
    EXPECT_FALSE(sameJobSettings(copy, other, prefs));
    other = copy;
    other.removeOverlaps = !copy.removeOverlaps;
    EXPECT_FALSE(sameJobSettings(copy, other, prefs));
}

TEST(JobSettingsSnapshot, SettersKeepPreferencesAndDeviceInStep)
{
    AppPrefs prefs;
    LaserDevice device;
    // The setters take no device argument and reach it through the application state, so it must
    // be registered before they are called.
    appState().device = &device;
    OptimizeSettings s;
    for (int mode = 0; mode <= 3; ++mode) {
        setStartFromMode(s, mode, &prefs);
        EXPECT_EQ(startFromMode(s), mode);
        EXPECT_EQ(prefs.cutOrigin(), mode);
    }
    setAnchorH(s, 2, &prefs);
    setAnchorV(s, 1, &prefs);
    // Cleared before the first ASSERT, which could leave the test early and let the global state
    // point at a dead local.
    appState().device = nullptr;
    EXPECT_EQ(anchorH(s), 2);
    EXPECT_EQ(anchorV(s), 1);
    EXPECT_EQ(prefs.alignH(), 2);
    EXPECT_EQ(prefs.alignV(), 1);
    // Starts at a value that is never stored, so the 2 and 1 below must come from the device.
    int32_t v = -1;
    ASSERT_TRUE(device.getSettingInt("AlignH", v));
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(device.getSettingInt("AlignV", v));
    EXPECT_EQ(v, 1);

    // Without preferences only the snapshot changes.
    setAnchorH(s, 0, nullptr);
    EXPECT_EQ(anchorH(s), 0);
    // The snapshot is now at 0 while the preference keeps the 2 written earlier.
    EXPECT_EQ(prefs.alignH(), 2);
}

// The job's origin point is the open document's choice, mirrored for the
// device; a document takes the preferences' anchors only as defaults, and
// the setters make them its own. Rectangle (10, 20, 40, 60): x 10 .. 50,
// y 20 .. 80.
TEST(JobSettingsSnapshot, TheJobAnchorIsTheDocumentsMirroredAsTheDevice)
{
    AppPrefs prefs;
    prefs.setAlignH(2); // right, top
    prefs.setAlignV(0);
    const Rect2 r(10, 20, 40, 60);
    AppState &state = appState();
    // The global pointers are saved here because the test points them at locals; the last line has
    // to put them back before those locals die.
    const auto kept = std::pair(state.prefs, state.document);
    state.prefs = &prefs;
    state.document = nullptr;
    // With no open document the preferences decide: right is 10 + 40 = 50, top is 20 + 60 = 80.
    EXPECT_EQ(jobAnchorPoint(prefs, r), Point2(50, 80));

    // Must be created after state.prefs is set, as the expected 2 is that preference's horizontal
    // anchor.
    ProjectDocument document;
    EXPECT_FALSE(document.optimizeSettings.ownAnchors);
    EXPECT_EQ(anchorH(document.optimizeSettings), 2);
    // Passing no preferences still marks the anchors as the document's own, and leaves prefs at
    // right and top for the later reset.
    setAnchorH(document.optimizeSettings, 0, nullptr); // left, bottom: the document's own
    setAnchorV(document.optimizeSettings, 2, nullptr);
    EXPECT_TRUE(document.optimizeSettings.ownAnchors);
    state.document = &document;
    EXPECT_EQ(jobAnchorPoint(prefs, r), Point2(10, 20));
    prefs.mirrorX = true; // the right side for the left
    // Mirroring swaps one axis only: x goes from 10 to 50 while y stays at the bottom, 20.
    EXPECT_EQ(jobAnchorPoint(prefs, r), Point2(50, 20));
    prefs.mirrorY = true;
    EXPECT_EQ(jobAnchorPoint(prefs, r), Point2(50, 80));

    // Replaces the document's left and bottom by the preferences' right and top; with both mirrors
    // on, that corner (50, 80) becomes (10, 20).
    takeDefaultAnchors(document.optimizeSettings, prefs);
    EXPECT_FALSE(document.optimizeSettings.ownAnchors);
    EXPECT_EQ(jobAnchorPoint(prefs, r), Point2(10, 20)); // right and top, mirrored
    std::tie(state.prefs, state.document) = kept;
}
