// The number writer, the output primitives of the fixed flavours, the
// custom flavour's variables, the command texts and cluster batching.

#include "CoreGui/laser/gcode/gcodecluster.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each case checks both the text and the returned value, which is the number the text stands for
// and not the input. For 2.9996 with three decimals the text is "3" and the result 3.0, so a
// caller can carry on from what was really written.
TEST(GCodeNumber, Rules)
{
    struct Case
    {
        float value;
        int decimals;
        bool omitZero;
        const char *text;
        float written;
    };
    // Values are rounded to the given decimals first, then trailing zeros after the point go: 12.5
    // at three decimals gives "12.5", while 3000 keeps its zeros. A negative count works like its
    // positive twin, so -2 turns 12.3456 into "12.35". A negative value that rounds to zero keeps
    // its sign, as in "-0". NaN, infinity and the huge 1e12 all come out as "0" with a result of
    // 0.
    const Case cases[] = {
        {12.5f, 3, false, "12.5", 12.5f},   {0.0004f, 3, false, "0", 0.0f},
        {2.9996f, 3, false, "3", 3.0f},     {-1.25f, 3, false, "-1.25", -1.25f},
        {1.0f, 3, false, "1", 1.0f},        {0.5f, 3, false, "0.5", 0.5f},
        {-0.0004f, 3, false, "-0", -0.0f},  {0.9996f, 3, false, "1", 1.0f},
        {0.5f, 3, true, ".5", 0.5f},        {-0.25f, 3, true, "-.25", -0.25f},
        {0.0f, 3, true, "0", 0.0f},         {1.05f, 3, false, "1.05", 1.05f},
        {-2.9996f, 3, false, "-3", -3.0f},  {3000.0f, 2, false, "3000", 3000.0f},
        {12.3456f, -2, false, "12.35", 12.35f}, {7.6f, 0, false, "8", 8.0f},
        {1e12f, 3, false, "0", 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 3, false, "0", 0.0f},
        {std::numeric_limits<float>::infinity(), 3, false, "0", 0.0f},
    };
    for (const Case &c : cases) {
        // A new protocol for each case keeps omitLeadingZero from leaking into the next one.
        Protocol_GRBL p;
        p.omitLeadingZero = c.omitZero;
        QByteArray out;
        const float written = p.formatNumber(c.value, c.decimals, out);
        EXPECT_EQ(out, QByteArray(c.text)) << c.value << " " << c.decimals;
        EXPECT_FLOAT_EQ(written, c.written) << c.value;
    }
}

// A GRBL-like protocol in its tracking state at the start of a job body.
template <typename P>
void startBody(P &p, bool relative)
{
    p.relativeMode = relative;
    // The head counts as standing at 0,0, so an axis that stays at 0 gets no word in the first
    // move: a cut to 1,0 writes X1 and no Y.
    p.lastX = p.lastY = 0.0;
    // Feed and power of -1 match no real setting, and neither does a motion state of -1, so the
    // first cut has to write its S and F words where the flavour has them.
    p.lastFeed = -1.0f;
    p.lastPower = -1.0f;
    p.motionState = -1;
    p.speed = 50.0f;
    p.power = 50.0f;
}

TEST(GCodePrimitives, RepeatedCutsAndPowerOnlyChanges)
{
    Protocol_GRBL p;
    startBody(p, false);
    QByteArray out;
    // The first cut writes every word: 50 mm/s times 60 is F3000, and 50 percent of this flavour's
    // 1000 scale is S500.
    p.writeMove(1, {12.5f, -3.0f}, out, false, 0, false);
    EXPECT_EQ(out, "G1 X12.5Y-3S500F3000\n");
    out.clear();
    // Target, speed and power all equal the tracked state, so no line appears, not even a bare G1.
    p.writeMove(1, {12.5f, -3.0f}, out, false, 0, false);
    EXPECT_TRUE(out.isEmpty());
    p.power = 60.0f;
    // A changed power alone is enough for a line, which then holds S600 without axis or feed
    // words.
    p.writeMove(1, {12.5f, -3.0f}, out, false, 0, false);
    EXPECT_EQ(out, "G1 S600\n");
    out.clear();
    // Both axes differ from the tracked 12.5,-3 and are written although the new values are 0. The
    // rapid carries neither S nor F here.
    p.writeMove(0, {0.0f, 0.0f}, out, false, 0, false);
    EXPECT_EQ(out, "G0 X0Y0\n");

    // Relative output writes the differences.
    Protocol_GRBL r;
    startBody(r, true);
    out.clear();
    r.writeMove(1, {1.0f, 2.0f}, out, false, 0, false);
    // Targets stay absolute even in relative mode. Going from 1,2 to 1.5,2 leaves a difference of
    // 0.5 in X and none in Y, so only X0.5 is written.
    r.writeMove(1, {1.5f, 2.0f}, out, false, 0, false);
    EXPECT_EQ(out, "G1 X1Y2S500F3000\nG1 X0.5\n");
}

