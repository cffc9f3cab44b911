// The discovery probes against scripted serial peers on pseudo-terminals
// and against fake DSP and galvo protocols.

#include "CoreGui/laser/identify/deviceprobes.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "CoreGui/laser/protocol.h"
#include "fakes/identify/scriptedpeer.h"

#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct GCodeCase
{
    const char *name;
    int familyCode;
    std::function<void(ScriptedPeer &)> script;
    // Checks the probe's answer, the found list and the bytes the host sent.
    std::function<void(bool, const QList<DiscoveredDevice> &, const QByteArray &)> check;
};

const QByteArray kGrbl11 = "Grbl 1.1f ['$' for help]\r\n";

// Runs every case on its own terminal at the same time: each probe spends
// seconds in its fixed read windows.
void runCases(const QList<GCodeCase> &cases)
{
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    QList<SerialPortRecord> records;
    for (const GCodeCase &c : cases) {
        auto peer = std::make_unique<ScriptedPeer>();
        c.script(*peer);
        peer->start();
        records.append(peer->record());
        peers.push_back(std::move(peer));
    }
    setSerialPortLister([records] { return records; });
    std::vector<bool> results(cases.size());
    std::vector<QList<DiscoveredDevice>> lists(cases.size());
    // Qt threads: the serial port's notifiers need one.
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < cases.size(); ++i) {
        threads.emplace_back(QThread::create([&, i] {
            DeviceProbes probes(lists[i]);
            // A busy machine can hold a peer's reply back past the real
            // per-line time-outs; each line may take its whole window.
            probes.lineMs = 1000;
            probes.statusReadMs = DeviceProbes::kStatusWindowMs;
            probes.configReadMs = 1000;
            results[i] = probes.probeGCodePort(peers[i]->portName(), cases[i].familyCode, 7);
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();
    setSerialPortLister({});
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        cases[i].check(results[i], lists[i], peers[i]->received());
    }
}

TEST(DeviceProbes, GCodePortsAreIdentifiedFromBannersAndReplies)
{
    const QList<GCodeCase> cases = {
        {"GRBL 1.1 with build options and travels", 0,
         [](ScriptedPeer &p) {
             p.banner = kGrbl11;
             p.on("", "ok\r\n");
             p.on("$i", "[VER:1.1f.20170801:]\r\n[OPT:V,15,128]\r\nok\r\n");
             p.on("$c", "[MSG:Enabled]\r\nok\r\n");
             p.on("$$", "$0=10 (step pulse, usec)\r\n$10=1\r\n$22=0\r\n$30=1000\r\n$32=1\r\n"
                        "$110=6000.000\r\n$111=9000.000\r\n$120=500\r\n$121=400\r\n"
                        "$130=400.000\r\n$131=300.000\r\n$xx=5\r\n$5\r\nok\r\n");
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &sent) {
             EXPECT_TRUE(added);
             ASSERT_EQ(found.size(), 1);
             const DiscoveredDevice &d = found[0];
             EXPECT_EQ(d.typeName, "GRBL");
             EXPECT_EQ(d.description, "GRBL");
             EXPECT_EQ(d.width, 400.0f);
             EXPECT_EQ(d.height, 300.0f);
             EXPECT_EQ(d.baudRate, 115200);
             EXPECT_EQ(d.sValueMax, 1000);
             EXPECT_EQ(d.statusReportMask, 1);
             EXPECT_EQ(d.laserMode, 1);
             EXPECT_FALSE(d.homingEnabled);
             EXPECT_FALSE(d.enableDTR);
             EXPECT_TRUE(d.perMinuteSpeeds);
             EXPECT_FLOAT_EQ(d.simSettings.maxSpeedX, 100.0f);
             EXPECT_FLOAT_EQ(d.simSettings.maxSpeedY, 150.0f);
             EXPECT_FLOAT_EQ(d.simSettings.rapidSpeed, 125.0f);
             EXPECT_EQ(d.simSettings.maxAccelX, 500.0f);
             EXPECT_EQ(d.simSettings.scanAccelY, 400.0f);
             EXPECT_EQ(sent, QByteArray("\n$i\n$c\n$c\n$$\n"));
         }},
        {"no build options: not added", 0,
         [](ScriptedPeer &p) {
             p.banner = kGrbl11;
             p.on("$i", "[VER:1.1f.20170801:]\r\nok\r\n");
             p.on("$$", "$130=400\r\nok\r\n");
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &) {
             EXPECT_FALSE(added);
             EXPECT_TRUE(found.isEmpty());
         }},
        {"MKS DLC32 on 1.1 without build options; $0 with a comment", 4,
         [](ScriptedPeer &p) {
             p.on("$i", "[VER:1.1h.20220101:]\r\n[MSG:Using machine:MKS DLC32]\r\nok\r\n");
             p.on("$$", "$0=10 (step pulse)\r\n$110=15000\r\n$111=15000\r\nok\r\n");
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &sent) {
             EXPECT_TRUE(added);
             ASSERT_EQ(found.size(), 1);
             EXPECT_EQ(found[0].width, 10.0f);
             EXPECT_EQ(found[0].height, 10.0f);
             EXPECT_FALSE(found[0].perMinuteSpeeds);
             EXPECT_EQ(found[0].sValueMax, 255);
             EXPECT_EQ(found[0].laserMode, -1);
             EXPECT_TRUE(found[0].homingEnabled);
             EXPECT_FALSE(sent.contains("$c")); // check mode is skipped
         }},
        {"Ortur model name mapping", 0,
         [](ScriptedPeer &p) {
             p.banner = "GrblHAL 1.1f ['$' or '$HELP' for help]\r\n";
             p.on("$i", "[MODEL:Ortur Laser Master 2 Pro]\r\n[OPT:V,35,1024]\r\nok\r\n");
             p.on("$$", "$110=15000\r\n$111=15000\r\nok\r\n");
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &sent) {
             EXPECT_TRUE(added);
             ASSERT_EQ(found.size(), 1);
             EXPECT_EQ(found[0].description, "Ortur LM2 Pro");
             EXPECT_TRUE(found[0].perMinuteSpeeds);
             EXPECT_EQ(found[0].settings.value("MirrorY").toBool(true), false);
             EXPECT_EQ(found[0].settings.value("Settings").toObject().value("LaserFire_Power").toDouble(), 2.0);
             EXPECT_FALSE(sent.contains("$c"));
         }},
        {"garbage-only port", 0,
         [](ScriptedPeer &p) {
             p.banner = QByteArray("\x01\x02\xff\xfe\r\n", 6);
             p.on("", QByteArray("\x03\x90\r\n", 4));
             p.on("$i", QByteArray("\x80\x81\x82\r\n", 5));
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &sent) {
             EXPECT_FALSE(added);
             EXPECT_TRUE(found.isEmpty());
             EXPECT_FALSE(sent.contains("$$")); // gave up after "$i"
         }},
        {"xTool D1Pro", 5,
         [](ScriptedPeer &p) {
             p.on("M100", "M100 xTool D1Pro\r\nok\r\n");
             p.on("$$", "$110=6000\r\nok\r\n$111=6000\r\n");
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &sent) {
             EXPECT_TRUE(added);
             ASSERT_EQ(found.size(), 1);
             const DiscoveredDevice &d = found[0];
             EXPECT_EQ(d.typeName, "GRBL");
             EXPECT_EQ(d.description, "xTool D1Pro");
             EXPECT_EQ(d.width, 432.0f);
             EXPECT_EQ(d.height, 406.0f);
             EXPECT_EQ(d.baudRate, 230400);
             EXPECT_TRUE(d.enableDTR);
             const QJsonArray ri = d.settings.value("ReverseIntervals").toArray();
             ASSERT_EQ(ri.size(), 5);
             EXPECT_EQ(ri[0].toObject().value("LineShift").toDouble(), double(0.06f));
             EXPECT_EQ(ri[4].toObject().value("Speed").toDouble(), 400.0);
             EXPECT_EQ(d.settings.value("ProcessOffsetX").toDouble(), -16.0);
             EXPECT_TRUE(d.settings.value("MirrorY").toBool());
             EXPECT_EQ(d.settings.value("Settings").toObject().value("StartGCode").toString(), "M106 S0");
             // "ok" does not end the settings read of an xTool.
             EXPECT_FLOAT_EQ(d.simSettings.maxSpeedY, 100.0f);
             EXPECT_EQ(sent, QByteArray("M17\nM100\n$i\r\n$$\n"));
         }},
        {"Grbl-Orvix skips check mode", 0,
         [](ScriptedPeer &p) {
             p.banner = kGrbl11;
             p.on("$i", "Grbl-Orvix 1.0\r\n[OPT:V,15,128]\r\nok\r\n");
             p.on("$$", "ok\r\n");
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &sent) {
             EXPECT_TRUE(added);
             ASSERT_EQ(found.size(), 1);
             EXPECT_EQ(found[0].typeName, "Orvix");
             EXPECT_EQ(found[0].baudRate, 0);
             EXPECT_FALSE(sent.contains("$c"));
         }},
        {"STM32 port without a banner is Gerbil-STM", 3,
         [](ScriptedPeer &p) { p.on("$i", "[OPT:V,15,128]\r\nok\r\n"); },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &) {
             EXPECT_TRUE(added);
             ASSERT_EQ(found.size(), 1);
             EXPECT_EQ(found[0].typeName, "Gerbil-STM");
             EXPECT_EQ(found[0].baudRate, 0);
             EXPECT_TRUE(found[0].enableDTR);
         }},
        {"silent port", 0, [](ScriptedPeer &) {},
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &sent) {
             EXPECT_FALSE(added);
             EXPECT_TRUE(found.isEmpty());
             EXPECT_EQ(sent, QByteArray("\n$i\n"));
         }},
        {"Smoothieware with its configured bed", 2,
         [](ScriptedPeer &p) {
             p.banner = "Smoothie\r\n";
             p.on("?", "<Idle|MPos:0.0,0.0,0.0|WPos:0,0,0>\r\n");
             p.on("cat sd/config.txt", "# bed\r\nalpha_max\t\t 400  # x travel\r\nbeta_max 250\r\n"
                                       "gamma_max 40\r\n");
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &sent) {
             EXPECT_TRUE(added);
             ASSERT_EQ(found.size(), 1);
             EXPECT_EQ(found[0].typeName, "Smoothieware");
             EXPECT_EQ(found[0].description, "Smoothieware");
             EXPECT_EQ(found[0].width, 400.0f);
             EXPECT_EQ(found[0].height, 250.0f);
             EXPECT_EQ(found[0].baudRate, 0);
             EXPECT_EQ(sent, QByteArray("?\ncat sd/config.txt\n"));
         }},
        {"Faelite Pro by its machine type", 2,
         [](ScriptedPeer &p) {
             p.on("?", "<Idle|MTYP:FPRO|MPos:0,0,0>\r\n");
             p.on("cat sd/config.txt", "alpha_max 300\r\nbeta_max 200\r\n");
         },
         [](bool added, const QList<DiscoveredDevice> &found, const QByteArray &) {
             EXPECT_TRUE(added);
             ASSERT_EQ(found.size(), 1);
             EXPECT_EQ(found[0].typeName, "Faelite Pro");
             EXPECT_EQ(found[0].width, 510.0f);
             EXPECT_EQ(found[0].height, 320.0f);
         }},
    };
    runCases(cases);
}

