// The DSP device types: factory defaults, connection set-up per connection
// type, device settings, the Ruida model table, ports, USB ids and the
// capability answers.

#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/connection_udp.h"
#include "CoreGui/laser/connection/connection_tcprelay.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "fakes/usb/fakeftdi.h"
#include "fakes/usb/fakelibusb.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <memory>

namespace {

template <class P>
std::unique_ptr<P> made(Protocol *(*factory)())
{
    std::unique_ptr<Protocol> p(factory());
    auto *typed = qobject_cast<P *>(p.get());
    EXPECT_NE(typed, nullptr);
    p.release();
    return std::unique_ptr<P>(typed);
}

constexpr uint32_t packed(uint16_t vendor, uint16_t product) { return uint32_t(vendor) << 16 | product; }

} // namespace

TEST(DspFamily, RegistryMakesTheRealClasses)
{
    const struct
    {
        const char *type;
        const char *name;
    } rows[] = {{"Ruida", "Ruida"}, {"TopWisdom", "TopWisdom"}, {"Trocen-AWC", "Trocen-AWC"}};
    for (const auto &r : rows) {
        const ProtocolDescriptor *d = ProtocolDescriptor::findByName(QString::fromLatin1(r.type));
        ASSERT_NE(d, nullptr) << r.type;
        std::unique_ptr<Protocol> p(d->factory());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name(), QString::fromLatin1(r.name));
        EXPECT_TRUE(p->inherits("Protocol"));
    }
}

TEST(DspFamily, FactoriesSetTheFieldDefaults)
{
    auto r = made<Protocol_Ruida>(&createProtocol_Ruida);
    EXPECT_EQ(r->localUdpPort, 40200);
    EXPECT_EQ(r->remoteUdpPort, 50200);
    EXPECT_EQ(r->bedWidth, 0.0f);
    EXPECT_EQ(r->bedHeight, 0.0f);
    EXPECT_EQ(r->progressMaximum, 0);
    EXPECT_TRUE(r->detectionNeeded);
    EXPECT_FALSE(r->controllerFound);
    EXPECT_FALSE(r->inTransfer);
    EXPECT_EQ(r->scrambleValue, 0x88);
    EXPECT_EQ(r->ackByte, 0xC6);
    EXPECT_EQ(r->candidateIndex, 0);
    EXPECT_EQ(r->networkTimeoutMs, 5000);
    EXPECT_EQ(r->progress, -1.0f);
    EXPECT_EQ(r->jobProgress(), -1.0f);
    EXPECT_EQ(r->model, RDC644XG);
    EXPECT_EQ(r->controllerModelNumber(), 5);
    EXPECT_TRUE(r->modelTag.isEmpty());
    EXPECT_EQ(r->laserMask, 1);
    EXPECT_TRUE(r->combinedXYMove);
    EXPECT_EQ(r->jobStartDelay, 0.0f);
    EXPECT_EQ(r->jobEndDelay, 0.0f);
    EXPECT_FALSE(r->enableZ);
    EXPECT_TRUE(r->relativeZOnly);
    EXPECT_FALSE(r->optimizeZ);
    EXPECT_FALSE(r->enableU);
    EXPECT_FALSE(r->varnakPolar);
    EXPECT_TRUE(r->frameBoundsCheck);
    EXPECT_FALSE(r->laser2Enabled);

    topwisdomScrambleTable().defaultValue = 0x3C;
    trocenScrambleTable().defaultValue = 0x5A;
    auto t = made<Protocol_Topwisdom>(&createProtocol_Topwisdom);
    auto c = made<Protocol_Trocen>(&createProtocol_Trocen);
    topwisdomScrambleTable().defaultValue = 0;
    trocenScrambleTable().defaultValue = 0;

    EXPECT_EQ(t->scrambleValue, 0x3C);
    EXPECT_EQ(t->scrambleValue16, 0x3C3C);
    EXPECT_EQ(t->replyHeaderLength, 0);
    EXPECT_EQ(t->fixedTimeoutMs, 5000);
    EXPECT_TRUE(t->detectionNeeded);
    EXPECT_FALSE(t->controllerFound);
    EXPECT_EQ(t->candidateIndex, 0);
    EXPECT_EQ(t->progress, -1.0f);
    EXPECT_FALSE(t->enableZ);
    EXPECT_TRUE(t->relativeZOnly);
    EXPECT_FALSE(t->optimizeZ);
    EXPECT_EQ(t->machineSignature, 0);

    EXPECT_EQ(c->localUdpPort, 2031);
    EXPECT_EQ(c->remoteUdpPort, 2027);
    EXPECT_EQ(c->scrambleValue, 0x5A);
    EXPECT_EQ(c->scrambleValue16, 0x5A5A);
    EXPECT_EQ(c->replyHeaderLength, 4);
    EXPECT_EQ(c->networkTimeoutMs, 6000);
    EXPECT_TRUE(c->detectionNeeded);
    EXPECT_FALSE(c->newFirmware);
    EXPECT_FALSE(c->laser2Enabled);
    EXPECT_EQ(c->progress, -1.0f);
}

