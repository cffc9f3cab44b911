// The G-code flavours' machine-command texts, their move and jog texts, the
// live override bytes, the probe reply and the custom flavour's option list,
// on fixture protocols that capture what they would send.

#include "CoreGui/laser/gcode/gcodeprobe.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "support/answerwait.h"

#include <gtest/gtest.h>

#include <QMutexLocker>

#include <functional>
#include <limits>
#include <memory>

namespace {

// Connected, idle, and keeping every job text it is handed.
template <typename P>
class Capture : public P
{
public:
    // The jogs ask for the link state before they write, so clearing this flag is how a test
    // reaches their refusal without a real connection.
    bool isConnected() const override { return connected; }
    bool isBusy() const override { return false; }
    // Answers 0, the code for an accepted job. Each call adds one entry holding the complete text,
    // so an expected string in these tests spans the whole job from its first unit word to its
    // last line end. The two flags are ignored.
    int sendJobData(const QByteArray &data, bool, bool) override
    {
        sent.append(data);
        return 0;
    }
    // QList::value answers an empty text for an index out of range, so with nothing sent the index
    // is -1 and the comparison fails cleanly instead of asserting inside Qt.
    QByteArray last() const { return sent.value(sent.size() - 1); }
    bool connected = true;
    QList<QByteArray> sent;
};

// Sets the display units for one scope. The setting lives in the process-wide state, so a mode
// left behind would change the texts of later tests. The destructor goes back to 0, not to the
// mode found before, so two of these must not be nested.
struct UnitsMode
{
    explicit UnitsMode(int mode) { appState().uiUnits.setMode(mode); }
    ~UnitsMode() { appState().uiUnits.setMode(0); }
};

// The protocol keeps the pointer and reads the device's settings again at later calls, which is
// why tests can change a setting between two jogs. The device must therefore outlive the protocol:
// declare it first.
template <typename P>
std::unique_ptr<Capture<P>> make(LaserDevice &device)
{
    auto p = std::make_unique<Capture<P>>();
    p->setDevice(&device);
    return p;
}

} // namespace

// ---- machine commands ----

TEST(GCodeCommands, FireAndToolTextsPerFlavour)
{
    LaserDevice device;
    device.setSettingFloat("S_Scale", 1000.0f);
    auto grbl = make<Protocol_GRBL>(device);
    grbl->sMax = 1000.0f;
    // S is the percentage of sMax: 50 % of 1000 is S500. G1 F100 puts the controller in a feed
    // move, and the off text undoes this step by step with S0, G0 and M5.
    EXPECT_EQ(grbl->fireOnCommand(50), "M3\nG1 F100 S500\n");
    EXPECT_EQ(grbl->fireOffCommand(), "S0\nG0\nM5\n");
    EXPECT_EQ(grbl->toolOnCommand(50), "");
    EXPECT_EQ(grbl->toolOffCommand(), "");

    // Smoothie's fire takes the percentage, not the scale.
    Protocol_Smoothie smoothie;
    smoothie.sMax = 1000.0f;
    EXPECT_EQ(smoothie.fireOnCommand(50), "fire 50\n");
    // 12.345f is stored slightly above 12.345, so rounding takes it up to 12.35; a whole value
    // such as 50 is written without decimals.
    EXPECT_EQ(smoothie.fireOnCommand(12.345f), "fire 12.35\n");
    EXPECT_EQ(smoothie.fireOffCommand(), "fire 0\n");
    EXPECT_EQ(smoothie.toolOnCommand(50), "");

    Protocol_Marlin marlin;
    marlin.sMax = 255.0f;
    marlin.marlinToolIndex = 2;
    // 10 % of 255 is S25.5, and the tool index becomes the P word. Note the word order: the on
    // text has P before S, the off text S before P. Index 0 leaves the P word out, and inline
    // power replaces M106 by M03 and M05.
    EXPECT_EQ(marlin.fireOnCommand(10), "M106 P2 S25.5\n");
    EXPECT_EQ(marlin.toolOnCommand(10), "M106 P2 S25.5\n");
    EXPECT_EQ(marlin.toolCommand(false, true), "M106 S0 P2\n");
    EXPECT_EQ(marlin.fireOffCommand(), "M106 S0 P2\n");
    marlin.marlinToolIndex = 0;
    marlin.marlinInlinePower = true;
    EXPECT_EQ(marlin.fireOnCommand(10), "M03 S25.5\n");
    EXPECT_EQ(marlin.toolOffCommand(), "M05\n");
    marlin.marlinToolIndex = 1;
    EXPECT_EQ(marlin.toolOnCommand(10), "M03 P1 S25.5\n");

    Protocol_SnapMaker snap;
    snap.sMax = 255.0f;
    // Both forms of the power go out together: P carries the percentage and S the value scaled by
    // sMax, here 10 and 25.5.
    EXPECT_EQ(snap.fireOnCommand(10), "M03 P10 S25.5\n");
    EXPECT_EQ(snap.fireOffCommand(), "M05\n");

    // LinuxCNC fires through its analogue output and stops with its own text.
    Protocol_LinuxCNC cnc;
    // With a full scale of 1 the power is written as a fraction, so 50 % becomes 0.5.
    cnc.sMax = 1.0f;
    EXPECT_EQ(cnc.fireOnCommand(50), "M67 E0 Q0.5\n");
    EXPECT_EQ(cnc.fireOffCommand(), "M67 E0 Q0\n");
    EXPECT_EQ(cnc.toolOnCommand(50), "M106 S0.5\n");
    EXPECT_EQ(cnc.toolOffCommand(), "M67 E0 Q0\n");

    Protocol_CanCam cancam;
    // This flavour has no power text for fire or tool; its on and off words come from toolCommand
    // as M03 and M05, as the next but one test shows.
    EXPECT_EQ(cancam.fireOnCommand(50), "");
    EXPECT_EQ(cancam.toolOnCommand(50), "");
}

