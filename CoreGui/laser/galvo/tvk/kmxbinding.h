/*
 * A single macro list drives everything here: each expansion of KMX_BINDING with a different X
 * yields the pointer members, the table of names, or the lookups in loadKmxLibrary, so the three
 * cannot drift apart. The lookups fill a local KmxBinding, firstMissingUsed then tests the
 * KMX_USED subset, and only a binding that passes is copied into the protocol's kmx member.
 * Unloading assigns a fresh KmxBinding, which turns every pointer back to null before the library
 * goes. A name in KMX_USED must also stand in KMX_BINDING, or the check names a member that does
 * not exist and the build fails.
 */
#pragma once

// The controller SDK's flat entry points as the TVK protocol binds them: 186
// names in the order they are looked up, each with the type of the SDK's own
// declaration (the program includes no SDK header; a test checks the two
// against each other). Results are result codes, or values where the SDK
// says so; card numbers are unsigned; out-words are 32-bit.

#include <cstdint>

// X(result, name, (argument types)) for every bound name, in binding order.
#define KMX_BINDING(X) \
    X(uint32_t, init_dll, ()) \
    X(uint32_t, free_dll, ()) \
    X(uint32_t, get_last_error, ()) \
    X(uint32_t, n_get_last_error, (uint32_t)) \
    X(uint32_t, count_cards, ()) \
    X(uint32_t, search_cards, ()) \
    X(uint32_t, get_serial_number, (char*, int32_t)) \
    X(uint32_t, n_get_serial_number, (uint32_t, char*, int32_t)) \
    X(uint32_t, assign_card, (uint32_t, uint32_t)) \
    X(uint32_t, remove_card, (uint32_t)) \
    X(uint32_t, acquire_card, (uint32_t)) \
    X(uint32_t, release_card, (uint32_t)) \
    X(uint32_t, select_card, (uint32_t)) \
    X(uint32_t, set_start_list, (uint32_t)) \
    X(uint32_t, n_set_start_list, (uint32_t, uint32_t)) \
    X(uint32_t, load_list, (uint32_t, uint32_t)) \
    X(uint32_t, n_load_list, (uint32_t, uint32_t, uint32_t)) \
    X(uint32_t, load_sub, (int32_t)) \
    X(uint32_t, n_load_sub, (uint32_t, int32_t)) \
    X(uint32_t, sub_call, (int32_t)) \
    X(uint32_t, n_sub_call, (uint32_t, int32_t)) \
    X(uint32_t, load_char, (int32_t)) \
    X(uint32_t, n_load_char, (uint32_t, int32_t)) \
    X(uint32_t, mark_text, (const char*)) \
    X(uint32_t, n_mark_text, (uint32_t, const char*)) \
    X(uint32_t, mark_text_abs, (const char*)) \
    X(uint32_t, n_mark_text_abs, (uint32_t, const char*)) \
    X(uint32_t, mark_char, (int32_t)) \
    X(uint32_t, n_mark_char, (uint32_t, int32_t)) \
    X(uint32_t, mark_char_abs, (int32_t)) \
    X(uint32_t, n_mark_char_abs, (uint32_t, int32_t)) \
    X(uint32_t, get_list_pointer, (uint32_t*, uint32_t*)) \
    X(uint32_t, n_get_list_pointer, (uint32_t, uint32_t*, uint32_t*)) \
    X(uint32_t, get_input_pointer, ()) \
    X(uint32_t, n_get_input_pointer, (uint32_t)) \
    X(uint32_t, execute_list_pos, (uint32_t, uint32_t)) \
    X(uint32_t, n_execute_list_pos, (uint32_t, uint32_t, uint32_t)) \
    X(uint32_t, execute_at_pointer, (uint32_t)) \
    X(uint32_t, n_execute_at_pointer, (uint32_t, uint32_t)) \
    X(uint32_t, execute_list, (uint32_t)) \
    X(uint32_t, n_execute_list, (uint32_t, uint32_t)) \
    X(uint32_t, auto_change, ()) \
    X(uint32_t, n_auto_change, (uint32_t)) \
    X(uint32_t, auto_change_pos, (uint32_t)) \
    X(uint32_t, n_auto_change_pos, (uint32_t, uint32_t)) \
    X(uint32_t, start_loop, ()) \
    X(uint32_t, n_start_loop, (uint32_t)) \
    X(uint32_t, quit_loop, ()) \
    X(uint32_t, n_quit_loop, (uint32_t)) \
    X(uint32_t, pause_list, ()) \
    X(uint32_t, n_pause_list, (uint32_t)) \
    X(uint32_t, restart_list, ()) \
    X(uint32_t, n_restart_list, (uint32_t)) \
    X(uint32_t, stop_execution, ()) \
    X(uint32_t, n_stop_execution, (uint32_t)) \
    X(uint32_t, read_status, (uint32_t*)) \
    X(uint32_t, n_read_status, (uint32_t, uint32_t*)) \
    X(uint32_t, get_status, (uint32_t*, uint32_t*)) \
    X(uint32_t, n_get_status, (uint32_t, uint32_t*, uint32_t*)) \
    X(uint32_t, write_io_port_mask, (uint32_t, uint32_t)) \
    X(uint32_t, n_write_io_port_mask, (uint32_t, uint32_t, uint32_t)) \
    X(uint32_t, read_io_port, ()) \
    X(uint32_t, n_read_io_port, (uint32_t)) \
    X(uint32_t, get_io_status, ()) \
    X(uint32_t, n_get_io_status, (uint32_t)) \
    X(uint32_t, write_io_port, (uint32_t)) \
    X(uint32_t, n_write_io_port, (uint32_t, uint32_t)) \
    X(uint32_t, if_cond, (uint8_t)) \
    X(uint32_t, n_if_cond, (uint32_t, uint8_t)) \
    X(uint32_t, disable_laser, (int32_t)) \
    X(uint32_t, n_disable_laser, (uint32_t, int32_t)) \
    X(uint32_t, enable_laser, (int32_t)) \
    X(uint32_t, n_enable_laser, (uint32_t, int32_t)) \
    X(uint32_t, set_laser_pulses_ctrl, (double, double, uint16_t)) \
    X(uint32_t, n_set_laser_pulses_ctrl, (uint32_t, double, double, uint16_t)) \
    X(uint32_t, set_firstpulse_killer, (int32_t)) \
    X(uint32_t, n_set_firstpulse_killer, (uint32_t, int32_t)) \
    X(uint32_t, set_qswitch_delay, (int32_t)) \
    X(uint32_t, n_set_qswitch_delay, (uint32_t, int32_t)) \
    X(uint32_t, set_laser_mode, (int32_t, uint8_t)) \
    X(uint32_t, n_set_laser_mode, (uint32_t, int32_t, uint8_t)) \
    X(uint32_t, set_laser_control, (uint8_t)) \
    X(uint32_t, n_set_laser_control, (uint32_t, uint8_t)) \
    X(uint32_t, home_position, (double, double)) \
    X(uint32_t, n_home_position, (uint32_t, double, double)) \
    X(uint32_t, goto_xy, (double, double)) \
    X(uint32_t, n_goto_xy, (uint32_t, double, double)) \
    X(uint32_t, set_offset, (uint32_t, double, double)) \
    X(uint32_t, n_set_offset, (uint32_t, uint32_t, double, double)) \
    X(uint32_t, set_angle, (uint32_t, double)) \
    X(uint32_t, n_set_angle, (uint32_t, uint32_t, double)) \
    X(uint32_t, set_delay_mode, (uint8_t, int32_t, int32_t, double)) \
    X(uint32_t, n_set_delay_mode, (uint32_t, uint8_t, int32_t, int32_t, double)) \
    X(uint32_t, set_jump_speed_ctrl, (double)) \
    X(uint32_t, n_set_jump_speed_ctrl, (uint32_t, double)) \
    X(uint32_t, set_mark_speed_ctrl, (double)) \
    X(uint32_t, n_set_mark_speed_ctrl, (uint32_t, double)) \
    X(uint32_t, select_cor_table_list, (uint8_t)) \
    X(uint32_t, n_select_cor_table_list, (uint32_t, uint8_t)) \
    X(uint32_t, long_delay, (int32_t)) \
    X(uint32_t, n_long_delay, (uint32_t, int32_t)) \
    X(uint32_t, set_end_of_list, ()) \
    X(uint32_t, n_set_end_of_list, (uint32_t)) \
    X(uint32_t, list_jump_pos, (int32_t)) \
    X(uint32_t, n_list_jump_pos, (uint32_t, int32_t)) \
    X(uint32_t, list_jump_rel, (int32_t)) \
    X(uint32_t, n_list_jump_rel, (uint32_t, int32_t)) \
    X(uint32_t, list_repeat, ()) \
    X(uint32_t, n_list_repeat, (uint32_t)) \
    X(uint32_t, list_until, (int32_t)) \
    X(uint32_t, n_list_until, (uint32_t, int32_t)) \
    X(uint32_t, list_return, ()) \
    X(uint32_t, n_list_return, (uint32_t)) \
    X(uint32_t, write_io_port_mask_list, (int32_t, int32_t)) \
    X(uint32_t, n_write_io_port_mask_list, (uint32_t, int32_t, int32_t)) \
    X(uint32_t, write_io_port_list, (int32_t)) \
    X(uint32_t, n_write_io_port_list, (uint32_t, int32_t)) \
    X(uint32_t, write_da_x_list, (int32_t, int32_t)) \
    X(uint32_t, n_write_da_x_list, (uint32_t, int32_t, int32_t)) \
    X(uint32_t, laser_on_list, (int32_t)) \
    X(uint32_t, n_laser_on_list, (uint32_t, int32_t)) \
    X(uint32_t, set_laser_delays, (int32_t, int32_t)) \
    X(uint32_t, n_set_laser_delays, (uint32_t, int32_t, int32_t)) \
    X(uint32_t, set_standby_list, (double, uint32_t)) \
    X(uint32_t, n_set_standby_list, (uint32_t, double, uint32_t)) \
    X(uint32_t, set_laser_pulses, (double, double, uint16_t)) \
    X(uint32_t, n_set_laser_pulses, (uint32_t, double, double, uint16_t)) \
    X(uint32_t, set_firstpulse_killer_list, (int32_t)) \
    X(uint32_t, n_set_firstpulse_killer_list, (uint32_t, int32_t)) \
    X(uint32_t, set_qswitch_delay_list, (int32_t)) \
    X(uint32_t, n_set_qswitch_delay_list, (uint32_t, int32_t)) \
    X(uint32_t, set_wobble_mode, (double, double, double, int32_t)) \
    X(uint32_t, n_set_wobble_mode, (uint32_t, double, double, double, int32_t)) \
    X(uint32_t, mark_abs, (double, double)) \
    X(uint32_t, n_mark_abs, (uint32_t, double, double)) \
    X(uint32_t, mark_rel, (double, double)) \
    X(uint32_t, n_mark_rel, (uint32_t, double, double)) \
    X(uint32_t, jump_abs, (double, double)) \
    X(uint32_t, n_jump_abs, (uint32_t, double, double)) \
    X(uint32_t, jump_rel, (double, double)) \
    X(uint32_t, n_jump_rel, (uint32_t, double, double)) \
    X(uint32_t, set_offset_list, (uint32_t, double, double)) \
    X(uint32_t, n_set_offset_list, (uint32_t, uint32_t, double, double)) \
    X(uint32_t, set_angle_list, (uint32_t, double)) \
    X(uint32_t, n_set_angle_list, (uint32_t, uint32_t, double)) \
    X(uint32_t, set_mark_speed, (double)) \
    X(uint32_t, n_set_mark_speed, (uint32_t, double)) \
    X(uint32_t, set_jump_speed, (double)) \
    X(uint32_t, n_set_jump_speed, (uint32_t, double)) \
    X(uint32_t, set_scanner_delays, (int32_t, int32_t)) \
    X(uint32_t, n_set_scanner_delays, (uint32_t, int32_t, int32_t)) \
    X(uint32_t, load_correction_file, (const char*, uint8_t)) \
    X(uint32_t, n_load_correction_file, (uint32_t, const char*, uint8_t)) \
    X(uint32_t, select_cor_table, (uint8_t)) \
    X(uint32_t, n_select_cor_table, (uint32_t, uint8_t)) \
    X(uint32_t, set_manual_correction_params, (double, double, double, double, double, double, double, double)) \
    X(uint32_t, n_set_manual_correction_params, (uint32_t, double, double, double, double, double, double, double, double)) \
    X(uint32_t, set_scanahead_params, (double, uint8_t, uint8_t, uint8_t, double, double, double)) \
    X(uint32_t, n_set_scanahead_params, (uint32_t, double, uint8_t, uint8_t, uint8_t, double, double, double)) \
    X(uint32_t, clear_mark_count, ()) \
    X(uint32_t, n_clear_mark_count, (uint32_t)) \
    X(uint32_t, get_mark_count, ()) \
    X(uint32_t, n_get_mark_count, (uint32_t)) \
    X(uint32_t, inc_mark_count, ()) \
    X(uint32_t, n_inc_mark_count, (uint32_t)) \
    X(uint32_t, set_laser_power, (uint8_t)) \
    X(uint32_t, n_set_laser_power, (uint32_t, uint8_t)) \
    X(uint32_t, set_axis_move, (int32_t, double, uint8_t, double, double, uint16_t)) \
    X(uint32_t, n_set_axis_move, (uint32_t, int32_t, double, uint8_t, double, double, uint16_t)) \
    X(uint32_t, set_axis_tozero, (int32_t, double, uint8_t, double, double, uint16_t, uint8_t)) \
    X(uint32_t, n_set_axis_tozero, (uint32_t, int32_t, double, uint8_t, double, double, uint16_t, uint8_t)) \
    X(uint32_t, get_axis_status, (uint32_t*, uint32_t*, uint32_t*)) \
    X(uint32_t, n_get_axis_status, (uint32_t, uint32_t*, uint32_t*, uint32_t*)) \
    X(uint32_t, eth_set_search_cards_timeout, (uint32_t)) \
    X(uint32_t, eth_count_cards, ()) \
    X(uint32_t, eth_search_cards, (uint32_t, uint32_t)) \
    X(uint32_t, eth_search_cards_range, (uint32_t, uint32_t)) \
    X(uint32_t, eth_get_ip, (uint32_t)) \
    X(uint32_t, eth_get_ip_search, (uint32_t)) \
    X(uint32_t, eth_set_static_ip, (uint32_t, uint32_t, uint32_t)) \
    X(uint32_t, n_eth_set_static_ip, (uint32_t, uint32_t, uint32_t, uint32_t)) \
    X(uint32_t, eth_get_static_ip, (uint32_t*, uint32_t*, uint32_t*)) \
    X(uint32_t, n_eth_get_static_ip, (uint32_t, uint32_t*, uint32_t*, uint32_t*)) \
    X(uint32_t, eth_assign_card_ip, (uint32_t, uint32_t)) \
    X(uint32_t, eth_assign_card, (uint32_t, uint32_t)) \
    X(uint32_t, eth_remove_card, (uint32_t))

