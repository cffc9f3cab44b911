#pragma once

// A protocol with no machine behind it that reports a head position the
// test sets, or none; every other operation refuses.

#include "CoreGui/laser/protocol.h"

#include <optional>

class FakePositionProtocol : public Protocol
{
public:
    std::optional<Point2> head; // unset: the position is not known

    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override
    {
        z.reset();
        u.reset();
        if (!head)
            return false;
        x = head->x;
        y = head->y;
        return true;
    }
    void setConnection(Connection *) override {}
    bool init() override { return false; }
    QString name() const override { return QStringLiteral("Fake"); }
    bool JogXY(float, float, float, float, int) override { return false; }
    bool JogZ(float, float, float, int) override { return false; }
    QString machineFileType() const override { return {}; }
    QStringList machineFileFilter() const override { return {}; }
    bool home(float) override { return false; }
    int sendJobData(const QByteArray &, bool, bool) override { return -1; }
    bool GenerateCuts(CutPlan &, JobOptions &, QByteArray &, bool) override { return false; }
};
