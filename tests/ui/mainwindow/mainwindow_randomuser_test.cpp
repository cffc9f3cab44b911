// The random user plays the window, each seed in a window of its own (see
// randomuser.h for what it does and checks). The fixed seeds run in CI; any
// other run is asked for by the environment:
//   VT_RANDOM_USER_SEEDS  seeds to play: "17", "3,9,40" or "1-500"
//   VT_RANDOM_USER_STEPS  steps a seed (150 by default)
//   VT_RANDOM_USER_EVERY  steps between the round trips (20 by default; 1
//                         finds the very step that breaks one)
//   VT_RANDOM_USER_DUMP   a folder: a round trip that fails writes both files there
//   VT_RANDOM_USER_TRACE  set: each step is printed as it is played (a seed
//                         that crashes prints no fault)
// for example VT_RANDOM_USER_SEEDS=17 vt_ui_tests --gtest_filter='MainWindowRandomUser.*'.
// Each fault a seed found keeps its replay below, named after the fault.

#include "randomuser.h"

#include "actionskit.h"

#include "tests/support/waitfor.h"
#include "ui/canvas/editwindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kDefaultSteps = 150;
// Enough to meet every kind of step many times, few enough for the
// sanitizer build to play them in a few minutes.
constexpr std::uint32_t kFixedSeeds[] = {1, 2, 3, 4, 5, 6};

// "17", "3,9,40", "1-500"; empty for anything else.
QList<std::uint32_t> seedsFrom(const QString &text)
{
    QList<std::uint32_t> seeds;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.trimmed().split(QLatin1Char('-'));
        bool okFirst = false, okLast = true;
        const uint first = range.value(0).toUInt(&okFirst);
        const uint last = range.size() == 2 ? range.value(1).toUInt(&okLast) : first;
        if (!okFirst || !okLast || range.size() > 2 || last < first || last - first > 100000)
            return {};
        for (uint s = first; s <= last; ++s)
            seeds << s;
    }
    return seeds;
}

struct Played
{
    std::string fault;
    int canvasSteps = 0;
    int drawingDrags = 0;
};

// One seed in a fresh window: empty, or the fault with the steps that led
// to it.
Played playSeedCounting(std::uint32_t seed, int steps, int every = -1)
{
    Played played;
    {
        WindowFixture fixture;
        MainWindow &window = *fixture.window;
        window.resize(1200, 800);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitForWindowActive(&window))
            return {"the window never showed"};
        runLoopFor(10);
        QTemporaryDir folder;
        {
            RandomUser user(window, seed, folder.path());
            if (every > 0)
                user.roundTripEvery = every;
            else if (qEnvironmentVariableIsSet("VT_RANDOM_USER_EVERY"))
                user.roundTripEvery = qEnvironmentVariableIntValue("VT_RANDOM_USER_EVERY");
            played.fault = user.play(steps);
            played.canvasSteps = user.canvasSteps;
            played.drawingDrags = user.drawingDrags;
        }
        window.setSelectionAndNotify({});
        appState().undoManager->clear();
    }
    // The machines' protocols and connections went to deferred deletion with
    // the window, and the state record forgets them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppState &state = appState();
    state.protocol = nullptr;
    state.connection = nullptr;
    state.device = nullptr;
    return played;
}

std::string playSeed(std::uint32_t seed, int steps, int every = -1)
{
    return playSeedCounting(seed, steps, every).fault;
}

// Every seed passes; what their canvas steps did, summed.
Played expectSeedsPass(const QList<std::uint32_t> &seeds, int steps)
{
    Played all;
    for (std::uint32_t seed : seeds) {
        const Played played = playSeedCounting(seed, steps);
        EXPECT_EQ(played.fault, "") << "seed " << seed << ", " << steps << " steps";
        all.canvasSteps += played.canvasSteps;
        all.drawingDrags += played.drawingDrags;
    }
    return all;
}

} // namespace

TEST(MainWindowRandomUser, TheFixedSeedsKeepEveryShapeOwnedAndTheHistoryWhole)
{
    const QString asked = qEnvironmentVariable("VT_RANDOM_USER_SEEDS");
    const int steps = qEnvironmentVariableIsSet("VT_RANDOM_USER_STEPS")
        ? qEnvironmentVariableIntValue("VT_RANDOM_USER_STEPS")
        : kDefaultSteps;
    ASSERT_GT(steps, 0);
    QList<std::uint32_t> seeds = seedsFrom(asked);
    ASSERT_TRUE(asked.isEmpty() || !seeds.isEmpty()) << "VT_RANDOM_USER_SEEDS not understood: " << asked.toStdString();
    const bool fixed = seeds.isEmpty();
    if (fixed)
        seeds = QList<std::uint32_t>(std::begin(kFixedSeeds), std::end(kFixedSeeds));
    const Played played = expectSeedsPass(seeds, steps);
    // The presses land on the page, on the canvas (one off it is a fault of
    // its seed), and drags with a drawing tool draw: a driver that missed
    // the canvas would check nothing there.
    if (fixed && steps >= kDefaultSteps) {
        EXPECT_GT(played.canvasSteps, 100);
        EXPECT_GT(played.drawingDrags, 5);
    }
}

// The seeds that found a fault, replayed (seed, steps and round trips as
// they were), each named after what it found. The first four were found by
// the driver before it reached the canvas and replay now as seeds of the
// widened one.
TEST(MainWindowRandomUser, TheSeedsThatFoundFaultsReplayCleanly)
{
    struct Replay
    {
        const char *fault;
        std::uint32_t seed;
        int steps;
        int every;
    };
    const Replay replays[] = {
        {"Circular Array closed with Escape left its copies in the design", 8, 25, 1},
        {"an Offset preview finished after its dialog closed landed in the design", 4, 34, 1},
        {"Offset's finished preview was freed after its design went", 11, 150, 20},
        {"a text the text bar changed while another was typed was saved unwelded", 6, 60, 20},
    };
    for (const Replay &r : replays) {
        SCOPED_TRACE(r.fault);
        EXPECT_EQ(playSeed(r.seed, r.steps, r.every), "") << "seed " << r.seed;
    }
}
