// The custom flavour's built-in profiles, their inheritance, the user's
// blocks, and the custom settings loader with its write-back.

#include "CoreGui/laser/gcode/gcodesettings.h"
#include "CoreGui/laser/gcode/gcodevariables.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

// Compiles nothing itself: it emits a block from the settings as they stand, with fresh variables,
// so no values from a job can show in the text. A block that is missing gives an empty result.
QByteArray render(GCodeSettings &s, const char *key)
{
    GCodeVariables v;
    QByteArray out;
    s.emitBlock(QString::fromLatin1(key), out, v, false);
    return out;
}

// The connection values can be read straight after construction, with no flavour selected and no
// block defaults read.
TEST(GCodeProfiles, ConnectionDefaults)
{
    GCodeSettings s;
    GCodeProfileSet set(&s);
    const GCodeProfileConfig &grbl = set.config(1);
    EXPECT_TRUE(grbl.allowComms);
    EXPECT_FALSE(grbl.dwellIsMilliseconds || grbl.useHardwareFlow || grbl.enableDTR);
    EXPECT_TRUE(grbl.isTextBased);
    EXPECT_EQ(grbl.sScale, 1000.0f);
    EXPECT_EQ(grbl.baudRate, 115200);
    EXPECT_EQ(grbl.transferMode, 0);
    EXPECT_EQ(grbl.targetBufferSize, 127);
    // Flavour 4 shares the scale of flavour 1 but has its own baud rate, buffer size and dwell
    // unit.
    const GCodeProfileConfig &stm = set.config(4);
    EXPECT_EQ(stm.sScale, 1000.0f);
    EXPECT_EQ(stm.baudRate, 230400);
    EXPECT_EQ(stm.targetBufferSize, 250);
    EXPECT_TRUE(stm.dwellIsMilliseconds);
    EXPECT_EQ(set.config(2).sScale, 255.0f);
    for (int n : {3, 10}) {
        const GCodeProfileConfig &c = set.config(n);
        EXPECT_FALSE(c.allowComms || c.isTextBased || c.dwellIsMilliseconds) << n;
        // The sum checks three numbers at once, and it is 0 only if each of them is, as long as
        // none is negative.
        EXPECT_EQ(c.sScale + float(c.baudRate + c.targetBufferSize), 0.0f) << n;
    }
}

TEST(GCodeProfiles, ResolvedBlocksPerFlavour)
{
    GCodeSettings s;
    s.configure(QLatin1Char(';'), QChar(), false);
    GCodeProfileSet set(&s);
    // The block defaults have to be read before a flavour is applied; after that, each select
    // followed by applyBlocks compiles the blocks of that flavour.
    set.readBlockDefaults();

    set.select(6);
    set.applyBlocks(false);
    EXPECT_EQ(render(s, "end_cmd"), "M2\n");
    EXPECT_EQ(render(s, "home"), "G28\n");
    // The defaults hold the raw text, with {power} and {dwell} still in place, since they are
    // filled only when a block is emitted.
    EXPECT_EQ(set.selectedDefaults().value("pierce"),
              QStringLiteral("M3\nG1 F100 S{power}\nG4 P{dwell}\nG1 S0\nG0\nM5"));
    EXPECT_EQ(render(s, "get_pos"), "M114\n");

    set.select(2);
    set.applyBlocks(false);
    EXPECT_EQ(render(s, "tool_on"), "M3\n");
    // A block always ends its line, so the abort character is followed by a line end here.
    EXPECT_EQ(render(s, "abort"), "\x18\n");
    EXPECT_EQ(s.flavour, 2);
    EXPECT_TRUE(s.blocksValid);

    set.select(7);
    set.applyBlocks(false);
    EXPECT_EQ(render(s, "fire_off"), "M67 E0 Q0\n");

    // The user's empty pierce wins; a block no profile has is never compiled.
    set.select(5);
    set.userBlocks = {{"pierce", ""}, {"coolant_on", "M7"}};
    set.applyBlocks(false);
    // The empty text still has an entry, but hasBlock answers false for it. That keeps the
    // profile's own pierce from coming back.
    EXPECT_TRUE(s.blocks.contains("pierce"));
    EXPECT_FALSE(s.hasBlock("pierce"));
    EXPECT_FALSE(s.blocks.contains("coolant_on"));
    EXPECT_EQ(render(s, "air_on"), "M106\n");
    // Passing true leaves the user's blocks out, so the profile's pierce is compiled again.
    set.applyBlocks(true);
    EXPECT_TRUE(s.hasBlock("pierce"));

    for (int n : {3, 10}) {
        set.select(n);
        set.applyBlocks(false);
        // Applying a flavour without blocks must also clear those compiled for the flavour before
        // it.
        EXPECT_TRUE(s.blocks.isEmpty()) << n;
        EXPECT_TRUE(render(s, "move_cut").isEmpty()) << n;
    }
}