// The names the protocol calls, all plain forms acting on the selected card.
// A library that lacks any of them is not used.
#define KMX_USED(X) \
    X(init_dll) X(free_dll) X(count_cards) X(search_cards) X(assign_card) X(remove_card) \
    X(acquire_card) X(release_card) X(select_card) X(set_start_list) X(get_input_pointer) \
    X(execute_list) X(auto_change) X(start_loop) X(quit_loop) X(pause_list) X(restart_list) \
    X(stop_execution) X(read_status) X(get_status) X(write_io_port_mask) X(read_io_port) \
    X(disable_laser) X(enable_laser) X(set_laser_mode) X(set_laser_control) X(home_position) \
    X(goto_xy) X(set_delay_mode) X(long_delay) X(set_end_of_list) X(write_io_port_mask_list) \
    X(write_da_x_list) X(laser_on_list) X(set_laser_delays) X(set_laser_pulses) X(mark_abs) \
    X(jump_abs) X(set_mark_speed) X(set_jump_speed) X(set_scanner_delays) X(load_correction_file) \
    X(set_manual_correction_params) X(set_scanahead_params) X(set_laser_power) X(set_axis_move) \
    X(get_axis_status)

// One pointer per bound name; null until bound.
struct KmxBinding
{
// The third argument carries its own parentheses, so the commas between parameter types do not
// split the macro's arguments and the text can be pasted directly behind the pointer declarator.
// X(uint32_t, assign_card, (uint32_t, uint32_t)) thus becomes uint32_t(*assign_card)(uint32_t,
// uint32_t) = nullptr. The initialiser matters beyond tidiness: firstMissingUsed tells a missing
// entry point only by its null, and unloadTvkSdk relies on a default-constructed binding to clear
// the old addresses, which would otherwise point into an unloaded library. The semicolon is part
// of the macro because the list puts none between its entries.
#define KMX_POINTER(result, name, args) result(*name) args = nullptr;
    // The member types come straight from the list, and loadKmxLibrary casts each resolved address
    // to decltype of the member. The lookup goes by name alone, so a wrong parameter type in the
    // list still loads and only shows as a bad call. A name the library lacks leaves its member
    // null; that refuses the library only when the name is in KMX_USED. If n_mark_abs were absent,
    // for example, loading would still succeed with that one pointer null, so code that starts
    // calling another entry point must first add its name to KMX_USED.
    KMX_BINDING(KMX_POINTER)
#undef KMX_POINTER

    // The bound names in binding order.
    static const char *const names[];
    // The array above is declared without a bound, so code that includes this header cannot take
    // its size and needs this value to walk it. Valid indices run from 0 to count - 1, and no null
    // entry marks the end. The value is computed from the array where that is defined, so adding a
    // line to KMX_BINDING changes both together and there is no number to update by hand.
    static const int count;
    // The first used name left null, or null when every used name is bound.
    const char *firstMissingUsed() const;
};
