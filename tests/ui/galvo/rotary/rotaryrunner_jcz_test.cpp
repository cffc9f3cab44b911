// A rotary run end to end: the "Rotary Marking" dialog on the JCZ protocol
// and its board thread, against the fake JCZ board. What the board receives
// is read back in order: each rotary move as command 0x29 with its absolute
// target, each slice's list with its marks where the turned object puts
// them, the closing list and the return move; and the jogs and Go to Zero
// as 0x29 moves.
//
// Every expected number is worked out by hand below from the planning and
// offset rules, in single precision as the program computes them:
//   circumference C = 50 × 3.1415927 = 157.07964; one step is C / 5000
//   = 0.0314 mm, below the 5 mm split, so bands are 5 mm, 5.1 with overlap.
//   The design is three vertical lines at x = 40, 47 and 58 (y 45 to 55) on
//   a 100 mm field (halfField 50): extent 39.975 .. 58.025, 18.05 long,
//   ceil(18.05 / 5) = 4 bands; band k starts at 39.975 − 50 + 5k.
//   k  start    centre   centre/C×5000  steps  position (steps×C/5000)
//   0  −10.025  −7.475   −237.937       −237   −7.445575
//   1   −5.025  −2.475    −78.782        −78   −2.450442
//   2   −0.025   2.525     80.373         80    2.513274  (no line: dropped)
//   3    4.975   7.525    239.528        239    7.508406
//   Each band is clipped shifted by its error (position − centre). Band 0's
//   +0.0294 is more than the 0.025 margin: it still begins at the design
//   start, or the line at 40 would be marked in no slice.
//   A slice's offset along X is (centre + 50 + error) − (outputCenter − 50)
//   = position + 50 − (outputCenter − 50); along Y it is 50. A mark at
//   design (x, y) goes to the board at 0x8000 + round((x − P) × 655.35)
//   (65535 units over the 100 mm field; the default field is unrotated and
//   unsigned), so y 45 and 55 are 0x8000 ∓ round(3276.75) = 0x7333, 0x8CCD.

#include "ui/galvo/rotary/rotaryrunner_galvo.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "CoreGui/laser/galvo/galvosettings.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/galvo/galvoplan.h"
#include "tests/CoreGui/laser/galvo/jcz/jczrig.h"
#include "ui/alerts/alertbox.h"
#include "ui/galvo/galvowindowhost.h"
#include "support/waitfor.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// 0x29's two words: the low 16 bits of |target|, then bits 16 to 30 with
// bit 15 set for a negative target.
int32_t axisTarget(const JczCmd &c)
{
    const int32_t magnitude = int32_t(c.p[0]) | int32_t(c.p[1] & 0x7FFF) << 16;
    return (c.p[1] & 0x8000) ? -magnitude : magnitude;
}

// A jump or mark: its opcode and the two position words.
struct Stroke
{
    uint16_t opcode, x, y;
    bool operator==(const Stroke &) const = default;
};

void PrintTo(const Stroke &s, std::ostream *os)
{
    *os << QStringLiteral("%1(%2 %3)").arg(s.opcode, 0, 16).arg(s.x, 0, 16).arg(s.y, 0, 16).toStdString();
}

// What the board saw, folded: a rotary move with its target and the motion
// words sent before it, or one list (from 0x12 to the closing 0x16 1) with
// its jumps and marks.
struct Event
{
    bool move = false;
    int32_t target = 0;
    uint16_t minSpeed = 0, maxSpeed = 0, accel = 0;
    std::vector<Stroke> strokes;
    int packets = 0;
    int32_t stoodAt = 0; // a list: where the board's axis stood at its first packet
    bool operator==(const Event &o) const
    {
        return move == o.move && (move ? target == o.target : strokes == o.strokes);
    }
};

void PrintTo(const Event &e, std::ostream *os)
{
    if (e.move) {
        *os << "move " << e.target;
        return;
    }
    *os << "list [";
    for (const Stroke &s : e.strokes) {
        PrintTo(s, os);
        *os << " ";
    }
    *os << "]";
}

Event move(int32_t target)
{
    Event e;
    e.move = true;
    e.target = target;
    return e;
}

// A slice's list: the jump to the line's lower end and the mark to its upper.
Event line(uint16_t x)
{
    Event e;
    e.strokes = {{0x8001, x, 0x7333}, {0x8005, x, 0x8CCD}};
    return e;
}

// The closing list: only the jump back to the field centre.
Event closing()
{
    Event e;
    e.strokes = {{0x8001, 0x8000, 0x8000}};
    return e;
}

