// The xTool job text, line for line: each golden job below is written out by
// hand from the dialect's rules (header per Start-from mode, laser on before
// each run of cuts and off before the next rapid, relative scan lines with
// their overscan and skip-white feeds, the rotary wrap and feed, the end moves).

#include "CoreGui/laser/xtool/protocol_xtool.h"
#include "app/core/appversion.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"

#include "support/gcodejobplan.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using gcodetest::Plan;

// Binds the device and loads its settings before generating, so a test must fill device.settings,
// and controllerName where it matters, before calling this. The program title is swapped for a
// fixed mark so the golden texts do not depend on it. A failed generateJob() is reported, but the
// text is still returned, since EXPECT does not leave the function.
QByteArray job(Protocol_XTool &p, LaserDevice &device, const Plan &plan, JobOptions options)
{
    p.setDevice(&device);
    p.loadDeviceSettings();
    QByteArray out;
    EXPECT_TRUE(p.generateJob(plan.items, options, out));
    out.replace(programTitle().toLatin1(), "<title>");
    return out;
}

// The origin is the point a CurrentPosition job measures from: with 5, 5 a corner at 10, 10 shows
// up in the bounds as X5 Y5.
JobOptions options(StartFromMode mode, float x = 0.0f, float y = 0.0f)
{
    JobOptions o;
    o.startFromMode = mode;
    o.originX = x;
    o.originY = y;
    return o;
}

// Follows the bounds comment and any start script and precedes the first G90 or G91, so one
// constant serves each Start-from mode tested here.
const char *const kMachineHeader = "M9 S0 N0\nM101\nM17 S1\nM106 S0\nM3 S0\nG0 F3000\nG21\n";

// The last two checks hold whatever the golden text says, so a miswritten one cannot let through a
// job that ends in M2 or lacks the final M18. The newline in the pattern keeps the home command
// M28 from matching.
void expectText(const QByteArray &got, const QByteArray &want)
{
    EXPECT_EQ(got.toStdString(), want.toStdString());
    EXPECT_FALSE(got.contains("M2\n"));
    EXPECT_TRUE(got.endsWith("M18\n"));
}

// In relative mode each move is a step from the last point, so the steps must add up. The open
// path ends its second pass where it began, at 30, 10, and the way back to the origin at 5, 5 is
// therefore X-25Y-5. Feeds are mm/s times 60 (20 gives F1200) and S is the percentage of 1000 (50%
// gives S500).
TEST(XToolJob, CurrentPositionWithPassesScriptsAndDwell)
{
    Plan plan;
    // A closed path ends each pass at its own start, so pass 2 follows without a rapid and without
    // a second M4, S or F.
    plan.path(plan.layer("Square", CutType_Line, 20.0f, 50.0f, 2), {{10, 10}, {20, 10}, {20, 20}, {10, 20}},
              true);
    // The last argument turns air assist off, which gives M15 S0 where the first layer has M15 S4.
    // An open path runs its second pass backwards from 40, 15 instead of travelling back to the
    // start.
    CutSetting *open = plan.layer("Open", CutType_Line, 10.0f, 30.0f, 2, false);
    // The dwell comes out as G4 P100 once, after the rapid and before pass 1; the second pass does
    // not repeat it.
    open->subLayers[0].startDelay = 100.0f;
    plan.path(open, {{30, 10}, {40, 10}, {40, 15}}, false);
    LaserDevice device;
    // The accented letter must reach the job as the single Latin-1 byte E9, not as its two UTF-8
    // bytes.
    device.settings[QStringLiteral("StartGCode")] = QString::fromUtf8("M117 caf\u00e9");
    device.settings[QStringLiteral("EndGCode")] = QStringLiteral("M117 end");
    Protocol_XTool p;
    const QByteArray got = job(p, device, plan, options(StartFromMode::CurrentPosition, 5, 5));
    const QByteArray want = QByteArray("; <title>\n"
                                       "; xTool device profile, current position\n"
                                       "; Bounds: X5 Y5 to X35 Y15\n"
                                       "\n;USER START SCRIPT\nM117 caf\xe9\n;USER START SCRIPT\n\n") +
                            kMachineHeader +
                            "G91\n"
                            "; Cut @ 20 mm/sec, 50% power\nM15 S4\n"
                            "M5 S0\nG0 X5Y5\n"
                            "; Layer Square Pass 1 of 2\n"
                            "M4\nG1 X10Y0S500F1200\nG1 X0Y10\nG1 X-10Y0\nG1 X0Y-10\n"
                            "; Layer Square Pass 2 of 2\n"
                            "G1 X10Y0\nG1 X0Y10\nG1 X-10Y0\nG1 X0Y-10\n"
                            "; Cut @ 10 mm/sec, 30% power\nM15 S0\n"
                            "M5 S0\nG0 X20Y0\n"
                            "G4 P100\n"
                            "; Layer Open Pass 1 of 2\n"
                            "M4\nG1 X10Y0S300F600\nG1 X0Y5\n"
                            "; Layer Open Pass 2 of 2\n"
                            "G1 X0Y-5\nG1 X-10Y0\n"
                            "M15 S0\n"
                            "G1 S0\nM5\nM9 S0 N0\n"
                            "; return to starting pos\nG0 X-25Y-5\n"
                            "\n;USER END SCRIPT\nM117 end\n;USER END SCRIPT\n"
                            "M18\n";
    expectText(got, want);
}

