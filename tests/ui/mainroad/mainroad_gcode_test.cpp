// The main road of a new user with a GRBL machine, through the window only:
// a fresh settings folder, the licence and the first-start device list, the
// new-device wizard (GRBL, 400 x 300 mm, origin front left) on a
// pseudo-terminal whose other end is the paced fake GRBL, File > Import of
// an SVG and a DXF, the layer editor, the numeric edit bar's position,
// Frame, Start, Pause, Resume, the finished job read as GRBL reads it, File
// > Save, Exit, a second start (the device back and homed on its terminal)
// and the recent file opened again. Every dialog the road touches is also
// opened from the window and cancelled, changing nothing.
//
// The design, by hand. The SVG (mm, y down) holds a black L, (0, 0) down
// to (0, 20) and on to (30, 20), and a blue 10 x 4 rectangle at (40, 16):
// bounds 50 x 20. The DXF (mm, y up) holds one black line from (0, 0) to
// (20, 10): bounds 20 x 10. Both imports land centred on one point, so the
// whole design is centred there too; the edit bar moves that centre (its
// origin is the middle) to (200, 150). In design and machine coordinates
// (origin front left, y up, Absolute Coords):
//   SVG (sx, sy) -> (200 + sx - 25, 150 - (sy - 10)):
//     the L (175, 160), (175, 140), (205, 140);
//     the rectangle x 215 .. 225, y 140 .. 144;
//   DXF (dx, dy) -> (200 + dx - 10, 150 + dy - 5): the line (190, 145) to
//     (210, 155).
// The black layer cuts Line at 20 mm/s and 40 %: F 1200, S 400 (GRBL's S
// maximum 1000). The blue one fills at 100 mm/s and 15 % every 0.1 mm:
// F 6000, S 150, rows 0.1 apart across the rectangle's 10 mm.

#include "tests/ui/mainroad/mainroadkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "fakes/fakegrbl.h"
#include "model/shapes/selection.h"
#include "support/gcodemoves.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"

namespace {

using gcodemoves::distance;
using gcodemoves::Move;
using gcodemoves::movesOf;
using gcodemoves::Point;

bool burns(const Move &m)
{
    return !m.rapid && m.tool != 5 && m.s > 0;
}

class MainRoadGcode : public MainRoadTest
{
protected:
    // Every burning move against the design above.
    void expectDesignCut(const QList<QByteArray> &job)
    {
        const std::string text = job.join(" | ").toStdString();
        const Point lTop{175, 160}, lCorner{175, 140}, lFoot{205, 140};
        const Point dxfFrom{190, 145}, dxfTo{210, 155};
        const auto joins = [](const Move &m, const Point &a, const Point &b) {
            return (distance(m.from, a) < 0.01 && distance(m.to, b) < 0.01)
                || (distance(m.from, b) < 0.01 && distance(m.to, a) < 0.01);
        };
        bool side1 = false, side2 = false, line = false;
        QList<double> rows;
        for (const Move &m : movesOf(job)) {
            if (!burns(m))
                continue;
            if (joins(m, lTop, lCorner) || joins(m, lCorner, lFoot) || joins(m, dxfFrom, dxfTo)) {
                side1 = side1 || joins(m, lTop, lCorner);
                side2 = side2 || joins(m, lCorner, lFoot);
                line = line || joins(m, dxfFrom, dxfTo);
                EXPECT_NEAR(m.f, 1200.0, 0.01) << text;
                EXPECT_NEAR(m.s, 400.0, 0.01) << text;
                continue;
            }
            // A fill row: level, inside the rectangle, end to end.
            EXPECT_NEAR(m.from.y, m.to.y, 1e-3) << "a burn off the design: " << m.from.x << "," << m.from.y
                                                << " to " << m.to.x << "," << m.to.y;
            EXPECT_GE(m.to.y, 140.0 - 1e-3);
            EXPECT_LE(m.to.y, 144.0 + 1e-3);
            EXPECT_NEAR(std::min(m.from.x, m.to.x), 215.0, 0.05) << m.to.y;
            EXPECT_NEAR(std::max(m.from.x, m.to.x), 225.0, 0.05) << m.to.y;
            EXPECT_NEAR(m.f, 6000.0, 0.01);
            EXPECT_NEAR(m.s, 150.0, 0.01);
            rows << m.to.y;
        }
        EXPECT_TRUE(side1 && side2) << "the L: " << text;
        EXPECT_TRUE(line) << "the DXF line: " << text;
        std::sort(rows.begin(), rows.end());
        // 4 mm at 0.1 mm: 40 rows, give or take the edge rows.
        EXPECT_GE(rows.size(), 39) << text;
        EXPECT_LE(rows.size(), 41) << text;
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i] - rows[i - 1], 0.1, 0.011) << i;
    }
};

} // namespace