TEST(GCodePrimitives, LaserSwitchingPerFlavour)
{
    QByteArray out;
    Protocol_GRBL grbl;
    startBody(grbl, false);
    // Plain GRBL changes between cut and rapid without a tool command in the motion stream, so a
    // cut, a rapid and another cut must leave no M3, M4 or M5.
    grbl.writeMove(1, {1, 0}, out, false, 0, false);
    grbl.writeMove(0, {2, 0}, out, false, 0, false);
    grbl.writeMove(1, {3, 0}, out, false, 0, false);
    EXPECT_FALSE(out.contains("M3") || out.contains("M5") || out.contains("M4"));

    out.clear();
    Protocol_GRBL_M3 m3;
    // This flavour turns the tool on before a cut and off before a rapid. The scale is 255, so 50
    // percent is S127.5. The second cut has neither S nor F, because the rapid in between leaves
    // the tracked power and feed as they were.
    startBody(m3, false);
    m3.writeMove(1, {1, 0}, out, false, 0, false);
    m3.writeMove(0, {2, 0}, out, false, 0, false);
    m3.writeMove(1, {3, 0}, out, false, 0, false);
    EXPECT_EQ(out, "M3\nG1 X1S127.5F3000\nM5\nG0 X2\nM3\nG1 X3\n");

    out.clear();
    Protocol_CanCam cancam;
    // The cut has no S word although the power is 50; only M03 and M05 tell cut from rapid. There
    // is also no space after the G word.
    startBody(cancam, false);
    cancam.writeMove(1, {1, 0}, out, false, 0, false);
    cancam.writeMove(0, {2, 0}, out, false, 0, false);
    EXPECT_EQ(out, "M03\nG1X1F3000\nM05\nG0X2\n");

    out.clear();
    Protocol_Marlin marlin;
    // Power goes out on an M106 line of its own ahead of the motion, so the G1 line has no S word.
    // The rapid first sets the power to 0 and then carries its own F6000. The space after "M106
    // S0" is part of the expected bytes.
    startBody(marlin, false);
    marlin.writeMove(1, {1, 2}, out, false, 0, false);
    marlin.writeMove(0, {3, 2}, out, false, 0, false);
    EXPECT_EQ(out, "M106 S127.5\nG1 X1 Y2F3000\nM106 S0 \nG0 X3 F6000\n");

    out.clear();
    Protocol_LinuxCNC linuxcnc;
    // The order is the same as for Marlin, but power is a fraction from 0 to 1 on M67, so 50
    // percent becomes Q0.5.
    startBody(linuxcnc, false);
    linuxcnc.writeMove(1, {1, 2}, out, false, 0, false);
    linuxcnc.writeMove(0, {3, 2}, out, false, 0, false);
    EXPECT_EQ(out, "M67 E0 Q0.5\nG1 X1 Y2F3000\nM67 E0 Q0\nG0 X3 F6000\n");
}