// Z is written as relative steps that must cancel out. From 0 the job steps Z4 to reach startZ 5
// less the offset 1, then Z1 back up to 5 after the item, and Z-5 at the end: 4 + 1 - 5 = 0.
TEST(XToolJob, UserOriginOnAD1WithRelativeZ)
{
    Plan plan;
    CutSetting *line = plan.layer("Line", CutType_Line, 10.0f, 40.0f, 1, false);
    line->subLayers[0].zOffset = 1.0f;
    plan.path(line, {{10, 10}, {20, 10}}, false);
    LaserDevice device;
    device.settings[QStringLiteral("EnableZ")] = true;
    // The user origin is approached in absolute coordinates after homing with M28, and only then
    // does G91 make it the zero that the cuts step from. The finish position needs G90 again,
    // because it too is a machine position.
    device.settings[QStringLiteral("UserOriginX")] = 100.0;
    device.settings[QStringLiteral("UserOriginY")] = 50.0;
    device.settings[QStringLiteral("UserFinishX")] = 10.0;
    device.settings[QStringLiteral("UserFinishY")] = 20.0;
    Protocol_XTool p;
    p.controllerName = QStringLiteral("xTool D1Pro");
    JobOptions o = options(StartFromMode::UserOrigin);
    o.startZ = 5.0f;
    const QByteArray got = job(p, device, plan, o);
    const QByteArray want = QByteArray("; <title>\n"
                                       "; xTool device profile, user origin\n"
                                       "; Bounds: X10 Y10 to X20 Y10\n") +
                            kMachineHeader +
                            "M28\nM17 S1\nG90\nG0 X100 Y50\nG91\n"
                            "; Cut @ 10 mm/sec, 40% power\nM15 S0\n"
                            "M5 S0\nG0 X10Y10\n"
                            "G0 Z4\n"
                            "; Layer Line\n"
                            "M4\nG1 X10Y0S400F600\n"
                            "G0 Z1\n"
                            "M15 S0\n"
                            "G1 S0\nM5\nM9 S0 N0\n"
                            "G0 Z-5\n"
                            "G90\n; return to user-defined finish pos\nG0 X10 Y20\n"
                            "M18\n";
    expectText(got, want);
}

