// Construction values, device settings, type checks, answers and the
// registry's factories of the G-code family.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <memory>

namespace {

struct ConstructionRow
{
    const char *type;
    float sMax;
    int buffer;
    int baud;
    int variablePower;
    bool omitZero;
    bool suppressMotion;
    float skipWhiteSpeed;
    bool homeOnConnect;
    int sDecimals;
};

const ConstructionRow kRows[] = {
    {"GRBL", 1000, 127, 115200, 1, false, false, 0, true, 1},
    {"GRBL-LPC", 1000, 512, 115200, 1, true, true, 0, true, 1},
    {"GRBL-M3 (1.1e or earlier)", 255, 127, 115200, 0, false, false, 0, true, 1},
    {"Gerbil-STM", 1000, 250, 115200, 1, false, false, 0, true, 1},
    {"Marlin", 255, 127, 250000, 1, false, false, 100, false, 1},
    {"LinuxCNC", 1.0f, 127, 250000, 1, false, false, 100, false, 1},
    {"SnapMaker", 255, 127, 250000, 1, false, false, 100, false, 1},
    {"Smoothieware", 1.0f, 248, 115200, 1, false, false, 0, true, 3},
    {"CanCam", 1.0f, 127, 115200, 0, false, false, 0, true, 1},
    {"Custom GCode", 1000, 128, 115200, 1, false, false, 0, true, 1},
};

std::unique_ptr<Protocol_GCode_Base> make(const char *type)
{
    Protocol *p = ProtocolDescriptor::createProtocol(QString::fromLatin1(type));
    auto *g = dynamic_cast<Protocol_GCode_Base *>(p);
    if (!g)
        delete p;
    return std::unique_ptr<Protocol_GCode_Base>(g);
}

void expectConstruction(const Protocol_GCode_Base &p, const ConstructionRow &r)
{
    EXPECT_FLOAT_EQ(p.sMax, r.sMax) << r.type;
    EXPECT_EQ(p.targetBufferSize, r.buffer) << r.type;
    EXPECT_EQ(p.baudRateSetting, r.baud) << r.type;
    EXPECT_EQ(p.variablePowerMode, r.variablePower) << r.type;
    EXPECT_EQ(p.omitLeadingZero, r.omitZero) << r.type;
    EXPECT_EQ(p.suppressRepeatedMotion, r.suppressMotion) << r.type;
    EXPECT_FLOAT_EQ(p.skipWhiteSpeed, r.skipWhiteSpeed) << r.type;
    EXPECT_EQ(p.homeOnConnect.load(), r.homeOnConnect) << r.type;
    EXPECT_EQ(p.sDecimals, r.sDecimals) << r.type;
    EXPECT_EQ(p.coordDecimals, 3) << r.type;
    EXPECT_EQ(p.clusterMax, 8) << r.type;
    EXPECT_EQ(p.rotaryLetter, 'Y') << r.type;
    EXPECT_FLOAT_EQ(p.rotaryCircumference, 100.0f) << r.type;
    EXPECT_FLOAT_EQ(p.jobTimeEstimate.load(), -1.0f) << r.type;
    EXPECT_EQ(p.transferModeSetting, 0) << r.type;
    EXPECT_EQ(p.transferMode(), 1) << r.type;
    EXPECT_TRUE(p.isStreamed()) << r.type;
}

TEST(GCodeFamily, FactoriesMakeTheRealClassesWithTheirConstructionValues)
{
    for (const ConstructionRow &r : kRows) {
        auto p = make(r.type);
        ASSERT_TRUE(p) << r.type;
        EXPECT_EQ(p->name(), QString::fromLatin1(r.type));
        EXPECT_TRUE(p->isGCodeDialect());
        EXPECT_FALSE(p->supportsAutoPort());
        EXPECT_TRUE(p->hasZAxis());
        expectConstruction(*p, r);

        LaserDevice device;
        device.homeOnStartup = r.homeOnConnect;
        p->setDevice(&device);
        p->loadDeviceSettings();
        // The load resets "SkipWhiteSpeed" to 0 before reading it, so the
        // Marlin family's construction value does not survive a device
        // without the key.
        ConstructionRow loaded = r;
        loaded.skipWhiteSpeed = 0.0f;
        // The custom loader reads a missing "VariableLaserPower" as false.
        if (QLatin1String(r.type) == QLatin1String("Custom GCode"))
            loaded.variablePower = 0;
        expectConstruction(*p, loaded);
        p->device = nullptr;
    }
}

TEST(GCodeFamily, TrackingFieldsAndFlavourFields)
{
    Protocol_GRBL grbl;
    EXPECT_DOUBLE_EQ(grbl.lastZ, 100.0);
    EXPECT_FLOAT_EQ(grbl.lastFeed, 1.0f);
    EXPECT_FLOAT_EQ(grbl.lastPower, -1.0f);
    EXPECT_EQ(grbl.motionState, 0);
    Protocol_SnapMaker snap;
    EXPECT_TRUE(snap.marlinUseM3);
    EXPECT_TRUE(snap.snapmakerOutput);
    Protocol_Smoothie smoothie;
    EXPECT_FLOAT_EQ(smoothie.fireStroke, 0.01f);
    Protocol_GCode_Custom custom;
    EXPECT_EQ(custom.commentStart, QLatin1Char(';'));
    EXPECT_TRUE(custom.commentEnd.isNull());
    EXPECT_TRUE(custom.verboseOutput);
    EXPECT_TRUE(custom.supportsG53 && custom.outputToolChange && custom.abortVacOff &&
                custom.abortCoolantOff);
    EXPECT_FALSE(custom.suppressComments || custom.saveSingleFile || custom.hasCoolant);
    EXPECT_TRUE(custom.enableUserFinish);
    EXPECT_EQ(custom.customFlavour(), 1);
}

TEST(GCodeFamily, SettingsScaleAndResets)
{
    LaserDevice device;
    // No "S_Scale": each flavour keeps its own full-power S value; Smoothie
    // stays at 1 even when the key says otherwise.
    {
        Protocol_GRBL grbl;
        grbl.setDevice(&device);
        grbl.loadDeviceSettings();
        EXPECT_FLOAT_EQ(grbl.sMax, 1000.0f);
        Protocol_GRBL_M3 m3;
        m3.setDevice(&device);
        m3.loadDeviceSettings();
        EXPECT_FLOAT_EQ(m3.sMax, 255.0f);
        device.settings[QStringLiteral("S_Scale")] = 500.0;
        Protocol_Smoothie smoothie;
        smoothie.setDevice(&device);
        smoothie.loadDeviceSettings();
        EXPECT_FLOAT_EQ(smoothie.sMax, 1.0f);
        grbl.loadDeviceSettings();
        EXPECT_FLOAT_EQ(grbl.sMax, 500.0f);
        grbl.device = m3.device = smoothie.device = nullptr;
    }

    Protocol_GRBL p;
    device.settings = QJsonObject{{"SkipWhiteFlag", true},       {"SkipWhiteSpeed", 0.0},
                                  {"OptimizeZ", true},           {"ForceSValueOutput", true},
                                  {"TransferMode", true},        {"SmoothieClustering", true},
                                  {"GCodeClustering", false},    {"UserOriginX", "12"}};
    p.setDevice(&device);
    p.loadDeviceSettings();
    EXPECT_TRUE(p.skipWhiteRapid);
    EXPECT_TRUE(p.optimizeZ);
    EXPECT_TRUE(p.forceSValue);
    EXPECT_EQ(p.transferModeSetting, 0); // a boolean is not a number
    EXPECT_FALSE(p.clustering);          // the second key wins
    EXPECT_FLOAT_EQ(p.userOriginX, 0.0f); // a string is not a number

    device.settings = QJsonObject{{"SmoothieClustering", true}, {"TransferMode", 2}};
    p.loadDeviceSettings();
    EXPECT_FALSE(p.optimizeZ);   // reset before reading
    EXPECT_TRUE(p.forceSValue);  // no reset: keeps its value
    EXPECT_FALSE(p.skipWhite);
    EXPECT_TRUE(p.clustering);
    EXPECT_EQ(p.transferModeSetting, 1);
    p.device = nullptr;
}

TEST(GCodeFamily, MarlinKeysThenHomeOff)
{
    LaserDevice device;
    device.homeOnStartup = true;
    device.settings = QJsonObject{{"MarlinToolIndex", 2}, {"MarlinUseM3", true}};
    Protocol_Marlin marlin;
    marlin.setDevice(&device);
    marlin.loadDeviceSettings();
    EXPECT_EQ(marlin.marlinToolIndex, 2);
    EXPECT_TRUE(marlin.marlinUseM3);
    EXPECT_FALSE(marlin.marlinInlinePower);
    EXPECT_FALSE(marlin.homeOnConnect);
    device.settings = QJsonObject{};
    marlin.loadDeviceSettings();
    EXPECT_EQ(marlin.marlinToolIndex, 0);
    EXPECT_FALSE(marlin.marlinUseM3);
    marlin.device = nullptr;

    Protocol_GRBL grbl;
    device.homeOnStartup = false;
    grbl.setDevice(&device);
    grbl.loadDeviceSettings();
    EXPECT_FALSE(grbl.homeOnConnect);
    grbl.device = nullptr;
}

TEST(GCodeFamily, OutputAxes)
{
    Protocol_GRBL p;
    p.setOutputAxes(1, true);
    EXPECT_EQ(p.xLetter, 'Y');
    EXPECT_EQ(p.yLetter, 'X');
    EXPECT_FLOAT_EQ(p.axisSign, -1.0f);
    p.setOutputAxes(0, false);
    EXPECT_EQ(p.xLetter, 'X');
    EXPECT_EQ(p.yLetter, 'Y');
    EXPECT_FLOAT_EQ(p.axisSign, 1.0f);
}

TEST(GCodeFamily, TypeChecksThroughTheMetaObject)
{
    Protocol_Marlin marlin;
    EXPECT_TRUE(marlin.inherits("Protocol_GCode_Base"));
    EXPECT_TRUE(marlin.inherits("Protocol_GCode"));
    EXPECT_TRUE(marlin.inherits("Protocol"));
    Protocol_GCode_Custom custom;
    EXPECT_TRUE(custom.inherits("Protocol_GCode_Base"));
    EXPECT_FALSE(custom.inherits("Protocol_GCode"));
}

TEST(GCodeFamily, CustomFlavourSelection)
{
    LaserDevice device;
    Protocol_GCode_Custom custom;
    custom.setDevice(&device);
    EXPECT_EQ(custom.customFlavour(), 1); // default "grbl"
    device.settings = QJsonObject{{"GCodeFlavor", "smoothie"}};
    custom.setDevice(&device);
    custom.loadDeviceSettings();
    EXPECT_EQ(custom.customFlavour(), 5);
    EXPECT_EQ(custom.settings->flavour, 5);
    EXPECT_EQ(custom.settings->powerDecimals, 3);
    EXPECT_FALSE(custom.isGrblFlavour());
    device.settings = QJsonObject{{"GCodeFlavor", "no such flavour"}};
    custom.loadDeviceSettings();
    EXPECT_EQ(custom.customFlavour(), 0);
    EXPECT_EQ(custom.settings->coordDecimals, 3);
    EXPECT_EQ(custom.settings->powerDecimals, 1);
    EXPECT_EQ(gcodeFlavorKeyForId(10), QStringLiteral("masso"));
    EXPECT_EQ(gcodeFlavorNameForId(9), QStringLiteral("Duet / RRF"));
    EXPECT_TRUE(gcodeFlavorKeyForId(0).isEmpty());
    EXPECT_TRUE(gcodeFlavorNameForId(11).isEmpty());

    // The stand-in profiles do not allow communication: the connection is
    // only stored, never started.
    EXPECT_FALSE(custom.allowsCommunication());
    custom.device = nullptr;
}

TEST(GCodeFamily, Answers)
{
    Protocol_GRBL grbl;
    Protocol_GRBL_M3 m3;
    Protocol_Gerbil_STM gerbil;
    Protocol_Marlin marlin;
    Protocol_LinuxCNC linuxcnc;
    Protocol_SnapMaker snap;
    Protocol_Smoothie smoothie;
    Protocol_CanCam cancam;

    EXPECT_TRUE(grbl.endsWithM2() && smoothie.endsWithM2() && cancam.endsWithM2());
    EXPECT_FALSE(marlin.endsWithM2() || linuxcnc.endsWithM2() || snap.endsWithM2());
    EXPECT_FALSE(grbl.dwellInMilliseconds() || m3.dwellInMilliseconds() ||
                 smoothie.dwellInMilliseconds());
    EXPECT_TRUE(gerbil.dwellInMilliseconds() && marlin.dwellInMilliseconds() &&
                cancam.dwellInMilliseconds());
    EXPECT_TRUE(grbl.acceptsAxis(2));
    EXPECT_FALSE(grbl.acceptsAxis(3));
    EXPECT_TRUE(grbl.isSoftLimitError(QStringLiteral("error:15 soft limit")));
    EXPECT_FALSE(grbl.isSoftLimitError(QStringLiteral("ERROR:15")));
    EXPECT_TRUE(snap.supportsRotaryAxis(1) && snap.supportsRotaryAxis(4));
    EXPECT_FALSE(snap.supportsRotaryAxis(2) || snap.supportsRotaryAxis(3));
    EXPECT_TRUE(grbl.offersJogCommandOption() && gerbil.offersJogCommandOption());
    EXPECT_FALSE(m3.offersJogCommandOption() || marlin.offersJogCommandOption());
    EXPECT_FALSE(linuxcnc.allowsCommunication());
    EXPECT_TRUE(grbl.isGrblController() && cancam.supportsSValueScale());
    EXPECT_FALSE(smoothie.supportsSValueScale());
    EXPECT_TRUE(grbl.focusCommand().isEmpty());
    EXPECT_FALSE(grbl.requestStatusReport());

    const QMap<int, double> settings{{100, 80.0}, {102, 400.0}, {110, 5000.0}};
    const QMap<char, int> axes = grbl.axisSettingNumbers(settings);
    EXPECT_EQ(axes, (QMap<char, int>{{'X', 100}, {'Z', 102}}));

    Protocol_GCode_Custom custom;
    QByteArray out;
    EXPECT_TRUE(custom.appendG53Prefix(out));
    EXPECT_EQ(out, "G53");

    // Without a thread every reading says so.
    EXPECT_FALSE(grbl.isConnected() || grbl.isBusy() || grbl.isPaused());
    EXPECT_FLOAT_EQ(grbl.jobProgress(), -1.0f);
    EXPECT_FLOAT_EQ(grbl.remainingJobTime(), -1.0f);
    // Without a connection there is nothing to start.
    EXPECT_FALSE(grbl.init());
}

struct RecordingMessages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int kind) override { posted.append({text, kind}); }
    QList<QPair<QString, int>> posted;
};