// A fire or tool power outside 0-100 % (or no number) goes out held, never as
// a negative S word or one past the scale.
TEST(GCodeCommands, FireAndToolPowersStayWithinTheirScale)
{
    LaserDevice device;
    auto grbl = make<Protocol_GRBL>(device);
    grbl->sMax = 1000.0f;
    Protocol_Marlin marlin;
    marlin.sMax = 255.0f;
    Protocol_SnapMaker snap;
    snap.sMax = 255.0f;
    Protocol_Smoothie smoothie;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 150 % is held at 100 before it is scaled, which gives S1000, S255 and, where the percentage
    // itself is written, P100 and fire 100. NaN needs its own care in such a limit, because
    // ordered comparisons with it are false and a plain lower and upper bound can let it through;
    // it goes out as 0.
    const struct
    {
        float percent;
        const char *grbl, *marlin, *snap, *smoothie;
    } cases[] = {
        {-5.0f, "M3\nG1 F100 S0\n", "M106 S0\n", "M03 P0 S0\n", "fire 0\n"},
        {150.0f, "M3\nG1 F100 S1000\n", "M106 S255\n", "M03 P100 S255\n", "fire 100\n"},
        {nan, "M3\nG1 F100 S0\n", "M106 S0\n", "M03 P0 S0\n", "fire 0\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(grbl->fireOnCommand(c.percent), c.grbl);
        EXPECT_EQ(marlin.toolOnCommand(c.percent), c.marlin);
        EXPECT_EQ(snap.fireOnCommand(c.percent), c.snap);
        EXPECT_EQ(smoothie.fireOnCommand(c.percent), c.smoothie);
    }
}

TEST(GCodeCommands, ToolModeAirAndControlTexts)
{
    // None of these has a device yet, so the tool, mode, home, abort and query texts must come out
    // without one. A device is set further down, for two of them, where the air setting is read.
    Protocol_GRBL grbl;
    Protocol_GRBL_M3 m3;
    Protocol_GRBL_LPC lpc;
    Protocol_Gerbil_STM gerbil;
    Protocol_Marlin marlin;
    Protocol_SnapMaker snap;
    Protocol_LinuxCNC cnc;
    Protocol_Smoothie smoothie;
    Protocol_CanCam cancam;

    // The first argument is on or off, the second asks for variable power: M4 varies the power
    // with the speed, M3 holds it constant. laserModeCommand gives the same word without a line
    // end.
    EXPECT_EQ(grbl.toolCommand(true, true), "M4\n");
    EXPECT_EQ(grbl.toolCommand(true, false), "M3\n");
    EXPECT_EQ(m3.toolCommand(true, true), "M3\n"); // no variable power
    EXPECT_EQ(grbl.laserModeCommand(), "M4");
    // This flag outranks the variable-power argument, so the same call that gave M4 now gives M3,
    // and the mode word follows it.
    grbl.constantPowerLayer = true;
    EXPECT_EQ(grbl.toolCommand(true, true), "M3\n");
    EXPECT_EQ(grbl.laserModeCommand(), "M3");
    grbl.constantPowerLayer = false;
    EXPECT_EQ(cancam.toolCommand(true, true), "M03\n");
    EXPECT_EQ(cancam.toolCommand(false, true), "M05\n");
    EXPECT_EQ(smoothie.toolCommand(true, true), "M3\n");
    EXPECT_EQ(cnc.toolCommand(true, true), "");
    EXPECT_EQ(snap.toolCommand(false, true), "M05\n");
    EXPECT_EQ(marlin.toolCommand(false, true), "M106 S0\n");
    EXPECT_EQ(marlin.laserModeCommand(), "M4");

    // One row per flavour. The abort, pause and resume texts of the GRBL kinds carry no line end,
    // because the controller picks these bytes out of the stream on arrival instead of waiting for
    // a full line. An empty string means that the flavour has no such command.
    struct Row
    {
        Protocol_GCode_Base *p;
        const char *home, *abort, *query, *pause, *resume;
    };
    const Row rows[] = {
        {&grbl, "$H\n", "\x18", "?\n", "!", "~"},
        {&m3, "$H\n", "\x18", "?\n", "", ""},
        {&lpc, "$H\n", "\x18", "?\n", "!", "~"},
        {&gerbil, "$H\n", "\x18", "?\n", "!", "~"},
        {&marlin, "G28\n", "", "M114\n", "", ""},
        {&snap, "G28\n", "", "M114\n", "", ""},
        {&cnc, "G28\n", "", "M114\n", "", ""},
        {&smoothie, "$X\nG28.2 XY\n", "\x18", "G21\n?\n", "", ""},
        {&cancam, "", "", "?\n", "", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.p->name().toStdString());
        EXPECT_EQ(r.p->homeCommand(), QByteArray(r.home));
        EXPECT_EQ(r.p->abortCommand(), QByteArray(r.abort));
        EXPECT_EQ(r.p->positionQueryCommand(), QByteArray(r.query));
        // Status and position share one query text in these flavours, so both are held against the
        // same column.
        EXPECT_EQ(r.p->statusQueryCommand(), QByteArray(r.query));
        EXPECT_EQ(r.p->pauseCommand(), QByteArray(r.pause));
        EXPECT_EQ(r.p->resumeCommand(), QByteArray(r.resume));
        // Air, coolant and vacuum of the base protocol: only the custom flavour.
        EXPECT_TRUE(r.p->airOnCommand().isEmpty());
        EXPECT_TRUE(r.p->coolantOnCommand().isEmpty());
        EXPECT_TRUE(r.p->vacuumOffCommand().isEmpty());
    }

    // "AirAssistM7" counts only as a JSON boolean.
    LaserDevice device;
    grbl.setDevice(&device);
    marlin.setDevice(&device);
    EXPECT_EQ(grbl.airCommand(true), "M8\n");
    device.setSettingInt("AirAssistM7", 1);
    EXPECT_EQ(grbl.airCommand(true), "M8\n");
    device.setSettingBool("AirAssistM7", true);
    EXPECT_EQ(grbl.airCommand(true), "M7\n");
    EXPECT_EQ(marlin.airCommand(true), "M7\n");
    EXPECT_EQ(grbl.airCommand(false), "M9\n");
    // No device was given to these last three, so their air texts are the ones that go out without
    // the setting.
    EXPECT_EQ(snap.airCommand(true), "M106 P0 S255\n");
    EXPECT_EQ(snap.airCommand(false), "M107\n");
    EXPECT_EQ(smoothie.airCommand(true), "M106\n");
    EXPECT_EQ(cancam.airCommand(true), "");
}

TEST(GCodeCommands, CustomCommandsWithoutBlocksAreEmpty)
{
    LaserDevice device;
    device.setSettingString("GCodeFlavor", QStringLiteral("grblhal")); // a profile without blocks
    Protocol_GCode_Custom custom;
    custom.setDevice(&device);
    // The abort is asked to switch off a vacuum that the machine does not have. With no block to
    // render, the abort must come back empty and not as a partial text.
    custom.hasVacuum = false;
    custom.abortVacOff = true;
    EXPECT_TRUE(custom.vacuumOffCommand().isEmpty());
    EXPECT_TRUE(custom.abortCommand().isEmpty());
    EXPECT_TRUE(custom.fireOnCommand(50).isEmpty());
    EXPECT_TRUE(custom.laserModeCommand().isEmpty());
    EXPECT_EQ(custom.laserOutputMode(), 1);
}

// ---- moves ----

TEST(GCodeMoves, JogXYTexts)
{
    LaserDevice device;
    auto m3 = make<Protocol_GRBL_M3>(device);
    // The arguments are x, y, speed, power and origin. Speed is in mm/s and F in mm/min, so 10
    // becomes F600, while speed 0 selects a rapid G0 without F or S. Origin 0 is relative (G91), 1
    // machine coordinates (G53), 2 work coordinates (G54), and 3 writes no mode line.
    ASSERT_TRUE(m3->JogXY(10, 20, 10, 0, 1));
    EXPECT_EQ(m3->last(), "G21 \nG90\nG53G1  X10 Y20 F600 S0\nG90\nM2\n");
    ASSERT_TRUE(m3->JogXY(10, 20, 0, 0, 0));
    EXPECT_EQ(m3->last(), "G21 \nG91\nG0  X10 Y20\nM2\n");
    ASSERT_TRUE(m3->JogXY(10, 20, 0, 0, 3));
    // The empty line is where the mode line stands for the other origins, so the move is read in
    // whichever distance mode the controller is already in.
    EXPECT_EQ(m3->last(), "G21 \n\nG0  X10 Y20\nM2\n");
    ASSERT_TRUE(m3->JogXY(1, 2, 0, 0, 2));
    EXPECT_EQ(m3->last(), "G21 \nG54\nG90\nG0  X1 Y2\nM2\n");
    // Read at the time of the jog: the same protocol drops the G53 prefix at its next call without
    // setDevice being run again.
    device.setSettingBool("SupportsG53", false);
    ASSERT_TRUE(m3->JogXY(10, 20, 0, 0, 1));
    EXPECT_EQ(m3->last(), "G21 \nG90\nG0  X10 Y20\nG90\nM2\n");
    device.setSettingInt("SupportsG53", 0); // not a boolean: G53 again
    ASSERT_TRUE(m3->JogXY(10, 20, 0, 0, 1));
    EXPECT_EQ(m3->last(), "G21 \nG90\nG53G0  X10 Y20\nG90\nM2\n");

    // A negative workspace writes both axes with the sign; power fires after.
    m3->axisSign = -1.0f;
    m3->sMax = 1000.0f;
    // 50 % of 1000 appears as S500 twice, once in the move and once in the fire text that follows
    // the program end.
    ASSERT_TRUE(m3->JogXY(10, 20, 10, 50, 0));
    EXPECT_EQ(m3->last(), "G21 \nG91\nG1  X-10 Y-20 F600 S500\nM2\nM3\nG1 F100 S500\n");

    // Marlin ends no move with M2; inches write G20 and four decimals.
    auto marlin = make<Protocol_Marlin>(device);
    {
        // The arguments stay in millimetres whatever the display shows: 25.4 mm is written as X1,
        // and 1 mm/s is 60 mm/min, which divided by 25.4 gives F2.362. The block ends the mode
        // before the G21 texts that come later.
        UnitsMode inches(3);
        ASSERT_TRUE(marlin->JogXY(25.4f, 0, 1, 0, 0));
        EXPECT_EQ(marlin->last(), "G20 \nG91\nG1  X1 Y0 F2.362 S0\n");
    }

    // Busy or offline: nothing is sent.
    m3->connected = false;
    EXPECT_FALSE(m3->JogXY(1, 1, 0, 0, 0));
    EXPECT_FALSE(m3->JogZ(1, 0, 0, 0));
    EXPECT_FALSE(m3->JogXYZ(1, 1, 1, 0, 0, 0, 1));
}

TEST(GCodeMoves, JogZJogAAndJogXYZTexts)
{
    LaserDevice device;
    auto m3 = make<Protocol_GRBL_M3>(device);
    ASSERT_TRUE(m3->JogZ(10, 0, 0, 1));
    EXPECT_EQ(m3->last(), "G21 \nG90\nG53G0 Z 10\nG90\nM2\n");
    // Speed 5 becomes F300. The closing G90 follows a relative Z jog too, so the controller is not
    // left reading later moves as distances.
    ASSERT_TRUE(m3->JogZ(10, 5, 0, 2));
    EXPECT_EQ(m3->last(), "G21 \nG90\nG54G1 Z 10F300 S0\nG90\nM2\n");
    // Turns the sign of the written value, so a request for 10 goes out as Z -10.
    device.setSettingBool("NegativeZ", true);
    ASSERT_TRUE(m3->JogZ(10, 0, 0, 0));
    EXPECT_EQ(m3->last(), "G21 \nG91\nG0 Z -10\nG90\nM2\n");
    device.setSettingBool("NegativeZ", false);
    device.setSettingBool("SupportsG53", false);
    ASSERT_TRUE(m3->JogZ(10, 0, 0, 1));
    EXPECT_EQ(m3->last(), "G21 \nG90\nG0 Z 10\nG90\nM2\n");

    // The device is shared with the jogs above, so SupportsG53 is still false here and the
    // machine-coordinate move is written as a plain G90 move.
    auto marlin = make<Protocol_Marlin>(device);
    ASSERT_TRUE(marlin->JogZ(10, 0, 0, 1));
    EXPECT_EQ(marlin->last(), "G21 \nG90\nG0 Z 10\nG90\n");

    ASSERT_TRUE(m3->JogA(90, 0, 0, 1));
    EXPECT_EQ(m3->last(), "G21 G90 G0  A90\nG90\nM2\n");
    // Needed by the JogXYZ calls below, whose machine-coordinate lines expect G53. The relative A
    // jog that comes first carries none either way.
    device.setSettingBool("SupportsG53", true);
    ASSERT_TRUE(m3->JogA(90, 1, 0, 0));
    EXPECT_EQ(m3->last(), "G21 G91 G1  A90F60 S0\nG90\nM2\n");

    // The Z feed is F(speed), as every other feed.
    ASSERT_TRUE(m3->JogXYZ(10, 20, 5, 10, 2, 0, 1));
    // X and Y travel first and Z follows on a line of its own, each with its own feed: 10 gives
    // F600 and 2 gives F120. G53 holds for a single line, so it has to be repeated on the second.
    EXPECT_EQ(m3->last(), "G21 G90\nG53G1  X10 Y20 F600\nG53G1  Z5 F120\nG90\nM2\n");
    {
        // Under this mode the text stays in G21, and Z speed 2 is still F120 as under mode 0. The
        // XY speed of 0 makes that part a rapid while Z keeps its feed.
        UnitsMode perMinute(1);
        ASSERT_TRUE(m3->JogXYZ(10, 20, 5, 0, 2, 0, 2));
        EXPECT_EQ(m3->last(), "G21 G54\nG90\nG0  X10 Y20\nG1  Z5 F120\nG90\nM2\n");
    }
    ASSERT_TRUE(m3->JogXYZ(1, 2, 3, 0, 0, 0, 0));
    EXPECT_EQ(m3->last(), "G21 G91\nG0  X1 Y2\nG0  Z3\nG90\nM2\n");
}

TEST(GCodeMoves, GrblJogLines)
{
    LaserDevice device;
    auto grbl = make<Protocol_GRBL>(device);
    grbl->enableGrblJog = true;
    // A $J line brings its own distance and unit words and leaves the controller's modes as they
    // were, so no closing G90 or M2 follows it.
    ASSERT_TRUE(grbl->JogXY(10, 20, 10, 50, 0));
    EXPECT_EQ(grbl->last(), "$J=G91G21  X10 Y20 F600\n"); // no power
    // A jog line must carry a feed, so speed 0 cannot turn into G0 as it does in the other texts.
    // The rate has to come from the controller's settings, and without them it is 0.
    ASSERT_TRUE(grbl->JogXY(10, 20, 0, 0, 1));
    EXPECT_EQ(grbl->last(), "$J=G53G90G21  X10 Y20 F0\n"); // no $110 read
    ASSERT_TRUE(grbl->JogXY(10, 20, 1, 0, 2));
    EXPECT_EQ(grbl->last(), "$J=G90G21  X10 Y20 F60\n");
    ASSERT_TRUE(grbl->JogZ(10, 1, 0, 0));
    EXPECT_EQ(grbl->last(), "$J=G91G21  Z10 F60\n");
    ASSERT_TRUE(grbl->JogA(90, 1, 0, 1));
    EXPECT_EQ(grbl->last(), "$J=G53G90G21  Z0 A90 F60\n");
    {
        // 25.4 mm and 50.8 mm become X1 and Y2, and 25.4 mm/s is one inch per second, hence F60.
        UnitsMode inches(2);
        ASSERT_TRUE(grbl->JogXY(25.4f, 50.8f, 25.4f, 0, 0));
        EXPECT_EQ(grbl->last(), "$J=G91G20  X1 Y2 F60\n");
    }
    // Swapping changes the axis letters and leaves the values in their places: x 10 goes out as
    // Y10 and y 20 as X20.
    grbl->swapXY = true;
    grbl->setOutputAxes(1, false);
    ASSERT_TRUE(grbl->JogXY(10, 20, 1, 0, 0));
    EXPECT_EQ(grbl->last(), "$J=G91G21  Y10 X20 F60\n");

    // GRBL-M3 has no jog command, whatever the device says.
    auto m3 = make<Protocol_GRBL_M3>(device);
    m3->enableGrblJog = true;
    ASSERT_TRUE(m3->JogZ(10, 0, 0, 1));
    EXPECT_EQ(m3->last(), "G21 \nG90\nG53G0 Z 10\nG90\nM2\n");
}

TEST(GCodeMoves, ZeroAxisAndUserOriginReset)
{
    LaserDevice device;
    auto grbl = make<Protocol_GRBL>(device);
    ASSERT_TRUE(grbl->zeroAxis(2));
    // G10 L20 P1 moves the G54 offset so that the present position reads as the given value. Axes
    // count from 0 for X to 2 for Z, and with swapped output axis 0 zeroes Y.
    EXPECT_EQ(grbl->last(), "G10 L20 P1 Z0\n");
    grbl->swapXY = true;
    ASSERT_TRUE(grbl->zeroAxis(0));
    EXPECT_EQ(grbl->last(), "G10 L20 P1 Y0\n");
    EXPECT_FALSE(grbl->zeroAxis(3));
    EXPECT_FALSE(grbl->zeroAxis(-1));

    grbl->userOriginX = 5;
    grbl->userOriginY = 6;
    EXPECT_TRUE(grbl->clearUserOrigin());
    EXPECT_EQ(grbl->userOriginX, 0.0f);
    // Starts at -1 so that the 0 read back can only have come from the device: clearing resets the
    // members and also stores the zeros in the settings.
    float v = -1;
    EXPECT_TRUE(device.getSettingFloat("UserOriginY", v));
    EXPECT_EQ(v, 0.0f);

    // The custom blocks that no profile fills send nothing and answer false
    // (a home waited for on this threadless fixture runs its answer wait out).
    const UserAnswerWait userWait;
    auto custom = make<Protocol_GCode_Custom>(device);
    EXPECT_FALSE(custom->zeroAxis(0));
    EXPECT_FALSE(custom->zeroAll());
    EXPECT_FALSE(custom->homeAxis(0, 10));
    EXPECT_FALSE(custom->home(10));
    EXPECT_TRUE(custom->sent.isEmpty());
}

TEST(GCodeMoves, CustomJogXYZRefusesRelativeAndUnknownOrigins)
{
    LaserDevice device;
    auto custom = make<Protocol_GCode_Custom>(device);
    // Origins 0 and 3 are refused here, unlike in the built-in flavours, where origin 0 is a
    // normal relative jog. Origin 1 is accepted below, and the same call fails once the link is
    // down.
    EXPECT_FALSE(custom->JogXYZ(1, 2, 3, 0, 0, 0, 0));
    EXPECT_FALSE(custom->JogXYZ(1, 2, 3, 0, 0, 0, 3));
    EXPECT_TRUE(custom->sent.isEmpty());
    EXPECT_TRUE(custom->JogXYZ(1, 2, 3, 0, 0, 0, 1));
    custom->connected = false;
    EXPECT_FALSE(custom->JogXYZ(1, 2, 3, 0, 0, 0, 1));
}

TEST(GCodeMoves, CustomMachineMoveWithoutWorkOffsetIsRefused)
{
    LaserDevice device;
    device.setSettingBool("SupportsG53", false);
    auto custom = make<Protocol_GCode_Custom>(device);
    custom->loadDeviceSettings();
    // Set directly after the load, so that the test does not depend on what loading stored in
    // these two members.
    custom->supportsG53 = false;
    custom->workOffsetKnown = false;
    // Machine coordinates sent to a controller that reads work coordinates
    // would land elsewhere: without the offset nothing goes out.
    EXPECT_FALSE(custom->JogXY(10, 20, 0, 0, 1));
    EXPECT_TRUE(custom->sent.isEmpty());
    // The offset known (reported to the tool state): the target converts.
    custom->workOffsetKnown = true;
    // Work coordinates are the machine target minus the offset: 10 - 2 and 20 - 3 give X8Y17.
    appState().toolModel.state().setWorkOffset(ToolPosition(2, 3), nullptr);
    EXPECT_TRUE(custom->JogXY(10, 20, 0, 0, 1));
    // The tool state is shared by the whole process, so the offset is dropped before the checks.
    // The text it produced has already been captured.
    appState().toolModel.state().forgetPositions(nullptr);
    EXPECT_TRUE(custom->sent.last().contains("X8Y17")) << custom->sent.last().constData();
    // Relative and work moves need no conversion.
    custom->workOffsetKnown = false;
    EXPECT_TRUE(custom->JogXY(10, 20, 0, 0, 0));
}

// ---- overrides and probe ----

TEST(GCodeOverrides, StepCodesBecomeRealtimeBytes)
{
    Protocol_GRBL grbl;
    EXPECT_FALSE(grbl.setSpeedOverride(0)); // no thread
    grbl.streamThread = grbl.createStreamThread();
    EXPECT_FALSE(grbl.setSpeedOverride(0)); // no job handed over
    // Two things must hold before an override is taken: a stream thread exists and its real-time
    // queue is open. Opening the queue here stands for the job hand-over.
    grbl.streamThread->openRealtimeQueue(true);
    struct Case
    {
        int step;
        uchar speed, power;
    };
    // Step 0 resets to 100 %, 1 and -1 are the fine steps, 2 and -2 the coarse ones. The power
    // byte lies 9 above the speed byte in each row, as in 0x93 and 0x9C.
    const Case cases[] = {{0, 0x90, 0x99}, {1, 0x93, 0x9C}, {2, 0x91, 0x9A}, {-1, 0x94, 0x9D},
                          {-2, 0x92, 0x9B}};
    for (const Case &c : cases) {
        grbl.streamThread->realtimeQueue.clear();
        EXPECT_TRUE(grbl.setSpeedOverride(c.step));
        EXPECT_TRUE(grbl.setPowerOverride(c.step));
        // The bytes queue up in call order with nothing between them, so the queue is emptied
        // before each case.
        EXPECT_EQ(grbl.streamThread->realtimeQueue, QByteArray(1, char(c.speed)) + char(c.power));
    }
    grbl.streamThread->realtimeQueue.clear();
    EXPECT_FALSE(grbl.setPowerOverride(3));
    EXPECT_FALSE(grbl.setSpeedOverride(-3));
    EXPECT_TRUE(grbl.streamThread->realtimeQueue.isEmpty());
    delete grbl.streamThread;
    // The protocol deletes the thread it still points to, so the pointer must be cleared after
    // this manual delete.
    grbl.streamThread = nullptr;

    // Not GRBL-like: refused.
    Protocol_Marlin marlin;
    marlin.streamThread = marlin.createStreamThread();
    EXPECT_FALSE(marlin.setPowerOverride(2));
    delete marlin.streamThread;
    marlin.streamThread = nullptr;
}

TEST(GCodeProbe, ReplyParser)
{
    ProbeResult r;
    // The text starts at the first coordinate; the number between the colon and the bracket is the
    // success flag. A contact that was not made still parses, with the flag at 0.
    ASSERT_TRUE(parseProbePosition("1.000,2.000,3.000:1]", r));
    EXPECT_EQ(r.axisCount, 3);
    EXPECT_FLOAT_EQ(r.axes[0], 1.0f);
    EXPECT_FLOAT_EQ(r.axes[1], 2.0f);
    EXPECT_FLOAT_EQ(r.axes[2], 3.0f);
    EXPECT_FLOAT_EQ(r.success, 1.0f);
    ASSERT_TRUE(parseProbePosition("1,2,3,4:0]", r));
    EXPECT_EQ(r.axisCount, 4);
    EXPECT_FLOAT_EQ(r.success, 0.0f);
    // Refused in turn: no flag, a single axis, an axis that is no number, a flag that is no
    // number, and no text.
    for (const char *bad : {"1.000,2.000,3.000]", "1.000:1]", "1.000,x,3:1]", "1,2,3:y]", ""})
        EXPECT_FALSE(parseProbePosition(bad, r)) << bad;
}

// ---- custom options ----

TEST(GCodeCustomOptions, TheTwentyTwoOptionsInOrder)
{
    Protocol_GCode_Custom custom;
    const QList<ProtocolOption> list = custom.protocolOptions();
    // Stops the test on a wrong count, because the loop and the fixed indexes below would
    // otherwise read past the end of the list.
    ASSERT_EQ(list.size(), 22);
    struct Row
    {
        const char *key;
        int category, kind;
        const char *group;
    };
    // The rows of kind 5 head a group, and a row with a group name refers to the key of such a row
    // standing earlier in the list. A new or moved option shifts the indexes 0, 1, 4, 20 and 21
    // used further down.
    const Row rows[] = {
        {"DwellIsMilliseconds", 255, 1, ""}, {"CommentChars", 255, 2, ""},
        {"SuppressComments", 255, 0, ""},    {"VerboseOutput", 255, 0, ""},
        {"SaveFileExtension", 255, 2, ""},   {"SaveSingleFile", 255, 0, ""},
        {"ToolStateIsAutomatic", 1, 0, ""},  {"VariableLaserPower", 1, 0, ""},
        {"EnableQPulse", 1, 0, ""},          {"ToolManagement", 2, 5, ""},
        {"OutputToolChange", 2, 0, "ToolManagement"}, {"HasATC", 2, 0, "ToolManagement"},
        {"HasToolLengthProbe", 2, 0, "ToolManagement"}, {"SpindleManualCtrl", 2, 0, ""},
        {"AccessoryGroup", 2, 5, ""},        {"HasVacuum", 2, 0, "AccessoryGroup"},
        {"HasCoolant", 2, 0, "AccessoryGroup"}, {"AbortAuxGroup", 2, 5, ""},
        {"AbortVacOff", 2, 0, "AbortAuxGroup"}, {"AbortCoolantOff", 2, 0, "AbortAuxGroup"},
        {"SupportsG53", 1, 0, ""},           {"AllowSettingsFetch", 255, 0, ""},
    };
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(list[i].key, QLatin1StringView(rows[i].key));
        EXPECT_EQ(list[i].category, rows[i].category);
        EXPECT_EQ(list[i].kind, rows[i].kind);
        EXPECT_EQ(list[i].groupKey, QLatin1StringView(rows[i].group));
        EXPECT_FALSE(list[i].label.isEmpty());
    }
    EXPECT_EQ(list[0].label, "Dwell Units");
    EXPECT_EQ(list[0].choices, QStringList({"seconds", "milliseconds"}));
    // Runs parallel to the choices: index 0 stores false for seconds and index 1 true for
    // milliseconds, so a choice index of 1 preselects milliseconds.
    EXPECT_EQ(list[0].values, QList<QVariant>({false, true}));
    EXPECT_EQ(list[0].choiceIndex, 1);
    EXPECT_EQ(list[1].label, "Comment Characters");
    EXPECT_EQ(list[1].allowedChars, ";()!@#%^&");
    EXPECT_EQ(list[1].maxLength, 2);
    EXPECT_EQ(list[20].label, "Supports G53 command");
    EXPECT_EQ(list[21].label, "Fetch configuration on connect");
    EXPECT_EQ(list[21].toolTip, "For GRBL machines this issues a $$ on connect to read machine "
                                "settings. Disable if $$ isn't supported.");

    // The extension field as the form limits it.
    const ProtocolOption &ext = list[4];
    // Length is tested first, then each character against the allowed set. Eight letters pass and
    // nine do not; a dot is refused because the extension is stored without one.
    auto accepts = [&](const QString &t) {
        if (t.size() > ext.maxLength)
            return false;
        for (QChar c : t)
            if (!ext.allowedChars.contains(c))
                return false;
        return true;
    };
    EXPECT_TRUE(accepts("nc2"));
    EXPECT_FALSE(accepts("n.c"));
    EXPECT_FALSE(accepts("abcdefghi"));
    EXPECT_TRUE(accepts("abcdefgh"));
}