// Only the scan rows are relative: G91 opens the block and G90 closes it, or the absolute moves
// after it would be taken as steps. The run power scales the layer's: 40% gives S400 at 1.0 and
// S200 at 0.5. The gap from 12 to 14 is crossed as X2 with S0.
TEST(XToolJob, AbsoluteCoordsScanLayerRunsRelativeInside)
{
    Plan plan;
    // Each row is a height and a list of runs given as start X, end X and power factor; a gap
    // between runs is implied by their ends.
    plan.raster(plan.layer("Fill", CutType_Fill, 100.0f, 40.0f, 1), 30.0f,
             {{{10.0f, 12.0f, 1.0f}}, {{14.0f, 16.5f, 0.5f}}});
    LaserDevice device;
    Protocol_XTool p;
    const QByteArray got = job(p, device, plan, options(StartFromMode::AbsoluteCoords));
    const QByteArray want = QByteArray("; <title>\n"
                                       "; xTool device profile, absolute coords\n"
                                       "; Bounds: X10 Y30 to X16.5 Y30\n") +
                            kMachineHeader +
                            "G90\n"
                            "; Scan @ 100 mm/sec, 40% power\nM15 S4\n"
                            "M5 S0\nG0 X10Y30\n"
                            "; Layer Fill\n"
                            "G91\n"
                            "G1 X2F6000S400\n"
                            "G1 X2S0\n"
                            "G1 X2.5S200\n"
                            "G90\n"
                            "M15 S0\n"
                            "G1 S0\nM5\nM9 S0 N0\n"
                            "G90\n; return to user-defined finish pos\nG0 X0 Y0\n"
                            "M18\n";
    expectText(got, want);
}

// One row: a dot, then two burns; the rapids between them in each mode.
TEST(XToolJob, ScanRapidsWithOverscanAndSkipWhite)
{
    // One combination of the device's traverse settings with the scan moves it must give. The text
    // around the body is the same in all cases.
    struct Case
    {
        const char *what;
        // Affects only the way to the first real burn: that 5 mm becomes a G0, while the 3 mm gap
        // between the burns stays a G1 with S0.
        bool g0Overscan;
        bool skipWhite;
        // In mm/s, so 200 gives F12000. Each burn after such a traverse must then write F3000
        // again, or it would run at the traverse feed. With 0 there is no feed to use and both
        // gaps become G0.
        double skipSpeed;
        const char *body;
    };
    const Case cases[] = {
        {"UseG0ForOverscan after a dot", true, false, 0.0,
         "G0 X5\nG1 X2F3000S800\nG1 X3S0\nG1 X2S400\n"},
        {"plain G1 rapids", false, false, 0.0, "G1 X5F3000S0\nG1 X2S800\nG1 X3S0\nG1 X2S400\n"},
        {"skip-white with a faster traverse", false, true, 200.0,
         "G1 X5F12000S0\nG1 X2F3000S800\nG1 X3F12000S0\nG1 X2F3000S400\n"},
        {"skip-white without speed", false, true, 0.0, "G0 X5\nG1 X2F3000S800\nG0 X3\nG1 X2S400\n"},
    };
    // Plan, device and protocol are made anew for each case, so no setting, last feed or last
    // power carries over into the next text.
    for (const Case &c : cases) {
        Plan plan;
        // The first run has no length, so it writes no move of its own; the 5 mm to the next run
        // is measured from it.
        plan.raster(plan.layer("Photo", CutType_Image, 50.0f, 80.0f, 1), 0.0f,
                 {{{0.0f, 0.0f, 1.0f}}, {{5.0f, 7.0f, 1.0f}}, {{10.0f, 12.0f, 0.5f}}});
        LaserDevice device;
        device.settings[QStringLiteral("UseG0ForOverscan")] = c.g0Overscan;
        device.settings[QStringLiteral("SkipWhiteFlag")] = c.skipWhite;
        device.settings[QStringLiteral("SkipWhiteSpeed")] = c.skipSpeed;
        Protocol_XTool p;
        const QByteArray got = job(p, device, plan, options(StartFromMode::CurrentPosition));
        const QByteArray want = QByteArray("; <title>\n"
                                           "; xTool device profile, current position\n"
                                           "; Bounds: X0 Y0 to X12 Y0\n") +
                                kMachineHeader +
                                "G91\n"
                                "; Image @ 50 mm/sec, 80% power\nM15 S4\n"
                                "M5 S0\nG0 X0Y0\n"
                                "; Layer Photo\n" +
                                c.body +
                                "M15 S0\n"
                                "G1 S0\nM5\nM9 S0 N0\n"
                                "; return to starting pos\nG0 X-12Y0\n"
                                "M18\n";
        SCOPED_TRACE(c.what);
        expectText(got, want);
        EXPECT_FALSE(got.contains("M4\n")) << "no laser word inside a scan block";
    }
}

