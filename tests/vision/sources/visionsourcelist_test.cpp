/*
 * Exercises a vision source list through two kinds of source: a hand-made one whose devices each
 * test adds, and the Qt6 one fed invented camera entries through reconcile. Sources are handed to
 * the list with addSource; their deviceList signals and the additions themselves start the list's
 * change timer, which ends in one deviceChange. The tests reach into the timer, device lists and
 * worker map directly, so those members belong to what is checked. Waiting means running the event
 * loop, since the timer fires only there.
 */
#include "vision/sources/visionsourcelist.h"

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "fakes/vision/fakevisionworker.h"
#include "support/qtprinters.h"
#include "support/waitfor.h"
#include "vision/device/visiondevice.h"
#include "vision/qtcapture/qt6visiondevicesource.h"
#include "vision/qtcapture/qt6visionworker.h"
#include "vision/sources/visiondevicesource.h"

#include <gtest/gtest.h>

namespace {

// A source whose devices the test makes, over fake workers on the GUI thread.
struct HandSource : VisionDeviceSource
{
    QString sourceName() override { return QStringLiteral("Hand"); }
    // Nothing here fills names, so the published list is empty; the emission itself is what starts
    // the list's window.
    void refresh() override { emit deviceList(this, names, -1); }
    VisionDevice *add(const QString &id, const QString &name)
    {
        auto *device = new VisionDevice(new FakeVisionWorker, nullptr);
        device->setId(id);
        device->setName(name);
        devices.append(device);
        return device;
    }
};

// Waits out the coalescing window.
void settleChanges(VisionSourceList &list)
{
    processUntil([&] { return !list.changeTimer.isActive(); }, kHangMs);
}

} // namespace

TEST(VisionSourceList, FoldsChangesIntoOneSignalPerWindow)
{
    VisionSourceList list;
    int changes = 0;
    QObject::connect(&list, &VisionSourceList::deviceChange, [&] { ++changes; });
    // A fresh list has an interval of 0; the 100 ms window is in place only once the first source
    // is added.
    EXPECT_EQ(list.changeTimer.interval(), 0);
    auto *a = new HandSource;
    auto *b = new HandSource;
    list.addSource(a);
    EXPECT_TRUE(list.changeTimer.isActive());
    EXPECT_TRUE(list.changeTimer.isSingleShot());
    EXPECT_EQ(list.changeTimer.timerType(), Qt::CoarseTimer);
    EXPECT_EQ(list.changeTimer.interval(), 100);
    // This addition and the refresh below join the window opened by the first addition. The timer
    // cannot fire before settleChanges processes events, so three triggers give one signal however
    // slowly these lines run.
    list.addSource(b);
    a->refresh();
    settleChanges(list);
    EXPECT_EQ(changes, 1);

    a->refresh();
    b->refresh();
    settleChanges(list);
    EXPECT_EQ(changes, 2);
}

TEST(VisionSourceList, FindsExactlyFirstThenIgnoringCase)
{
    VisionSourceList list;
    auto *first = new HandSource;
    auto *second = new HandSource;
    list.addSource(first);
    list.addSource(second);
    // Two ids differ only in case and sit in different sources, so both the matching rule and the
    // visiting order show in the results.
    VisionDevice *upper = first->add("CAM-1", "Upper");
    VisionDevice *lower = second->add("cam-1", "Lower");
    VisionDevice *other = second->add("usb:2", "Other");

    EXPECT_EQ(list.FindDeviceId("cam-1", true), lower); // exact, though listed later
    EXPECT_EQ(list.FindDeviceId("CAM-1", true), upper);
    EXPECT_EQ(list.FindDeviceId("Cam-1", true), nullptr);
    EXPECT_EQ(list.FindDeviceId("Cam-1", false), upper); // first in visiting order
    EXPECT_EQ(list.FindDeviceId("USB:2", false), other);
    EXPECT_EQ(list.FindDeviceId("none", false), nullptr);

    int visited = 0;
    // A visitor that returns null asks for the next device, so all three are seen across both
    // sources and the search ends in null.
    EXPECT_EQ(list.findDevice([&](VisionDevice *) -> VisionDevice * { ++visited; return nullptr; }),
              nullptr);
    EXPECT_EQ(visited, 3);
}

