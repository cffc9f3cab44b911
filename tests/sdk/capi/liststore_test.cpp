// Writing lists, subroutines and characters through the entry points: the
// records, the items and the command bytes they count.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "sdk/capi/cardrig.h"

namespace {

// Writes lists, subroutines and characters through the n_ entry points and then reads the stored
// items straight from the card's CardMarker, without running a list. Each call picks a card, then
// an open record, appends or extends an item there and adds to a byte count that
// n_get_input_pointer returns. Opening a record and closing it again frame the writing, so the
// order of calls decides where an item lands. The codes below are the answers expected for bad
// arguments, unknown, busy or unacquired cards, and records that are open or missing.
constexpr uint32_t kOk = 0;
constexpr uint32_t kNoNumber = 0x210001;
constexpr uint32_t kUnknown = 0x220000;
constexpr uint32_t kBusy = 0x220007;
constexpr uint32_t kNotAcquired = 0x230000;
constexpr uint32_t kNothingOpen = 0x230004;
constexpr uint32_t kOpen = 0x240000;

using Card = CardRig<>;

// Gives the live vector without taking a lock, which holds only while no run is taking items out
// of it. The index counts from 0, so list 1 is index 0.
std::vector<ListItem> &items(Card &c, uint32_t index = 0)
{
    return c.state->lists[index].items;
}

TEST(ListStore, StartPositionPadsWithNopsOrTruncates)
{
    Card c;
    // Position 3 in an empty list puts three Nops in front, so the next item gets index 3.
    ASSERT_EQ(n_set_start_list_pos(0, 1, 3), kOk);
    ASSERT_EQ(n_long_delay(0, 7), kOk);
    ASSERT_EQ(items(c).size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items(c)[i].kind, ListItemKind::Nop);
    EXPECT_EQ(items(c)[3].kind, ListItemKind::Delay);
    EXPECT_EQ(n_get_input_pointer(0), 18u) << "padding counts no bytes";

    ASSERT_EQ(n_set_end_of_list(0), kOk);
    // Going back to position 1 cuts the four or more items down to one and sets the byte count to
    // 0.
    ASSERT_EQ(n_set_start_list_pos(0, 1, 1), kOk) << "no open or busy check";
    ASSERT_EQ(items(c).size(), 1u);
    EXPECT_EQ(n_get_input_pointer(0), 0u);

    // List 0 and list 3 are refused with different codes, and an unknown card shares the code of
    // list 3.
    EXPECT_EQ(n_set_start_list(0, 0), kNoNumber);
    EXPECT_EQ(n_set_start_list(0, 3), kUnknown);
    EXPECT_EQ(n_set_start_list(9, 1), kUnknown);
    EXPECT_EQ(n_set_start_list_2(0), kOk);
    // Both start at 9, so the values read back must have been written by the call.
    uint32_t list = 9, pos = 9;
    ASSERT_EQ(n_get_list_pointer(0, &list, &pos), kOk);
    EXPECT_EQ(list, 2u);
    EXPECT_EQ(pos, 0u);
}

TEST(ListStore, ListPointerBeforeAnyListIsZero)
{
    Card c;
    uint32_t list = 9, pos = 9;
    ASSERT_EQ(n_get_list_pointer(0, &list, &pos), kOk);
    EXPECT_EQ(list, 0u);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(n_get_list_pointer(5, &list, &pos), kUnknown);
    EXPECT_EQ(n_auto_change(0), kOk) << "no list affected";
    // For a list, -1 means that no change is set; 0 would be a real position.
    EXPECT_EQ(c.state->lists[0].autoChangePos, -1);
    EXPECT_EQ(n_set_input_pointer(0, 4), kOk) << "whatever it met";
}

TEST(ListStore, OpeningRefusesBusyAndOpenRecords)
{
    Card c;
    ASSERT_EQ(n_load_list(0, 1, 0), kOk);
    EXPECT_EQ(n_load_list(0, 1, 0), kOpen);
    EXPECT_EQ(n_load_list(0, 0, 0), kNoNumber);
    EXPECT_EQ(n_load_list(0, 3, 0), kUnknown);
    // Set by hand to act as a running list, and cleared again so that the rest of the test sees an
    // idle card.
    c.state->lists[1].busy = true;
    EXPECT_EQ(n_load_list(0, 2, 0), kBusy);
    c.state->lists[1].busy = false;

    ASSERT_EQ(n_load_sub(0, 4), kOk);
    EXPECT_EQ(n_load_sub(0, 4), kOpen);
    ASSERT_EQ(n_list_return(0), kOk);
    EXPECT_EQ(n_load_sub(0, 4), kOk) << "list_return closed it";
    ASSERT_EQ(n_list_return(0), kOk);
    c.state->subs[4].busy = true;
    EXPECT_EQ(n_load_sub(0, 4), kBusy);

    ASSERT_EQ(n_load_char(0, 'A'), kOk);
    EXPECT_EQ(n_load_char(0, 'A'), kOpen);
    // A character record starts with 0 here, where an untouched list holds -1.
    EXPECT_EQ(c.state->chars['A'].autoChangePos, 0) << "records made on first use";
    ASSERT_EQ(n_list_return(0), kOk);
    // List 1 is still open from the first call, so list_return closes characters and subroutines
    // but not lists.
    EXPECT_EQ(n_list_return(0), kNothingOpen);
}

TEST(ListStore, StoreSelectionCharacterThenSubroutineThenList)
{
    Card c;
    // Three records are open at once from here. The character takes items first, and each
    // list_return uncovers the next: subroutine 2, then list 1.
    ASSERT_EQ(n_set_start_list(0, 1), kOk);
    ASSERT_EQ(n_load_sub(0, 2), kOk);
    ASSERT_EQ(n_load_char(0, 66), kOk);
    ASSERT_EQ(n_list_nop(0), kOk);
    EXPECT_EQ(c.state->chars[66].items.size(), 1u);
    ASSERT_EQ(n_list_return(0), kOk);
    ASSERT_EQ(n_list_nop(0), kOk);
    EXPECT_EQ(c.state->subs[2].items.size(), 1u);
    ASSERT_EQ(n_list_return(0), kOk);
    ASSERT_EQ(n_list_nop(0), kOk);
    EXPECT_EQ(items(c).size(), 1u);
    ASSERT_EQ(n_set_end_of_list(0), kOk);
    EXPECT_FALSE(c.state->lists[0].open);
    EXPECT_EQ(n_list_nop(0), kNothingOpen);
    // The two items are the Nop and the end item that n_set_end_of_list appended before closing.
    EXPECT_EQ(items(c).size(), 2u) << "nothing stored";
}

TEST(ListStore, VectorsBuildOnePolylineAndCountTheirPieces)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), kOk);
    ASSERT_EQ(n_jump_abs(0, 10, 0), kOk);
    ASSERT_EQ(n_mark_abs(0, 20, 0), kOk);
    ASSERT_EQ(n_mark_rel(0, 0, 5), kOk);
    // Jumps and marks in a row extend a single Polyline item; the jump gives its first point.
    ASSERT_EQ(items(c).size(), 1u);
    const auto &pts = items(c)[0].points;
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0], (Point2d{10, 0}));
    EXPECT_EQ(pts[1], (Point2d{20, 0}));
    EXPECT_EQ(pts[2], (Point2d{20, 5}));
    // A mark counts one command per started 2 mm: 10 mm gives 5, and 5 mm gives 3 because 2.5 is
    // rounded up. With one for the jump that makes 9 commands of 18 bytes.
    EXPECT_EQ(n_get_input_pointer(0), 162u); // 18 + 5 * 18 + 3 * 18

    // A speed item ends the polyline but adds no bytes, so the next mark has to begin a new one.
    ASSERT_EQ(n_set_mark_speed(0, 500), kOk);
    ASSERT_EQ(n_mark_abs(0, 21, 5), kOk);
    ASSERT_EQ(items(c).size(), 3u);
    EXPECT_EQ(items(c)[1].kind, ListItemKind::MarkSpeed);
    EXPECT_FLOAT_EQ(items(c)[1].f, 500.0f);
    ASSERT_EQ(items(c)[2].kind, ListItemKind::Polyline);
    ASSERT_EQ(items(c)[2].points.size(), 2u);
    EXPECT_EQ(items(c)[2].points[0], (Point2d{20, 5})) << "starts where the path stood";
    // The new polyline pays 18 bytes for its start point and 18 for its single 1 mm piece.
    EXPECT_EQ(n_get_input_pointer(0), 162u + 18 + 18);
}

