#pragma once

// A camera source whose cameras the test makes, each a VisionDevice over a
// FakeVisionWorker on the GUI thread. refresh reports the list.

#include "fakes/vision/fakevisionworker.h"
#include "vision/device/visiondevice.h"
#include "vision/sources/visiondevicesource.h"

#include <QStringList>

struct HandSource : VisionDeviceSource
{
    QString sourceName() override { return QStringLiteral("Hand"); }
    void refresh() override { emit deviceList(this, names, -1); }
    FakeVisionWorker *add(const QString &id, const QString &name)
    {
        auto *worker = new FakeVisionWorker;
        auto *device = new VisionDevice(worker, nullptr);
        device->setId(id);
        device->setName(name);
        devices.append(device);
        return worker;
    }
};
