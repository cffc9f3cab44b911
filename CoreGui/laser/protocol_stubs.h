#pragma once

// Placeholder protocol classes: each device type's factory can already make
// its protocol, which keeps every base answer and refuses every machine
// operation until the real class replaces its line here.

#include "CoreGui/laser/protocol.h"

// The required operations answered as a protocol that cannot reach its
// machine: no moves, no position, jobs not accepted (2), no file type.
class PlaceholderProtocol : public Protocol
{
public:
    explicit PlaceholderProtocol(const QString &typeName) : m_name(typeName) {}

    void setConnection(Connection *c) override { connection = c; }
    bool init() override { return false; }
    QString name() const override { return m_name; }
    bool position(float &, float &, std::optional<float> &, std::optional<float> &) override { return false; }
    bool JogXY(float, float, float, float, int) override { return false; }
    bool JogZ(float, float, float, int) override { return false; }
    QString machineFileType() const override { return QString(); }
    QStringList machineFileFilter() const override { return {}; }
    bool home(float) override { return false; }
    int sendJobData(const QByteArray &, bool, bool) override { return 2; }
    bool GenerateCuts(CutPlan &, JobOptions &, QByteArray &, bool) override { return false; }

private:
    QString m_name;
};

// "No Machine": the design-only device; nothing may talk to a machine.
class Protocol_Dummy : public PlaceholderProtocol
{
public:
    Protocol_Dummy();
    ~Protocol_Dummy() override;
    bool allowsCommunication() const override { return false; }
};

#define VT_PROTOCOL_PLACEHOLDER(Class) \
    class Class : public PlaceholderProtocol \
    { \
    public: \
        Class(); \
        ~Class() override; \
    };

VT_PROTOCOL_PLACEHOLDER(Protocol_CanCam)
VT_PROTOCOL_PLACEHOLDER(Protocol_GCode_Custom)
VT_PROTOCOL_PLACEHOLDER(Protocol_Gerbil_STM)
VT_PROTOCOL_PLACEHOLDER(Protocol_GRBL)
VT_PROTOCOL_PLACEHOLDER(Protocol_GRBL_LPC)
VT_PROTOCOL_PLACEHOLDER(Protocol_GRBL_M3)
VT_PROTOCOL_PLACEHOLDER(Protocol_LinuxCNC)
VT_PROTOCOL_PLACEHOLDER(Protocol_Marlin)
VT_PROTOCOL_PLACEHOLDER(Protocol_Smoothie)
VT_PROTOCOL_PLACEHOLDER(Protocol_SnapMaker)
VT_PROTOCOL_PLACEHOLDER(Protocol_TVKFiber)
VT_PROTOCOL_PLACEHOLDER(Protocol_Tessaly)
VT_PROTOCOL_PLACEHOLDER(Protocol_Faelite1A3)
VT_PROTOCOL_PLACEHOLDER(Protocol_Faelite1A4)
VT_PROTOCOL_PLACEHOLDER(Protocol_Faelite2)
VT_PROTOCOL_PLACEHOLDER(Protocol_Faelite3)
VT_PROTOCOL_PLACEHOLDER(Protocol_FabKit)
VT_PROTOCOL_PLACEHOLDER(Protocol_GRBL_Orvix)
VT_PROTOCOL_PLACEHOLDER(Protocol_JCZFiber)
VT_PROTOCOL_PLACEHOLDER(Protocol_Ruida)
VT_PROTOCOL_PLACEHOLDER(Protocol_Topwisdom)
VT_PROTOCOL_PLACEHOLDER(Protocol_Trocen)
VT_PROTOCOL_PLACEHOLDER(Protocol_XTool)

#undef VT_PROTOCOL_PLACEHOLDER
