#pragma once

// DSP controllers that talk in datagrams: each write is one datagram to the
// controller, each read takes one datagram from it. No worker, no buffering.

#include "CoreGui/laser/connection/connection.h"

#include <QHostAddress>
#include <QList>

#include <functional>

class QUdpSocket;

// What maxPacketSize needs to know of one network interface.
struct NetInterfaceInfo
{
    bool ethernetOrWifi = false;
    bool valid = false;
    bool up = false;
    int mtu = 0;
};

// The host's interfaces (from QNetworkInterface); tests install their own list.
void setNetInterfaceLister(std::function<QList<NetInterfaceInfo>()> lister);

// Leading zeros dropped from each dotted part: "192.168.001.010" is
// "192.168.1.10". Only the first three parts get a dot after them.
QString normalizeDottedAddress(const QString &text);

class Connection_UDP : public Connection
{
    Q_OBJECT
public:
    Connection_UDP() = default;
    ~Connection_UDP() override;

    // Closes first. Datagram controllers are reached by address only: a text
    // that is no address after normalisation makes write send nothing.
    void setHost(const QString &address);
    QHostAddress host() const { return m_host; }

    int connectionType() const override { return 2; }
    void close() override;
    int maxPacketSize() override;
    bool isOpen() override { return m_socket != nullptr; }
    bool open(int timeoutMs) override;
    void start() override;
    void closeAndDiscard() override { close(); }
    int write(const char *data, int len) override;
    // Only datagrams from the controller (host:remotePort) count; anything
    // else that reaches the port is dropped, so no other host can answer for it.
    bool read(QByteArray &buf) override;
    bool readLine(QByteArray &) override { return false; }

private:
    QUdpSocket *m_socket = nullptr;
    QHostAddress m_host;
};
