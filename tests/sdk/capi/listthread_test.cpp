// The list thread, command by command as the board received them: jump and
// mark timing, resampling and corner delays, laser-on pieces, loops,
// expansion, pause, stop, list changes and the failures a run reports.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "param/shape/wobblepathproc.h"
#include "sdk/capi/cardrig.h"

namespace {

using Card = CardRig<>;
using namespace std::chrono_literals;

// Runs lists on a CardRig and compares the decoded commands that reached the board model, in
// order, with the expected codes, times, delays and points. A test writes and closes a list,
// starts it, waits for the card to go idle and only then reads the record, because the list thread
// sends on its own. Faults are set up on the model or the transfer, and a failing run shows in the
// card's error word and not in the return code of the start call. The helpers reduce the commands
// to what a check needs; this one keeps just the codes.
std::vector<uint16_t> codes(const std::vector<BoardCmd> &cmds)
{
    std::vector<uint16_t> out;
    for (const BoardCmd &c : cmds)
        out.push_back(c.code);
    return out;
}

// The 32-bit values of the delay commands (twice the microseconds).
std::vector<uint32_t> delays(const std::vector<BoardCmd> &cmds)
{
    // A decoded value of 18 comes out as 9, so tests can list the same numbers they passed to
    // n_long_delay.
    std::vector<uint32_t> out;
    for (const BoardCmd &c : cmds)
        if (c.code == kDelay)
            out.push_back(c.value / 2);
    return out;
}

// The board model gives coordinates as 24 bits without sign extension, so the expected value must
// be cut the same way: -1 becomes 0xFFFFFF.
uint32_t u24(int v)
{
    return uint32_t(v) & 0xFFFFFF;
}

// Polls every millisecond up to the limit, then asks once more, so a condition that came true
// during the last sleep still counts.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(kHangMs))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return pred();
}

TEST(ListThread, StraightPolylineResamplesIntoElevenPoints)
{
    Card c;
    PenParam &pen = c.state->pens[0];
    // Switches off the angle rule, so that every inner point should get the same cornerDelay.
    pen.bChangeCornerDelay = false;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_jump_abs(0, 0, 0), 0u);
    ASSERT_EQ(n_mark_abs(0, 10, 0), 0u);
    ASSERT_EQ(n_mark_abs(0, 20, 0), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(c.run(), 0u);

    const auto cmds = c.sent();
    // One jump, then 20 mm in pieces of 2 mm. The joint at 10 mm falls on a piece boundary and
    // adds no point.
    ASSERT_EQ(cmds.size(), 11u);
    // A jump of length 0: time 1, delay jumpMinDelay.
    EXPECT_EQ(cmds[0].code, kMoveAbs);
    EXPECT_EQ(cmds[0].time, 1);
    EXPECT_EQ(cmds[0].delay, pen.jumpMinDelay);
    for (size_t i = 1; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cmds[i].code, kLineAbs);
        EXPECT_EQ(cmds[i].time, 1000) << "2 mm at 2000 mm/s";
        // Only the last point gets shutDelay, as the mark ends there.
        EXPECT_EQ(cmds[i].delay, i < 10 ? pen.cornerDelay : pen.shutDelay);
        const auto d = c.device(2.0 * double(i), 0);
        EXPECT_EQ(uint32_t(cmds[i].x), u24(d.x));
        EXPECT_EQ(uint32_t(cmds[i].y), u24(d.y));
    }
    uint32_t status = 0, bytes = 0;
    ASSERT_EQ(n_get_status(0, &status, &bytes), 0u);
    // The count of bytes run agrees with what the writing side counts: 1 + 5 + 5 commands of 18.
    EXPECT_EQ(bytes, 11u * 18);
    // listDone, bConnected, and 4000 KB free: (4000 >> 2) & 0xFF.
    EXPECT_EQ(status, 3u | (uint32_t(1000 & 0xFF) << 24));
    EXPECT_EQ(c.state->error.load(), 0u);
}