TEST(ListStore, EachCardKeepsItsOwnBuildingPosition)
{
    // Both cards live in one shared KmxMark, which goes away with the last CardRig.
    Card a(7, 0);
    Card b(7, 1);
    ASSERT_EQ(n_set_start_list(0, 1), kOk);
    ASSERT_EQ(n_set_start_list(1, 1), kOk);
    ASSERT_EQ(n_jump_abs(0, 30, 40), kOk);
    // Without a jump of its own, card 1 must start at its own origin and not at card 0's (30, 40).
    ASSERT_EQ(n_mark_rel(1, 1, 0), kOk);
    ASSERT_EQ(items(b).size(), 1u);
    EXPECT_EQ(items(b)[0].points[0], (Point2d{0, 0}));
    EXPECT_EQ(items(b)[0].points[1], (Point2d{1, 0}));
}

TEST(ListStore, RefusalsAndWhatTheyKeep)
{
    Card c;
    EXPECT_EQ(n_long_delay(0, 1), kNothingOpen);
    EXPECT_EQ(n_jump_abs(0, 3, 4), kNothingOpen);
    EXPECT_EQ(c.state->buildPos, (Point2d{3, 4})) << "a jump moves also when refused";
    EXPECT_EQ(n_long_delay(7, 1), kUnknown);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ASSERT_EQ(n_set_start_list(0, 1), kOk);
    // Numbers that are not finite are refused before the position changes, unlike the jump above
    // that was refused for want of an open list.
    EXPECT_EQ(n_jump_abs(0, nan, 0), kNoNumber);
    EXPECT_EQ(n_mark_rel(0, 0, inf), kNoNumber);
    EXPECT_EQ(n_set_mark_speed(0, nan), kNoNumber);
    EXPECT_EQ(n_set_laser_pulses(0, inf, 1, 0), kNoNumber);
    EXPECT_EQ(n_set_offset_list(0, 0, 1, nan), kNoNumber);
    EXPECT_EQ(n_mark_text(0, nullptr), kNoNumber);
    EXPECT_TRUE(items(c).empty());
    EXPECT_EQ(c.state->buildPos, (Point2d{3, 4}));

    // The axis number is checked before anything else; a distance that is
    // not a pulse count is refused.
    EXPECT_EQ(n_set_end_of_list(0), kOk);
    // The list has just been closed, yet the answer is about the axis, so that check comes before
    // the one for an open record.
    EXPECT_EQ(n_set_axis_move(0, 3, 1, 0, 1, 1, 0), kUnknown);
    ASSERT_EQ(n_set_start_list(0, 1), kOk);
    // The range ends at 32 bits: 4294967296 is refused here, while 4294967295 is accepted below.
    for (double d : {-1.0, nan, inf, 4294967296.0})
        EXPECT_EQ(n_set_axis_move(0, 1, d, 0, 1, 1, 0), kNoNumber) << d;
    EXPECT_TRUE(items(c).empty());
    EXPECT_EQ(n_set_axis_tozero(0, 1, 4294967295.0, 1, 2, 3, 4, 5), kOk);
    ASSERT_EQ(items(c).size(), 1u);
    // The last five arguments differ from each other, so a swapped field would show: 5 lands in
    // b1, 2 and 3 in d2 and d3, 4 in w.
    const ListItem &axis = items(c)[0];
    EXPECT_TRUE(axis.flag);
    EXPECT_EQ(axis.b1, 5);
    EXPECT_EQ(axis.b2, 1);
    EXPECT_EQ(axis.d2, 2.0);
    EXPECT_EQ(axis.d3, 3.0);
    EXPECT_EQ(axis.w, 4);

    // Not acquired: counting kinds keep the item and answer 0x230000.
    c.state->executor = nullptr;
    EXPECT_EQ(n_long_delay(0, 1), kNotAcquired);
    // Speed items count no bytes, so they succeed without an executor. The list now holds the axis
    // item, the delay and this one.
    EXPECT_EQ(n_set_mark_speed(0, 10), kOk);
    EXPECT_EQ(items(c).size(), 3u);
    // The answer is an error, yet the new polyline is stored and the building position moves to
    // (1, 1).
    EXPECT_EQ(n_jump_abs(0, 1, 1), kNotAcquired);
    EXPECT_EQ(items(c).size(), 4u);
    // Extending a polyline behaves otherwise: neither the points nor the position change.
    EXPECT_EQ(n_mark_abs(0, 5, 5), kNotAcquired);
    EXPECT_EQ(items(c).size(), 4u);
    EXPECT_EQ(items(c)[3].points.size(), 1u) << "nothing changed";
    EXPECT_EQ(c.state->buildPos, (Point2d{1, 1}));
    EXPECT_EQ(n_set_start_list(0, 1), kNotAcquired);
    EXPECT_EQ(n_enable_laser(0, 77), kNotAcquired);
    EXPECT_EQ(items(c).size(), 4u);
    // Without an executor the delay is not stored either, whereas a card that only lacks an open
    // list does store it.
    EXPECT_NE(c.state->lmc.laserParam.mopaPar.moOnTime, 77);
    uint32_t status = 0;
    EXPECT_EQ(n_read_status(0, &status), kNotAcquired);
    // Gives the card back the executor CardRig set up, before the rig is torn down.
    c.state->executor = &c.rig.exec;
}