TEST(DspFamily, PortsAndUsbIds)
{
    Protocol_Ruida r;
    Protocol_Topwisdom t;
    Protocol_Trocen c;
    quint16 local = 1, remote = 1, tcp = 1;
    EXPECT_TRUE(r.networkPorts(local, remote));
    EXPECT_EQ(local, 40200);
    EXPECT_EQ(remote, 50200);
    EXPECT_TRUE(c.networkPorts(local, remote));
    EXPECT_EQ(local, 2031);
    EXPECT_EQ(remote, 2027);
    EXPECT_FALSE(t.networkPorts(local, remote));

    EXPECT_TRUE(r.GetTCPPort(tcp));
    EXPECT_EQ(tcp, 50200);
    EXPECT_TRUE(t.GetTCPPort(tcp));
    EXPECT_EQ(tcp, 222);
    EXPECT_FALSE(c.GetTCPPort(tcp));

    QList<quint32> ids{7};
    EXPECT_TRUE(r.usbIds(ids));
    EXPECT_EQ(ids, (QList<quint32>{7, packed(0x0403, 0x6001), packed(0x0525, 0xA4A7)}));
    ids.clear();
    EXPECT_TRUE(t.usbIds(ids));
    EXPECT_EQ(ids, (QList<quint32>{packed(0x0403, 0x6001), packed(0x1FC9, 0x201E)}));
    ids.clear();
    EXPECT_TRUE(c.usbIds(ids));
    EXPECT_EQ(ids, (QList<quint32>{packed(0x1FC9, 0x0085), packed(0x1FC9, 0x0083)}));
}

