#pragma once

// The discovery probes: each opens its own connection to one port or USB
// device, works out which controller answers, and appends a record to the
// found list. G-code ports are told apart by their banner and replies; DSP
// and galvo boards by connecting their protocol.

#include "CoreGui/laser/identify/discovereddevice.h"

#include <QList>
#include <QString>

#include <functional>

class Connection;
class Connection_Serial_Sync;
class Protocol;

// How the DSP and galvo probes make and question their protocols; the
// defaults use the device-type registry and the DSP and galvo classes, tests
// put fake protocols behind it.
struct ProbeProtocolFactory
{
    std::function<Protocol *()> createTVK;
    std::function<Protocol *()> createJCZ;
    std::function<Protocol *()> createRuida;
    std::function<Protocol *()> createTopWisdom;
    std::function<Protocol *()> createTrocen;
    // A connection of a registry type id (0 serial, 1 FTDI, 5 libusb), or null.
    std::function<Connection *(int typeId)> createConnection;
    std::function<int(Protocol *)> boardType;      // JCZ board kind, 0 unknown
    std::function<QString(Protocol *)> modelName;  // Ruida model read at connect
    std::function<void(Protocol *, float &, float &)> bedSize;
    std::function<bool(Protocol *)> readBedSize;   // Trocen bed query
};

ProbeProtocolFactory defaultProbeFactory();

// The JCZ board names by board kind; "Unknown" for any other kind.
QString jczBoardName(int kind);

class DeviceProbes
{
public:
    explicit DeviceProbes(QList<DiscoveredDevice> &found) : m_found(found) {}

    // Sets the wizard's progress value; may be empty.
    std::function<void(int)> setProgress;
    ProbeProtocolFactory factory = defaultProbeFactory();

    bool probeGCodePort(const QString &port, int familyCode, int progressValue);
    void identifyGCodeController(Connection_Serial_Sync *c, int major, int minor, const QString &port,
                                 int bannerKind, bool dtr, bool &found);
    void probeSmoothieware(Connection_Serial_Sync *c, const QString &port, bool &found);
    bool probeTVKFiber();
    bool probeJCZFiber(const QString &usbName);
    bool probeRuida(const QString &name, bool ftdi);
    bool probeTopWisdom(const QString &name, const QString &product, bool usb);
    bool probeTrocen(const QString &usbName);

    // Real time limits, kept as named values.
    static constexpr int kOpenMs = 1500;
    static constexpr int kBannerMs = 2000;
    static constexpr int kLineMs = 200;
    static constexpr int kConnectWaitMs = 3000;
    static constexpr int kConnectPollMs = 20;
    static constexpr int kPauseMs = 50;
    // The Smoothieware probe's windows for the status reply and the
    // configuration listing, each read with its own time-out.
    static constexpr int kStatusWindowMs = 1000;
    static constexpr int kStatusReadMs = 200;
    static constexpr int kConfigWindowMs = 3000;
    static constexpr int kConfigReadMs = 100;
    // The galvo probes' wait for the connected state and the G-code probe's
    // wait for a banner; tests shorten them.
    int connectWaitMs = kConnectWaitMs;
    int bannerMs = kBannerMs;
    // Each line's read time-out; tests on a loaded machine lengthen them so
    // a late reply is still read within its window.
    int lineMs = kLineMs;
    int statusReadMs = kStatusReadMs;
    int configReadMs = kConfigReadMs;

private:
    bool waitConnected(Protocol *p);
    QList<DiscoveredDevice> &m_found;
};
