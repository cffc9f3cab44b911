// The random user plays the window, each seed in a window of its own (see
// randomuser.h for what it does and checks). The fixed seeds run in CI; any
// other run is asked for by the environment:
//   VT_RANDOM_USER_SEEDS  seeds to play: "17", "3,9,40" or "1-500"
//   VT_RANDOM_USER_STEPS  steps a seed (150 by default)
//   VT_RANDOM_USER_EVERY  steps between the round trips (20 by default; 1
//                         finds the very step that breaks one)
//   VT_RANDOM_USER_DUMP   a folder: a round trip that fails writes both files there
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

// One seed in a fresh window: empty, or the fault with the steps that led
// to it.
std::string playSeed(std::uint32_t seed, int steps, int every = -1)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return "the window never showed";
    processFor(10);
    QTemporaryDir folder;
    std::string fault;
    {
        RandomUser user(window, seed, folder.path());
        if (every > 0)
            user.roundTripEvery = every;
        else if (qEnvironmentVariableIsSet("VT_RANDOM_USER_EVERY"))
            user.roundTripEvery = qEnvironmentVariableIntValue("VT_RANDOM_USER_EVERY");
        fault = user.play(steps);
    }
    window.setSelectionAndNotify({});
    appState().undoManager->clear();
    return fault;
}

void expectSeedsPass(const QList<std::uint32_t> &seeds, int steps)
{
    for (std::uint32_t seed : seeds) {
        const std::string fault = playSeed(seed, steps);
        EXPECT_EQ(fault, "") << "seed " << seed << ", " << steps << " steps";
    }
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
    if (seeds.isEmpty())
        seeds = QList<std::uint32_t>(std::begin(kFixedSeeds), std::end(kFixedSeeds));
    expectSeedsPass(seeds, steps);
}

// The seeds that found a fault, replayed as they found it (seed, steps and
// round trips as they were), each named after what it found.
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