TEST(DspFamily, SetConnectionPreparesEachConnectionType)
{
    fakes::FakeLibusb usbBus;
    fakes::FakeFtdi ftdiBus;
    const QList<uint32_t> ruidaIds{packed(1027, 24577), packed(1317, 42151)};
    const QList<uint32_t> ftdiIds{packed(1027, 24577)};

    // Ruida: serial and FTDI get the list when they have none, and the serial
    // parameters always.
    {
        Protocol_Ruida r;
        Connection_Serial_Sync port;
        port.baudRate = 9600;
        r.detectionNeeded = false;
        r.setConnection(&port);
        EXPECT_EQ(r.connection, &port);
        EXPECT_EQ(port.baudRate, 115200);
        EXPECT_TRUE(port.hardwareFlow);
        EXPECT_TRUE(port.enableDtr);
        EXPECT_EQ(port.allowedIds, ruidaIds);
        EXPECT_TRUE(r.detectionNeeded);

        Connection_Serial_Sync kept;
        kept.setAllowedDevices("22336:1155");
        r.setConnection(&kept);
        EXPECT_EQ(kept.allowedIds, QList<uint32_t>{packed(1155, 22336)});
        EXPECT_EQ(kept.baudRate, 115200);
        EXPECT_TRUE(kept.hardwareFlow);

        Connection_CDM ftdi;
        r.setConnection(&ftdi);
        EXPECT_EQ(ftdi.allowedIds, ruidaIds);
        Connection_CDM keptFtdi;
        keptFtdi.setAllowedDevices("5:6");
        r.setConnection(&keptFtdi);
        EXPECT_EQ(keptFtdi.allowedIds, QList<uint32_t>{packed(6, 5)});

        // UDP and the bridge are left alone.
        Connection_UDP udp;
        Connection_TCP_Relay relay;
        for (Connection *c : {static_cast<Connection *>(&udp), static_cast<Connection *>(&relay)}) {
            r.detectionNeeded = false;
            r.setConnection(c);
            EXPECT_EQ(r.connection, c);
            EXPECT_FALSE(r.detectionNeeded);
        }
        r.setConnection(nullptr);
        EXPECT_EQ(r.connection, nullptr);
    }

    // TopWisdom: 19200 serial, the libusb ids and endpoints.
    {
        Protocol_Topwisdom t;
        Connection_Serial_Sync port;
        t.detectionNeeded = false;
        t.setConnection(&port);
        EXPECT_EQ(port.baudRate, 19200);
        EXPECT_TRUE(port.hardwareFlow);
        EXPECT_TRUE(port.enableDtr);
        EXPECT_EQ(port.allowedIds, ftdiIds);
        EXPECT_TRUE(t.detectionNeeded);
        Connection_LibUSB usbLink;
        t.setConnection(&usbLink);
        EXPECT_EQ(usbLink.allowedIds, QList<uint32_t>{packed(8137, 8222)});
        EXPECT_EQ(usbLink.outEndpoint, 0x02);
        EXPECT_EQ(usbLink.inEndpoint, 0x82);
        EXPECT_EQ(t.replyHeaderLength, 0);
    }

    // Trocen: the header length stays 4 only over UDP.
    {
        Protocol_Trocen c;
        Connection_UDP udp;
        c.detectionNeeded = false;
        c.setConnection(&udp);
        EXPECT_EQ(c.replyHeaderLength, 4);
        EXPECT_FALSE(c.detectionNeeded);

        Connection_LibUSB usbLink;
        c.setConnection(&usbLink);
        EXPECT_EQ(c.replyHeaderLength, 0);
        EXPECT_TRUE(c.detectionNeeded);
        EXPECT_EQ(usbLink.allowedIds, (QList<uint32_t>{packed(8137, 133), packed(8137, 131)}));
        EXPECT_EQ(usbLink.outEndpoint, 0x01);

        Connection_Serial_Sync port;
        port.baudRate = 57600;
        c.setConnection(&udp);
        EXPECT_EQ(c.replyHeaderLength, 4);
        c.setConnection(&port);
        EXPECT_EQ(port.baudRate, 57600);
        EXPECT_TRUE(port.hardwareFlow);
        EXPECT_TRUE(port.enableDtr);
        EXPECT_EQ(port.allowedIds, ftdiIds);
        EXPECT_EQ(c.replyHeaderLength, 0);

        // The FTDI link gets the adapter's id whatever it had.
        Connection_CDM ftdi;
        ftdi.setAllowedDevices("5:6");
        c.setConnection(&ftdi);
        EXPECT_EQ(ftdi.allowedIds, ftdiIds);
    }
}