TEST(ListThread, CornerDelaysFollowTheAngle)
{
    Card c;
    PenParam &pen = c.state->pens[0];
    // With the angle rule on, the delay at a point depends on the turn there: none when the path
    // goes straight on, the full cornerDelay at 90 degrees.
    pen.bChangeCornerDelay = true;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_jump_abs(0, 0, 0), 0u);
    ASSERT_EQ(n_mark_abs(0, 4, 0), 0u);
    ASSERT_EQ(n_mark_abs(0, 4, 4), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(c.run(), 0u);
    const auto cmds = c.sent();
    // Each 4 mm side is split in two, which puts one straight point before the corner and one
    // after it.
    ASSERT_EQ(cmds.size(), 5u); // jump, (2, 0), (4, 0), (4, 2), (4, 4)
    EXPECT_EQ(cmds[1].delay, 0) << "straight on";
    EXPECT_EQ(cmds[2].delay, pen.cornerDelay) << "right angle";
    EXPECT_EQ(cmds[3].delay, 0);
    EXPECT_EQ(cmds[4].delay, pen.shutDelay);
}

TEST(ListThread, JumpTimingAndDelay)
{
    Card c;
    PenParam &pen = c.state->pens[0];
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_jump_abs(0, 10, 0), 0u);   // 10 mm: half the delay range
    ASSERT_EQ(n_jump_abs(0, 10, 30), 0u);  // beyond jumpMaxDist
    // With speed 0 replaced by 0.1 mm/s, the last jump of 0.5 mm would take 5 s, or 5000000 us.
    // That does not fit the 16-bit time field, so it is held at 0xFFFF.
    ASSERT_EQ(n_set_jump_speed(0, 0), 0u); // 0.1 mm/s in place of 0
    ASSERT_EQ(n_jump_abs(0, 10, 30.5), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(c.run(), 0u);
    const auto cmds = c.sent();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].time, 2500); // 10 mm at 4000 mm/s
    // The delay grows linearly with distance from jumpMinDelay to jumpMaxDelay; 10 mm lies
    // halfway.
    EXPECT_EQ(cmds[0].delay, (pen.jumpMaxDelay - pen.jumpMinDelay) / 2 + pen.jumpMinDelay);
    // 30 mm at 4000 mm/s is 7500 us. The distance is past the end of the range, so the delay stays
    // at its maximum.
    EXPECT_EQ(cmds[1].time, 7500);
    EXPECT_EQ(cmds[1].delay, pen.jumpMaxDelay);
    EXPECT_EQ(cmds[2].time, 0xFFFF) << "limited";
}

TEST(ListThread, LaserOnInPiecesOf50000)
{
    struct Case {
        int32_t time;
        std::vector<uint16_t> pieces;
    };
    // The cases sit around the split: 50000 must not leave an empty second piece, and 0 must send
    // no command at all.
    for (const Case &k : std::vector<Case>{{120000, {50000, 50000, 20000}}, {50000, {50000}},
                                           {0, {}}, {49999, {49999}}}) {
        SCOPED_TRACE(k.time);
        Card c;
        ASSERT_EQ(n_set_start_list(0, 1), 0u);
        ASSERT_EQ(n_laser_on_list(0, k.time), 0u);
        ASSERT_EQ(n_set_end_of_list(0), 0u);
        ASSERT_EQ(c.run(), 0u);
        const auto cmds = c.sent();
        ASSERT_EQ(cmds.size(), k.pieces.size());
        for (size_t i = 0; i < cmds.size(); ++i) {
            // The time on is carried in the delay field of a relative line whose own time is 0.
            EXPECT_EQ(cmds[i].code, kLineRel);
            EXPECT_EQ(cmds[i].time, 0);
            EXPECT_EQ(cmds[i].delay, k.pieces[i]);
        }
    }
}

TEST(ListThread, RepeatUntilRunsTheBodyCountPlusOneTimes)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_list_repeat(0), 0u);
    ASSERT_EQ(n_long_delay(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 2), 0u);
    // The argument counts the repeats after the first pass, so 2 gives three passes.
    ASSERT_EQ(n_list_until(0, 2), 0u);
    ASSERT_EQ(n_long_delay(0, 3), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(c.run(), 0u);
    EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{1, 2, 1, 2, 1, 2, 3}));
    uint32_t status = 0, bytes = 0;
    ASSERT_EQ(n_get_status(0, &status, &bytes), 0u);
    // Counts commands as they are run, repeats included: three passes of two delays and one after
    // the loop. The list itself was written with only three delays.
    EXPECT_EQ(bytes, 7u * 18);
    EXPECT_TRUE(c.state->lists[0].items.empty()) << "a run consumes the list";
}

