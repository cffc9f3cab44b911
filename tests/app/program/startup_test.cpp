#include "app/program/startup.h"

#include "CoreGui/laser/protocol_stubs.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "model/document/laserdevice.h"
#include "model/document/machinelink.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/variabletextformat.h"
#include "platform/vantormutex.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// argv for the calls under test; the strings live as long as the object.
struct Args {
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    explicit Args(std::initializer_list<const char *> items)
    {
        for (const char *s : items)
            storage.emplace_back(s);
        for (auto &s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return int(storage.size()); }
    char **data() { return argv.data(); }
};

} // namespace

TEST(StartArguments, DebugAndForceNewFlags)
{
    const struct {
        std::initializer_list<const char *> args;
        bool debug, forceNew;
    } cases[] = {
        {{"Vantor"}, false, false},
        {{"Vantor", "-d"}, true, false},
        {{"Vantor", "file.lbrn", "--forcenew"}, false, true},
        {{"Vantor", "--forcenew", "-d", "x"}, true, true},
        {{"Vantor", "-D", "--ForceNew", "--forcenew=1"}, false, false},
        // The program path itself is never read as an option.
        {{"-d"}, false, false},
    };
    for (const auto &c : cases) {
        Args a(c.args);
        const StartOptions o = parseStartArguments(a.argc(), a.data());
        EXPECT_EQ(o.debugLog, c.debug) << a.storage.back().constData();
        EXPECT_EQ(o.forceNew, c.forceNew) << a.storage.back().constData();
    }
}

TEST(StartSettings, DefaultsAndStoredValues)
{
    QTemporaryDir dir;
    StartupSettings s = readStartupSettings(dir.path());
    EXPECT_TRUE(s.reuseSingleInstance);
    EXPECT_TRUE(s.vendorKey.isEmpty());
    QFile ini(dir.path() + "/startup.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nReuseSingleInstance=false\nVendorKey=Peonix\n");
    ini.close();
    s = readStartupSettings(dir.path());
    EXPECT_FALSE(s.reuseSingleInstance);
    EXPECT_EQ(s.vendorKey, "Peonix");
}

TEST(HandOver, DatagramCarriesTheAbsolutePathInUtf8)
{
    EXPECT_EQ(handOverDatagram("/abs/pl\u00e4n.lbrn"), QByteArray("LOADFILE:/abs/pl\xc3\xa4n.lbrn"));
    EXPECT_EQ(handOverDatagram("rel/dir/../a.svg"),
              QByteArray("LOADFILE:") + (QDir::currentPath() + "/rel/a.svg").toUtf8());
    EXPECT_EQ(handOverDatagram(QString()), QByteArray("LOADFILE:"));
}

TEST(HandOver, NothingIsSentWithoutFileDebugFirstOrRunningInstance)
{
    QTemporaryDir dir;
    VantorMutex held(instanceMutexName(), dir.path());
    VantorMutex other(instanceMutexName(), dir.path());
    ASSERT_TRUE(held.create());
    Args none({"Vantor"});
    EXPECT_FALSE(sendToRunningInstance(none.argc(), none.data(), other));
    Args debugFirst({"Vantor", "-d", "file.lbrn"});
    EXPECT_FALSE(sendToRunningInstance(debugFirst.argc(), debugFirst.data(), other));
    held.release();
    Args file({"Vantor", "file.lbrn"});
    EXPECT_FALSE(sendToRunningInstance(file.argc(), file.data(), other));
}

TEST(ProgramTitle, ProductAndVersion)
{
    EXPECT_EQ(programTitle(), "Vantor 2.0.02");
    EXPECT_EQ(instanceMutexName(), "VantorMutex");
    EXPECT_TRUE(isFirstInstance());
}

namespace {

// A galvo protocol that keeps one cylinder correction.
class GalvoProtocol : public PlaceholderProtocol
{
public:
    GalvoProtocol() : PlaceholderProtocol(QStringLiteral("Galvo")) {}
    bool isGalvo() const override { return true; }
    bool cylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus, bool &convex) override
    {
        enabled = true;
        axis = 1;
        diameter = 40.0f;
        focus = 90.0f;
        convex = false;
        return true;
    }
};

} // namespace

// The test main installs them as the entry does; each hook must reach the
// object the upper layer owns at the moment of the call.
TEST(LayerServices, HooksReachTheCurrentDocumentProtocolAndRegistries)
{
    AppState &state = appState();
    ASSERT_EQ(state.document, nullptr);
    ASSERT_EQ(state.protocol, nullptr);
    EXPECT_EQ(currentShapeHost(), nullptr);
    EXPECT_EQ(activeMachineLink(), nullptr);

    ProjectDocument doc;
    state.document = &doc;
    EXPECT_EQ(currentShapeHost(), static_cast<ShapeHost *>(&doc));
    state.document = nullptr;

    GalvoProtocol protocol;
    state.protocol = &protocol;
    MachineLink *link = activeMachineLink();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isGalvo());
    EXPECT_TRUE(link->supportsCylinderCorrection());
    bool enabled = false, convex = true;
    int32_t axis = 0;
    float diameter = 0.0f, focus = 0.0f;
    EXPECT_TRUE(link->getCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(diameter, 40.0f);
    state.protocol = nullptr;
    EXPECT_EQ(activeMachineLink(), nullptr);
    // A link kept past the switch answers as no protocol, never as the old one.
    EXPECT_FALSE(link->isGalvo());
    EXPECT_FALSE(link->getCylinderCorrection(enabled, axis, diameter, focus, convex));

    const DeviceRegistryLookups &lookups = deviceRegistryLookups();
    ASSERT_TRUE(lookups.connectionTypeId && lookups.connectionTypeKey && lookups.deviceTypeIcon);
    int id = -1;
    EXPECT_TRUE(lookups.connectionTypeId(QStringLiteral("TCP"), id));
    EXPECT_EQ(id, 3);
    EXPECT_FALSE(lookups.connectionTypeId(QStringLiteral("tcp"), id));
    QString key;
    EXPECT_TRUE(lookups.connectionTypeKey(10, key));
    EXPECT_EQ(key, QStringLiteral("None"));
    EXPECT_FALSE(lookups.connectionTypeKey(6, key));
    EXPECT_EQ(lookups.deviceTypeIcon(QStringLiteral("GRBL")), QStringLiteral(":/res/icons/grbl_logo.png"));
    EXPECT_TRUE(lookups.deviceTypeIcon(QStringLiteral("No Such Type")).isEmpty());

    LaserDevice device;
    device.displayName = QStringLiteral("Bench Laser");
    state.device = &device;
    EXPECT_EQ(formatCutSettingText(QStringLiteral("L0,5"), nullptr), QStringLiteral("Bench"));
    state.device = nullptr;
    EXPECT_EQ(formatCutSettingText(QStringLiteral("L"), nullptr), QString());
}
