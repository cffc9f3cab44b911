// The protocol's entry-point table against the SDK's own declarations:
// every bound name has the SDK's type, and the table holds exactly the
// names the program binds, in their binding order.

#include "CoreGui/laser/galvo/tvk/faketvksdk.h"
#include "CoreGui/laser/galvo/tvk/kmxbinding.h"

#include "capi/capi_cards.h"
#include "capi/capi_control.h"
#include "capi/capi_list.h"
#include "sdk/capi/entrypoints.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

// Compares pointer types at compile time, so a wrong parameter or return type stops the build
// instead of corrupting a call at run time. Nothing is called, and decltype needs no KmxBinding
// object.
#define KMX_TYPE_BOUND(name)                                                                                           \
    static_assert(std::is_same_v<decltype(KmxBinding::name), decltype(&::name)>, #name " differs from the SDK");
// Entry points the program doesn't bind have no member in KmxBinding to compare, so they expand to
// nothing.
#define KMX_TYPE_UNBOUND(name)
// Pastes the kind from the SDK's list onto the macro name, which picks one of the two forms above
// for each entry.
#define KMX_TYPE(name, kind) KMX_TYPE_##kind(name)
KMX_ENTRY_POINTS(KMX_TYPE)
#undef KMX_TYPE
#undef KMX_TYPE_UNBOUND
#undef KMX_TYPE_BOUND

TEST(KmxBinding, TheBoundNamesInTheirOrder)
{
    // The binding order as the protocol's documentation gives it: thirteen
    // card names, then each list and control name followed by its n_ form,
    // then the network names.
    const std::vector<std::string> first = {"init_dll",     "free_dll",     "get_last_error", "n_get_last_error",
                                            "count_cards",  "search_cards", "get_serial_number",
                                            "n_get_serial_number", "assign_card", "remove_card", "acquire_card",
                                            "release_card", "select_card"};
    // Only the plain names are listed; the loop below adds each n_ form right behind its own.
    // These 80 names give 160 entries, and with 13 before and 13 after them the table comes to
    // 186.
    const std::vector<std::string> paired = {
        "set_start_list", "load_list", "load_sub", "sub_call", "load_char", "mark_text", "mark_text_abs",
        "mark_char", "mark_char_abs", "get_list_pointer", "get_input_pointer", "execute_list_pos",
        "execute_at_pointer", "execute_list", "auto_change", "auto_change_pos", "start_loop", "quit_loop",
        "pause_list", "restart_list", "stop_execution", "read_status", "get_status", "write_io_port_mask",
        "read_io_port", "get_io_status", "write_io_port", "if_cond", "disable_laser", "enable_laser",
        "set_laser_pulses_ctrl", "set_firstpulse_killer", "set_qswitch_delay", "set_laser_mode",
        "set_laser_control", "home_position", "goto_xy", "set_offset", "set_angle", "set_delay_mode",
        "set_jump_speed_ctrl", "set_mark_speed_ctrl", "select_cor_table_list", "long_delay", "set_end_of_list",
        "list_jump_pos", "list_jump_rel", "list_repeat", "list_until", "list_return", "write_io_port_mask_list",
        "write_io_port_list", "write_da_x_list", "laser_on_list", "set_laser_delays", "set_standby_list",
        "set_laser_pulses", "set_firstpulse_killer_list", "set_qswitch_delay_list", "set_wobble_mode", "mark_abs",
        "mark_rel", "jump_abs", "jump_rel", "set_offset_list", "set_angle_list", "set_mark_speed",
        "set_jump_speed", "set_scanner_delays", "load_correction_file", "select_cor_table",
        "set_manual_correction_params", "set_scanahead_params", "clear_mark_count", "get_mark_count",
        "inc_mark_count", "set_laser_power", "set_axis_move", "set_axis_tozero", "get_axis_status"};
    // Kept out of the pairing loop because only the two static address names have an n_ form here,
    // and those are written out.
    const std::vector<std::string> last = {"eth_set_search_cards_timeout", "eth_count_cards", "eth_search_cards",
                                           "eth_search_cards_range", "eth_get_ip", "eth_get_ip_search",
                                           "eth_set_static_ip", "n_eth_set_static_ip", "eth_get_static_ip",
                                           "n_eth_get_static_ip", "eth_assign_card_ip", "eth_assign_card",
                                           "eth_remove_card"};
    std::vector<std::string> expected = first;
    for (const std::string &n : paired) {
        expected.push_back(n);
        expected.push_back("n_" + n);
    }
    expected.insert(expected.end(), last.begin(), last.end());

    std::vector<std::string> table(KmxBinding::names, KmxBinding::names + KmxBinding::count);
    EXPECT_EQ(KmxBinding::count, 186);
    // Compares the order as well as the content. The fake SDK looks up a call's name by its index
    // in this table, so a shifted entry would record calls under the wrong name.
    EXPECT_EQ(table, expected);

    std::set<std::string> bound, unbound;
// Turns the kind into text to sort each SDK name into one of two sets.
#define KMX_SORT(name, kind) (std::string(#kind) == "BOUND" ? bound : unbound).insert(#name);
    KMX_ENTRY_POINTS(KMX_SORT)
#undef KMX_SORT
    EXPECT_EQ(std::set<std::string>(table.begin(), table.end()), bound);
    // The SDK's list is pinned as a whole: 186 bound names leave 28 unbound. An entry point added
    // to that list fails here until someone decides whether to bind it.
    EXPECT_EQ(bound.size() + unbound.size(), 214u);
}

TEST(KmxBinding, EveryUsedNameIsChecked)
{
    // A new binding has nothing filled in, so the check stops at the first name in the table.
    KmxBinding b;
    EXPECT_STREQ(b.firstMissingUsed(), "init_dll");
    FakeTvkSdk sdk;
    sdk.fill(b);
    EXPECT_EQ(b.firstMissingUsed(), nullptr);
    // One hole in an otherwise full table has to be found and named, here in the last of the
    // paired names.
    b.get_axis_status = nullptr;
    EXPECT_STREQ(b.firstMissingUsed(), "get_axis_status");
    // Filling again restores get_axis_status, so the n_ form is the only pointer missing in the
    // next check. A gap in a name the protocol doesn't call must not be reported.
    sdk.fill(b);
    b.n_get_axis_status = nullptr; // not called by the protocol
    EXPECT_EQ(b.firstMissingUsed(), nullptr);
}