TEST(DspFamily, LoadDeviceSettings)
{
    // A missing "NetworkTimeout" is written back with the default.
    {
        LaserDevice d;
        d.settings = QJsonObject{{"EnableZ", true}, {"RelativeZOnly", false}, {"OptimizeZ", true},
                                 {"VarnakPolar", true}, {"FrameBoundsCheck", false},
                                 {"EnableU", "yes"}, {"Laser2Enabled", true},
                                 {"JobStartDelay", 1.5}, {"JobEndDelay", 2.0}};
        Protocol_Ruida r;
        r.setDevice(&d);
        r.loadDeviceSettings();
        EXPECT_TRUE(r.enableZ);
        EXPECT_FALSE(r.relativeZOnly);
        EXPECT_TRUE(r.optimizeZ);
        EXPECT_TRUE(r.varnakPolar);
        EXPECT_FALSE(r.frameBoundsCheck);
        EXPECT_FALSE(r.enableU); // wrong type: kept
        EXPECT_TRUE(r.laser2Enabled);
        EXPECT_EQ(r.laserOutputMode(), 3);
        EXPECT_EQ(r.jobStartDelay, 1.5f);
        EXPECT_EQ(r.jobEndDelay, 2.0f);
        EXPECT_EQ(d.settings.value("NetworkTimeout").toInt(-1), 5000);

        // One-laser models never keep laser 2.
        r.model = RDC5121;
        r.loadDeviceSettings();
        EXPECT_FALSE(r.laser2Enabled);
        EXPECT_EQ(r.laserOutputMode(), 1);

        d.settings["NetworkTimeout"] = 750;
        r.loadDeviceSettings();
        EXPECT_EQ(r.networkTimeoutMs, 750);
    }
    {
        LaserDevice d;
        Protocol_Trocen c;
        c.setDevice(&d);
        c.loadDeviceSettings();
        EXPECT_EQ(d.settings.value("NetworkTimeout").toInt(-1), 6000);
        EXPECT_EQ(c.laserOutputMode(), 1);
        d.settings["Laser2Enabled"] = true;
        c.loadDeviceSettings();
        EXPECT_EQ(c.laserOutputMode(), 3);
    }
    {
        LaserDevice d;
        d.settings = QJsonObject{{"MachineSignature", 0x12345}, {"EnableZ", true}};
        Protocol_Topwisdom t;
        t.setDevice(&d);
        t.loadDeviceSettings();
        EXPECT_EQ(t.machineSignature, 0x2345);
        EXPECT_TRUE(t.enableZ);
        EXPECT_FALSE(d.settings.contains("NetworkTimeout"));
        d.settings.remove("MachineSignature");
        t.loadDeviceSettings();
        EXPECT_EQ(t.machineSignature, 0);
    }
    // Without a device nothing happens.
    Protocol_Ruida r;
    r.loadDeviceSettings();
    EXPECT_EQ(r.networkTimeoutMs, 5000);
}

TEST(DspFamily, RuidaModelTable)
{
    Protocol_Ruida r;
    const QStringList names = r.controllerModels();
    EXPECT_EQ(names, (QStringList{"Auto", "KT332N", "R5-DSP", "RDC5121", "RDC6332G", "RDC6442G",
                                  "RDC6442G-LY", "RDC6442G-LY-1G", "RDC6442S", "RDC6445G",
                                  "RDC6445G-AHHS", "RDC6445H", "RDC6445S", "RDC6640_Y-Cloud",
                                  "RDC8445S", "RDLC220", "RDLC320", "RDLC420", "RDV6332G",
                                  "RDV6332M"}));
    const int codes[] = {5, 17, 10, 12, 3, 5, 6, 7, 8, 13, 18, 16, 15, 14, 19, 0, 1, 2, 3, 4};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(ruidaModelTable().value(names[i]).code, codes[i]) << names[i].toStdString();
    EXPECT_TRUE(Protocol_Topwisdom().controllerModels().isEmpty());
    EXPECT_TRUE(Protocol_Trocen().controllerModels().isEmpty());

    const char *const modelNames[] = {
        "RDLC220", "RDLC320", "RDLC420", "RDC6332G", "RDC6332M", "RDC644XG", "RDC644XG-LY",
        "RDC644XG-LY-1Gb", "RDC644XS", "RDV644XG", "R5-DSP", "RDC658XG", "RDC5121", "RDC6445G",
        "RDC6640_Y-Cloud", "RDC6445S", "RDC6445H", "KT332N", "RDC6445G-AEON", "RDC8445S"};
    for (int code = 0; code < kRuidaModelCount; ++code)
        EXPECT_EQ(ruidaModelName(code), QString::fromLatin1(modelNames[code]));
    EXPECT_TRUE(ruidaModelName(20).isEmpty());
    EXPECT_EQ(ruidaAckByte(0x88), 0xC6);
    EXPECT_EQ(ruidaAckByte(0x4C), 0x02);
    EXPECT_EQ(ruidaAckByte(0xB2), 0x00); // wraps at 256
}

