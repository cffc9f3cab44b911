// The GRBL and Marlin machine-settings rows, the conversions between the
// firmware's reports and commands and the editor's keys, and the read-backs
// and write-backs end to end against the fake firmware on a pseudo-terminal.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/gcodefirmwaresettings.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "fakes/fakegrbl.h"
#include "model/document/laserdevice.h"
#include "support/filesizelimit.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace {

using T = ControllerSettingType;
using Values = QMap<int32_t, QVariant>;

struct Row
{
    const char *name;
    int32_t key;
    T type;
    double minimum = 0, maximum = 0;
    uint32_t decimals = 0;
};

void expectRow(const ControllerSetting &got, const Row &want)
{
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, QString::fromUtf8(want.name));
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.minimum, want.minimum);
    EXPECT_EQ(got.maximum, want.maximum);
    EXPECT_EQ(got.decimals, want.decimals);
}

constexpr int32_t field(int32_t setting, int bit) { return (setting << 16) | bit; }

// The fixed rows before the four axis blocks.
const Row kGrblHead[] = {
    {"General config", 0, T::Group},
    {"Status: Position reporting ($10)", field(10, 0), T::Enum},
    {"Status: Show buffer data ($10)", field(10, 1), T::Bool},
    {"Junction deviation (mm) ($11)", 11, T::Double, 0, 5, 4},
    {"Arc tolerance (mm) ($12)", 12, T::Double, 0, 5, 4},
    {"Report inches ($13)", 13, T::Bool},
    {"Homing and Limits", 0, T::Group},
    {"Soft limits ($20)", 20, T::Bool},
    {"Hard limits ($21)", 21, T::Bool},
    {"Homing cycle ($22)", 22, T::Bool},
    {"Homing feed rate (slow) (mm/min) ($24)", 24, T::Double, 0, 10000, 2},
    {"Homing seek rate (fast) (mm/min) ($25)", 25, T::Double, 0, 10000, 2},
    {"Homing debounce (ms) ($26)", 26, T::Int, 0, 1000},
    {"Homing pull-off (mm) ($27)", 27, T::Double, 0, 100, 3},
    {"Max spindle speed (RPM), S-Value max ($30)", 30, T::Int, 0, 60000},
    {"Min spindle speed (RPM), S-Value min ($31)", 31, T::Int, 0, 60000},
    {"Laser mode enable ($32)", 32, T::Bool},
    {"PWM Frequency (hz) ($33)", 33, T::Int, 0, 20000},
    {"PWM off value (%) ($34)", 34, T::Int, 0, 100},
    {"PWM min value (%) ($35)", 35, T::Int, 0, 100},
    {"PWM max value (%) ($36)", 36, T::Int, 0, 100},
    {"Outputs setup", -2, T::Group},
    {"Step pulse (microseconds) ($0)", 0, T::Int, 0, 10000},
    {"Step idle delay (ms) ($1)", 1, T::Int, 0, 1000},
    {"Step enable invert ($4)", 4, T::Bool},
    {"Limit pins invert ($5)", 5, T::Bool},
    {"Probe pin invert ($6)", 6, T::Bool},
};

const Row kGrblX[] = {
    {"X Step pin invert ($2)", field(2, 0), T::Bool},
    {"X Direction pin invert ($3)", field(3, 0), T::Bool},
    {"X Homing direction invert ($23)", field(23, 0), T::Bool},
    {"X Steps per mm ($100)", 100, T::Double, 0, 10000, 3},
    {"X Max rate (mm/min) ($110)", 110, T::Double, 0, 100000, 3},
    {"X Acceleration (mm/sec^2) ($120)", 120, T::Double, 0, 100000, 3},
    {"X Max travel (mm) ($130)", 130, T::Double, 0, 100000, 3},
    {"X driver current (amps) ($140)", 140, T::Double, 0, 5, 3},
};

