#pragma once

// Cut Shapes (the last selected shape cuts the others) and Convert to cut
// (the job builder's cutting paths added to the design as one group).

#include <cstdint>

class AppPrefs;
class CommandHost;
class JobDevice;
class LaserDevice;
struct CutPlan;
struct OptimizeSettings;

// Refusals go to the status text; one "Cut Shapes" step otherwise.
void cutSelectedShapes(CommandHost &host);

// The plan options Convert to cut builds with: the order and inner-to-outer
// steps with the overlap removal the document asks for when the preferences
// order cuts, and the 0.1 s pause step when the protocol cannot pause at
// once and the device's "FastPausing" (true when absent) is on.
void configureConvertPlan(CutPlan &plan, const AppPrefs &prefs, const OptimizeSettings &document,
                          const JobDevice *protocol, const LaserDevice *device);

// One "Cut Path" step adding the group of the builder's output on the
// default layers; nothing when the build fails or gives no output.
void convertSelectionToCut(CommandHost &host);