// A rotary whose steps per turn equal its circumference: one unit per mm.
JobOptions rotaryOptions(StartFromMode mode, int axis)
{
    // The axis number picks the letter in the goldens below: 3 gives A, and 1 gives U on a
    // firmware whose name ends in S1. At one unit per mm the rotary coordinates read like the
    // plan's Y values.
    JobOptions o = options(mode);
    o.rotaryMode = 1;
    o.rotaryAxis = axis;
    o.rotaryDiameter = 20.0f;
    o.rotarySteps = 3.1415927f * 20.0f;
    return o;
}

// The wrap moves the head by 2, 3 in relative mode and returns to G90, as the job is absolute; the
// same steps are undone before the laser-off lines. X values carry the 2 (10 becomes X12) but A
// stays at the plan's 10. Only the pure turn gets the converted feed, 57.296 units/s times 60 =
// F3437.75; the move along X keeps F600.
TEST(XToolJob, RotaryOnAStaysAbsoluteInsideTheOffsetWrap)
{
    Plan plan;
    plan.path(plan.layer("Line", CutType_Line, 10.0f, 50.0f, 1), {{10, 10}, {20, 10}, {20, 20}},
              false);
    LaserDevice device;
    device.enableProcessOffset = true;
    device.processOffsetX = 2.0f;
    device.processOffsetY = 3.0f;
    Protocol_XTool p;
    const QByteArray got = job(p, device, plan, rotaryOptions(StartFromMode::AbsoluteCoords, 3));
    // Only X moves the origin (to -2); the turn of 10 mm at 10 mm/s along a
    // 62.83 mm circumference runs at 10 / (10 * 62.83 / 360 / 10) units/s.
    const QByteArray want = QByteArray("; <title>\n"
                                       "; xTool device profile, absolute coords\n"
                                       "; Bounds: X10 Y10 to X20 Y20\n") +
                            kMachineHeader +
                            "G90\n"
                            "\nG91\nG0 X2 Y3\nG90\n"
                            "; Cut @ 10 mm/sec, 50% power\nM15 S4\n"
                            "M5 S0\nG0 X12A10\n"
                            "; Layer Line\n"
                            "M4\nG1 X22A10S500F600\n"
                            "G1 X22A20F3437.75\n"
                            "M15 S0\n"
                            "\nG91\nG0 X-2 Y-3\nG90\n"
                            "G1 S0\nM5\nM9 S0 N0\n"
                            "G90\n; return to user-defined finish pos\nG0 X0 Y0\n"
                            "M18\n";
    expectText(got, want);
}

// The process offset is not switched on here, yet the rotary wrap still uses its X of -16. As the
// job is relative, the wrap has no G90 after it: one would turn the steps that follow into
// absolute targets. The cut moves X and U together and carries the plain F600.
TEST(XToolJob, FirmwareEndingS1DrivesUAndWrapsWithoutProcessOffset)
{
    Plan plan;
    plan.path(plan.layer("Line", CutType_Line, 10.0f, 50.0f, 1), {{0, 0}, {10, 5}}, false);
    LaserDevice device;
    device.processOffsetX = -16.0f;
    Protocol_XTool p;
    p.controllerName = QStringLiteral("xTool F1 S1");
    const QByteArray got = job(p, device, plan, rotaryOptions(StartFromMode::CurrentPosition, 1));
    const QByteArray want = QByteArray("; <title>\n"
                                       "; xTool device profile, current position\n"
                                       "; Bounds: X0 Y0 to X10 Y5\n") +
                            kMachineHeader +
                            "G91\n"
                            "\nG91\nG0 X-16 Y0\n"
                            "; Cut @ 10 mm/sec, 50% power\nM15 S4\n"
                            "M5 S0\nG0 X0U0\n"
                            "; Layer Line\n"
                            "M4\nG1 X10U5S500F600\n"
                            "M15 S0\n"
                            "\nG91\nG0 X16 Y0\n"
                            "G1 S0\nM5\nM9 S0 N0\n"
                            "; return to starting pos\nG0 X-10U-5\n"
                            "M18\n";
    expectText(got, want);
    // The home command follows the end of the firmware name, so this machine gets M111 S3 instead
    // of M28.
    EXPECT_EQ(p.homeCommand(), QByteArray("M111 S3\n"));
}