TEST(ListStore, MoSignalStoresTheDelayBeforeAppending)
{
    Card c;
    // No list is open, so the call fails, but the delay must already be in the laser parameters. A
    // caller can't read the error as "nothing happened".
    EXPECT_EQ(n_enable_laser(0, 123), kNothingOpen);
    EXPECT_EQ(c.state->lmc.laserParam.mopaPar.moOnTime, 123);
    ASSERT_EQ(n_set_start_list(0, 1), kOk);
    ASSERT_EQ(n_disable_laser(0, 45), kOk);
    EXPECT_EQ(c.state->lmc.laserParam.mopaPar.moOffTime, 45);
    ASSERT_EQ(items(c).size(), 1u);
    EXPECT_EQ(items(c)[0].kind, ListItemKind::DisableLaser);
    EXPECT_EQ(items(c)[0].i1, 45);
}

TEST(ListStore, PayloadsOfWobbleStandbyAndPulses)
{
    Card c;
    ASSERT_EQ(n_set_start_list(0, 1), kOk);
    // The first width goes to wobbleDiaY and the second to wobbleDiaX. Mode -1 is stored as it is
    // and switches the wobble off.
    ASSERT_EQ(n_set_wobble_mode(0, 1.5, 2.5, 0.25, -1), kOk);
    ASSERT_EQ(n_set_wobble(0, 1, 2, 3), kOk);
    ASSERT_EQ(n_set_standby_list(0, 4.0, 7), kOk);
    ASSERT_EQ(n_set_laser_pulses(0, 20.0, 3.5, 9), kOk);
    ASSERT_EQ(items(c).size(), 4u);
    const WobbleParam &w = items(c)[0].wobble;
    EXPECT_FALSE(w.bEnable);
    EXPECT_EQ(w.wobbleType, -1);
    EXPECT_FLOAT_EQ(w.wobbleDiaX, 2.5f);
    EXPECT_FLOAT_EQ(w.wobbleDiaY, 1.5f);
    EXPECT_FLOAT_EQ(w.wobbleSpace, 0.25f);
    EXPECT_TRUE(items(c)[1].wobble.bEnable);
    EXPECT_EQ(items(c)[1].wobble.wobbleType, 0);
    // The first argument is stored as 1000 divided by it: 4 becomes 250, and 20 becomes 50 for the
    // pulses below.
    EXPECT_DOUBLE_EQ(items(c)[2].d1, 250.0);
    EXPECT_DOUBLE_EQ(items(c)[2].d2, 7.0);
    EXPECT_DOUBLE_EQ(items(c)[3].d1, 50.0);
    EXPECT_DOUBLE_EQ(items(c)[3].d2, 3.5);
    EXPECT_EQ(items(c)[3].w, 9);
    // Only the standby and the pulse item count, 18 bytes each.
    EXPECT_EQ(n_get_input_pointer(0), 36u) << "wobble items count nothing";
}