const Row kGrblA[] = {
    {"A Step pin invert ($2)", field(2, 3), T::Bool},
    {"A Direction pin invert ($3)", field(3, 3), T::Bool},
    {"A Homing direction invert ($23)", field(23, 3), T::Bool},
    {"A Steps per mm ($103)", 103, T::Double, 0, 10000, 3},
    {"A Max rate (mm/min) ($113)", 113, T::Double, 0, 100000, 3},
    {"A Acceleration (mm/sec^2) ($123)", 123, T::Double, 0, 100000, 3},
    {"A Max travel (mm) ($133)", 133, T::Double, 0, 100000, 3},
    {"A driver current (amps) ($143)", 143, T::Double, 0, 5, 3},
};

const Row kMarlin[] = {
    {"General config", 0, T::Group},
    {"Marlin Unit Type", 1, T::Text},
    {"Homing and Limits", 0, T::Group},
    {"X Steps per <unit>", 256, T::Double, 0, 10000, 3},
    {"X Max feedrate (<unit>/sec)", 257, T::Double, 0, 100000, 3},
    {"X Max Acceleration (<unit>/sec^2)", 258, T::Double, 0, 100000, 3},
    {"X Home Offset", 368, T::Double, 0, 100000, 3},
    {"Y Steps per <unit>", 272, T::Double, 0, 10000, 3},
    {"Y Max feedrate (<unit>/sec)", 273, T::Double, 0, 100000, 3},
    {"Y Max Acceleration (<unit>/sec^2)", 274, T::Double, 0, 100000, 3},
    {"Y Home Offset", 369, T::Double, 0, 100000, 3},
    {"Z Steps per <unit>", 288, T::Double, 0, 10000, 3},
    {"Z Max feedrate (<unit>/sec)", 289, T::Double, 0, 100000, 3},
    {"Z Max Acceleration (<unit>/sec^2)", 290, T::Double, 0, 100000, 3},
    {"Z Home Offset", 370, T::Double, 0, 100000, 3},
    {"Tool starting acceleration (<unit>/s^2)", 304, T::Double, 0, 10000, 3},
    {"Travel starting acceleration (<unit>/s^2)", 305, T::Double, 0, 10000, 3},
    {"Advanced Settings", 0, T::Group},
    {"Minimum segment time (µs)", 336, T::Double, 0, 1000000, 3},
    {"Minimum tool feedrate (<unit>/s)", 337, T::Double, 0, 10000, 3},
    {"Minimum travel feedrate (<unit>/s)", 338, T::Double, 0, 10000, 3},
    {"Junction deviation", 339, T::Double, 0, 10000, 3},
    {"X jerk", 340, T::Double, 0, 10000, 3},
    {"Y jerk", 341, T::Double, 0, 10000, 3},
    {"Z jerk", 342, T::Double, 0, 10000, 3},
};

QList<ControllerSetting> rowsOf(const Protocol &p)
{
    QList<ControllerSetting> rows;
    rows.append(ControllerSetting{}); // a stale row the layout must drop
    p.machineSettingsLayout(rows);
    return rows;
}

} // namespace

TEST(GCodeFirmwareSettings, GrblRowsAsTabulated)
{
    QList<ControllerSetting> rows;
    grblSettingsLayout(rows);
    grblSettingsLayout(rows); // built twice: the same rows, not twice as many
    ASSERT_EQ(rows.size(), 59);
    for (size_t i = 0; i < std::size(kGrblHead); ++i)
        expectRow(rows[int(i)], kGrblHead[i]);
    for (size_t i = 0; i < std::size(kGrblX); ++i)
        expectRow(rows[27 + int(i)], kGrblX[i]);
    for (size_t i = 0; i < std::size(kGrblA); ++i)
        expectRow(rows[51 + int(i)], kGrblA[i]);
    // The middle blocks follow the same pattern with their own letter.
    EXPECT_EQ(rows[35].name, QStringLiteral("Y Step pin invert ($2)"));
    EXPECT_EQ(rows[35].key, field(2, 1));
    EXPECT_EQ(rows[49].name, QStringLiteral("Z Max travel (mm) ($132)"));
    EXPECT_EQ(rows[49].key, 132);

    const ControllerSettingOptions reporting = rows[1].options;
    EXPECT_EQ(reporting, (ControllerSettingOptions{{0, "Workspace Position"}, {1, "Machine Position"}}));
}

