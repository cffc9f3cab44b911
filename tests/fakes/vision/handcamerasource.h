#pragma once

// A camera source whose cameras the test makes, each a VisionDevice over a
// FakeVisionWorker on the GUI thread. refresh reports the list.

#include "fakes/vision/fakevisionworker.h"
#include "vision/device/visiondevice.h"
#include "vision/sources/visiondevicesource.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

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

// One frame with the image given, as a worker delivers it; false when the
// frame budget drops it (the frames out are not yet accepted).
inline bool offerImage(FakeVisionWorker *worker, int format, const QImage &image)
{
    bool sent = false;
    worker->onWorker([&] {
        if (!worker->reserveFrame())
            return;
        auto data = std::make_shared<VisionFrameData>();
        data->size = image.size();
        data->handle = data.get();
        data->cachedImage = image;
        emit worker->frameReady(format, VisionFrame{data});
        sent = true;
    });
    return sent;
}

// One frame that the budget must let through.
inline void emitImage(FakeVisionWorker *worker, int format, const QImage &image)
{
    ASSERT_TRUE(offerImage(worker, format, image));
}
