#pragma once

// Placeholder protocol classes: each device type's factory can already make
// its protocol, which keeps every base answer and refuses every machine
// operation until the real class replaces its line here.

#include "CoreGui/laser/protocol.h"
// The real classes of the types that left this list.
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_fabkit.h"
#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/galvo/protocol_jczfiber.h"
#include "CoreGui/laser/galvo/protocol_tvkfiber.h"
#include "CoreGui/laser/tessaly/protocol_tessaly.h"
#include "CoreGui/laser/xtool/protocol_xtool.h"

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