// ---- DSP and galvo probes ----

struct FakeTypedConnection : Connection_None
{
    explicit FakeTypedConnection(int id) : id(id) {}
    int connectionType() const override { return id; }
    int id;
};

struct FakeProbeProtocol : Protocol
{
    bool initOk = true;
    bool connected = false;
    bool *destroyed = nullptr;
    Connection *given = nullptr;
    ~FakeProbeProtocol() override
    {
        if (destroyed)
            *destroyed = true;
    }
    bool isConnected() const override { return connected; }
    bool readSimParams(SimSettings &s) override
    {
        s.maxSpeedX = 77.0f;
        return true;
    }
    void setConnection(Connection *c) override { given = c; }
    bool init() override { return initOk; }
    QString name() const override { return QStringLiteral("Fake"); }
    bool position(float &, float &, std::optional<float> &, std::optional<float> &) override { return false; }
    bool JogXY(float, float, float, float, int) override { return false; }
    bool JogZ(float, float, float, int) override { return false; }
    QString machineFileType() const override { return {}; }
    QStringList machineFileFilter() const override { return {}; }
    bool home(float) override { return false; }
    int sendJobData(const QByteArray &, bool, bool) override { return -1; }
    bool GenerateCuts(CutPlan &, JobOptions &, QByteArray &, bool) override { return false; }
};