TEST(ListThread, ListJumpsAndStartPosition)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 1), 0u);    // 0
    // The relative jump skips that many items after itself: from index 1 with 1 it goes on at 3.
    ASSERT_EQ(n_list_jump_rel(0, 1), 0u); // 1: skips 2
    ASSERT_EQ(n_long_delay(0, 2), 0u);    // 2
    ASSERT_EQ(n_long_delay(0, 3), 0u);    // 3
    // The absolute jump goes on after the position named, so 5 leads to the item at index 6.
    ASSERT_EQ(n_list_jump_pos(0, 5), 0u); // 4: skips 5
    ASSERT_EQ(n_long_delay(0, 4), 0u);    // 5
    ASSERT_EQ(n_long_delay(0, 5), 0u);    // 6
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(n_execute_list_pos(0, 1, 0), 0u);
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{1, 3, 5}));

    // The model's record grows over several runs, so it is cleared to see the second run alone.
    c.rig.model.clearRecord();
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 2), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    // Starting at position 1 leaves out item 0, so only the 2 us delay is sent.
    ASSERT_EQ(n_execute_at_pointer(0, 1), 0u);
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{2}));
}

TEST(ListThread, PauseHoldsTheRunUntilRestart)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(n_long_delay(0, i), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    // Paused before the start, so the thread is held before its first item and the byte count must
    // stay 0.
    ASSERT_EQ(n_pause_list(0), 0u);
    ASSERT_EQ(n_execute_list(0, 1), 0u);
    // The rig polls every millisecond, so 30 ms is ample time for a thread that ignored the pause
    // to send something.
    std::this_thread::sleep_for(30ms);
    uint32_t status = 0, bytes = 0;
    ASSERT_EQ(n_get_status(0, &status, &bytes), 0u);
    EXPECT_EQ(bytes, 0u) << "no item ran while paused";
    ASSERT_EQ(n_read_status(0, &status), 0u);
    // The list counts as busy while paused. waitIdle would therefore run into its limit here.
    EXPECT_EQ(status & 0x110u, 0x110u) << "paused, list 1 busy";
    ASSERT_EQ(n_restart_list(0), 0u);
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ListThread, StopDropsTheRestResetsChangesAndGoesHome)
{
    Card c;
    c.state->home = true;
    c.state->homePos = {5, 0};
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 2), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(n_auto_change_pos(0, 0), 0u);
    // Sets a change on the list that is not running as well, since a stop has to clear both.
    c.state->lists[1].autoChangePos = 3;
    ASSERT_EQ(n_start_loop(0), 0u);
    ASSERT_EQ(n_pause_list(0), 0u);
    ASSERT_EQ(n_execute_list(0, 1), 0u);
    // Lets the thread take up the run and reach the pause before it is stopped.
    std::this_thread::sleep_for(10ms);
    ASSERT_EQ(n_stop_execution(0), 0u);
    ASSERT_TRUE(c.waitIdle());
    // Stopping also lifts the pause and the loop flag, so the next run starts without leftovers
    // from this one.
    EXPECT_FALSE(c.state->pause);
    EXPECT_FALSE(c.state->loop);
    EXPECT_EQ(c.state->lists[0].autoChangePos, -1);
    EXPECT_EQ(c.state->lists[1].autoChangePos, -1);
    const auto cmds = c.sent();
    ASSERT_EQ(codes(cmds), (std::vector<uint16_t>{kMoveAbs, kDelay})) << "home jump, then 1 us";
    EXPECT_EQ(uint32_t(cmds[0].x), u24(c.device(5, 0).x));
    // The 2 us delay is missing: the rest of the list was dropped.
    EXPECT_EQ(delays(cmds), (std::vector<uint32_t>{1}));
    // The logical position must follow the home jump, because later jump lengths are measured from
    // it.
    EXPECT_EQ(c.state->logicalPos, (Point2d{5, 0}));
}