TEST(DspFamily, RuidaAnswersByModel)
{
    // Lasers, U axis, rotary set-up, rotary axis and units, per model code.
    Protocol_Ruida r;
    for (int code = 0; code < kRuidaModelCount; ++code) {
        r.model = code;
        const int lasers = code == 11 ? 6 : (code == 2 || code == 12 || code == 14 || code == 17) ? 1 : 2;
        EXPECT_EQ(r.laserCount(), lasers) << code;
        EXPECT_EQ(r.supportsUAxis(), code != 1 && code != 17) << code;
        EXPECT_EQ(r.supportsUAxisControls(), code != 1 && code != 17) << code;
        EXPECT_EQ(r.supportsRotary(), code != 1) << code;
        const int axis = (code == 6 || code == 7) ? 3 : 1;
        for (int a = 0; a <= 4; ++a) {
            EXPECT_EQ(r.supportsRotaryAxis(a), a == axis) << code << " " << a;
            EXPECT_EQ(r.rotaryAxisUnits(a), a == axis ? 2 : 0) << code << " " << a;
        }
        r.laser2Enabled = true;
        EXPECT_EQ(r.laserOutputMode(), lasers == 1 ? 1 : 3);
        r.laser2Enabled = false;
        EXPECT_EQ(r.laserOutputMode(), 1);
    }
    Protocol_Topwisdom t;
    Protocol_Trocen c;
    for (int a = 0; a <= 4; ++a) {
        EXPECT_EQ(t.rotaryAxisUnits(a), a == 1 ? 2 : 0);
        EXPECT_EQ(c.rotaryAxisUnits(a), a == 1 ? 2 : 0);
    }
    EXPECT_EQ(t.laserCount(), 1);
    EXPECT_EQ(c.laserCount(), 2);
    EXPECT_EQ(t.laserOutputMode(), 1);
}