std::vector<Event> fold(const std::vector<FakeJczBoard::Record> &records)
{
    std::vector<Event> out;
    uint16_t motion[3] = {};
    bool inList = false;
    Event list;
    for (const FakeJczBoard::Record &r : records) {
        if (r.packet) {
            EXPECT_TRUE(inList) << "a list packet outside 0x12 .. 0x16";
            if (list.packets++ == 0)
                list.stoodAt = r.axisStands;
            for (const JczCmd &c : r.commands)
                if (c.opcode == 0x8001 || c.opcode == 0x8005)
                    list.strokes.push_back({c.opcode, c.p[0], c.p[1]});
            continue;
        }
        const JczCmd &c = r.command;
        if (c.opcode == 0x26) {
            motion[0] = c.p[0];
            motion[1] = c.p[1];
        } else if (c.opcode == 0x27) {
            motion[2] = c.p[0];
        } else if (c.opcode == 0x29) {
            Event e = move(axisTarget(c));
            e.minSpeed = motion[0];
            e.maxSpeed = motion[1];
            e.accel = motion[2];
            out.push_back(e);
        } else if (c.opcode == 0x12) {
            inList = true;
            list = Event();
        } else if (c.opcode == 0x16 && c.p[0] == 1 && inList) {
            inList = false;
            out.push_back(list);
        }
    }
    return out;
}

int countOpcode(const std::vector<JczCmd> &commands, uint16_t opcode)
{
    return int(std::count_if(commands.begin(), commands.end(),
                             [opcode](const JczCmd &c) { return c.opcode == opcode; }));
}

class RotaryRunnerJcz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device.width = device.height = 100.0f;
        savedProtocol = appState().protocol;
        savedHost = galvoWindowHost();
        setGalvoWindowHost(nullptr);
        setAlertHandler([this](const AlertBoxRequest &b) {
            alerts << b.title;
            return b.defaultIndex < 0 ? 0 : b.defaultIndex;
        });
        setJobSeriesActive(false);
    }
    // The three vertical lines of the header.
    void addLines()
    {
        CutSetting *layer = design.layer();
        for (float x : {40.0f, 47.0f, 58.0f})
            design.path(layer, {{x, 45.0f}, {x, 55.0f}});
    }
    void TearDown() override
    {
        runner.reset();
        if (rig) {
            EXPECT_TRUE(rig->stop());
        }
        rig.reset();
        setAlertHandler(nullptr);
        setGalvoWindowHost(savedHost);
        appState().protocol = savedProtocol;
        setJobSeriesActive(false);
    }

    // The board thread up and idle with the rotary record stored on the
    // device and the motor at origin; then the dialog as the job road opens
    // it, shown, which reads the record and the motor position.
    RotaryRunner_Galvo &open(const GalvoRotaryConfig &config, int32_t origin)
    {
        EXPECT_TRUE(writeGalvoRotary(&device, config));
        rig = std::make_unique<JczRig>();
        rig->owner.setDevice(&device);
        rig->owner.loadDeviceSettings();
        // A loaded correction table, so that any resent start-up parameters
        // show as its 4225 entries.
        rig->owner.correctionTableX.assign(Protocol_JCZFiber::kCorrectionWords, 0x8000);
        rig->owner.correctionTableY.assign(Protocol_JCZFiber::kCorrectionWords, 0x8000);
        EXPECT_TRUE(rig->startIdle());
        // Earlier moves left the motor there (start-up's 0x03 zeroed the counter).
        rig->board.locked([&] { rig->board.axisPosition = rig->board.axisStands = origin; });
        appState().protocol = &rig->owner;
        runner = std::make_unique<RotaryRunner_Galvo>();
        runner->protocol = &rig->owner;
        runner->device = &device;
        runner->plan = &design.plan;
        runner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(runner.get()));
        EXPECT_EQ(runner->planner.originSteps, origin);
        rig->board.clearLog();
        return *runner;
    }
    // Waits, boundedly, until the motor and the board are both at rest.
    bool settled()
    {
        return QTest::qWaitFor([&] { return !rig->owner.galvoQuery() && !rig->owner.isBusy(); }, kHangMs);
    }

    LaserDevice device;
    galvotest::Plan design;
    std::unique_ptr<JczRig> rig;
    std::unique_ptr<RotaryRunner_Galvo> runner;
    QStringList alerts;
    Protocol *savedProtocol = nullptr;
    GalvoWindowHost *savedHost = nullptr;
};

} // namespace

