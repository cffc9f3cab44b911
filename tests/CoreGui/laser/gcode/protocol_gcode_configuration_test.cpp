// The GRBL kinds' machine configuration: the "$$" travels checked against
// the bed, the Z travel and homing switch kept on the device, the custom
// flavours' share of it, and the step in the connect sequence against the
// fake firmware on a pseudo-terminal.

#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/debuglog.h"
#include "fakes/fakegrbl.h"
#include "fakes/recordingconnection.h"
#include "model/document/laserdevice.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QMutex>

namespace {

// Collects posted messages. The mutex is needed because in the live test the stream thread may
// post while the test thread reads.
struct Messages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int level) override
    {
        QMutexLocker lock(&mutex);
        posted.append({text, level});
    }
    // Hands out a copy made under the lock, so the caller can compare it without holding the
    // mutex.
    QList<std::pair<QString, int>> copy()
    {
        QMutexLocker lock(&mutex);
        return posted;
    }
    QMutex mutex;
    QList<std::pair<QString, int>> posted;
};

// An owner and a thread that never runs: the test hands the thread the
// report lines a controller would send.
template <typename P>
struct Configured
{
    explicit Configured(const QByteArray &flavour = {})
    {
        // Start values that make a change visible: a Z of 7 and homing switched on are what a test
        // finds again when a report leaves them alone.
        device.width = 400.0f;
        device.height = 300.0f;
        device.depth = 7.0f;
        device.controllerHomingEnabled = true;
        if (!flavour.isEmpty())
            device.settings.insert(QStringLiteral("GCodeFlavor"), QString::fromLatin1(flavour));
        protocol.setDevice(&device);
        protocol.msgCallback = &messages;
        connection.setOpen(true);
        thread = protocol.createStreamThread();
        thread->connection = &connection;
        protocol.streamThread = thread; // the protocol deletes it
    }
    void report(const QList<QByteArray> &lines)
    {
        for (const QByteArray &line : lines)
            thread->classifyReply(line, false, false);
    }

    // Members are destroyed in reverse order, so the protocol goes first and takes the thread with
    // it while the connection, the messages and the device that they point to still exist. Keep
    // the protocol declared after those three; the thread pointer owns nothing.
    LaserDevice device;
    Messages messages;
    RecordingConnection connection;
    P protocol;
    Protocol_GCode_Thread *thread = nullptr;
};

using Posts = QList<std::pair<QString, int>>;
const Posts kMismatch = {{QStringLiteral("Machine size mismatch"), -3}};

} // namespace