TEST(GCodeFirmwareSettings, MarlinRowsAsTabulated)
{
    QList<ControllerSetting> rows;
    marlinSettingsLayout(rows);
    marlinSettingsLayout(rows);
    ASSERT_EQ(rows.size(), int(std::size(kMarlin)));
    for (size_t i = 0; i < std::size(kMarlin); ++i)
        expectRow(rows[int(i)], kMarlin[i]);
}

TEST(GCodeFirmwareSettings, ListChosenByClassAndFlavour)
{
    EXPECT_EQ(rowsOf(Protocol_GRBL()).size(), 59);
    EXPECT_EQ(rowsOf(Protocol_GRBL_M3()).size(), 59);
    EXPECT_EQ(rowsOf(Protocol_GRBL_LPC()).size(), 59);
    EXPECT_EQ(rowsOf(Protocol_Gerbil_STM()).size(), 59);
    EXPECT_EQ(rowsOf(Protocol_Marlin()).size(), 25);
    EXPECT_EQ(rowsOf(Protocol_LinuxCNC()).size(), 25);
    EXPECT_EQ(rowsOf(Protocol_SnapMaker()).size(), 25);
    // Only the stale row: these classes add nothing.
    EXPECT_EQ(rowsOf(Protocol_Smoothie()).size(), 1);
    EXPECT_EQ(rowsOf(Protocol_CanCam()).size(), 1);
    // The editor is offered exactly where there is a table.
    EXPECT_TRUE(Protocol_GRBL().supportsMachineSettings());
    EXPECT_TRUE(Protocol_Marlin().supportsMachineSettings());
    EXPECT_FALSE(Protocol_Smoothie().supportsMachineSettings());

    const struct
    {
        const char *flavour;
        int rows;
    } cases[] = {{"grbl", 59},       {"grbl_m3", 59},  {"grblhal", 59}, {"gerbil_stm", 1},
                 {"smoothie", 1},    {"marlin", 25},   {"linuxcnc", 1}, {"uccnc", 1},
                 {"rrf", 1},         {"masso", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flavour);
        LaserDevice device;
        device.settings.insert(QStringLiteral("GCodeFlavor"), QString::fromLatin1(c.flavour));
        Protocol_GCode_Custom custom;
        custom.setDevice(&device);
        EXPECT_EQ(rowsOf(custom).size(), c.rows);
        EXPECT_EQ(custom.supportsMachineSettings(), c.rows > 1);
        // The flavours without a list neither read nor write settings.
        if (c.rows == 1) {
            MachineSettingValues values;
            values.values.insert(110, 1000.0);
            EXPECT_FALSE(custom.readMachineSettings(values));
            EXPECT_FALSE(custom.writeMachineSettings(values));
        }
    }
}

TEST(GCodeFirmwareSettings, GrblReportToEditorKeys)
{
    const QMap<int32_t, float> reported = {
        {0, 10.7f},   {1, 25.0f},  {26, 250.0f},  // integers, truncated
        {4, 1.0f},    {13, 0.0f},  {22, 0.9f},    // bools of the truncated value
        {10, 3.0f},   {2, 6.0f},   {23, 9.0f},    // registers and their bits
        {11, 0.01f},  {30, 1000.0f}, {34, 0.0f}, {100, 80.0f}, {143, 1.5f}, // doubles
        {-1, 5.0f},   {7, 1.0f},   {14, 1.0f},  {37, 1.0f}, {104, 1.0f}, {144, 1.0f},
        {150, 1.0f},  {1000, 1.0f}, // not shown: skipped
    };
    Values v;
    grblReportedToValues(reported, v);
    const Values want = {
        {0, 10},
        {1, 25},
        {26, 250},
        {4, true},
        {13, false},
        {22, false},
        {10, 3},
        {field(10, 0), 1}, // the two-choice row's number
        {field(10, 1), true},
        {2, 6},
        {field(2, 0), false},
        {field(2, 1), true},
        {field(2, 2), true},
        {field(2, 3), false},
        {23, 9},
        {field(23, 0), true},
        {field(23, 1), false},
        {field(23, 2), false},
        {field(23, 3), true},
        {11, double(0.01f)},
        {30, 1000.0},
        {34, 0.0},
        {100, 80.0},
        {143, 1.5},
    };
    EXPECT_EQ(v.keys(), want.keys());
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        SCOPED_TRACE(it.key());
        EXPECT_EQ(v.value(it.key()).typeId(), it.value().typeId());
        EXPECT_EQ(v.value(it.key()), it.value());
    }

    // A value no integer holds gives no entry rather than a wrapped one.
    Values huge;
    grblReportedToValues({{0, 1e20f}, {2, -1e30f}}, huge);
    EXPECT_TRUE(huge.isEmpty());
}