TEST_F(MainRoadGcode, FromAFreshStartThroughAJobToTheRecentFileAfterARestart)
{
    FakeGrblPty machine(11520); // 115 200 baud
    machine.grbl.blockTimeMs = 4;
    machine.injectAsOnlyPort();

    // First start: the licence, the empty device list, Create Manually.
    firstStart(QStringLiteral("GRBL"), QStringLiteral("Shop GRBL"), 400, 300, [](NewDeviceWizard &w) {
        clickMark(w.pbFL);
        EXPECT_TRUE(w.pbFL->isChecked());
    });
    ASSERT_EQ(appState().prefs->devices.size(), 1);
    LaserDevice *device = appState().prefs->devices.items().first();
    EXPECT_EQ(device->displayName, "Shop GRBL");
    EXPECT_FLOAT_EQ(device->width, 400.0f);
    EXPECT_FLOAT_EQ(device->height, 300.0f);
    EXPECT_FALSE(device->mirrorX);
    EXPECT_FALSE(device->mirrorY);
    ASSERT_TRUE(chooseDevice(QStringLiteral("Shop GRBL")));
    // The new device opens no port by itself: the port box asks for one, and
    // the machine has heard nothing; the user picks its port there.
    EXPECT_EQ(form().cbSerialPort->currentData().toString(), QStringLiteral("(Choose)"));
    processFor(300);
    EXPECT_TRUE(machine.grbl.received().isEmpty()) << machine.grbl.received().constData();
    ASSERT_TRUE(choosePort(machine.record().name));
    auto *grbl = dynamic_cast<Protocol_GRBL *>(appState().protocol);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
    EXPECT_TRUE(processUntil([&] { return machine.grbl.received().contains("$H"); }, kHangMs)) << "homed";

    cancelDeviceDialogs(QStringLiteral("GRBL"));

    // The design.
    importFiles({writeFile("panel.svg", roadSvg("#0000FF")), writeFile("line.dxf", kRoadDxf)});
    ASSERT_EQ(appState().document->allShapes(false).size(), 3);
    {
        // The view shows the new bed whole, so the files land on its centre.
        const Rect2 landed = boundsOfShapes(appState().document->allShapes(false));
        EXPECT_NEAR(landed.x + landed.width / 2, 200.0, 0.01);
        EXPECT_NEAR(landed.y + landed.height / 2, 150.0, 0.01);
    }
    cancelImport();
    setLayersInEditor({{QColor(0, 0, 0), QStringLiteral("Line"), 20.0, 40.0, 0.0},
                       {QColor(0, 0, 255), QStringLiteral("Fill"), 100.0, 15.0, 0.1}});
    cancelLayerEditor();
    moveAllWithEditBar(200.0, 150.0);

    // Frame: the job's bounds traced with the laser off.
    qsizetype before = machine.grbl.lines().size();
    ASSERT_TRUE(form().pbFrame->isEnabled());
    QTest::mouseClick(form().pbFrame, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return movesOf(machine.grbl.lines().mid(before)).size() >= 4; }, kHangMs));
    ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl) && !grbl->isBusy(); }, kHangMs));
    {
        const std::vector<Move> frame = movesOf(machine.grbl.lines().mid(before));
        for (const Point corner : {Point{175, 140}, Point{225, 140}, Point{225, 160}, Point{175, 160}}) {
            EXPECT_TRUE(std::any_of(frame.begin(), frame.end(),
                                    [&](const Move &m) { return distance(m.to, corner) < 0.01; }))
                << "the frame misses " << corner.x << ", " << corner.y;
        }
        for (const Move &m : frame)
            EXPECT_FALSE(burns(m)) << "the frame burnt at " << m.to.x << ", " << m.to.y;
    }

    // Start, slowed enough to be caught running; Pause holds it.
    machine.grbl.blockTimeMs = 40;
    before = machine.grbl.lines().size();
    const int holds = machine.grbl.feedHolds, starts = machine.grbl.cycleStarts;
    ASSERT_TRUE(form().pbStart->isEnabled());
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return machine.grbl.lines().size() > before + 10; }, kHangMs))
        << boxTitles().join(", ").toStdString();
    ASSERT_TRUE(form().pbPause->isEnabled());
    QTest::mouseClick(form().pbPause, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return machine.grbl.feedHolds > holds; }, kHangMs)) << "no feed hold ('!')";
    // What was in flight settles; then no line, so no power, reaches it.
    ASSERT_TRUE(processUntil([&] { return grbl->isPaused(); }, kHangMs));
    processFor(200);
    const qsizetype held = machine.grbl.lines().size();
    processFor(400);
    EXPECT_EQ(machine.grbl.lines().size(), held) << "lines reached the machine while it was held";
    EXPECT_FALSE(machine.grbl.lines().mid(before).contains("M2")) << "the pause came after the job";

    QTest::mouseClick(form().pbPause, Qt::LeftButton); // the same button resumes
    ASSERT_TRUE(processUntil([&] { return machine.grbl.cycleStarts > starts; }, kHangMs)) << "no cycle start ('~')";
    machine.grbl.blockTimeMs = 4;
    ASSERT_TRUE(processUntil([&] {
        return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().last() == "M2";
    }, 60000));
    const QList<QByteArray> job = machine.grbl.lines().mid(before);
    expectDesignCut(job);
    EXPECT_EQ(machine.grbl.overflowed, 0);
    EXPECT_GT(job.lastIndexOf("M5"), std::max(job.lastIndexOf("M4"), job.lastIndexOf("M3"))) << "left on";

    // Save, quit, start again, open the recent file.
    const QString project = saveAs(QStringLiteral("road.vtrn2"));
    const qsizetype homes = machine.grbl.received().count("$H");
    quitAndStartAgain();
    ASSERT_TRUE(appState().device);
    EXPECT_EQ(appState().device->displayName, "Shop GRBL");
    EXPECT_FLOAT_EQ(appState().device->width, 400.0f);
    EXPECT_FLOAT_EQ(appState().device->height, 300.0f);
    // And the machine on its terminal again, homed once more.
    auto *again = dynamic_cast<Protocol_GRBL *>(appState().protocol);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(processUntil([&] { return gcodetest::streamIdle(*again); }, kHangMs));
    EXPECT_TRUE(processUntil([&] { return machine.grbl.received().count("$H") > homes; }, kHangMs));
    openRecent(project);
    expectDesignBack({{QColor(0, 0, 0), QStringLiteral("Line"), 20.0, 40.0, 0.0},
                      {QColor(0, 0, 255), QStringLiteral("Fill"), 100.0, 15.0, 0.1}},
                     Rect2(175.0f, 140.0f, 50.0f, 20.0f), 3);
    EXPECT_TRUE(boxes.isEmpty()) << boxTitles().join(", ").toStdString();
}