TEST(ListThread, ExecuteWaitsForTheRunningListThenChecksTheBoard)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 1), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(n_set_start_list(0, 2), 0u);
    ASSERT_EQ(n_long_delay(0, 2), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(n_pause_list(0), 0u);
    ASSERT_EQ(n_execute_list(0, 1), 0u);
    // Waits for the busy bit, since otherwise the second start could get hold of the card before
    // the first run does.
    ASSERT_TRUE(waitFor([&] {
        uint32_t s = 0;
        n_read_status(0, &s);
        return (s & 0x100) != 0;
    }));
    std::this_thread::sleep_for(5ms); // the thread holds the card now
    // The call blocks while list 1 is held, so it needs a thread of its own; called here, it would
    // keep the restart below from being reached.
    auto second = std::async(std::launch::async, [] { return n_execute_list(0, 2); });
    // Running into the timeout is the wanted result: it shows that the call is still waiting.
    EXPECT_EQ(second.wait_for(30ms), std::future_status::timeout) << "waits for the run";
    ASSERT_EQ(n_restart_list(0), 0u);
    ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(second.get(), 0u);
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{1, 2}));
}

TEST(ListThread, BoardNotAnsweringOrStillBusy)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 1), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    c.rig.model.with([](auto &s) { s.silent = true; });
    // The board is asked before a run starts. With no answer the list is left as it was, which is
    // why the last run of this test can still send it.
    EXPECT_EQ(n_execute_list(0, 1), 0x300002u);
    uint32_t s = 0;
    ASSERT_EQ(n_read_status(0, &s), 0u);
    EXPECT_EQ(s & 0x100u, 0u) << "no run started";
    c.rig.model.with([](auto &st) {
        st.silent = false;
        st.listDone = false;
    });
    // The board answers but has not finished its own list, which gives the same code as a busy
    // list.
    EXPECT_EQ(n_execute_list(0, 1), 0x220007u);
    // The board is still unfinished here, yet bad list and card numbers get their own codes, so
    // those checks come first.
    EXPECT_EQ(n_execute_list(0, 0), 0x210001u);
    EXPECT_EQ(n_execute_list(0, 3), 0x220000u);
    EXPECT_EQ(n_execute_list(4, 1), 0x220000u);
    c.rig.model.with([](auto &st) { st.listDone = true; });
    ASSERT_EQ(c.run(), 0u);
    EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{1}));
}

TEST(ListThread, AutomaticListChange)
{
    Card c;
    // Writes and closes a list, then sets an automatic change on it. The change goes to the list
    // written last, so it has to follow the writing.
    auto write = [](uint32_t list, std::initializer_list<int32_t> us) {
        ASSERT_EQ(n_set_start_list(0, list), 0u);
        for (int32_t d : us)
            ASSERT_EQ(n_long_delay(0, d), 0u);
        ASSERT_EQ(n_set_end_of_list(0), 0u);
        ASSERT_EQ(n_auto_change(0), 0u);
    };
    // Without the loop flag: list 1 hands over to list 2 at its end item and
    // continues there after position 0; list 2's own end then ends the run.
    write(1, {1});
    write(2, {5, 2});
    // Takes the change off list 2 again; with it the end of list 2 would not end the run.
    c.state->lists[1].autoChangePos = -1;
    ASSERT_EQ(c.run(1), 0u);
    // List 1 sends 1. List 2 goes on after position 0, so its 5 is skipped and only the 2 is sent.
    EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(c.state->lists[0].autoChangePos, -1) << "passed once";
    EXPECT_TRUE(c.state->lists[1].items.empty());
    EXPECT_EQ(c.state->error.load(), 0u);

    // With the loop flag, list 2 repeats itself (list 1 is empty now) until
    // quit_loop clears its change at the next end item.
    c.rig.model.clearRecord();
    write(1, {1});
    write(2, {5, 2});
    ASSERT_EQ(n_start_loop(0), 0u);
    ASSERT_EQ(n_execute_list(0, 1), 0u);
    // Four delays are the 1 from list 1 and at least three passes of list 2, enough to show that
    // it repeats.
    ASSERT_TRUE(waitFor([&] { return delays(c.sent()).size() >= 4; }));
    ASSERT_EQ(n_quit_loop(0), 0u);
    ASSERT_TRUE(c.waitIdle());
    const auto d = delays(c.sent());
    ASSERT_GE(d.size(), 4u);
    EXPECT_EQ(d[0], 1u);
    // A 5 in here would mean that a repeat had begun at position 0 and not after it. The number of
    // passes depends on timing and is left open.
    for (size_t i = 1; i < d.size(); ++i)
        EXPECT_EQ(d[i], 2u) << i;
    EXPECT_EQ(c.state->lists[1].autoChangePos, -1);
}

