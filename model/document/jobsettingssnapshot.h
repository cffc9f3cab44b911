#pragma once

// The open document's job-settings snapshot (its OptimizeSettings) against
// the preferences: built from them, copied and compared with the two
// selection switches the preferences can force on, and the start-from and
// anchor accessors that keep the preferences in step.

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
// "AlignH" / "AlignV" as well.
int32_t startFromMode(const OptimizeSettings &settings);
void setStartFromMode(OptimizeSettings &settings, int32_t mode, AppPrefs *prefs);
int32_t anchorH(const OptimizeSettings &settings);
void setAnchorH(OptimizeSettings &settings, int32_t anchor, AppPrefs *prefs);
int32_t anchorV(const OptimizeSettings &settings);
void setAnchorV(OptimizeSettings &settings, int32_t anchor, AppPrefs *prefs);