// With no items the bounds collapse to the point 0, 0, which the origin 5, 5 turns into X-5 Y-5.
// The return move is still written, as a step of zero.
TEST(XToolJob, EmptyPlanAndOtherModes)
{
    Plan plan;
    LaserDevice device;
    Protocol_XTool p;
    QByteArray got = job(p, device, plan, options(StartFromMode::CurrentPosition, 5, 5));
    expectText(got, QByteArray("; <title>\n; xTool device profile, current position\n"
                               "; Bounds: X-5 Y-5 to X-5 Y-5\n") +
                        kMachineHeader +
                        "G91\nM15 S0\nG1 S0\nM5\nM9 S0 N0\n; return to starting pos\nG0 X0Y0\n"
                        "M18\n");
    // The same protocol makes a second job, so nothing of the first may leak into it.
    // ControllerSetting picks no coordinate mode: neither G90 nor G91 is written, and there is no
    // move at the end.
    got = job(p, device, plan, options(StartFromMode::ControllerSetting));
    expectText(got, QByteArray("; <title>\n; xTool device profile, origin type unset (error)\n"
                               "; Bounds: X0 Y0 to X0 Y0\n") +
                        kMachineHeader + "M15 S0\nG1 S0\nM5\nM9 S0 N0\nM18\n");
}

// Resume indexes count from zero: item 1 is layer B, pass 1 is the one labelled Pass 2, and
// primitive 2 is the third side. The cut must write M4, S and F afresh, since the skipped moves
// that would have set them are not in the text.
TEST(XToolJob, ResumeSkipsItemsPassesThenSegments)
{
    Plan plan;
    CutSetting *a = plan.layer("A", CutType_Line, 10.0f, 50.0f, 1);
    plan.path(a, {{0, 0}, {10, 0}}, false);
    CutSetting *b = plan.layer("B", CutType_Line, 10.0f, 50.0f, 2);
    plan.path(b, {{0, 10}, {10, 10}, {10, 20}, {0, 20}}, true);
    LaserDevice device;
    Protocol_XTool p;
    JobOptions o = options(StartFromMode::AbsoluteCoords);
    o.startFromHere = true;
    o.resumeItem = 1;
    o.resumePass = 1;
    o.resumePrimitive = 2;
    const QByteArray got = job(p, device, plan, o);
    EXPECT_FALSE(got.contains("; Layer A")) << got.toStdString();
    EXPECT_FALSE(got.contains("Pass 1 of 2"));
    // The third side from (10,20) to (0,20), reached by a rapid, then the fourth.
    EXPECT_TRUE(got.contains("; Layer B Pass 2 of 2\nG0 X10Y20\nM4\nG1 X0Y20S500F600\nG1 X0Y10\n"))
        << got.toStdString();
}

// Both paths share one layer and so one Z height. The head should return to startZ only when the
// last item is done, not between the two.
TEST(XToolJob, OptimizeZReturnsOnceAfterTheLastItem)
{
    Plan plan;
    CutSetting *a = plan.layer("A", CutType_Line, 10.0f, 50.0f, 1);
    plan.path(a, {{0, 0}, {10, 0}}, false);
    plan.path(a, {{0, 5}, {10, 5}}, false);
    LaserDevice device;
    device.settings[QStringLiteral("EnableZ")] = true;
    device.settings[QStringLiteral("OptimizeZ")] = true;
    Protocol_XTool p;
    JobOptions o = options(StartFromMode::AbsoluteCoords);
    o.startZ = 3.0f;
    a->subLayers[0].zOffset = 1.0f;
    const QByteArray got = job(p, device, plan, o);
    // The job is absolute, so the return is the height 3 itself and not a step of 1.
    EXPECT_EQ(got.count("G0 Z3\n"), 1) << got.toStdString();
    EXPECT_EQ(got.count("; Cut @"), 1) << "one description per run of one layer";
    // With exactly one Z3 in the text, finding it behind the last cut of the second path proves
    // that no return came between the items.
    EXPECT_TRUE(got.indexOf("G0 Z3\n") > got.lastIndexOf("G1 X10Y5"));
}

} // namespace