TEST(ListThread, TextsAndSubroutinesExpandInPlace)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_mark_text(0, "xyz"), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(c.run(), 0u);
    EXPECT_TRUE(c.sent().empty()) << "characters without records mark nothing";
    uint32_t status = 0, bytes = 0;
    ASSERT_EQ(n_get_status(0, &status, &bytes), 0u);
    // The text item itself is counted as one command although it put nothing on the board.
    EXPECT_EQ(bytes, 18u);

    // Character 'A' is a mark of 1 mm; shifted, each copy starts where the
    // previous one ended.
    ASSERT_EQ(n_load_char(0, 'A'), 0u);
    ASSERT_EQ(n_jump_abs(0, 0, 0), 0u);
    ASSERT_EQ(n_mark_abs(0, 1, 0), 0u);
    ASSERT_EQ(n_list_return(0), 0u);
    ASSERT_EQ(n_load_sub(0, 7), 0u);
    ASSERT_EQ(n_long_delay(0, 9), 0u);
    ASSERT_EQ(n_list_return(0), 0u);
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_mark_text_abs(0, "AA"), 0u);
    ASSERT_EQ(n_sub_call(0, 7), 0u);
    ASSERT_EQ(n_sub_call(0, 8), 0u); // no such subroutine: nothing
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    // Cleared after all writing is done, so that the record holds just this run.
    c.rig.model.clearRecord();
    ASSERT_EQ(c.run(), 0u);
    const auto cmds = c.sent();
    // The first A jumps to 0 and marks to 1, the second jumps to 1 and marks to 2, and then
    // subroutine 7 adds its delay. Subroutine 8 adds nothing.
    ASSERT_EQ(codes(cmds), (std::vector<uint16_t>{kMoveAbs, kLineAbs, kMoveAbs, kLineAbs, kDelay}));
    EXPECT_EQ(uint32_t(cmds[1].x), u24(c.device(1, 0).x));
    EXPECT_EQ(uint32_t(cmds[2].x), u24(c.device(1, 0).x));
    EXPECT_EQ(uint32_t(cmds[3].x), u24(c.device(2, 0).x));
    EXPECT_EQ(delays(cmds), (std::vector<uint32_t>{9}));
    EXPECT_EQ(c.state->chars['A'].items.size(), 1u) << "the records stay";
    // The shift is applied to the copies made for the run. If it touched the record, the next text
    // would start from a moved character.
    EXPECT_EQ(c.state->chars['A'].items[0].points[1], (Point2d{1, 0}));
    EXPECT_EQ(c.state->subs.count(8), 1u) << "made on first use";
}