TEST(GCodeCustomOptions, FlavourLookUps)
{
    // 0 and 11 lie just outside the ids in use and answer with empty texts, while 10 is still a
    // valid flavour.
    EXPECT_TRUE(Protocol_GCode_Custom::flavorKeyForId(0).isEmpty());
    EXPECT_TRUE(Protocol_GCode_Custom::flavorKeyForId(11).isEmpty());
    EXPECT_TRUE(Protocol_GCode_Custom::flavorNameForId(11).isEmpty());
    EXPECT_EQ(Protocol_GCode_Custom::flavorNameForId(9), "Duet / RRF");
    EXPECT_EQ(Protocol_GCode_Custom::flavorKeyForId(2), "grbl_m3");
    EXPECT_EQ(Protocol_GCode_Custom::flavorNameForId(4), "GRBL-STM");
    EXPECT_EQ(Protocol_GCode_Custom::flavorKeyForId(10), "masso");
}

TEST(ProtocolQuestion, NoHookAnswersNo)
{
    setQuestionHook({});
    EXPECT_FALSE(askProtocolQuestion("t", "x"));
    QString seen;
    setQuestionHook([&](const QString &title, const QString &) {
        seen = title;
        return true;
    });
    EXPECT_TRUE(askProtocolQuestion("Coordinate out of bounds", "x"));
    EXPECT_EQ(seen, "Coordinate out of bounds");
    // The hook holds a reference to a local of this test, so it must be gone before the function
    // returns.
    setQuestionHook({});
}