TEST(GCodeProfiles, DamagedAndLoopingDocuments)
{
    GCodeSettings s;
    // a inherits from itself, grbl and grbl_m3 from each other.
    const QByteArray loop = R"({"base": {"config": {"BaudRate": 9600}},
        "grbl": {"inherits": "grbl_m3", "config": {"S_Scale": 5}},
        "grbl_m3": {"inherits": "grbl", "config": {}},
        "marlin": {"inherits": "marlin", "config": {"TargetBufferSize": 7}}})";
    const QByteArray blocks = R"({"base": {"blocks": {"home": "G28", "tool_on": ["M", 3, "4"]}},
        "grbl": {"inherits": "grbl_m3", "blocks": {"home": "$H"}},
        "grbl_m3": {"inherits": "grbl"}})";
    // The two documents replace the built-in ones, with connection values in the first and blocks
    // in the second.
    GCodeProfileSet set(&s, loop, blocks);
    // The base value has to be found although the chain of grbl and grbl_m3 never reaches an end
    // by itself.
    EXPECT_EQ(set.config(1).baudRate, 9600);
    EXPECT_EQ(set.config(2).baudRate, 9600);
    EXPECT_EQ(set.config(6).targetBufferSize, 7);
    EXPECT_EQ(set.config(6).baudRate, 9600);
    set.readBlockDefaults();
    set.select(2);
    set.applyBlocks(false);
    EXPECT_EQ(render(s, "tool_on"), "M4\n"); // array members joined, numbers skipped
    // Only the presence of the block is checked, not which text the loop settles on.
    EXPECT_TRUE(s.hasBlock("home"));

    // This set shares the settings object with the one above, so the blocks already compiled there
    // are what must survive the unreadable documents.
    GCodeProfileSet broken(&s, "{ not json", "[1, 2");
    EXPECT_EQ(broken.config(1).baudRate, 0);
    broken.readBlockDefaults();
    broken.select(1);
    broken.applyBlocks(false); // no base blocks: the compiled blocks stay
    EXPECT_TRUE(s.hasBlock("home"));
}

TEST(GCodeCustomLoader, ReadsResetsAndWritesBack)
{
    LaserDevice device;
    device.settings = QJsonObject{{"CommentChars", "()"},
                                  {"SuppressComments", "yes"}, // wrong type: ignored
                                  {"AllowSettingsFetch", true},
                                  {"GCodeBlocks", QJsonObject{{"home", "G28.1"}}}};
    Protocol_GCode_Custom p;
    EXPECT_EQ(p.variablePowerMode, 1);
    p.setDevice(&device);
    // The load overwrites the starting value of 1, although the settings above name no power mode.
    EXPECT_EQ(p.variablePowerMode, 0);
    EXPECT_TRUE(p.supportsContinuousJogXY); // grbl
    EXPECT_EQ(p.settings->lineText("text"), "(text)\n");
    // The user's block from GCodeBlocks wins over the "$H" of the grbl profile.
    EXPECT_EQ(p.homeCommand(), "G28.1\n");
    EXPECT_FALSE(p.suppressComments);
    // Loading also fills in the device's settings: keys that were missing are there afterwards.
    for (const char *key :
         {"DwellIsMilliseconds", "ToolStateIsAutomatic", "CommentChars", "SuppressComments",
          "SaveSingleFile", "VerboseOutput", "VariableLaserPower", "EnableQPulse",
          "OutputToolChange", "HasATC", "HasCoolant", "HasAir", "HasVacuum", "SpindleManualCtrl",
          "AbortVacOff", "AbortCoolantOff", "HasToolLengthProbe", "SaveFileExtension",
          "SupportsG53", "AllowSettingsFetch", "Laser2_OnlyOneAtOnce"})
        EXPECT_TRUE(device.settings.contains(QLatin1String(key))) << key;
    EXPECT_TRUE(device.settings.value("Laser2_OnlyOneAtOnce").toBool());
    EXPECT_TRUE(device.settings.value("AllowSettingsFetch").toBool());
    // The text "yes" is replaced by the value in use, so the stored setting has the right type
    // from now on.
    EXPECT_EQ(device.settings.value("SuppressComments"), QJsonValue(false));
    // The jog ability belongs to the flavour and is not stored with the device, even though it is
    // true at this point.
    EXPECT_FALSE(device.settings.contains("SupportsContinuousJogXY"));

    device.settings.insert("CommentChars", "<>");
    // A direct reload picks up the changed setting without attaching the device again.
    p.loadCustomSettings();
    EXPECT_EQ(p.settings->openingChars, QStringLiteral("(*<[{"));
    device.settings.insert("CommentChars", ";");
    device.settings.insert("GCodeFlavor", "marlin");
    p.setDevice(&device);
    // A single comment character only goes in front, where the pair "()" enclosed the text.
    EXPECT_EQ(p.settings->lineText("t"), ";t\n");
    EXPECT_FALSE(p.supportsContinuousJogXY);
    EXPECT_EQ(p.laserCount(), 1); // no "alt_tool_on" text
    device.settings.insert("GCodeFlavor", "nonsense");
    // A flavour name that is not known falls back to flavour 0.
    p.setDevice(&device);
    EXPECT_EQ(p.customFlavour(), 0);
    // Detaches the protocol from the local device before the test ends.
    p.device = nullptr;
}