TEST(GCodeFirmwareSettings, GrblWriteLines)
{
    const struct
    {
        const char *what;
        Values changed;
        QList<QByteArray> lines;
    } cases[] = {
        {"one bit set on the register read", {{2, 6}, {field(2, 0), true}}, {"$2=7\n"}},
        {"one bit cleared", {{23, 15.0}, {field(23, 1), false}}, {"$23=13\n"}},
        {"register not given starts from 0", {{field(3, 2), true}}, {"$3=4\n"}},
        {"two-choice row as a number", {{10, 2}, {field(10, 0), 1}}, {"$10=3\n"}},
        {"homing before the rest", {{110, 12000.0}, {22, true}, {1, 25}},
         {"$22=1\n", "$1=25\n", "$110=12000.000000\n"}},
        {"bools as 0 and 1", {{20, false}, {21, true}}, {"$20=0\n", "$21=1\n"}},
        {"field of another register ignored", {{field(11, 0), true}}, {}},
        {"a text writes nothing", {{13, QStringLiteral("on")}}, {}},
        {"nothing changed", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(grblSettingLines(c.changed), c.lines);
    }
}

TEST(GCodeFirmwareSettings, MarlinReplyParsing)
{
    const QByteArray report = "echo:; Linear Units:\n"
                              "echo:  G21 ; Units in mm\n"
                              "echo:; Steps per unit:\n"
                              "echo: M92 X80.00 Y80.00 Z400.00 E93.00\n"
                              "echo:  M203 X500.00 Y500.00 Z5.00 ; per second\n"
                              "M201 X1000 Y1000 Z100 X1200\n" // a later X wins
                              "echo:  M204 P500.00 R500.00 T700.00\n"
                              "echo:  M205 B20000.00 S0.00 T1.00 J0.01 X10 Y10 Z0.3\n"
                              "echo:  M206 X1.5 Y-2 Z0\n"
                              "echo:  M301 P22.2 I1.08 D114\n" // not a settings command
                              "X99 Y99\n"                      // no M word
                              "M92 Xabc\n";                    // unreadable number
    Values v;
    v.insert(9999, 1);
    parseMarlinSettings(report, v);
    const Values want = {
        {1, QStringLiteral("mm")},
        {256, 80.0}, {272, 80.0}, {288, 400.0},
        {257, 500.0}, {273, 500.0}, {289, 5.0},
        {258, 1200.0}, {274, 1000.0}, {290, 100.0},
        {304, 500.0}, {305, 700.0},
        {336, 20000.0}, {337, 0.0}, {338, 1.0}, {339, double(0.01f)},
        {340, 10.0}, {341, 10.0}, {342, double(0.3f)},
        {368, 1.5}, {369, -2.0}, {370, 0.0},
    };
    EXPECT_EQ(v, want);

    const struct
    {
        QByteArray text;
        const char *unit;
    } units[] = {
        {"M92 X80\n", "unknown"},
        {"G21\nG20\n", "inch"},
        {"G20\nG21\n", "mm"},
        {"echo: G20 ; inches\nM92 X1\n", "inch"},
        {"", "unknown"},
    };
    for (const auto &u : units) {
        SCOPED_TRACE(u.text.constData());
        Values out;
        parseMarlinSettings(u.text, out);
        EXPECT_EQ(out.value(1).toString(), QString::fromLatin1(u.unit));
    }
}

TEST(GCodeFirmwareSettings, MarlinWriteCommands)
{
    Protocol_Marlin marlin;
    ASSERT_EQ(marlin.coordDecimals, 3);
    const struct
    {
        const char *what;
        Values changed;
        QList<QByteArray> lines;
    } cases[] = {
        {"X and Z steps", {{256, 80.0}, {288, 400.5}}, {"M92 X80 Z400.5\n"}},
        {"every command in order",
         {{370, 3.0}, {342, 0.3}, {336, 20000.0}, {337, 1.0}, {338, 2.0}, {339, 0.0126},
          {340, 8.0}, {341, 9.0}, {305, 700.0}, {304, 500.0}, {257, 300.0}, {258, 1000.0},
          {272, 100.0}, {1, QStringLiteral("mm")}},
         {"M92 Y100\n", "M201 X1000\n", "M203 X300\n", "M204 P500 T700\n",
          "M205 B20000 J0.013 S1 T2 X8 Y9 Z0.3\n", "M206 Z3\n"}},
        {"nothing changed", {}, {}},
        {"an unreadable value is left out", {{256, QStringLiteral("x")}, {272, 1.0}}, {"M92 Y1\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(marlinSettingCommands(marlin, c.changed), c.lines);
    }
}

TEST(GCodeFirmwareSettings, ReadWaitsForABusyProtocolThenTries)
{
    struct Busy : Protocol_GRBL
    {
        bool isBusy() const override { return true; }
    } busy;
    Protocol_GCode_Thread thread(&busy); // never started
    MachineSettingValues values;
    values.values.insert(1, 2);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(grblReadSettings(&busy, &thread, values));
    EXPECT_GE(t.elapsed(), (kSettingsReadyChecks - 1) * kSettingsReadyPollMs);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(values.values, (Values{{1, 2}})); // untouched on failure
    EXPECT_FALSE(grblReadSettings(&busy, nullptr, values));
}

// ---- end to end against the fake firmware ----

namespace {

template <typename P = Protocol_GRBL>
struct FirmwareRig
{
    explicit FirmwareRig(bool marlin = false) : fake(std::make_unique<FakeGrblPty>())
    {
        fake->grbl.marlin = marlin;
        fake->injectAsOnlyPort();
        device.homeOnStartup = false;
        device.positionTimerEnable = false;
        device.width = 400.0f;
        device.height = 300.0f;
        device.setSettingBool("AllowSettingsFetch", true);
        protocol.setDevice(&device);
    }
    ~FirmwareRig()
    {
        protocol.stopThread();
        connection.close();
        setSerialPortLister({});
    }
    bool start() { return gcodetest::connectAndWaitIdle(protocol, connection); }
    // The lines the firmware got from the first one equal to `from` on.
    QList<QByteArray> linesFrom(const QByteArray &from) const
    {
        const QList<QByteArray> all = fake->grbl.lines();
        const qsizetype at = all.lastIndexOf(from);
        return at < 0 ? QList<QByteArray>() : all.mid(at);
    }

    std::unique_ptr<FakeGrblPty> fake;
    LaserDevice device;
    Connection_Serial_Async connection;
    gcodetest::Owner<P> protocol;
};

} // namespace

TEST(GCodeFirmwareSettingsLive, GrblReadAndWrite)
{
    FirmwareRig<> rig;
    rig.fake->grbl.settings.insert(2, "6");
    rig.fake->grbl.settings.insert(22, "1");
    rig.fake->grbl.settings.insert(132, "50.000");
    ASSERT_TRUE(rig.start());

    MachineSettingValues values;
    values.values.insert(-5, 1); // replaced by the read
    ASSERT_TRUE(rig.protocol.readMachineSettings(values));
    EXPECT_FALSE(values.values.contains(-5));
    EXPECT_EQ(values.values.value(0), QVariant(10));
    EXPECT_EQ(values.values.value(2), QVariant(6));
    EXPECT_EQ(values.values.value(field(2, 1)), QVariant(true));
    EXPECT_EQ(values.values.value(field(10, 0)), QVariant(1));
    EXPECT_EQ(values.values.value(22), QVariant(true));
    EXPECT_EQ(values.values.value(110), QVariant(6000.0));
    EXPECT_EQ(values.values.value(132), QVariant(50.0));

    // What the editor hands over: the changed keys, and a changed bit's
    // register as last read.
    MachineSettingValues changed;
    changed.values = {{2, values.values.value(2)}, {field(2, 0), true},
                      {110, 12000.0}, {22, false}};
    ASSERT_TRUE(rig.protocol.writeMachineSettings(changed));
    EXPECT_EQ(rig.linesFrom("$22=0"),
              (QList<QByteArray>{"$22=0", "$2=7", "$110=12000.000000"}));
    EXPECT_EQ(rig.fake->grbl.settings.value(2), QByteArray("7"));

    // A refused line ends the write; nothing after it goes out.
    rig.fake->grbl.refuse("$2", 3);
    changed.values = {{22, true}, {2, 7}, {110, 9000.0}};
    EXPECT_FALSE(rig.protocol.writeMachineSettings(changed));
    EXPECT_EQ(rig.linesFrom("$22=1"), (QList<QByteArray>{"$22=1", "$2=7"}));
    EXPECT_EQ(rig.fake->grbl.settings.value(110), QByteArray("12000.000000"));

    // A refused report leaves the values as they were.
    rig.fake->grbl.refuse("$$", 1);
    MachineSettingValues kept;
    kept.values.insert(7, 7);
    EXPECT_FALSE(rig.protocol.readMachineSettings(kept));
    EXPECT_EQ(kept.values, (Values{{7, 7}}));
}

TEST(GCodeFirmwareSettingsLive, MarlinReadWriteAndDiagnosticCopy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct FolderGuard
    {
        QString before = appState().settingsFolder;
        ~FolderGuard() { appState().settingsFolder = before; }
    } guard;
    appState().settingsFolder = folder.path();
    const QString copy = folder.filePath(QStringLiteral("Marlin_M503_name.gcode"));
    {
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older copy that is much longer than the new one\n");
    }

    FirmwareRig<Protocol_Marlin> rig(true);
    rig.fake->grbl.setMarlinReport("echo:; Units:\r\n"
                                   "echo:  G21 ; mm\r\n"
                                   "echo:  M92 X80.00 Y81.00 Z400.00 E93.00\r\n"
                                   "echo:  M206 X1.00 Y2.00 Z3.00 ; home offset\r\n");
    ASSERT_TRUE(rig.start());

    MachineSettingValues values;
    ASSERT_TRUE(rig.protocol.readMachineSettings(values));
    EXPECT_EQ(values.values,
              (Values{{1, QStringLiteral("mm")}, {256, 80.0}, {272, 81.0}, {288, 400.0},
                      {368, 1.0}, {369, 2.0}, {370, 3.0}}));
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("echo:; Units:\n"
                                          "echo:  G21 ; mm\n"
                                          "echo:  M92 X80.00 Y81.00 Z400.00 E93.00\n"
                                          "echo:  M206 X1.00 Y2.00 Z3.00 ; home offset\n"));
    saved.close();

    // A second read parses its own answer only.
    rig.fake->grbl.setMarlinReport("echo:  M92 X70\r\n");
    ASSERT_TRUE(rig.protocol.readMachineSettings(values));
    EXPECT_EQ(values.values, (Values{{1, QStringLiteral("unknown")}, {256, 70.0}}));

    // No changed keys: only the store.
    MachineSettingValues changed;
    ASSERT_TRUE(rig.protocol.writeMachineSettings(changed));
    EXPECT_EQ(rig.linesFrom("M500"), (QList<QByteArray>{"M500"}));
    EXPECT_EQ(rig.fake->grbl.marlinStores, 1);

    changed.values = {{256, 80.0}, {288, 400.0}, {370, 2.5}};
    ASSERT_TRUE(rig.protocol.writeMachineSettings(changed));
    EXPECT_EQ(rig.linesFrom("M92 X80 Z400"),
              (QList<QByteArray>{"M92 X80 Z400", "M206 Z2.5", "M500"}));
    EXPECT_EQ(rig.fake->grbl.marlinStores, 2);

    // A refused command: the rest is not sent and nothing is stored.
    rig.fake->grbl.refuse("M203", 2);
    changed.values = {{256, 81.0}, {257, 300.0}, {368, 1.0}};
    EXPECT_FALSE(rig.protocol.writeMachineSettings(changed));
    EXPECT_EQ(rig.linesFrom("M92 X81"), (QList<QByteArray>{"M92 X81", "M203 X300"}));
    EXPECT_EQ(rig.fake->grbl.marlinStores, 2);
}

TEST(GCodeFirmwareSettingsLive, CustomMarlinFlavourReadsTheMarlinWay)
{
    FirmwareRig<Protocol_GCode_Custom> rig(true);
    rig.device.settings.insert(QStringLiteral("GCodeFlavor"), QStringLiteral("marlin"));
    rig.protocol.setDevice(&rig.device);
    ASSERT_EQ(rig.protocol.customFlavour(), 6);
    ASSERT_TRUE(rig.start());
    MachineSettingValues values;
    ASSERT_TRUE(rig.protocol.readMachineSettings(values));
    EXPECT_EQ(values.values.value(256), QVariant(80.0));
    MachineSettingValues changed;
    changed.values = {{272, 90.0}};
    ASSERT_TRUE(rig.protocol.writeMachineSettings(changed));
    EXPECT_EQ(rig.linesFrom("M92 Y90"), (QList<QByteArray>{"M92 Y90", "M500"}));
}

TEST(GCodeFirmwareSettingsLive, AMarlinCopyThatDoesNotFitKeepsTheOldCopyWholeAndTheReadGoesOn)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct FolderGuard
    {
        QString before = appState().settingsFolder;
        ~FolderGuard() { appState().settingsFolder = before; }
    } guard;
    QByteArray report = "echo:  M92 X80.00 Y81.00 Z400.00 E93.00\r\n";
    for (int i = 0; i < 12; ++i)
        report += "echo:; a comment line the firmware sends, number " + QByteArray::number(i) + "\r\n";
    const QByteArray old("an older copy, which a failed write must leave as it was\n");
    const Values expected{{1, QStringLiteral("unknown")}, {256, 80.0}, {272, 81.0}, {288, 400.0}};

    // Reads into a folder of its own; answers the copy's path.
    const auto readInto = [&](const char *name, std::optional<rlim_t> cap) {
        const QString folder = root.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkpath(folder));
        appState().settingsFolder = folder;
        const QString copy = QDir(folder).filePath(QString::fromLatin1(kMarlinDiagnosticFile));
        if (cap) {
            QFile file(copy);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            EXPECT_EQ(file.write(old), old.size());
        }
        FirmwareRig<Protocol_Marlin> rig(true);
        rig.fake->grbl.setMarlinReport(report);
        EXPECT_TRUE(rig.start());
        MachineSettingValues values;
        {
            std::optional<FileSizeLimit> limit;
            if (cap) {
                limit.emplace(*cap);
                EXPECT_TRUE(limit->active());
            }
            EXPECT_TRUE(rig.protocol.readMachineSettings(values));
        }
        EXPECT_EQ(values.values, expected);
        return copy;
    };
    const qint64 size = QFileInfo(readInto("room", std::nullopt)).size();
    ASSERT_GT(size, 301);
    for (const rlim_t cap : {rlim_t(size - 1), rlim_t(300)}) {
        SCOPED_TRACE(cap);
        const QString copy = readInto(cap == 300 ? "small" : "under", cap);
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        EXPECT_EQ(QDir(QFileInfo(copy).absolutePath())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QString::fromLatin1(kMarlinDiagnosticFile)});
    }
}