TEST(GCodeFamily, DeviceWritesAndSizeCheck)
{
    Protocol_GRBL grbl;
    EXPECT_FALSE(grbl.setRotarySettings(true, 1, 100, 50));
    EXPECT_FALSE(grbl.setAuxiliaryMode(true));
    LaserDevice device;
    grbl.setDevice(&device);
    EXPECT_TRUE(grbl.setRotarySettings(true, 3, 360.0f, 50.0f));
    bool on = false;
    int32_t axis = 0;
    EXPECT_TRUE(device.getSettingBool("rotaryMode", on) && on);
    EXPECT_TRUE(device.getSettingInt("rotaryAxis", axis) && axis == 3);
    grbl.setSValueScale(800.0f);
    grbl.setBaudRate(57600);
    float scale = 0;
    EXPECT_TRUE(device.getSettingFloat("S_Scale", scale) && scale == 800.0f);
    EXPECT_EQ(grbl.baudRate(), 57600);

    RecordingMessages messages;
    grbl.msgCallback = &messages;
    float reportedW = -1.0f, reportedH = -1.0f;
    grbl.checkMachineSize(400.2f, 300.0f, 400.0f, 300.4f);
    EXPECT_FALSE(grbl.machineSizeMismatch);
    EXPECT_FALSE(grbl.reportedMachineSize(reportedW, reportedH));
    device.settings[QStringLiteral("SwapXYOutput")] = true;
    grbl.checkMachineSize(400.0f, 300.0f, 400.0f, 300.0f);
    EXPECT_TRUE(grbl.machineSizeMismatch);
    // The window's question gets the travels in the device's axis order.
    ASSERT_TRUE(grbl.reportedMachineSize(reportedW, reportedH));
    EXPECT_EQ(reportedW, 300.0f);
    EXPECT_EQ(reportedH, 400.0f);
    ASSERT_EQ(messages.posted.size(), 1);
    EXPECT_EQ(messages.posted[0].first, QStringLiteral("Machine size mismatch"));
    EXPECT_EQ(messages.posted[0].second, -3);
    grbl.device = nullptr;
}

} // namespace