struct DspCase
{
    const char *name;
    const char *kind; // "jcz", "tvk", "ruida", "topwisdom", "trocen"
    bool initOk;
    bool connected;
    bool added;
    const char *description;
    int connectionType;
};

TEST(DeviceProbes, DspAndGalvoProbesAddOrRefuseRecords)
{
    const DspCase cases[] = {
        {"JCZ that never connects", "jcz", true, false, true, "JCZFiber (Unknown)", 5},
        {"JCZ LMC4", "jcz", true, true, true, "JCZFiber (LMC4)", 5},
        {"JCZ whose connect fails", "jcz", false, false, false, nullptr, 0},
        {"TVK", "tvk", true, false, true, "TVKFiber", 10},
        {"Ruida that does not connect", "ruida", true, false, false, nullptr, 0},
        {"Ruida over FTDI", "ruida", true, true, true, "Ruida RDC6445G", 1},
        {"TopWisdom over USB", "topwisdom", true, true, true, "TopWisdom TL-410C", 5},
        {"Trocen", "trocen", true, true, true, "Trocen-AWC", 5},
    };
    for (const DspCase &c : cases) {
        SCOPED_TRACE(c.name);
        QList<DiscoveredDevice> found;
        DeviceProbes probes(found);
        probes.connectWaitMs = 60;
        bool destroyed = false, bedQueried = false;
        FakeProbeProtocol *made = nullptr;
        auto make = [&]() -> Protocol * {
            made = new FakeProbeProtocol;
            made->initOk = c.initOk;
            made->connected = c.connected;
            made->destroyed = &destroyed;
            return made;
        };
        probes.factory.createTVK = probes.factory.createJCZ = probes.factory.createRuida =
            probes.factory.createTopWisdom = probes.factory.createTrocen = make;
        probes.factory.createConnection = [](int id) -> Connection * { return new FakeTypedConnection(id); };
        probes.factory.boardType = [](Protocol *) { return 4; };
        probes.factory.modelName = [](Protocol *) { return QStringLiteral("RDC6445G"); };
        probes.factory.bedSize = [](Protocol *, float &w, float &h) { w = 600.0f, h = 400.0f; };
        probes.factory.readBedSize = [&](Protocol *) { return bedQueried = true; };

        const QString kind = QLatin1String(c.kind);
        bool added = false;
        if (kind == "jcz")
            added = probes.probeJCZFiber("<1|2>");
        else if (kind == "tvk")
            added = probes.probeTVKFiber();
        else if (kind == "ruida")
            added = probes.probeRuida("ftdi0", true);
        else if (kind == "topwisdom")
            added = probes.probeTopWisdom("<3|4>", "TL-410C", true);
        else
            added = probes.probeTrocen("<5|6>");

        EXPECT_EQ(added, c.added);
        EXPECT_TRUE(destroyed);
        ASSERT_EQ(found.size(), c.added ? 1 : 0);
        if (!c.added)
            continue;
        const DiscoveredDevice &d = found[0];
        EXPECT_EQ(d.description, QLatin1String(c.description));
        EXPECT_EQ(d.connectionType, c.connectionType);
        EXPECT_EQ(d.baudRate, 0);
        EXPECT_EQ(d.simSettings.maxSpeedX, 77.0f);
        const bool galvo = kind == "jcz" || kind == "tvk";
        EXPECT_EQ(d.isGalvo, galvo);
        EXPECT_EQ(d.isDSP, !galvo);
        if (galvo) {
            EXPECT_EQ(d.width, 110.0f);
            EXPECT_EQ(d.height, 110.0f);
            EXPECT_TRUE(d.port.isEmpty());
        } else {
            EXPECT_EQ(d.width, 600.0f);
        }
        if (kind == "trocen") {
            EXPECT_TRUE(bedQueried);
            EXPECT_TRUE(d.port.isEmpty());
        }
        if (kind == "ruida") {
            EXPECT_EQ(d.port, "ftdi0");
        }
    }
}

} // namespace