// The command bytes each appending entry point adds, on protocol-7 boards
// (s = 18) and protocol-5 boards (s = 12).
TEST(ListStore, CommandBytesPerKind)
{
    // One entry point bound to fixed arguments, with the bytes it must add for each command size.
    // Closures let calls with different signatures share one loop.
    struct Case {
        const char *name;
        std::function<uint32_t()> call;
        uint32_t bytes18;
        uint32_t bytes12;
    };
    // Most rows are a single command or none. The exception is if_cond, which takes one command of
    // 18 bytes on protocol 7 but two of 12 on protocol 5.
    const std::vector<Case> cases = {
        {"list_nop", [] { return n_list_nop(0); }, 18, 12},
        {"long_delay", [] { return n_long_delay(0, 5); }, 18, 12},
        {"set_qswitch_delay_list", [] { return n_set_qswitch_delay_list(0, 5); }, 18, 12},
        {"mark_text", [] { return n_mark_text(0, "ab"); }, 18, 12},
        {"mark_char_abs", [] { return n_mark_char_abs(0, 0x141); }, 18, 12},
        {"sub_call", [] { return n_sub_call(0, 1); }, 18, 12},
        {"laser_on_list", [] { return n_laser_on_list(0, 5); }, 18, 12},
        {"inc_mark_count", [] { return n_inc_mark_count(0); }, 18, 12},
        {"set_laser_power", [] { return n_set_laser_power(0, 50); }, 18, 12},
        {"set_firstpulse_killer_list", [] { return n_set_firstpulse_killer_list(0, 5); }, 18, 12},
        {"set_standby_list", [] { return n_set_standby_list(0, 5, 1); }, 18, 12},
        {"set_laser_pulses", [] { return n_set_laser_pulses(0, 5, 1, 1); }, 18, 12},
        {"enable_laser", [] { return n_enable_laser(0, 5); }, 18, 12},
        {"write_io_port_list", [] { return n_write_io_port_list(0, 5); }, 18, 12},
        {"write_da_2_list", [] { return n_write_da_2_list(0, 5); }, 18, 12},
        {"set_laser_delays", [] { return n_set_laser_delays(0, 1, 2); }, 18, 12},
        {"set_axis_move", [] { return n_set_axis_move(0, 0, 10, 0, 1, 1, 0); }, 18, 12},
        {"if_cond", [] { return n_if_cond(0, 1); }, 18, 24},
        {"set_offset_list", [] { return n_set_offset_list(0, 0, 1, 2); }, 0, 0},
        {"set_angle_list", [] { return n_set_angle_list(0, 0, 1); }, 0, 0},
        {"select_cor_table_list", [] { return n_select_cor_table_list(0, 1); }, 0, 0},
        {"set_wobble", [] { return n_set_wobble(0, 1, 1, 1); }, 0, 0},
        {"set_mark_speed", [] { return n_set_mark_speed(0, 1); }, 0, 0},
        {"set_jump_speed", [] { return n_set_jump_speed(0, 1); }, 0, 0},
        {"set_scanner_delays", [] { return n_set_scanner_delays(0, 1, 1); }, 0, 0},
        {"set_list_jump", [] { return n_set_list_jump(0, 1); }, 0, 0},
        {"list_jump_rel", [] { return n_list_jump_rel(0, 1); }, 0, 0},
        {"list_repeat", [] { return n_list_repeat(0); }, 0, 0},
        {"list_until", [] { return n_list_until(0, 1); }, 0, 0},
    };
    for (int protocol : {7, 5}) {
        // The rigs are different types, hence two pointers of which one is filled. Both use card
        // 0, so the first must be gone before the second is made, which the loop scope ensures.
        std::unique_ptr<CardRig<Exec7>> c7;
        std::unique_ptr<CardRig<Exec5>> c5;
        if (protocol == 7)
            c7 = std::make_unique<CardRig<Exec7>>(7);
        else
            c5 = std::make_unique<CardRig<Exec5>>(5);
        for (const Case &k : cases) {
            // Reopening the list empties it and resets the count, so each case is measured from 0.
            ASSERT_EQ(n_set_start_list(0, 1), kOk);
            ASSERT_EQ(k.call(), kOk) << k.name;
            EXPECT_EQ(n_get_input_pointer(0), protocol == 7 ? k.bytes18 : k.bytes12)
                << k.name << " protocol " << protocol;
        }
        ASSERT_EQ(n_set_start_list(0, 1), kOk);
        ASSERT_EQ(n_jump_abs(0, 0, 0), kOk);
        ASSERT_EQ(n_mark_abs(0, 3, 0), kOk);
        // One command for the jump and two for 3 mm, as 1.5 pieces are rounded up.
        EXPECT_EQ(n_get_input_pointer(0), protocol == 7 ? 3u * 18 : 3u * 12);
    }
}