TEST(ListThread, SelfCallingSubroutineIsBounded)
{
    Card c;
    // Lowers the limit on expansion so that the endless self-call is cut off quickly.
    c.state->workBound = 1000;
    ASSERT_EQ(n_load_sub(0, 1), 0u);
    // The subroutine calls itself first and has its delay after that, so each expansion brings in
    // another call before any delay can run.
    ASSERT_EQ(n_sub_call(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 1), 0u);
    ASSERT_EQ(n_list_return(0), 0u);
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_sub_call(0, 1), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    // Gives the list a pending change, so that its reset to -1 shows the run ended the way a stop
    // does.
    ASSERT_EQ(n_auto_change(0), 0u);
    ASSERT_EQ(c.run(), 0u);
    EXPECT_EQ(c.state->error.load(), 0x220001u);
    EXPECT_EQ(c.state->lists[0].autoChangePos, -1) << "ended as a stop";

    // The thread lives on, and the bound is on what expansion adds: a list
    // larger than the bound still calls its subroutines.
    c.state->error = 0;
    ASSERT_EQ(n_load_sub(0, 2), 0u);
    ASSERT_EQ(n_long_delay(0, 4), 0u);
    ASSERT_EQ(n_long_delay(0, 5), 0u);
    ASSERT_EQ(n_list_return(0), 0u);
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(n_list_nop(0), 0u);
    ASSERT_EQ(n_sub_call(0, 2), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    c.rig.model.clearRecord();
    ASSERT_EQ(c.run(), 0u);
    EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(c.state->error.load(), 0u);
}

TEST(ListThread, LostCommandsAndFailedFlushesSetTheErrorWord)
{
    {
        // The block never reaches the board.
        Card c;
        ASSERT_EQ(n_set_start_list(0, 1), 0u);
        ASSERT_EQ(n_long_delay(0, 1), 0u);
        ASSERT_EQ(n_set_end_of_list(0), 0u);
        c.rig.transfer.failData = 1;
        // The start succeeds even though the data is lost later; a caller has to read the error
        // word to learn of it.
        ASSERT_EQ(c.run(), 0u);
        EXPECT_EQ(c.state->error.load(), 0x200001u);
        uint32_t bytes = 0, status = 0;
        ASSERT_EQ(n_get_status(0, &status, &bytes), 0u);
        EXPECT_EQ(bytes, 18u) << "the run itself went on";
    }
    {
        // A command the executor refused before any flush.
        Card c;
        ASSERT_EQ(n_set_start_list(0, 1), 0u);
        // Storing the item succeeds with these huge values, and the executor refuses them only
        // when the list is run.
        ASSERT_EQ(n_set_axis_move(0, 0, 10, 0, 1e12, 1e12, 100), 0u);
        ASSERT_EQ(n_long_delay(0, 1), 0u);
        ASSERT_EQ(n_set_end_of_list(0), 0u);
        ASSERT_EQ(c.run(), 0u);
        EXPECT_EQ(c.state->error.load(), 0x200001u);
        // The refused command does not end the run: the delay behind it still arrives, with the
        // error word set.
        EXPECT_EQ(delays(c.sent()), (std::vector<uint32_t>{1}));
    }
}

TEST(ListThread, WobbledPolylineMarksTheWobblePath)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_set_wobble_mode(0, 1, 1, 0.5, 0), 0u);
    ASSERT_EQ(n_jump_abs(0, 0, 0), 0u);
    ASSERT_EQ(n_mark_abs(0, 1, 0), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(c.run(), 0u);
    WobblePathProc proc;
    // Taken from the pen after the run, because the wobble item sets the pen's parameters while
    // the list runs.
    proc.setWobblePar(c.state->pens[0].wobble);
    std::vector<Point2d> path;
    proc.doWobble(std::vector<Point2d>{{0, 0}, {1, 0}}, path);
    // More than two points shows that the wobble really changed the line; a plain copy would make
    // the checks below meaningless.
    ASSERT_GT(path.size(), 2u);
    const auto cmds = c.sent();
    // The path may be cut into further pieces when it is marked, so its point count is only a
    // lower limit.
    ASSERT_GE(cmds.size(), path.size());
    EXPECT_EQ(cmds[0].code, kMoveAbs);
    // The jump goes to the first point of the wobble path, which need not be the start of the line
    // as written.
    EXPECT_EQ(uint32_t(cmds[0].x), u24(c.device(path[0].x, path[0].y).x));
    EXPECT_EQ(uint32_t(cmds[0].y), u24(c.device(path[0].x, path[0].y).y));
    EXPECT_EQ(cmds.back().code, kLineAbs);
    EXPECT_EQ(uint32_t(cmds.back().x), u24(c.device(path.back().x, path.back().y).x));
}

} // namespace

namespace {

// The thread takes items out of the lists at every change while the caller
// reopens and writes the other list: the records lock keeps the two apart.
TEST(ListThread, ReopeningAListWhileTheThreadChangesLists)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_long_delay(0, 1), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    // With a change set and the loop flag on, the thread keeps passing through end items while the
    // loop below rewrites both lists.
    ASSERT_EQ(n_auto_change(0), 0u);
    ASSERT_EQ(n_start_loop(0), 0u);
    ASSERT_EQ(n_execute_list(0, 1), 0u);
    // Nothing here fixes which version of a list the thread meets, so the test checks return codes
    // and the error word and not the delays sent.
    for (int i = 0; i < 300; ++i) {
        for (uint32_t list : {1u, 2u}) {
            ASSERT_EQ(n_set_start_list(0, list), 0u);
            ASSERT_EQ(n_long_delay(0, 2), 0u);
            ASSERT_EQ(n_jump_abs(0, i, 0), 0u);
            ASSERT_EQ(n_set_end_of_list(0), 0u);
            ASSERT_EQ(n_auto_change(0), 0u);
        }
    }
    // A stop is needed to end the run, since the loop flag is on and each round set a new change.
    ASSERT_EQ(n_stop_execution(0), 0u);
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(c.state->error.load(), 0u);
}

} // namespace
