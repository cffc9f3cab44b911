// The TVK protocol on the built libkmx2dllx64.so, loaded by its own loader
// from the library's folder, with protocol-5 boards of the SDK's board model
// on the fake USB bus installed in the transfer library both share. Every
// test runs in a temporary working directory, where "init_dll" keeps its
// "./logs/".

#include "CoreGui/laser/galvo/galvoplan.h"
#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"
#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber_thread.h"
#include "CoreGui/laser/identify/deviceprobes.h"
#include "CoreGui/laser/protocolmessages.h"
#include "model/document/laserdevice.h"
#include "sdk/capi/usbboards.h"
#include "support/waitfor.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Every test relies on this folder switch, because "./logs/" is resolved against the working
// directory. SetUp remembers the old directory before it leaves it. TearDown goes back there
// before the destructor of m_work deletes the temporary folder, so the process never stands in a
// deleted directory.
class KmxFolder : public testing::Environment
{
public:
    void SetUp() override
    {
        m_home = QDir::currentPath();
        ASSERT_TRUE(m_work.isValid());
        QDir::setCurrent(m_work.path());
        Protocol_TVKFiber::setLibraryFolder(QStringLiteral(VT_KMX_LIBRARY_DIR));
    }
    void TearDown() override { QDir::setCurrent(m_home); }

private:
    QString m_home;
    QTemporaryDir m_work;
};

// The initialiser runs before main, so the environment is registered before any test starts.
// googletest owns the object and deletes it; g_folder only gives the call a place to stand.
testing::Environment *const g_folder = testing::AddGlobalTestEnvironment(new KmxFolder);

// A TVK device on the boards; the boards outlive the protocol.
struct Machine
{
    // The bed size and the device pointer are set before loadDeviceSettings(), which reads from
    // that device. With releaseSleepMs at 0 a card release does not wait. init() is left to the
    // test, so a Machine starts unconnected.
    explicit Machine(int boards = 1) : usb(boards)
    {
        device.width = device.height = 100.0f;
        p = std::make_unique<Protocol_TVKFiber>();
        p->setDevice(&device);
        p->msgCallback = &messages;
        p->releaseSleepMs = 0;
        p->loadDeviceSettings();
    }
    // The protocol also holds plain pointers to device and messages, so it must go while these
    // members still exist.
    ~Machine() { p.reset(); }

    // takeAll() empties the queue, so the messages are gathered in seen. The result is therefore
    // each message since the Machine was made, and polling completed() loses none for a later
    // count.
    QStringList posted()
    {
        for (const auto &m : messages.takeAll())
            seen << m.first;
        return seen;
    }
    bool completed()
    {
        const QStringList all = posted();
        // Only the start of the text is compared, since the job's duration follows it. As seen is
        // never emptied, this stays true after the first finished job: one job for each Machine.
        return std::any_of(all.begin(), all.end(),
                           [](const QString &m) { return m.startsWith(QStringLiteral("Job completed in ")); });
    }
    bool runJob(galvotest::Plan &plan)
    {
        QByteArray out;
        JobOptions options;
        return p->GenerateCuts(plan.plan, options, out, false);
    }
    // Jumps (0x41) and marks (0x43) the board received.
    int received(uint8_t code)
    {
        // The size is tested first, so the two bytes are never read from a shorter entry.
        const auto q = usb.model.queued();
        return int(std::count_if(q.begin(), q.end(), [code](const fakes::Bytes &c) {
            return c.size() >= 12 && c[0] == 0x02 && c[1] == code;
        }));
    }

    UsbBoards usb;
    LaserDevice device;
    ProtocolMessageQueue messages;
    std::unique_ptr<Protocol_TVKFiber> p;
    QStringList seen;
};