TEST(GCodeConfiguration, TravelsAndHomingFromTheReport)
{
    // The bed is 400 x 300. Travels are rounded before the comparison, so 399.6 and 300.4 fit,
    // whereas the Z travel keeps its fraction. With swapped output $130 is held against the
    // height. Without $132 the size check does not run, so even 500 x 500 raises no mismatch.
    const struct
    {
        const char *what;
        QList<QByteArray> report;
        bool swapXY;
        bool mismatch;
        float depth;
        bool homing;
        Posts posts;
    } cases[] = {
        {"matching bed", {"$130=400.000", "$131=300.000", "$132=50.000", "$22=1"}, false, false,
         50.0f, true, {}},
        {"travels rounded to whole mm", {"$130=399.600", "$131=300.400", "$132=45.5"}, false,
         false, 45.5f, true, {}},
        {"wider travel", {"$130=410", "$131=300", "$132=50"}, false, true, 50.0f, true, kMismatch},
        {"swapped output", {"$130=300", "$131=400", "$132=60"}, true, false, 60.0f, true, {}},
        {"no $132: no check, Z kept", {"$130=500", "$131=500", "$22=1"}, false, false, 7.0f,
         true, {}},
        {"homing off", {"$22=0"}, false, false, 7.0f, false, {}},
        {"homing absent: kept", {"$110=6000"}, false, false, 7.0f, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Configured<Protocol_GRBL> rig;
        // Set before the report is parsed, because the comparison of the travels depends on it.
        rig.device.setSettingBool("SwapXYOutput", c.swapXY);
        ASSERT_TRUE(rig.protocol.readsMachineConfiguration());
        rig.report(c.report);
        rig.protocol.parseMachineConfiguration();
        EXPECT_EQ(rig.protocol.machineSizeMismatch, c.mismatch);
        EXPECT_EQ(rig.device.depth, c.depth);
        EXPECT_EQ(rig.device.controllerHomingEnabled, c.homing);
        EXPECT_EQ(rig.messages.copy(), c.posts);
    }

    // The check keeps what it compared.
    Configured<Protocol_GRBL> rig;
    rig.report({"$130=410.2", "$131=299.7", "$132=50"});
    rig.protocol.parseMachineConfiguration();
    EXPECT_EQ(rig.protocol.machineTravelX, 410.0f);
    EXPECT_EQ(rig.protocol.machineTravelY, 300.0f);
    EXPECT_EQ(rig.protocol.machineBedWidth, 400.0f);
}

TEST(GCodeConfiguration, CustomFlavoursClearTheMismatchFirst)
{
    const struct
    {
        const char *flavour;
        bool reads;
        bool mismatch; // after a report that does not fit the bed
        float depth;
    } cases[] = {
        {"grbl", true, true, 50.0f},
        {"grblhal", true, true, 50.0f},
        {"marlin", true, false, 7.0f}, // read, but only the flag goes
        {"smoothie", false, false, 7.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flavour);
        Configured<Protocol_GCode_Custom> rig(c.flavour);
        EXPECT_EQ(rig.protocol.readsMachineConfiguration(), c.reads);
        // A flag raised beforehand shows the clearing itself: for the last two flavours it must
        // drop although their report is not applied.
        rig.protocol.machineSizeMismatch = true; // left from before
        rig.report({"$130=410", "$131=300", "$132=50", "$22=0"});
        rig.protocol.parseMachineConfiguration();
        EXPECT_EQ(rig.protocol.machineSizeMismatch, c.mismatch);
        EXPECT_EQ(rig.device.depth, c.depth);
        // The depth tells whether the report was applied. If it was, Z is 50 and $22=0 has
        // switched homing off; if not, both keep their start values of 7 and true.
        EXPECT_EQ(rig.device.controllerHomingEnabled, c.depth == 7.0f);
    }
}

TEST(GCodeConfiguration, WithoutAThreadOnlyLogs)
{
    // A Qt message handler is a plain function pointer, so the lambda cannot capture. A static
    // list is reachable without a capture, and it is cleared because it would survive a repeated
    // run.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged.append(text); });
    // The debug flag and the handler are process-wide. Both are saved and put back before the
    // expectations, so that a failure cannot leave them changed.
    const bool wasLogging = debugLogFlag.load();
    debugLogFlag = true;

    LaserDevice device;
    device.controllerHomingEnabled = true;
    Protocol_GRBL grbl;
    grbl.setDevice(&device);
    grbl.parseMachineConfiguration();
    // Called directly without a protocol, it logs the same line as the call above, which has a
    // protocol but no thread. Hence two equal entries.
    Protocol_GRBL::applyMachineConfiguration(nullptr);

    debugLogFlag = wasLogging;
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, QStringList({"Can't Parse Machine Configuration: No Protocol",
                                   "Can't Parse Machine Configuration: No Protocol"}));
    EXPECT_TRUE(device.controllerHomingEnabled);
}

TEST(GCodeConfigurationLive, ConnectChecksTheBedAndKeepsZAndHoming)
{
    FakeGrblPty fake;
    // 500 against a bed width of 400 is the mismatch looked for; Z 42 and homing on should end up
    // on the device.
    fake.grbl.settings.insert(130, "500.000");
    fake.grbl.settings.insert(131, "300.000");
    fake.grbl.settings.insert(132, "42.000");
    fake.grbl.settings.insert(22, "1");
    fake.injectAsOnlyPort();

    LaserDevice device;
    device.homeOnStartup = false;
    device.positionTimerEnable = false;
    device.width = 400.0f;
    device.height = 300.0f;
    device.setSettingBool("AllowSettingsFetch", true);
    Messages messages;
    Connection_Serial_Async connection;
    {
        Protocol_GRBL protocol;
        protocol.setDevice(&device);
        protocol.msgCallback = &messages;
        protocol.setConnection(&connection);
        ASSERT_TRUE(protocol.init());
        // The thread writes the fields checked below during its connect sequence, so they may be
        // read only after it has passed the configuration step.
        EXPECT_TRUE(pollUntil([&] { return protocol.streamThread->initStep >= 3; }, kHangMs));
        EXPECT_TRUE(protocol.machineSizeMismatch);
        EXPECT_EQ(device.depth, 42.0f);
        EXPECT_TRUE(device.controllerHomingEnabled);
        EXPECT_TRUE(messages.copy().contains(kMismatch.front()));
        protocol.msgCallback = nullptr;
    }
    connection.close();
    setSerialPortLister({});
}