TEST(ListStore, StatusBits)
{
    Card c;
    uint32_t s = 0xFFFFFFFF;
    ASSERT_EQ(n_read_status(0, &s), kOk);
    EXPECT_EQ(s, 0u);
    ASSERT_EQ(n_set_start_list(0, 1), kOk);
    ASSERT_EQ(n_load_sub(0, 1), kOk);
    ASSERT_EQ(n_load_char(0, 1), kOk);
    ASSERT_EQ(n_start_loop(0), kOk);
    c.state->pause = true;
    c.state->lists[0].busy = true;
    c.state->lists[1].busy = true;
    ASSERT_EQ(n_read_status(0, &s), kOk);
    // 0x300 is both lists busy and 0x10 is pause. The low four bits are the open list, subroutine
    // and character, and the loop flag.
    EXPECT_EQ(s, 0x31Fu);
    c.state->lists[0].busy = false;
    c.state->pause = false;
    ASSERT_EQ(n_quit_loop(0), kOk);
    ASSERT_EQ(n_list_return(0), kOk);
    ASSERT_EQ(n_read_status(0, &s), kOk);
    // List 2 is still busy (0x200), and the list and subroutine are still open (0x3). The
    // character closed with list_return, and the loop bit went with quit_loop.
    EXPECT_EQ(s, 0x203u);
    c.state->lists[1].busy = false;
}

