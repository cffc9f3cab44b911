#pragma once

// The required operations answered as a protocol that cannot reach its
// machine: no moves, no position, jobs not accepted (2), no file type. The
// design-only "No Machine" type is this whole.

#include "CoreGui/laser/protocol.h"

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
