// The TVK protocol's card stages, status check, card release, board set-up
// and teardown, with the exact SDK calls on the recording binding.

#include "CoreGui/laser/galvo/tvk/tvkrig.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "support/waitfor.h"

#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using Names = std::vector<std::string>;

// Each code is the result of one get_status call. Those marked true make checkCardStatus() give up
// the card; the others only make it return false. Neighbouring codes can differ: 0x220004
// releases, 0x220005 does not.
TEST(TvkFiber, LostCardResultsReleaseTheCards)
{
    const struct
    {
        uint32_t code;
        bool releases;
    } cases[] = {{1, true},        {0x200001, true}, {0x220003, true}, {0x220004, true}, {0x220008, true},
                 {0x230004, true}, {2, false},       {0x220005, false}, {0x230000, false}};
    for (const auto &c : cases) {
        TvkRig rig;
        // Three cards mean three remove_card calls, for 0, 1 and 2, while release_card is called
        // for card 0 alone.
        rig.sdk.answer("count_cards", 3);
        // The code is answered once, so the second checkCardStatus() below meets a healthy card
        // again.
        rig.sdk.answerOnce("get_status", {c.code});
        EXPECT_FALSE(rig.p.checkCardStatus()) << c.code;
        if (c.releases) {
            // rig.names() leaves out status reads such as the get_status that gave the code;
            // sdk.names() lists them as well.
            EXPECT_EQ(rig.names(), (Names{"release_card", "remove_card", "remove_card", "remove_card"})) << c.code;
            EXPECT_EQ(rig.sdk.callsOf("release_card")[0].args, Args{0});
            EXPECT_EQ(rig.sdk.callsOf("remove_card")[2].args, Args{2});
            EXPECT_FALSE(rig.p.cardReady);
            // The next call acquires the card again.
            rig.sdk.clear();
            EXPECT_TRUE(rig.p.checkCardStatus());
            EXPECT_EQ(rig.sdk.count("acquire_card"), 1);
        } else {
            EXPECT_TRUE(rig.names().empty()) << c.code;
            EXPECT_TRUE(rig.p.cardReady);
        }
    }
    EXPECT_EQ(Protocol_TVKFiber::kReleaseSleepMs, 200);
}

// The top byte of the first status word counts free blocks of 4096 bytes. 0x05123456 gives 5, so
// the base is 5 * 4096 = 20480. The later 0x07000003 would give 28672 and must not replace it,
// because the job thread measures the bytes still cached against this base.
TEST(TvkFiber, StatusBaseIsTakenOnceFromTheFirstGoodStatus)
{
    // A rig made with false has no library, card or thread yet. Loading by hand binds the names
    // without the rest of init().
    TvkRig rig(false);
    rig.p.libraryLoaded = rig.p.loadKmxLibrary() == 0;
    rig.sdk.words("get_status", {0x05123456, 0});
    ASSERT_TRUE(rig.p.checkCardStatus());
    EXPECT_EQ(rig.p.statusBase, 5u * 4096u);
    rig.sdk.words("get_status", {0x07000003, 0});
    ASSERT_TRUE(rig.p.checkCardStatus());
    EXPECT_EQ(rig.p.statusBase, 5u * 4096u);
    // A failed status read writes nothing that counts.
    TvkRig failed(false);
    failed.p.libraryLoaded = failed.p.loadKmxLibrary() == 0;
    failed.sdk.answerOnce("get_status", {2});
    EXPECT_FALSE(failed.p.checkCardStatus());
    EXPECT_EQ(failed.p.statusBase, 0u);

    // Without the library nothing is asked.
    Protocol_TVKFiber bare;
    EXPECT_FALSE(bare.checkCardStatus());
    EXPECT_FALSE(bare.isConnected());
}