TEST(VisionSourceList, DiagnosticsWriteALinePerBusyDevice)
{
    VisionSourceList list;
    {
        LogCapture log;
        list.diagnostics();
        EXPECT_EQ(log.lines(), (QStringList{"Camera Diagnostics:", "  no camera devices"}));
    }
    auto *source = new HandSource;
    list.addSource(source);
    VisionDevice *idle = source->add("a", "Idle");
    VisionDevice *busy = source->add("b", "Busy");
    Q_UNUSED(idle);
    {
        LogCapture log;
        list.diagnostics(); // idle devices write nothing, but they count
        EXPECT_EQ(log.lines(), QStringList{"Camera Diagnostics:"});
    }
    busy->Start(nullptr);
    // Start's outcome is read only after the event loop has run once.
    QCoreApplication::processEvents();
    ASSERT_EQ(busy->state(), VisionDevice::Running);
    busy->Stream(2, 0, 0, 0, nullptr, nullptr);
    LogCapture log;
    list.diagnostics();
    EXPECT_EQ(log.lines().filter("Busy"), QStringList{"  Busy on cart:0 listen: 2(1)"});
    EXPECT_FALSE(log.has("  no camera devices"));
    busy->Stop(nullptr);
}

TEST(VisionSourceList, DevicesOutliveTheirClearedSource)
{
    VisionSourceList list;
    auto *source = new HandSource;
    list.addSource(source);
    VisionDevice *device = source->add("a", "Cam");
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    // Still a device: a late release may reach it until the registry goes.
    EXPECT_EQ(device->id(), QStringLiteral("a"));
    // Lookup goes through the sources in the list, so a device that is still alive is no longer
    // found after clear.
    EXPECT_EQ(list.FindDeviceId("a", true), nullptr);
}

TEST(Qt6VisionDeviceSource, WithoutCamerasPublishesAnEmptyList)
{
    VisionSourceList list;
    auto *source = new Qt6VisionDeviceSource;
    list.addSource(source);
    EXPECT_EQ(source->sourceName(), QStringLiteral("Qt6"));
    EXPECT_TRUE(source->thread->isRunning());
    QList<QStringList> published;
    QObject::connect(source, &VisionDeviceSource::deviceList,
                     [&](VisionDeviceSource *from, QStringList names, int index) {
                         EXPECT_EQ(from, source);
                         EXPECT_EQ(index, -1);
                         published << names;
                     });
    // The skip comes before the refresh because a real camera's name would be in the published
    // list; the checks above hold on any machine.
    if (!source->devices.isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    source->refresh();
    // One publication holding no names is expected, which differs from no publication at all.
    EXPECT_EQ(published, QList<QStringList>{QStringList()});
    LogCapture log;
    list.diagnostics();
    EXPECT_EQ(log.lines(), (QStringList{"Camera Diagnostics:", "  no camera devices"}));
}

TEST(Qt6VisionDeviceSource, KeepsDevicesAcrossUnplugAndReplug)
{
    VisionSourceList list;
    auto *source = new Qt6VisionDeviceSource;
    list.addSource(source);
    QList<QStringList> published;
    QObject::connect(source, &VisionDeviceSource::deviceList,
                     [&](VisionDeviceSource *, QStringList names, int) { published << names; });
    // Cameras found by the constructor come first, so the invented ones are located by counting on
    // from here.
    const qsizetype before = source->devices.size();
    const Qt6CameraEntry a{"usb-a", "Cam A", {}}, b{"usb-b", "Cam B", {}};

    // The second argument publishes when something changed, the third publishes regardless; with
    // both false the devices are added without a signal.
    source->reconcile({a, b}, false, false); // as the constructor's first listing: silent
    EXPECT_TRUE(published.isEmpty());
    ASSERT_EQ(source->devices.size(), before + 2);
    VisionDevice *devA = source->devices[before];
    EXPECT_EQ(devA->id(), QStringLiteral("usb-a"));
    EXPECT_EQ(devA->name(), QStringLiteral("Cam A"));
    EXPECT_EQ(devA->workerThread(), source->thread);

    source->reconcile({b}, true, false); // unplugged
    // Unplugging only marks the worker entry as absent and drops the name from the published list;
    // the device object stays, so pointers such as devA remain usable.
    EXPECT_FALSE(source->workers.value("usb-a")->present);
    EXPECT_EQ(published, QList<QStringList>{{"Cam B"}});
    EXPECT_EQ(list.FindDeviceId("usb-a", true), devA); // still found

    source->reconcile({b}, true, false); // nothing changed
    EXPECT_EQ(published.size(), 1);

    source->reconcile({b, a}, true, false); // back
    EXPECT_EQ(source->devices.size(), before + 2);
    EXPECT_TRUE(source->workers.value("usb-a")->present);
    // The published order is not that of the listing: {b, a} comes out as Cam A, Cam B, and the
    // returning camera reuses its old device.
    EXPECT_EQ(published.last(), (QStringList{"Cam A", "Cam B"}));
    source->reconcile({a, b}, false, true); // refresh's flags publish anyway
    EXPECT_EQ(published.size(), 3);
}