TEST(GCodeCustomLoader, ConnectTextAndEditedBlocks)
{
    Protocol_GCode_Custom p;
    EXPECT_TRUE(p.connectCommandText().isEmpty()); // no profile fills "on_connect"
    // Blocks can be compiled straight into the settings, with no device attached. Each line of the
    // text ends in a line break when emitted, the last one included.
    p.settings->setBlocks({{"on_connect", "$X\nG21"}}, {});
    EXPECT_EQ(p.connectCommandText(), "$X\nG21\n");
    p.settings->setBlocks({{"on_connect", ""}}, {});
    EXPECT_TRUE(p.connectCommandText().isEmpty());

    LaserDevice device;
    device.settings = QJsonObject{{"GCodeBlocks", QJsonObject{{"home", "G28.1"}}}};
    p.setDevice(&device);
    // Three edits, three outcomes: "home" equals the profile's text, so the stored "G28.1" is
    // removed; "tool_on" differs and is stored; "DwellIsMilliseconds" is not taken as a block at
    // all. One entry is left.
    p.applyEditedBlocks({{"home", "$H"}, {"tool_on", "M3"}, {"DwellIsMilliseconds", "x"}});
    const QJsonObject blocks = device.settings.value("GCodeBlocks").toObject();
    EXPECT_FALSE(blocks.contains("home")); // equal to the grbl profile's text
    EXPECT_EQ(blocks.value("tool_on").toString(), QStringLiteral("M3"));
    EXPECT_EQ(blocks.size(), 1);
    // The edits take effect at once, without another setDevice.
    EXPECT_EQ(p.toolCommand(true, true), "M3\n");
    EXPECT_EQ(p.homeCommand(), "$H\n");
    EXPECT_EQ(p.abortCommand(), "\x18\n"); // no vacuum or coolant blocks in grbl
    EXPECT_EQ(p.pauseCommand(), "!");
    p.device = nullptr;
}

} // namespace

// A flavour number the set has no record for gives record 0's values, and a
// block name no block has answers false, leaving the output alone.
TEST(GCodeProfiles, UnknownFlavourAndBlockLookUps)
{
    GCodeSettings s;
    GCodeProfileSet set(&s);
    const GCodeProfileConfig &base = set.config(0);
    for (int n : {-1, 11, 99}) {
        const GCodeProfileConfig &c = set.config(n);
        // Comparing addresses proves that the very same record comes back, not just one with equal
        // values.
        EXPECT_EQ(&c, &base) << n;
    }
    GCodeBlockList out;
    // The text is filled beforehand because an empty one could not show whether the failed look-up
    // had cleared it.
    out.sourceText = QStringLiteral("kept");
    EXPECT_FALSE(s.compiledBlock(QStringLiteral("no such block"), out));
    EXPECT_EQ(out.sourceText, QStringLiteral("kept"));
}