TEST(TvkFiber, ConnectingNumbersTheFoundCardAndAcquiresIt)
{
    TvkRig rig(false);
    rig.device.setSettingFloat("RedDotRestX", 3.5f);
    rig.device.setSettingFloat("RedDotRestY", -2.0f);
    // The rest point reaches the protocol only through this call; goto_xy below sends it as 3.5,
    // -2.
    rig.p.loadDeviceSettings();
    rig.p.libraryLoaded = rig.p.loadKmxLibrary() == 0;
    // The first count finds no card, which leads to search_cards. That finds one, assign_card
    // numbers it 0, and the second count confirms it before the card is acquired.
    rig.sdk.answerOnce("count_cards", {0});
    rig.sdk.answer("search_cards", 1);
    // An SDK that is already initialised counts as success, so sdkInitialised becomes true and the
    // connection goes on.
    rig.sdk.answerOnce("init_dll", {Protocol_TVKFiber::kAlreadyInitialised});
    ASSERT_TRUE(rig.p.connectCard());
    EXPECT_TRUE(rig.p.sdkInitialised);
    EXPECT_TRUE(rig.p.cardReady);
    EXPECT_EQ(rig.sdk.names(), (Names{"init_dll", "count_cards", "search_cards", "assign_card", "count_cards",
                                      "acquire_card", "select_card", "goto_xy"}));
    EXPECT_EQ(rig.sdk.callsOf("assign_card")[0].args, (Args{0, 0}));
    EXPECT_EQ(rig.sdk.callsOf("acquire_card")[0].args, Args{0});
    EXPECT_EQ(rig.sdk.callsOf("select_card")[0].args, Args{0});
    EXPECT_EQ(rig.sdk.callsOf("goto_xy")[0].args, (Args{3.5, -2.0}));
    EXPECT_EQ(rig.posted(), QStringList{QStringLiteral("Found TVK Device")});
    // Connected: nothing more is asked.
    rig.sdk.clear();
    ASSERT_TRUE(rig.p.connectCard());
    EXPECT_TRUE(rig.sdk.names().empty());

    // With the red light always on, every connection switches it on.
    rig.p.settings.redLightAlways = true;
    rig.p.settings.redLightPortBit = 5;
    ASSERT_TRUE(rig.p.connectCard());
    ASSERT_EQ(rig.sdk.names(), Names{"write_io_port_mask"});
    // Bit 5 is 1 << 5 = 32, sent both as the value and as the mask, so the other outputs keep
    // their levels.
    EXPECT_EQ(rig.sdk.calls()[0].args, (Args{32, 32}));
}

TEST(TvkFiber, FailedStepsAreTriedAgainWhole)
{
    TvkRig rig(false);
    EXPECT_FALSE(rig.p.connectCard()); // no library
    rig.p.libraryLoaded = rig.p.loadKmxLibrary() == 0;
    // When init_dll fails, nothing is recorded as done, and the next connectCard() calls it again.
    rig.sdk.answerOnce("init_dll", {0x220001});
    EXPECT_FALSE(rig.p.connectCard());
    EXPECT_FALSE(rig.p.sdkInitialised);
    // Here the SDK stays initialised and only the card is missing. select_card must not follow a
    // failed acquire_card.
    rig.sdk.answerOnce("acquire_card", {0x230004});
    EXPECT_FALSE(rig.p.connectCard());
    EXPECT_TRUE(rig.p.sdkInitialised);
    EXPECT_FALSE(rig.p.cardReady);
    EXPECT_EQ(rig.sdk.count("select_card"), 0);
    rig.sdk.clear();
    ASSERT_TRUE(rig.p.connectCard());
    // The retry leaves out init_dll, which has succeeded, but goes through all the card steps from
    // the first count on.
    EXPECT_EQ(rig.sdk.names(), (Names{"count_cards", "count_cards", "acquire_card", "select_card", "goto_xy"}));
    // No card found: not connected, and no card is acquired.
    TvkRig none(false);
    none.p.libraryLoaded = none.p.loadKmxLibrary() == 0;
    none.sdk.answer("count_cards", 0);
    EXPECT_FALSE(none.p.connectCard());
    EXPECT_EQ(none.sdk.count("acquire_card"), 0);
}

TEST(TvkFiber, InitLoadsStartsTheThreadAndChecksTheCard)
{
    {
        TvkRig rig(false);
        // A failed load ends init() before the job thread is created, so there is no thread to
        // stop afterwards.
        rig.p.loadResult = -1;
        EXPECT_FALSE(rig.p.init());
        EXPECT_FALSE(rig.p.libraryLoaded);
        EXPECT_FALSE(rig.p.thread);
    }
    TvkRig rig(false);
    ASSERT_TRUE(rig.p.init());
    EXPECT_TRUE(rig.p.libraryLoaded);
    ASSERT_TRUE(rig.p.thread);
    EXPECT_TRUE(rig.p.thread->isRunning());
    // The whole connection comes first; get_status is the card check that follows it.
    EXPECT_EQ(rig.sdk.names(), (Names{"init_dll", "count_cards", "count_cards", "acquire_card", "select_card",
                                      "goto_xy", "get_status"}));
    // A second init of the same object neither loads nor starts anew.
    Protocol_TVKFiber_Thread *thread = rig.p.thread.get();
    // The load count and the thread's address show that the second call reuses both. A second
    // thread would drive the same card twice.
    EXPECT_TRUE(rig.p.init());
    EXPECT_EQ(rig.p.loads, 1);
    EXPECT_EQ(rig.p.thread.get(), thread);
}

