// Building, copying and comparing the job-settings snapshot against the
// preferences.

#include "model/document/jobsettingssnapshot.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"

namespace {

// The snapshot with the two switches the preferences force on.
OptimizeSettings forced(OptimizeSettings s, const AppPrefs &prefs)
{
    // Each switch is ORed, so the preference can turn it on but never off: a snapshot with it on
    // keeps it even when the preference is off.
    s.cutSelected = s.cutSelected || prefs.optimize.cutSelected;
    s.useSelectedOrigin = s.useSelectedOrigin || prefs.optimize.useSelectedOrigin;
    return s;
}

} // namespace

OptimizeSettings jobSettingsFromPrefs(const AppPrefs &prefs, const LaserDevice *device)
{
    OptimizeSettings s = prefs.optimize;
    // The job origin is set first as the fallback. A device value replaces it only when
    // getSettingInt succeeds, so a missing, non-numeric or out-of-range "CutOrigin" leaves it
    // standing.
    s.cutOrigin = prefs.cutOrigin();
    if (device) {
        int32_t mode = 0;
        if (device->getSettingInt("CutOrigin", mode))
            s.cutOrigin = mode;
    }
    // Overwrites whatever anchors came along with prefs.optimize and marks them as not the
    // settings' own.
    takeDefaultAnchors(s, prefs);
    return s;
}

void copyJobSettings(OptimizeSettings &to, const OptimizeSettings &from, const AppPrefs &prefs)
{
    // forced works on its own copy, so from stays unchanged and may even be the same object as to.
    to = forced(from, prefs);
}

bool sameJobSettings(const OptimizeSettings &a, const OptimizeSettings &b, const AppPrefs &prefs)
{
    // Only b is forced, so the order of the arguments matters: with the "Cut Selected" preference
    // on and the switch off in both a and b, the result is false.
    const OptimizeSettings c = forced(b, prefs);
    // ownAnchors takes no part, so settings that differ only in that flag count as the same. A
    // field added to OptimizeSettings goes unnoticed here until it is listed.
    return a.byLayer == c.byLayer && a.byGroup == c.byGroup && a.byPriority == c.byPriority &&
           a.whichDirection == c.whichDirection && a.innerToOuter == c.innerToOuter &&
           a.byDirection == c.byDirection && a.reduceTravel == c.reduceTravel &&
           a.hideBacklash == c.hideBacklash && a.reduceDirChanges == c.reduceDirChanges &&
           a.chooseCorners == c.chooseCorners && a.allowReverse == c.allowReverse &&
           a.removeOverlaps == c.removeOverlaps && a.optimalEntryPoint == c.optimalEntryPoint &&
           a.overlapDist == c.overlapDist && a.cutSelected == c.cutSelected &&
           a.useSelectedOrigin == c.useSelectedOrigin && a.cutOrigin == c.cutOrigin &&
           a.alignH == c.alignH && a.alignV == c.alignV;
}

int32_t startFromMode(const OptimizeSettings &settings)
{
    return settings.cutOrigin;
}

void setStartFromMode(OptimizeSettings &settings, int32_t mode, AppPrefs *prefs)
{
    settings.cutOrigin = mode;
    if (prefs)
        prefs->setCutOrigin(mode);
}

int32_t anchorH(const OptimizeSettings &settings)
{
    return settings.alignH;
}

void setAnchorH(OptimizeSettings &settings, int32_t anchor, AppPrefs *prefs)
{
    settings.alignH = anchor;
    // Set even when the anchor equals the preferences' one; takeDefaultAnchors is what clears it
    // again.
    settings.ownAnchors = true;
    if (prefs)
        prefs->setAlignH(anchor);
}

int32_t anchorV(const OptimizeSettings &settings)
{
    return settings.alignV;
}

void setAnchorV(OptimizeSettings &settings, int32_t anchor, AppPrefs *prefs)
{
    settings.alignV = anchor;
    settings.ownAnchors = true;
    if (prefs)
        prefs->setAlignV(anchor);
}

void takeDefaultAnchors(OptimizeSettings &settings, const AppPrefs &prefs)
{
    settings.alignH = prefs.alignH();
    settings.alignV = prefs.alignV();
    settings.ownAnchors = false;
}

Point2 jobAnchorPoint(const AppPrefs &prefs, const Rect2 &rect)
{
    // The open document is looked up in the application state, so the result can change with the
    // document while both arguments stay the same.
    if (const ProjectDocument *document = appState().document)
        return prefs.anchorPoint(rect, anchorH(document->optimizeSettings), anchorV(document->optimizeSettings));
    return prefs.anchorPoint(rect);
}
