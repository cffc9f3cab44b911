// Two galvo runs through the window's Start on the JCZ protocol and the
// fake board: after the first, the fill layer's auto-rotate step turns its
// angle by numPasses x anglePerPass, so the second run hatches the same
// square at the turned angle; a layer that does not rotate is left alone.

#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "tests/CoreGui/laser/galvo/jcz/jczrig.h"
#include "tests/ui/mainwindow/actionskit.h"

#include <gtest/gtest.h>

namespace {

// Each mark of the run's packets with the jump or mark before it: whether
// the hatch line runs along X (same y), along Y (same x), or neither.
struct Hatch
{
    int alongX = 0, alongY = 0, other = 0;
};

Hatch hatchOf(const std::vector<FakeJczBoard::Record> &records)
{
    Hatch h;
    bool have = false;
    uint16_t x = 0, y = 0;
    for (const FakeJczBoard::Record &r : records) {
        if (!r.packet)
            continue;
        for (const JczCmd &c : r.commands) {
            if (c.opcode != 0x8001 && c.opcode != 0x8005)
                continue;
            if (c.opcode == 0x8005 && have) {
                if (c.p[1] == y && c.p[0] != x)
                    ++h.alongX;
                else if (c.p[0] == x && c.p[1] != y)
                    ++h.alongY;
                else
                    ++h.other;
            }
            x = c.p[0];
            y = c.p[1];
            have = true;
        }
    }
    return h;
}

} // namespace

TEST(MainWindowGalvoRuns, EachRunTurnsTheFillOfARotatingLayer)
{
    ActionsFixture fixture;
    AlertRecorder alerts;
    JczRig rig;
    LaserDevice device;
    device.width = device.height = 100.0f;
    rig.owner.setDevice(&device);
    rig.owner.loadDeviceSettings();
    ASSERT_TRUE(rig.startIdle());
    appState().protocol = &rig.owner;
    appState().device = &device;
    appState().workspace.setBedSize(Point2(100.0f, 100.0f));

    // Two layers of the vector list in use: a fill turning 90 degrees a run,
    // and a cut, whose record the runs leave as it is.
    ASSERT_GE(appState().defaultVectorCuts.size(), 2);
    CutSetting *fill = appState().defaultVectorCuts.at(0);
    CutSetting *cut = appState().defaultVectorCuts.at(1);
    const QList<CutSubLayer> fillWas = fill->subLayers, cutWas = cut->subLayers;
    const bool fillOutput = fill->doOutput, cutOutput = cut->doOutput;
    fill->doOutput = cut->doOutput = true;
    ASSERT_FALSE(fill->subLayers.isEmpty());
    CutSubLayer &hatch = fill->subLayers[0];
    hatch.type = CutType_Fill;
    hatch.suboutput = true;
    hatch.angle = 0.0f;
    hatch.interval = 1.0f;
    hatch.numPasses = 1;
    hatch.autoRotate = true;
    hatch.anglePerPass = 90.0f;
    hatch.angleOffset = 0.0f;
    appState().document->addShape(squareAt(40, 40, 10, fill), true);
    appState().document->addShape(lineFrom(10, 80, 30, 80, cut), true);
    const CutSubLayer cutBefore = cut->subLayers.value(0);

    const auto run = [&]() -> Hatch {
        rig.board.clearLog();
        fixture.window.startJob();
        EXPECT_TRUE(processUntil([&] { return !rig.board.packets().empty() && !rig.owner.isBusy(); }, 20000))
            << alerts.titles.join(", ").toStdString();
        return hatchOf(rig.board.records());
    };

    // First run: angle 0, the hatch runs along X; then the layer has turned.
    const Hatch first = run();
    EXPECT_GT(first.alongX, 5);
    EXPECT_EQ(first.alongY, 0);
    EXPECT_FLOAT_EQ(fill->subLayers[0].angleOffset, 90.0f);

    // Second run: 0 + 90, the hatch runs along Y.
    const Hatch second = run();
    EXPECT_GT(second.alongY, 5);
    EXPECT_LE(second.alongX, 2) << "only the cut line at y 80 runs along X";
    EXPECT_FLOAT_EQ(fill->subLayers[0].angleOffset, 180.0f);
    EXPECT_FLOAT_EQ(cut->subLayers.value(0).angleOffset, cutBefore.angleOffset);
    EXPECT_TRUE(alerts.titles.isEmpty()) << alerts.titles.join(", ").toStdString();

    EXPECT_TRUE(rig.stop());
    fill->subLayers = fillWas;
    cut->subLayers = cutWas;
    fill->doOutput = fillOutput;
    cut->doOutput = cutOutput;
    appState().protocol = nullptr;
    appState().device = nullptr;
}