TEST(TvkFiber, TeardownStopsTheThreadThenReleasesTheCardAndTheSdk)
{
    // The recorder is declared before the protocol and outlives it, so the calls made during
    // destruction can still be read.
    FakeTvkSdk sdk;
    sdk.healthyCard();
    auto p = std::make_unique<RecordedTvk>();
    ASSERT_TRUE(p->init());
    // A QPointer becomes null when its object is destroyed. Null inside release_card therefore
    // proves that the thread object is gone, not merely asked to stop.
    QPointer<QThread> thread(p->thread.get());
    // The idle thread makes no SDK call on its turns, so after this only the teardown is recorded.
    sdk.clear();
    bool threadGone = false;
    sdk.onCall = [&](const FakeTvkSdk::Call &c) {
        if (c.name == "release_card")
            threadGone = thread.isNull();
    };
    p.reset();
    EXPECT_TRUE(threadGone);
    EXPECT_EQ(sdk.names(), (Names{"release_card", "free_dll"}));
    EXPECT_EQ(sdk.calls()[0].args, Args{0});
}

// A card that takes its time over every status read, with a job running:
// the protocol goes while a read is in flight, past the wait after which the
// thread used to be killed. The SDK call runs to its end before the card
// is released, twenty times over, and nothing aborts.
TEST(TvkFiber, TeardownWaitsOutAnSdkCallInFlight)
{
    // The notice time is static and shared with the other tests, hence the saved value. At 5 ms it
    // runs out well within the 40 ms read below, so each round goes past it.
    const int saved = Protocol_TVKFiber::stopNoticeMs;
    Protocol_TVKFiber::stopNoticeMs = 5;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        FakeTvkSdk sdk;
        sdk.healthyCard();
        auto p = std::make_unique<RecordedTvk>();
        ASSERT_TRUE(p->init());
        // Atomic, because read_status runs on the job thread while release_card and the checks run
        // on this one.
        std::atomic<int> begun{0}, ended{0};
        std::atomic<bool> releasedInFlight{false};
        sdk.onCall = [&](const FakeTvkSdk::Call &c) {
            if (c.name == "read_status") {
                ++begun;
                QThread::msleep(40);
                ++ended;
            } else if (c.name == "release_card") {
                // Unequal counts mean that a read has begun and not ended, so the card would be
                // released under a running call.
                releasedInFlight = begun != ended;
            }
        };
        // The length is set before the flag: the running loop may take the job as soon as it sees
        // startRequested.
        p->thread->listLength = 1000;
        p->thread->startRequested = true;
        // Teardown must begin during a read, so wait until one has begun and not yet returned.
        ASSERT_TRUE(pollUntil([&] { return begun > ended; }, kHangMs));
        QElapsedTimer t;
        t.start();
        p.reset();
        // Bounded by the call in flight and one turn of the loop.
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(begun.load(), ended.load());
        EXPECT_FALSE(releasedInFlight);
    }
    Protocol_TVKFiber::stopNoticeMs = saved;
}