TEST(GCodePrimitives, ZMoves)
{
    Protocol_GRBL p;
    startBody(p, false);
    p.lastZ = 5.0;
    QByteArray out;
    p.moveZ(5.0f, out);
    // A difference of 0.004 is too small to write and must not move the tracked height either, or
    // the next move would not come out as exactly -1.5.
    p.moveZ(5.004f, out);
    EXPECT_TRUE(out.isEmpty());
    // Going from 5 to 3.5 is a step of -1.5. As the body is in absolute mode, the step is wrapped
    // in G91 and G90 so that later XY moves are still read as absolute.
    p.moveZ(3.5f, out);
    EXPECT_EQ(out, "G91\nG0 Z-1.5\nG90\n");
    // With relativeZ off, the height itself is written and no mode switch is needed.
    p.relativeZ = false;
    out.clear();
    p.moveZ(3.501f, out);
    EXPECT_TRUE(out.isEmpty());
    p.moveZ(2.0f, out);
    EXPECT_EQ(out, "G0 Z2\n");
    // Once the rotary uses the letter Z, height moves write nothing, since a Z word would turn the
    // rotary.
    p.rotaryLetter = 'Z';
    out.clear();
    p.moveZ(9.0f, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(GCodePrimitives, PulsesAndDwellUnits)
{
    QByteArray out;
    Protocol_GRBL grbl;
    // The arguments are power in percent and time in milliseconds. This flavour dwells in seconds,
    // so 50 ms becomes P0.05, while Marlin below writes P50.
    grbl.firePulse(50.0f, 50.0f, out);
    EXPECT_EQ(out, "M3\nG1 F100 S500\nG4 P0.05\nG1 S0\nG0\nM4\n");
    // The pulse ends on a G0, and the tracked motion follows it.
    EXPECT_EQ(grbl.motionState, 0);
    // The pulse wrote F100 itself, so the tracked feed is made unknown. Otherwise the next cut
    // could leave out its F word and run at the pulse's feed.
    EXPECT_FLOAT_EQ(grbl.lastFeed, -1.0f);

    out.clear();
    Protocol_Marlin marlin;
    marlin.firePulse(50.0f, 50.0f, out);
    EXPECT_EQ(out, "M3\nG1 F100 S127.5\nG4 P50\nG1 S0\nG0\nM4\n");

    out.clear();
    Protocol_GRBL_M3 m3;
    // Full power on the 255 scale is S255. The pulse ends with M5 here, where the two flavours
    // above return to M4.
    m3.firePulse(100.0f, 20.0f, out);
    EXPECT_EQ(out, "M3\nG1 F100 S255\nG4 P0.02\nG1 S0\nG0\nM5\n");

    out.clear();
    Protocol_Smoothie smoothie;
    // The pulse is made of two relative Z steps, so in absolute mode it needs G91 before and G90
    // after them.
    smoothie.relativeMode = false;
    smoothie.firePulse(50.0f, 100.0f, out);
    // 0.01 mm up and down in 0.1 s: 0.2 mm/s, 12 mm/min.
    EXPECT_EQ(out, "G91\nG1 Z0.01 F12 S0.5\nG1 Z-0.01 F12 S0.5\nG1 S0\nG0\nG90\n");
}

TEST(GCodePrimitives, RasterSegmentsAndClusteredLines)
{
    Protocol_GRBL p;
    startBody(p, true);
    p.speed = 50.0f;
    QByteArray out;
    p.power = 25.0f;
    p.writeRasterSegment(1, {0.1f, 0.0f}, out, false);
    EXPECT_EQ(out, "G1 X0.1F3000S250\n");
    out.clear();
    p.power = 0.0f;
    // The target is absolute and the output relative: 0.2 less the 0.1 already reached gives X0.1.
    // As a G0, the blank run needs no S0.
    p.writeRasterSegment(0, {0.2f, 0.0f}, out, true);
    EXPECT_EQ(out, "G0 X0.1\n");
    out.clear();
    // The remaining 0.001 is too short to be written.
    p.writeRasterSegment(0, {0.201f, 0.0f}, out, true);
    EXPECT_TRUE(out.isEmpty());

    // Blank run on G1 with the fast skip speed.
    Protocol_GRBL s;
    startBody(s, true);
    s.skipWhite = true;
    s.skipWhiteSpeed = 200.0f;
    s.power = 40.0f;
    out.clear();
    s.writeRasterSegment(1, {1.0f, 0.0f}, out, false);
    s.power = 0.0f;
    // Motion 0 is asked for, yet with the last argument false the blank run stays on G1 and turns
    // the beam off by S0. Its feed comes from skipWhiteSpeed, 200 times 60 being F12000, and its
    // length is 4 less 1.
    s.writeRasterSegment(0, {4.0f, 0.0f}, out, false);
    EXPECT_EQ(out, "G1 X1F3000S400\nG1 X3F12000S0\n");

    Protocol_GRBL c;
    startBody(c, true);
    const float powers[] = {30.0f, 60.0f};
    out.clear();
    // One line covers the whole distance with two powers, 30 and 60 percent, joined by a colon in
    // the S word.
    c.writeClusterSegment(1, {0.2f, 0.0f}, 2, powers, out, false);
    EXPECT_EQ(out, "G1 X0.2F3000S300:600\n");
    // The tracked power is the first one of the cluster, not the last.
    EXPECT_FLOAT_EQ(c.lastPower, 30.0f);
    out.clear();
    // Neither call may write: the first has no distance left to its target, the second moves in X
    // but brings no powers.
    c.writeClusterSegment(1, {0.2f, 0.0f}, 2, powers, out, false);
    c.writeClusterSegment(1, {0.6f, 0.0f}, 0, powers, out, false);
    EXPECT_TRUE(out.isEmpty());
}

TEST(GCodePrimitives, RotaryAndAxisLetters)
{
    Protocol_GRBL p;
    startBody(p, false);
    // After this call the axes are swapped and both signs turned: the X target 1 leaves as Y-1 and
    // the Y target 2 as X-2.
    p.setOutputAxes(1, true);
    QByteArray out;
    p.writeMove(0, {1.0f, 2.0f}, out, false, 0, false);
    EXPECT_EQ(out, "G0 Y-1X-2\n");

    Protocol_GRBL r;
    startBody(r, true);
    // With rotary output on, the Y target is written under the rotary's letter, and no Y word
    // appears.
    r.rotaryOutput = true;
    r.rotaryLetter = 'A';
    r.rotaryCircumference = 360.0f;
    r.rotaryScale = 1.0f;
    out.clear();
    // 10 degrees on a 360 mm circumference: 10 mm of surface at 50 mm/s,
    // 0.2 s, so 50 degrees per second, 3000 per minute.
    r.writeMove(1, {0.0f, 10.0f}, out, false, 0, false);
    EXPECT_EQ(out, "G1 A10S500F3000\n");
}

TEST(GCodeCommands, Texts)
{
    LaserDevice device;
    Protocol_GRBL grbl;
    // airCommand reads the device's settings at each call, so the changes below take effect
    // without loading anything again.
    grbl.device = &device;
    EXPECT_EQ(grbl.toolCommand(true, true), "M4\n");
    EXPECT_EQ(grbl.toolCommand(true, false), "M3\n");
    // A constant power layer forces M3 even when the second argument asks for M4.
    grbl.constantPowerLayer = true;
    EXPECT_EQ(grbl.toolCommand(true, true), "M3\n");
    EXPECT_EQ(grbl.laserModeCommand(), "M3");
    grbl.constantPowerLayer = false;
    EXPECT_EQ(grbl.toolCommand(false, true), "M5\n");
    EXPECT_EQ(grbl.airCommand(true), "M8\n");
    device.settings[QStringLiteral("AirAssistM7")] = true;
    EXPECT_EQ(grbl.airCommand(true), "M7\n");
    device.settings[QStringLiteral("AirAssistM7")] = 1; // only a boolean counts
    EXPECT_EQ(grbl.airCommand(true), "M8\n");
    EXPECT_EQ(grbl.airCommand(false), "M9\n");
    EXPECT_EQ(grbl.homeCommand(), "$H\n");
    // Abort, pause and resume are single characters with no line end, unlike the commands above
    // them.
    EXPECT_EQ(grbl.abortCommand(), QByteArray(1, '\x18'));
    EXPECT_EQ(grbl.pauseCommand(), "!");
    EXPECT_EQ(grbl.resumeCommand(), "~");
    grbl.device = nullptr;

    Protocol_GRBL_M3 m3;
    EXPECT_TRUE(m3.pauseCommand().isEmpty() && m3.resumeCommand().isEmpty());

    Protocol_Marlin marlin;
    // Tool on has no text here, because the power line written ahead of a cut already switches the
    // laser.
    EXPECT_TRUE(marlin.toolCommand(true, true).isEmpty());
    EXPECT_EQ(marlin.toolCommand(false, true), "M106 S0\n");
    marlin.marlinUseM3 = true;
    EXPECT_EQ(marlin.toolCommand(false, true), "M05\n");
    // A tool index of 1 adds the P word to the M05 form.
    marlin.marlinToolIndex = 1;
    EXPECT_EQ(marlin.toolCommand(false, true), "M05 P1\n");
    EXPECT_EQ(marlin.homeCommand(), "G28\n");
    EXPECT_TRUE(marlin.abortCommand().isEmpty());
    EXPECT_EQ(marlin.positionQueryCommand(), "M114\n");

    Protocol_SnapMaker snap;
    // Air has its own M106 and M107 commands here, and the tool goes off by M05, so the two do not
    // share a command.
    EXPECT_EQ(snap.airCommand(true), "M106 P0 S255\n");
    EXPECT_EQ(snap.airCommand(false), "M107\n");
    EXPECT_EQ(snap.toolCommand(false, true), "M05\n");
    Protocol_LinuxCNC linuxcnc;
    EXPECT_EQ(linuxcnc.toolCommand(false, true), "M67 E0 Q0\n");
    Protocol_Smoothie smoothie;
    EXPECT_EQ(smoothie.homeCommand(), "$X\nG28.2 XY\n");
    EXPECT_EQ(smoothie.positionQueryCommand(), "G21\n?\n");
    EXPECT_EQ(smoothie.airCommand(true), "M106\n");
    EXPECT_EQ(smoothie.toolCommand(true, true), "M3\n");
    Protocol_CanCam cancam;
    // An empty text is how a flavour says that it has no such command.
    EXPECT_TRUE(cancam.homeCommand().isEmpty() && cancam.abortCommand().isEmpty());
    EXPECT_EQ(cancam.toolCommand(true, true), "M03\n");
    EXPECT_TRUE(cancam.airCommand(true).isEmpty());
}

TEST(GCodeCustom, PrimitivesFillTheVariables)
{
    Protocol_GCode_Custom p;
    p.speed = 20.0f;
    p.power = 50.0f;
    QByteArray out;
    // The marker in place of a height leaves Z unset, which differs from a Z of 0.
    p.writeMove(1, 10.0f, 5.0f, out, kGCodeAxisNotGiven, false);
    const GCodeVariables &v = *p.jobVariables;
    EXPECT_TRUE(v.isSame(GCodeVariables::X, 10.0f));
    EXPECT_TRUE(v.isSame(GCodeVariables::Y, 5.0f));
    EXPECT_FALSE(v.entry(GCodeVariables::Z).isSet[GCodeVariables::Absolute]);
    // The variables keep the speed in mm/s; the factor of 60 only shows in the text, as F1200.
    // Power, in contrast, is read back already scaled, 500 for 50 percent.
    EXPECT_FLOAT_EQ(v.feedValue(), 20.0f);
    EXPECT_FLOAT_EQ(gcodeParamValue(v, GCodeVariables::Power, false), 500.0f);
    EXPECT_EQ(p.motionState, 1);
    // The grbl profile: tool on, then the cut with every changed word.
    EXPECT_EQ(out, "M4\nG1 X10Y5S500F1200\n");
    out.clear();

    p.firePulse(10.0f, 250.0f, out);
    // Pulses fill a variable set of their own, so X reads 0 here although the job stands at 10.
    // The 250 ms are read back as 0.25 s.
    const GCodeVariables &a = *p.actionVariables;
    EXPECT_FLOAT_EQ(gcodeParamValue(a, GCodeVariables::Power, false), 100.0f);
    EXPECT_FLOAT_EQ(gcodeParamValue(a, GCodeVariables::Dwell, false), 0.25f);
    EXPECT_FLOAT_EQ(gcodeParamValue(a, GCodeVariables::X, false), 0.0f);
    EXPECT_EQ(out, "M3\nG1 F100 S100\n");

    GCodeVariables fresh;
    // The flag picks one of two slots for the same variable, and filling one leaves the other at
    // 0.
    fresh.setValue(GCodeVariables::X, 3.0f, true);
    EXPECT_FLOAT_EQ(gcodeParamValue(fresh, GCodeVariables::X, true), 3.0f);
    EXPECT_FLOAT_EQ(gcodeParamValue(fresh, GCodeVariables::X, false), 0.0f);
    fresh.motionKnown = true;
    fresh.clear();
    EXPECT_FALSE(fresh.motionKnown);
    EXPECT_TRUE(fresh.verbose);
    EXPECT_EQ(fresh.names, QStringList{QString()});
    // An unset variable is not the same as any value, 0 included.
    EXPECT_FALSE(fresh.isSame(GCodeVariables::X, 0.0f));
}

// Step i is offered with the value i + 1 and must give accepted[i]. The values and baseStep
// describe the batch after the last step, and the length of values is also the expected count.
struct ClusterCase
{
    const char *what;
    std::vector<float> steps; // along X
    std::vector<bool> accepted;
    std::vector<float> values;
    float baseStep;
};

TEST(GCodeCluster, Batching)
{
    // Each stored value stands for one base step. A step of 0.2 on a base of 0.1 stores its value
    // twice, giving 1, 2, 3, 3. A shorter step can shrink the base if it divides it: 0.3 followed
    // by 0.1 makes the base 0.1 and repeats the first value three times. A step of 0.15 on 0.1
    // fits neither way and is refused. One of 0.0002 is accepted but stores nothing.
    const ClusterCase cases[] = {
        {"equal then double", {0.1f, 0.1f, 0.2f}, {true, true, true}, {1, 2, 3, 3}, 0.1f},
        {"half step", {0.2f, 0.1f}, {true, true}, {1, 1, 2}, 0.1f},
        {"one and a half", {0.1f, 0.15f}, {true, false}, {1}, 0.1f},
        {"third", {0.3f, 0.1f}, {true, true}, {1, 1, 1, 2}, 0.1f},
        {"tiny step swallowed", {0.1f, 0.0002f, 0.1f}, {true, true, true}, {1, 3}, 0.1f},
    };
    Protocol_GRBL p;
    for (const ClusterCase &c : cases) {
        GCodeCluster batch;
        Point2 at;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Point2 next(at.x + c.steps[i], at.y);
            EXPECT_EQ(addToCluster(p, batch.count, batch.values.data(), batch.step, next, at,
                                   float(i + 1)),
                      c.accepted[i])
                << c.what << " step " << i;
            // The position moves on even after a swallowed step, so the step after it starts at
            // 0.1002.
            at = next;
        }
        // A wrong count ends the test here, before the loop below compares values that were never
        // stored.
        ASSERT_EQ(batch.count, int(c.values.size())) << c.what;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ(batch.values[i], c.values[i]) << c.what;
        EXPECT_NEAR(batch.step.x, c.baseStep, 1e-6) << c.what;
    }

    GCodeCluster batch;
    addToCluster(p, batch.count, batch.values.data(), batch.step, {0.1f, 0.0f}, {0, 0}, 1);
    // The second step is as long as the first but runs along Y, so length alone does not make a
    // step fit.
    EXPECT_FALSE(addToCluster(p, batch.count, batch.values.data(), batch.step, {0.1f, 0.1f},
                              {0.1f, 0.0f}, 2));

    // Seven values of eight: a double step does not fit.
    GCodeCluster full;
    Point2 at;
    for (int i = 0; i < 7; ++i) {
        const Point2 next(at.x + 0.1f, 0.0f);
        ASSERT_TRUE(addToCluster(p, full.count, full.values.data(), full.step, next, at, 1));
        at = next;
    }
    // The double step needs two places and only one is left. It is refused as a whole, and the
    // count stays at 7 instead of taking half of it.
    EXPECT_FALSE(addToCluster(p, full.count, full.values.data(), full.step, {at.x + 0.2f, 0}, at, 2));
    EXPECT_EQ(full.count, 7);
}

} // namespace