bool hasCode(const std::vector<uint16_t> &codes, uint16_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

TEST(TvkSdk, InitFindsAndAcquiresCardZero)
{
    Machine m;
    ASSERT_TRUE(m.p->init());
    EXPECT_TRUE(m.p->libraryLoaded);
    EXPECT_TRUE(m.p->sdkInitialised);
    EXPECT_TRUE(m.p->cardReady);
    EXPECT_TRUE(Protocol_TVKFiber::libraryHeld());
    EXPECT_EQ(m.posted(), QStringList{QStringLiteral("Found TVK Device")});
    EXPECT_TRUE(m.p->isConnected());
    EXPECT_FALSE(m.p->isBusy());
    EXPECT_TRUE(m.p->canSend());
    EXPECT_TRUE(QDir(QStringLiteral("logs")).exists());
    // The library is held by the object, and its destruction gives it up. The check is static and
    // so can still be made afterwards.
    m.p.reset();
    EXPECT_FALSE(Protocol_TVKFiber::libraryHeld());
}

TEST(TvkSdk, OneLibraryForTheProgram)
{
    Machine m;
    ASSERT_TRUE(m.p->init());
    Protocol_TVKFiber second;
    // -2 means that another object holds the library; a failed load gives -1, as the next test
    // shows.
    EXPECT_EQ(second.loadKmxLibrary(), -2);
    EXPECT_EQ(second.kmx.init_dll, nullptr); // nothing bound again
    EXPECT_FALSE(second.init());
    EXPECT_FALSE(second.thread);
    m.p.reset();
    // The first one gone, a new one loads it again.
    Protocol_TVKFiber third;
    EXPECT_EQ(third.loadKmxLibrary(), 0);
    EXPECT_NE(third.kmx.get_axis_status, nullptr);
    // An explicit unload gives up the hold while the object itself still lives.
    third.unloadTvkSdk();
    EXPECT_FALSE(Protocol_TVKFiber::libraryHeld());
}

TEST(TvkSdk, ALibraryWithoutTheNamesOrNoneAtAllFailsCleanly)
{
    // The library folder is static. The destructor puts it back even when the test ends early, or
    // the tests after this one would load from the wrong place.
    struct Restore
    {
        ~Restore() { Protocol_TVKFiber::setLibraryFolder(QStringLiteral(VT_KMX_LIBRARY_DIR)); }
    } restore;
    QTemporaryDir empty;
    for (const QString &folder : {QStringLiteral(VT_KMX_STUB_DIR), empty.path()}) {
        Protocol_TVKFiber::setLibraryFolder(folder);
        Protocol_TVKFiber p;
        EXPECT_EQ(p.loadKmxLibrary(), -1) << folder.toStdString();
        EXPECT_FALSE(Protocol_TVKFiber::libraryHeld());
        // The stub does export init_dll, so a null pointer here shows that a partly resolved set
        // of names is not left behind.
        EXPECT_EQ(p.kmx.init_dll, nullptr);
        EXPECT_FALSE(p.init());
    }
}

TEST(TvkSdk, AJobRunsToItsEndOnTheBoard)
{
    Machine m;
    ASSERT_TRUE(m.p->init());
    // Forget what init() sent, so that the counts below cover the job alone.
    m.usb.model.clearRecord();
    galvotest::Plan plan;
    CutSetting *l = plan.layer(1000, 50);
    // Each path has three points and so two segments: 5 rows of 2 give the 10 marks counted below.
    for (int row = 0; row < 5; ++row)
        plan.path(l, {{40, 40.0f + float(row)}, {40.5f, 40.0f + float(row)}, {40.5f, 40.5f + float(row)}});
    ASSERT_TRUE(m.runJob(plan));
    ASSERT_TRUE(pollUntil([&] { return m.completed(); }, kHangMs));
    ASSERT_TRUE(pollUntil([&] { return !m.p->isBusy(); }, kHangMs));
    EXPECT_EQ(m.p->jobProgress(), -1.0f);
    // Ten half-millimetre marks; jumps to each row, home and the rest point.
    EXPECT_EQ(m.received(0x43), 10);
    EXPECT_GE(m.received(0x41), 5);
    EXPECT_EQ(m.posted().count(QStringLiteral("Found TVK Device")), 1);
}

TEST(TvkSdk, PauseAndStopReachTheBoard)
{
    Machine m;
    ASSERT_TRUE(m.p->init());
    galvotest::Plan plan;
    std::vector<Point2> pts;
    // i / 40 is an integer division, so y moves on once in 40 points. x runs from 40 to 59.5 and y
    // from 40 to 59.8, inside the 100 mm bed.
    for (int i = 0; i < 4000; ++i)
        pts.push_back(Point2(40.0f + float(i % 40) * 0.5f, 40.0f + float(i / 40) * 0.2f));
    plan.path(plan.layer(), pts);
    ASSERT_TRUE(m.runJob(plan));
    // Paused at once: the card's list thread holds the list, started or not.
    m.usb.model.clearRecord();
    ASSERT_TRUE(m.p->pause());
    EXPECT_TRUE(hasCode(m.usb.model.commandCodes(), 0x0125));
    ASSERT_TRUE(pollUntil([&] { return m.p->thread->state == Protocol_TVKFiber_Thread::kRunning; }, kHangMs));
    EXPECT_TRUE(m.p->isPaused());
    EXPECT_TRUE(m.p->isBusy());
    // A card that is already paused refuses a second pause.
    EXPECT_FALSE(m.p->pause());
    ASSERT_TRUE(m.p->stop());
    EXPECT_TRUE(hasCode(m.usb.model.commandCodes(), 0x0105));
    ASSERT_TRUE(pollUntil([&] { return m.p->thread->state == Protocol_TVKFiber_Thread::kIdle; }, kHangMs));
    // The end of a stopped job is still noticed by the thread, which goes idle but posts no
    // completion message.
    EXPECT_FALSE(m.completed());
    EXPECT_FALSE(m.p->isPaused());
}

TEST(TvkSdk, TheProbeFindsTheCard)
{
    UsbBoards usb(1);
    QList<DiscoveredDevice> found;
    DeviceProbes probes(found);
    ASSERT_TRUE(probes.probeTVKFiber());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].typeName, QStringLiteral("TVKFiber"));
    EXPECT_EQ(found[0].connectionType, 10);
    // The probe has to give the library back. If it kept it, the next protocol to load it would
    // get -2 and could not connect.
    EXPECT_FALSE(Protocol_TVKFiber::libraryHeld());
}
