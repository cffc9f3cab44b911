#pragma once

// The open document's job-settings snapshot (its OptimizeSettings) against
// the preferences: built from them, copied and compared with the two
// selection switches the preferences can force on, the start-from and
// anchor accessors that keep the preferences in step, and the one reading
// of the job's origin point.

#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "model/document/projectsettings.h"

class AppPrefs;
class LaserDevice;

// Every field from its preference; the start-from mode from the job origin,
// which the device's "CutOrigin" overrides (device may be null).
OptimizeSettings jobSettingsFromPrefs(const AppPrefs &prefs, const LaserDevice *device);
// to = from, except that "Cut Selected" and "Use Selection Origin" stay on
// while the preference of the same name is on.
void copyJobSettings(OptimizeSettings &to, const OptimizeSettings &from, const AppPrefs &prefs);
// Every field compared (the float exactly), with b's two selection switches
// taken as forced on the same way.
bool sameJobSettings(const OptimizeSettings &a, const OptimizeSettings &b, const AppPrefs &prefs);

// The start-from mode is where a job is placed: 0 current position, 1 user
// origin, 2 absolute coordinates, 3 the controller's own setting (the job
// layer's StartFromMode). The setters also store the value in the
// preferences when there are some; the anchors go to the current device's
// "AlignH" / "AlignV" as well, so that the next document starts from them,
// and become the settings' own.
int32_t startFromMode(const OptimizeSettings &settings);
void setStartFromMode(OptimizeSettings &settings, int32_t mode, AppPrefs *prefs);
int32_t anchorH(const OptimizeSettings &settings);
void setAnchorH(OptimizeSettings &settings, int32_t anchor, AppPrefs *prefs);
int32_t anchorV(const OptimizeSettings &settings);
void setAnchorV(OptimizeSettings &settings, int32_t anchor, AppPrefs *prefs);
// The anchors of settings that have none of their own: the preferences'
// (the current device's first).
void takeDefaultAnchors(OptimizeSettings &settings, const AppPrefs &prefs);

// Where the job's origin lies on rect: at the open document's anchors (what
// the job-origin chooser shows), else at the preferences', mirrored as the
// device is. Every reader of the job's origin point asks here, so the job,
// its frame, its bounds check and the canvas marker cannot part.
Point2 jobAnchorPoint(const AppPrefs &prefs, const Rect2 &rect);