TEST(DspFamily, CapabilityTable)
{
    Protocol_Ruida r;
    Protocol_Topwisdom t;
    Protocol_Trocen c;
    struct Row
    {
        const char *what;
        bool (*ask)(const Protocol &);
        bool ruida, topwisdom, trocen;
    };
    const Row rows[] = {
        {"machine settings", [](const Protocol &p) { return p.supportsMachineSettings(); }, true, true, true},
        {"controller info", [](const Protocol &p) { return p.supportsControllerInfo(); }, true, false, false},
        {"jog Z", [](const Protocol &p) { return p.supportsJogZ(); }, true, true, false},
        {"jog A", [](const Protocol &p) { return p.supportsJogA(); }, true, true, false},
        {"jog X", [](const Protocol &p) { return p.supportsJogX(); }, true, true, true},
        {"jog Y", [](const Protocol &p) { return p.supportsJogY(); }, true, true, true},
        {"continuous XY", [](const Protocol &p) { return p.supportsDiagonalJog(); }, true, true, true},
        {"continuous Z", [](const Protocol &p) { return p.supportsJogStepA(); }, true, true, true},
        {"continuous A", [](const Protocol &p) { return p.supportsJogStepB(); }, true, true, false},
        {"Z axis", [](const Protocol &p) { return p.hasZAxis(); }, true, false, false},
        {"job start delay", [](const Protocol &p) { return p.supportsJobStartDelay(); }, true, false, false},
        {"job end delay", [](const Protocol &p) { return p.supportsJobEndDelay(); }, true, false, false},
        {"frame bounds check", [](const Protocol &p) { return p.supportsFrameBoundsCheck(); }, true, false, false},
        {"network timeout", [](const Protocol &p) { return p.supportsNetworkTimeout(); }, true, false, true},
        {"negative Z", [](const Protocol &p) { return p.supportsNegativeZ(); }, false, true, true},
        {"continuous frame", [](const Protocol &p) { return p.supportsContinuousFrame(); }, true, true, true},
        {"bounds check", [](const Protocol &p) { return p.supportsBoundsCheck(); }, true, true, true},
        {"controller files", [](const Protocol &p) { return p.supportsControllerFiles(); }, true, true, true},
        {"files by index", [](const Protocol &p) { return p.filesAddressedByIndex(); }, true, true, true},
        {"file time estimate", [](const Protocol &p) { return p.supportsFileTimeEstimate(); }, true, false, false},
        {"feeder", [](const Protocol &p) { return p.supportsFeeder(); }, true, false, true},
        {"feed first", [](const Protocol &p) { return p.supportsFeedFirst(); }, true, false, false},
        {"feed pause", [](const Protocol &p) { return p.supportsFeedPause(); }, true, false, false},
        {"feed delay", [](const Protocol &p) { return p.supportsFeedDelay(); }, false, false, true},
        {"controller setting start", [](const Protocol &p) { return p.supportsStartFromControllerSetting(); }, false, false, true},
        {"rotary read-back", [](const Protocol &p) { return p.supportsRotaryReadBack(); }, true, false, false},
        {"Z jog inverted", [](const Protocol &p) { return p.zJogInverted(); }, true, false, false},
        {"flag A", [](const Protocol &p) { return p.capabilityFlagA(); }, true, false, false},
        {"flag J", [](const Protocol &p) { return p.capabilityFlagJ(); }, false, true, true},
        {"min power", [](const Protocol &p) { return p.supportsMinPower(); }, true, true, true},
        {"axis calibration", [](const Protocol &p) { return p.supportsAxisCalibration(); }, true, true, true},
        {"calibration divides", [](const Protocol &p) { return p.axisCalibrationDivides(); }, true, true, true},
        {"read sim params", [](const Protocol &p) { return p.supportsReadSimParams(); }, true, true, true},
        {"rubber-band frame", [](const Protocol &p) { return p.supportsRubberBandFrame(); }, true, true, true},
        {"rotary set-up", [](const Protocol &p) { return p.supportsRotary(); }, true, false, false},
        {"U axis", [](const Protocol &p) { return p.supportsUAxis(); }, true, false, false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.ask(r), row.ruida) << "Ruida " << row.what;
        EXPECT_EQ(row.ask(t), row.topwisdom) << "TopWisdom " << row.what;
        EXPECT_EQ(row.ask(c), row.trocen) << "Trocen " << row.what;
    }
    EXPECT_EQ(r.jogMode(), 2);
    EXPECT_EQ(t.jogMode(), 0);
    EXPECT_EQ(c.jogMode(), 0);
    EXPECT_TRUE(r.supportsStartFromModes());
    EXPECT_TRUE(t.supportsStartFromModes());
    EXPECT_FALSE(c.supportsStartFromModes());
    c.newFirmware = true;
    EXPECT_TRUE(c.supportsStartFromModes());
    // TopWisdom and Trocen have no Z to move.
    EXPECT_TRUE(t.JogZ(1, 1, 0, 0));
    EXPECT_TRUE(c.JogZ(1, 1, 0, 0));
}

TEST(DspFamily, StateAnswersFollowTheConnectionAndFlags)
{
    fakes::FakeLibusb usbBus;
    Protocol_Trocen c;
    EXPECT_FALSE(c.isConnected());
    EXPECT_FALSE(c.canSend());
    EXPECT_FALSE(c.isReady());
    Connection_LibUSB usbLink; // no device attached: stays closed
    c.setConnection(&usbLink);
    EXPECT_TRUE(c.canSend());
    EXPECT_FALSE(c.isConnected());
    fakes::FakeLibusbDevice trocen;
    trocen.vendor = 0x1FC9;
    trocen.product = 0x0083;
    usbBus.devices = {trocen};
    ASSERT_TRUE(usbLink.open(0));
    EXPECT_TRUE(c.isConnected());
    c.controllerFound = true;
    EXPECT_TRUE(c.isReady());
    c.progress = 0.25f;
    EXPECT_EQ(c.jobProgress(), 0.25f);
}