TEST(TvkFiber, BoardSetupSendsGeometryCorrectionAndLaserMode)
{
    TvkRig rig;
    GalvoSettings &s = rig.p.settings;
    // With galvo 1 not on X the axes are swapped. That sets the swap flag in set_scanahead_params
    // and puts galvo 2's value first in each pair of the manual correction.
    s.galvo1IsX = false;
    s.galvo1Sign = -1.0f;
    s.fieldAngle = 12.5f;
    s.fieldOffsetX = 1.5f;
    s.fieldOffsetY = -0.5f;
    s.galvo1Scale = 1.02f;
    s.galvo2Scale = 0.98f;
    s.galvo1Bulge = 1.1f;
    s.galvo2Bulge = 1.2f;
    s.galvo1Skew = 1.3f;
    s.galvo2Skew = 1.4f;
    s.galvo1Trapezoid = 1.5f;
    s.galvo2Trapezoid = 1.6f;
    // Set-up sends this one speed for both jumps and marks.
    s.jumpSpeed = 3000.0f;
    rig.device.setSettingInt("Laser_Type", 1);
    rig.device.setSettingInt("Laser_FiberType", 3);
    rig.p.setupBoard(true, false);
    EXPECT_EQ(rig.names(), (Names{"set_scanahead_params", "set_manual_correction_params", "set_laser_control",
                                  "set_laser_mode", "set_jump_speed", "set_mark_speed", "home_position"}));
    const double f = 1.0e-6;
    const auto scan = rig.sdk.callsOf("set_scanahead_params")[0].args;
    ASSERT_EQ(scan.size(), 7u);
    EXPECT_EQ(scan[0], 100.0); // the bed width
    EXPECT_EQ(scan[1], 1.0);   // swapped
    EXPECT_EQ(scan[2], 1.0);   // galvo 1 reversed
    EXPECT_EQ(scan[3], 0.0);
    EXPECT_NEAR(scan[4], 12.5, f);
    EXPECT_NEAR(scan[5], 1.5, f);
    EXPECT_NEAR(scan[6], -0.5, f);
    // Galvo 2 is X: its values come first.
    const auto manual = rig.sdk.callsOf("set_manual_correction_params")[0].args;
    // The scales are sent as percentages: 0.98 becomes 98 and 1.02 becomes 102. The other values
    // go out unscaled. They are stored as floats, hence the tolerance in the comparison.
    const double expected[] = {98, 102, 1.2, 1.1, 1.4, 1.3, 1.6, 1.5};
    ASSERT_EQ(manual.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(manual[size_t(i)], expected[i], 1e-4) << i;
    EXPECT_EQ(rig.sdk.callsOf("set_laser_control")[0].args, Args{1});
    // The last argument follows the flags of setupBoard(): 0 after (true, false) here, 1 after
    // (false, true) in the loop below.
    EXPECT_EQ(rig.sdk.callsOf("set_laser_mode")[0].args, (Args{3, 0}));
    EXPECT_EQ(rig.sdk.callsOf("set_jump_speed")[0].args, Args{3000});
    EXPECT_EQ(rig.sdk.callsOf("set_mark_speed")[0].args, Args{3000});
    EXPECT_EQ(rig.sdk.callsOf("home_position")[0].args, (Args{0, 0}));

    // The laser mode by source, read from the settings at each set-up.
    const struct
    {
        // With laser type 1 the fiber type decides: 1 and 3 give mode 3, 0 and 2 give mode 2.
        // Types 0, 2 and 3 give modes 0, 4 and 2.
        int type, fiber, mode;
    } modes[] = {{1, 3, 3}, {1, 1, 3}, {1, 2, 2}, {1, 0, 2}, {0, 0, 0}, {2, 0, 4}, {3, 0, 2}};
    for (const auto &m : modes) {
        rig.device.setSettingInt("Laser_Type", m.type);
        rig.device.setSettingInt("Laser_FiberType", m.fiber);
        rig.sdk.clear();
        rig.p.setupBoard(false, true);
        EXPECT_EQ(rig.sdk.callsOf("set_laser_mode").at(0).args, (Args{double(m.mode), 1})) << m.type << m.fiber;
    }
}

TEST(TvkFiber, ACorrectionFileThatLoadedKeepsTheManualCorrectionOff)
{
    TvkRig rig;
    rig.p.settings.correctionFile = QStringLiteral("/cal/l\u00e9ns.ucf");
    rig.p.setupBoard(true, false);
    const auto load = rig.sdk.callsOf("load_correction_file");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].text, "/cal/l\xc3\xa9ns.ucf"); // UTF-8
    EXPECT_EQ(load[0].args, Args{1});
    // This flag is what holds back set_manual_correction_params; with both in force the field
    // would be corrected twice.
    EXPECT_TRUE(rig.p.correctionLoaded);
    EXPECT_EQ(rig.sdk.count("set_manual_correction_params"), 0);
    // An empty path afterwards keeps it as it was.
    rig.p.settings.correctionFile.clear();
    rig.sdk.clear();
    rig.p.setupBoard(true, false);
    EXPECT_EQ(rig.sdk.count("load_correction_file"), 0);
    EXPECT_EQ(rig.sdk.count("set_manual_correction_params"), 0);
    // A file that does not load: the manual correction.
    rig.p.settings.correctionFile = QStringLiteral("/missing.ucf");
    rig.sdk.answerOnce("load_correction_file", {1});
    // clear() drops the recorded calls but keeps the queued answers, so the load below still
    // fails.
    rig.sdk.clear();
    rig.p.setupBoard(true, false);
    EXPECT_FALSE(rig.p.correctionLoaded);
    EXPECT_EQ(rig.sdk.count("set_manual_correction_params"), 1);
    // The neutral field: no file, field 100, and the manual correction again.
    rig.p.settings.correctionFile = QStringLiteral("/cal/l.ucf");
    rig.p.setupBoard(true, false);
    ASSERT_TRUE(rig.p.correctionLoaded);
    // A size other than 100 shows that ResetFieldCorrection() really sets it back. It must also
    // clear correctionLoaded, or the neutral manual values would not be sent.
    rig.p.settings.fieldSize = 150.0f;
    rig.p.ResetFieldCorrection();
    rig.sdk.clear();
    rig.p.setupBoard(true, false);
    EXPECT_EQ(rig.sdk.callsOf("set_scanahead_params").at(0).args, (Args{100, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rig.sdk.callsOf("set_manual_correction_params").at(0).args, (Args{100, 100, 1, 1, 1, 1, 1, 1}));
}

// The reverse flags come from signs held to -1 or +1. Before, a stored
// -0.3 counted as not reversed while the galvo dialog showed it reversed.
TEST(TvkFiber, BoardSetupReversesAnAxisWhoseSignIsNegative)
{
    // A negative sign is held to -1 and sent as 1, reversed; zero or more is sent as 0. So -0.3
    // gives 1, 0.0 gives 0, 0.4 gives 0 and -5.0 gives 1.
    const struct
    {
        double sign1, sign2, reversed1, reversed2;
    } cases[] = {{-0.3, 0.0, 1, 0}, {0.4, -5.0, 0, 1}, {-1.0, 1.0, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sign1);
        TvkRig rig;
        // Written straight into the settings map, as a stored file might hold them. They take
        // effect only once loadDeviceSettings() has read them.
        rig.device.settings.insert(QStringLiteral("Galvo_1_Sign"), c.sign1);
        rig.device.settings.insert(QStringLiteral("Galvo_2_Sign"), c.sign2);
        rig.p.loadDeviceSettings();
        rig.sdk.clear();
        rig.p.setupBoard(true, false);
        const auto scan = rig.sdk.callsOf("set_scanahead_params").at(0).args;
        ASSERT_EQ(scan.size(), 7u);
        EXPECT_EQ(scan[2], c.reversed1);
        EXPECT_EQ(scan[3], c.reversed2);
    }
}

// With a job about, setupBoard() returns at once without a single SDK call; it does not block
// until the job ends.
TEST(TvkFiber, BoardSetupWaitsForNoJob)
{
    TvkRig rig;
    // A requested job counts already, although the thread takes it only on its next turn. Settings
    // sent in between would reach the card just before its list starts.
    rig.p.thread->startRequested = true;
    rig.p.setupBoard(true, false);
    EXPECT_TRUE(rig.sdk.names().empty());
    // The flag is cleared so that the second half rests on the running state alone.
    rig.p.thread->startRequested = false;
    rig.p.thread->state = Protocol_TVKFiber_Thread::kRunning;
    rig.p.setupBoard(true, false);
    EXPECT_TRUE(rig.sdk.names().empty());
}

TEST(TvkFiber, TheRegistryMakesItThroughItsFactory)
{
    // The factory returns a plain pointer that the caller owns, hence the unique_ptr here and for
    // the registry's object.
    std::unique_ptr<Protocol> made(createTVKFiberProtocol());
    EXPECT_NE(dynamic_cast<Protocol_TVKFiber *>(made.get()), nullptr);
    std::unique_ptr<Protocol> listed(ProtocolDescriptor::createProtocol(QStringLiteral("TVKFiber")));
    auto *tvk = dynamic_cast<Protocol_TVKFiber *>(listed.get());
    ASSERT_NE(tvk, nullptr);
    // Making the object touches neither library nor card; that is left to init(). So one can be
    // created even while another protocol holds the library.
    EXPECT_FALSE(tvk->libraryLoaded || tvk->sdkInitialised || tvk->cardReady);
    EXPECT_FALSE(tvk->thread);
}