TEST_F(RotaryRunnerJcz, SlicesGoToTheBoardBetweenTheirRotaryMoves)
{
    struct Case
    {
        const char *name;
        int32_t origin;
        bool reverse, doReturn;
        float outputCenter;
        std::vector<Event> expected;
    };
    // Slice X offsets: position + 50 with the centre at 50, position + 48
    // with it at 52; the line sits at (x − offset) × 655.35 from 0x8000:
    //   A: 40 − 42.554424 → −1674.04 → 0x7976;  47 − 47.549557 → −360.15 →
    //      0x7E98;  58 − 57.508404 → 322.17 → 0x8142.
    //   B: 40 − 40.554424 → −363.34 → 0x7E95;  47 − 45.549557 → 950.55 →
    //      0x83B7;  58 − 55.508404 → 1632.87 → 0x8661.
    // Targets: the steps, negated when reversed, plus the origin, folded
    // by 130000 (26 turns of 5000, round(131072 / 5000) = 26) at |t| ≥ it:
    //   B: 237 + 129900 = 130137 → 137;  78 + 129900 = 129978;
    //      −239 + 129900 = 129661.
    const Case cases[] = {
        {"from zero, returning",
         0,
         false,
         true,
         -1.0f, // the field's middle, 50
         {move(-237), line(0x7976), move(-78), line(0x7E98), move(239), line(0x8142), closing(), move(0)}},
        {"reversed past the fold, staying",
         129900,
         true,
         false,
         52.0f,
         {move(137), line(0x7E95), move(129978), line(0x83B7), move(129661), line(0x8661), closing()}},
    };
    addLines();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GalvoRotaryConfig config;
        config.reverseDirection = c.reverse;
        config.doReturn = c.doReturn;
        config.returnSpeed = 2500;
        config.outputCenter = c.outputCenter;
        RotaryRunner_Galvo &dialog = open(config, c.origin);

        QTest::mouseClick(dialog.pbStart, Qt::LeftButton);
        ASSERT_NE(dialog.runTimer, 0);
        EXPECT_TRUE(jobSeriesActive());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.runTimer == 0; }, kHangMs))
            << "stuck in step " << int(dialog.step);
        EXPECT_TRUE(settled());
        EXPECT_EQ(dialog.step, Idle);
        EXPECT_FALSE(jobSeriesActive());
        EXPECT_TRUE(dialog.lblStatus->text().isEmpty());
        EXPECT_TRUE(dialog.pbStart->isEnabled());
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(", ").toStdString();

        const std::vector<FakeJczBoard::Record> records = rig->board.records();
        const std::vector<Event> events = fold(records);
        EXPECT_EQ(events, c.expected);
        // Each slice is marked with the axis standing at its own target.
        int32_t stands = c.origin;
        for (const Event &e : events) {
            if (e.move)
                stands = e.target;
            else
                EXPECT_EQ(e.stoodAt, stands);
        }
        for (const Event &e : events) {
            if (!e.move) {
                // A slice of one short line and the closing list each fit
                // one packet.
                EXPECT_EQ(e.packets, 1);
                continue;
            }
            // Slices move at the record's speeds, the return at its return speed.
            const bool back = c.doReturn && &e == &events.back();
            EXPECT_EQ(e.minSpeed, 500);
            EXPECT_EQ(e.maxSpeed, back ? 2500 : 3000);
            EXPECT_EQ(e.accel, 100);
        }
        const auto lastMove = std::find_if(c.expected.rbegin(), c.expected.rend(),
                                           [](const Event &e) { return e.move; });
        EXPECT_EQ(rig->board.axisPosition, lastMove->target);
        EXPECT_EQ(rig->board.axisStands, lastMove->target);

        // The moves are absolute targets without the prepare flag: no move
        // resends the start-up parameters or the correction table.
        const std::vector<JczCmd> singles = rig->board.commands();
        EXPECT_EQ(countOpcode(singles, 0x03), 0);
        EXPECT_EQ(countOpcode(singles, 0x10), 0);
        EXPECT_EQ(countOpcode(singles, 0x15), 0);

        // What one run costs on the wire: the whole run, and its parts: a
        // part begins at each 0x29 and at a list that follows a list.
        struct Part
        {
            int packets = 0, singles = 0;
            qsizetype bytes = 0;
            bool list = false;
        };
        std::vector<Part> parts(1);
        Part run;
        for (const FakeJczBoard::Record &r : records) {
            const bool opensList = !r.packet && r.command.opcode == 0x12;
            if (!r.packet && (r.command.opcode == 0x29 || (opensList && parts.back().list)))
                parts.emplace_back();
            for (Part *p : {&parts.back(), &run}) {
                (r.packet ? p->packets : p->singles) += 1;
                p->bytes += r.bytes.size();
                p->list = p->list || opensList;
            }
        }
        std::cout << "[ cost     ] " << c.name << ": run " << run.packets << " packets, " << run.singles
                  << " single commands, " << run.bytes << " bytes written; parts:";
        for (const Part &p : parts)
            std::cout << " [" << p.packets << " packets, " << p.singles << " singles, " << p.bytes << " bytes]";
        std::cout << std::endl;

        runner.reset();
        EXPECT_TRUE(rig->stop());
        rig.reset();
    }
}

