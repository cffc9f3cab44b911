// The signal and slot interfaces of the vision classes, read from their
// meta-objects: queued calls by name and queued signal connections depend
// on the exact names and argument types, in this order.

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "fakes/vision/fakevisionworker.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"
#include "vision/device/visiondevice.h"
#include "vision/device/visionworker.h"
#include "vision/network/httpvisiondevicesource.h"
#include "vision/network/httpvisionworker.h"
#include "vision/qtcapture/qt6visiondevicesource.h"
#include "vision/qtcapture/qt6visionworker.h"
#include "vision/sources/visiondevicesource.h"
#include "vision/sources/visionsourcelist.h"
#include "vision/tasks/taskqueue.h"

#include <QMetaMethod>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct Interface
{
    const char *className;
    const QMetaObject *meta;
    const char *base;
    QStringList signalList; // declared by the class itself, in method order
    QStringList slotList;
};

QStringList ownMethods(const QMetaObject *meta, QMetaMethod::MethodType type)
{
    QStringList out;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == type)
            out << QString::fromLatin1(m.methodSignature());
    }
    return out;
}

} // namespace

TEST(VisionSignalInterfaces, MetaObjectsDeclareTheirSignalsAndSlotsInOrder)
{
    // Where the capture classes' own contracts add to this table, theirs
    // hold: the workers' captureFailed and the device's workerCaptureFailed
    // (a capture that ends or never begins), the HTTP worker's progress
    // slot with the reply's two counts and its redirect check, and the
    // network source's two timer slots.
    const Interface table[] = {
        {"TaskThread", &TaskThread::staticMetaObject, "QThread",
         {"resultReady(void*,bool,ulong)"}, {}},
        {"TaskQueue", &TaskQueue::staticMetaObject, "QObject", {}, {}},
        {"VisionSourceList", &VisionSourceList::staticMetaObject, "QObject", {"deviceChange()"}, {}},
        {"VisionDeviceSource", &VisionDeviceSource::staticMetaObject, "QObject",
         {"deviceChange()", "deviceList(VisionDeviceSource*,QStringList,int)"}, {}},
        {"Qt6VisionDeviceSource", &Qt6VisionDeviceSource::staticMetaObject, "VisionDeviceSource", {},
         {"inputsChanged()"}},
        {"HTTPVisionDeviceSource", &HTTPVisionDeviceSource::staticMetaObject, "VisionDeviceSource", {},
         {"pollAnnouncements()", "checkSnapshotCamera()"}},
        {"VisionWorker", &VisionWorker::staticMetaObject, "QObject",
         {"started(ModeList*)", "cameraSettings(VisionCameraSettings)", "frameReady(int,VisionFrame)",
          "captureFailed(int,QString)", "finished()"},
         {"start()", "stop()", "startMode(int)", "stopMode(int)", "accepted(void*)", "requestSettings()",
          "updateSettings(VisionCameraSettings)"}},
        {"Qt6VisionWorker", &Qt6VisionWorker::staticMetaObject, "VisionWorker", {},
         {"startMode(int)", "stopMode(int)", "requestSettings()", "updateSettings(VisionCameraSettings)",
          "start()", "stop()", "frameChanged(QVideoFrame)"}},
        {"HTTPVisionWorker", &HTTPVisionWorker::staticMetaObject, "VisionWorker", {},
         {"wait_timeout()", "requestProgress(qlonglong,qlonglong)", "requestReadyRead()",
          "requestError(QNetworkReply::NetworkError)", "requestFinished()", "requestRedirected(QUrl)",
          "startMode(int)", "stopMode(int)", "requestSettings()", "updateSettings(VisionCameraSettings)",
          "start()", "stop()", "frameChanged(QImage)"}},
        {"VisionDevice", &VisionDevice::staticMetaObject, "QObject", {},
         {"workerStarted(ModeList*)", "workerCameraSettings(VisionCameraSettings)",
          "workerFrameReady(int,VisionFrame)", "workerCaptureFailed(int,QString)", "workerFinished()",
          "threadFinished()"}},
    };
    for (const Interface &row : table) {
        SCOPED_TRACE(row.className);
        EXPECT_STREQ(row.meta->className(), row.className);
        ASSERT_NE(row.meta->superClass(), nullptr);
        EXPECT_STREQ(row.meta->superClass()->className(), row.base);
        EXPECT_EQ(ownMethods(row.meta, QMetaMethod::Signal), row.signalList);
        EXPECT_EQ(ownMethods(row.meta, QMetaMethod::Slot), row.slotList);
        EXPECT_EQ(ownMethods(row.meta, QMetaMethod::Method), QStringList());
        EXPECT_EQ(row.meta->propertyCount() - row.meta->propertyOffset(), 0);
        // Every argument must have a meta-type the queued connection can
        // copy, or the call is dropped with a warning at run time.
        for (int i = row.meta->methodOffset(); i < row.meta->methodCount(); ++i) {
            const QMetaMethod m = row.meta->method(i);
            for (int p = 0; p < m.parameterCount(); ++p)
                EXPECT_TRUE(m.parameterMetaType(p).isValid()) << m.methodSignature().constData() << " " << p;
        }
    }
}

TEST(VisionSignalInterfaces, AcceptedWithNothingInFlightLeavesTheBudgetAtZero)
{
    HTTPVisionWorker worker("id", "cam", nullptr);
    int frames = 0;
    QObject::connect(&worker, &VisionWorker::frameReady, [&](int, VisionFrame) { ++frames; });
    worker.accepted(nullptr);
    EXPECT_EQ(worker.framesOut.load(), 0u);
    const QImage image(4, 4, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i)
        worker.frameChanged(image);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(worker.droppedFrames, 1);
    for (int i = 0; i < 3; ++i)
        worker.accepted(nullptr);
    EXPECT_EQ(worker.framesOut.load(), 0u);
    // The budget is whole again: two more go out before the next drop.
    for (int i = 0; i < 3; ++i)
        worker.frameChanged(image);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(worker.droppedFrames, 2);
}

TEST(VisionSignalInterfaces, TheEndOfAWorkerThreadIsLoggedWithTheThreadId)
{
    LogCapture log;
    QThread thread;
    FakeVisionWorker worker;
    VisionDevice device(&worker, &thread);
    thread.start();
    thread.quit();
    ASSERT_TRUE(thread.wait(kHangMs));
    ASSERT_TRUE(processUntil([&] { return !log.withPrefix("VISION: thread finished").isEmpty(); }, kHangMs));
    const QString rest = log.withPrefix("VISION: thread finished").first().trimmed();
    EXPECT_FALSE(rest.isEmpty()); // the id follows the text

    // A device without a thread of its own has nothing to watch.
    QThread other;
    VisionDevice local(&worker, nullptr);
    other.start();
    other.quit();
    other.wait(5000);
    processFor(50);
    EXPECT_EQ(log.withPrefix("VISION: thread finished").size(), 1);
}