TEST(ListStore, WithoutManagerEverythingAnswersNotStarted)
{
    // Holds because each CardRig removes the manager along with its last card; a rig leaked by an
    // earlier test would break this.
    ASSERT_EQ(KmxMark::instance(), nullptr);
    EXPECT_EQ(set_start_list(1), kNotAcquired);
    EXPECT_EQ(set_start_list(0), kNotAcquired) << "the manager test comes first";
    // NaN, list 0 and axis 5 would each get their own refusal otherwise, so these calls show that
    // the manager check wins.
    EXPECT_EQ(jump_abs(std::nan(""), 0), kNotAcquired);
    EXPECT_EQ(list_continue(), kNotAcquired);
    // This function returns a count and no code, so the missing manager shows as 0.
    EXPECT_EQ(get_input_pointer(), 0u);
    EXPECT_EQ(execute_list(1), kNotAcquired);
    EXPECT_EQ(set_axis_move(5, 0, 0, 0, 0, 0), kNotAcquired);
    Card c;
    EXPECT_EQ(list_continue(), kOk);
    // CardRig registers card 0 but does not select it, and the calls without a card argument work
    // on the current card.
    EXPECT_EQ(set_start_list(1), kUnknown) << "no card is current";
    KmxMark::setCurrentCard(0);
    EXPECT_EQ(set_start_list(1), kOk);
    EXPECT_EQ(stop_list(), kOk);
    // The call named stop_list only sets the pause flag here.
    EXPECT_TRUE(c.state->pause);
    // The current card is static, so it is reset to keep later tests from starting with a selected
    // card.
    KmxMark::setCurrentCard(KmxMark::kNoCard);
}

} // namespace