TEST_F(RotaryRunnerJcz, SplitWholeShapeTurnsThroughItsEmptyPiecesWithoutLists)
{
    // One path of two strokes at y 50, 60 .. 62 and 79 .. 81: 21 mm, longer
    // than the 20 mm maximum, so it is cut into ceil(21 / 5) = 5 pieces of
    // 4.2 mm (± 0.05 overlap), run by centre; the middle three hold nothing.
    //   k  span (field)     centre  centre/C×5000  steps  position
    //   0   9.95 .. 14.25   12.1    385.155        385    12.095132
    //   1  14.15 .. 18.45   16.3    518.845        518
    //   2  18.35 .. 22.65   20.5    652.535        652
    //   3  22.55 .. 26.85   24.7    786.225        786
    //   4  26.75 .. 31.05   28.9    919.916        919    28.871237
    // Piece 0 offset 62.095131: 60 → −1373.04 → 0x7AA3, 62 → −62.34 → 0x7FC2;
    // piece 4 offset 78.871239: 79 → 84.38 → 0x8054, 81 → 1395.08 → 0x8573.
    PathShape *strokes = design.path(design.layer(), {{60, 50}, {62, 50}, {79, 50}, {81, 50}});
    strokes->prims.removeAt(1); // no line across the gap
    GalvoRotaryConfig config;
    config.splitByShape = true;
    RotaryRunner_Galvo &dialog = open(config, 0);
    QTest::mouseClick(dialog.pbStart, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.runTimer == 0; }, kHangMs)) << "stuck in step " << int(dialog.step);
    EXPECT_TRUE(settled());
    Event first, last;
    first.strokes = {{0x8001, 0x7AA3, 0x8000}, {0x8005, 0x7FC2, 0x8000}};
    last.strokes = {{0x8001, 0x8054, 0x8000}, {0x8005, 0x8573, 0x8000}};
    EXPECT_EQ(fold(rig->board.records()), (std::vector<Event>{move(385), first, move(518), move(652), move(786),
                                                              move(919), last, closing(), move(0)}));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(", ").toStdString();
}

TEST_F(RotaryRunnerJcz, JogsAndGoToZeroAreAbsoluteMovesSetZeroOnlyPrepares)
{
    RotaryRunner_Galvo &dialog = open(GalvoRotaryConfig(), 0);
    // Jogs of 5 mm of surface: roundf(p / 157.07964 × 5000) for p = 5, 10
    // and back to 5: 159.15 → 159, 318.31 → 318, 159.
    QPushButton *presses[] = {dialog.pbJogPos, dialog.pbJogPos, dialog.pbJogNeg, dialog.pbJogZero};
    for (QPushButton *b : presses) {
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(settled());
    }
    EXPECT_EQ(fold(rig->board.records()), (std::vector<Event>{move(159), move(318), move(159), move(0)}));
    EXPECT_EQ(dialog.lblPosition->text(), QStringLiteral("Pos: 0.000mm"));
    std::vector<JczCmd> singles = rig->board.commands();
    EXPECT_EQ(countOpcode(singles, 0x03), 0);
    EXPECT_EQ(countOpcode(singles, 0x10), 0);

    // Set Zero is a relative move by nothing: on this board the prepare
    // flag, so 0x03 and the shared start-up parameters with the whole
    // correction table, and no 0x29. It is taken where a jog left the axis.
    QTest::mouseClick(dialog.pbJogPos, Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(rig->board.locked([&] { return rig->board.axisStands; }), 159);
    rig->board.clearLog();
    QTest::mouseClick(dialog.pbSetZero, Qt::LeftButton);
    ASSERT_TRUE(settled());
    singles = rig->board.commands();
    EXPECT_EQ(countOpcode(singles, 0x29), 0);
    EXPECT_EQ(countOpcode(singles, 0x03), 1);
    EXPECT_EQ(countOpcode(singles, 0x15), 1);
    EXPECT_EQ(countOpcode(singles, 0x10), Protocol_JCZFiber::kCorrectionWords);
    qsizetype bytes = 0;
    for (const FakeJczBoard::Record &r : rig->board.records())
        bytes += r.bytes.size();
    std::cout << "[ cost     ] Set Zero: " << singles.size() << " single commands, " << countOpcode(singles, 0x10)
              << " correction entries, " << bytes << " bytes written" << std::endl;

    // The axis did not move, and its zero is now where it stands: a jog
    // goes on from there and Go to Zero comes back to it, not to the old zero.
    EXPECT_EQ(rig->board.locked([&] { return rig->board.axisStands; }), 159);
    QTest::mouseClick(dialog.pbJogPos, Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(rig->board.locked([&] { return rig->board.axisStands; }), 159 + 159);
    QTest::mouseClick(dialog.pbJogZero, Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_EQ(rig->board.locked([&] { return rig->board.axisStands; }), 159);
}
