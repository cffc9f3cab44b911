#pragma once

// The entry points that write lists, subroutines and characters and that
// execute lists. Each plain name works on the current card; its n_ form takes
// the card number first. All return a result code unless marked as a value.
//
// The card manager's maps are read without a lock: a caller must not assign,
// release or remove cards while another thread uses these.

#include <cstdint>

#include "capi/capi_global.h"

extern "C" {

// List control.
KMX_API uint32_t set_start_list(uint32_t list);
KMX_API uint32_t n_set_start_list(uint32_t card, uint32_t list);
KMX_API uint32_t set_start_list_pos(uint32_t list, uint32_t position);
KMX_API uint32_t n_set_start_list_pos(uint32_t card, uint32_t list, uint32_t position);
KMX_API uint32_t set_start_list_1();
KMX_API uint32_t n_set_start_list_1(uint32_t card);
KMX_API uint32_t set_start_list_2();
KMX_API uint32_t n_set_start_list_2(uint32_t card);
KMX_API uint32_t load_list(uint32_t list, uint32_t position);
KMX_API uint32_t n_load_list(uint32_t card, uint32_t list, uint32_t position);
KMX_API uint32_t set_input_pointer(uint32_t position);
KMX_API uint32_t n_set_input_pointer(uint32_t card, uint32_t position);
// Value: the command bytes of the list last opened.
KMX_API uint32_t get_input_pointer();
KMX_API uint32_t n_get_input_pointer(uint32_t card);
KMX_API uint32_t get_list_pointer(uint32_t *list, uint32_t *position);
KMX_API uint32_t n_get_list_pointer(uint32_t card, uint32_t *list, uint32_t *position);
KMX_API uint32_t set_end_of_list();
KMX_API uint32_t n_set_end_of_list(uint32_t card);
KMX_API uint32_t auto_change();
KMX_API uint32_t n_auto_change(uint32_t card);
KMX_API uint32_t auto_change_pos(uint32_t position);
KMX_API uint32_t n_auto_change_pos(uint32_t card, uint32_t position);
KMX_API uint32_t start_loop();
KMX_API uint32_t n_start_loop(uint32_t card);
KMX_API uint32_t quit_loop();
KMX_API uint32_t n_quit_loop(uint32_t card);
KMX_API uint32_t read_status(uint32_t *status);
KMX_API uint32_t n_read_status(uint32_t card, uint32_t *status);

// Subroutines and text.
KMX_API uint32_t load_sub(int32_t number);
KMX_API uint32_t n_load_sub(uint32_t card, int32_t number);
KMX_API uint32_t load_char(int32_t code);
KMX_API uint32_t n_load_char(uint32_t card, int32_t code);
KMX_API uint32_t list_return();
KMX_API uint32_t n_list_return(uint32_t card);
KMX_API uint32_t sub_call(int32_t number);
KMX_API uint32_t n_sub_call(uint32_t card, int32_t number);
KMX_API uint32_t mark_char(int32_t code);
KMX_API uint32_t n_mark_char(uint32_t card, int32_t code);
KMX_API uint32_t mark_char_abs(int32_t code);
KMX_API uint32_t n_mark_char_abs(uint32_t card, int32_t code);
KMX_API uint32_t mark_text(const char *text);
KMX_API uint32_t n_mark_text(uint32_t card, const char *text);
KMX_API uint32_t mark_text_abs(const char *text);
KMX_API uint32_t n_mark_text_abs(uint32_t card, const char *text);

// List items.
KMX_API uint32_t jump_abs(double x, double y);
KMX_API uint32_t n_jump_abs(uint32_t card, double x, double y);
KMX_API uint32_t jump_rel(double dx, double dy);
KMX_API uint32_t n_jump_rel(uint32_t card, double dx, double dy);
KMX_API uint32_t mark_abs(double x, double y);
KMX_API uint32_t n_mark_abs(uint32_t card, double x, double y);
KMX_API uint32_t mark_rel(double dx, double dy);
KMX_API uint32_t n_mark_rel(uint32_t card, double dx, double dy);
KMX_API uint32_t long_delay(int32_t microseconds);
KMX_API uint32_t n_long_delay(uint32_t card, int32_t microseconds);
KMX_API uint32_t laser_on_list(int32_t microseconds);
KMX_API uint32_t n_laser_on_list(uint32_t card, int32_t microseconds);
KMX_API uint32_t list_nop();
KMX_API uint32_t n_list_nop(uint32_t card);
// Does nothing.
KMX_API uint32_t list_continue();
KMX_API uint32_t n_list_continue(uint32_t card);
// set_list_jump and list_jump_pos are one operation.
KMX_API uint32_t set_list_jump(int32_t position);
KMX_API uint32_t n_set_list_jump(uint32_t card, int32_t position);
KMX_API uint32_t list_jump_pos(int32_t position);
KMX_API uint32_t n_list_jump_pos(uint32_t card, int32_t position);
KMX_API uint32_t list_jump_rel(int32_t offset);
KMX_API uint32_t n_list_jump_rel(uint32_t card, int32_t offset);
KMX_API uint32_t list_repeat();
KMX_API uint32_t n_list_repeat(uint32_t card);
KMX_API uint32_t list_until(int32_t count);
KMX_API uint32_t n_list_until(uint32_t card, int32_t count);
KMX_API uint32_t set_mark_speed(double speed);
KMX_API uint32_t n_set_mark_speed(uint32_t card, double speed);
KMX_API uint32_t set_jump_speed(double speed);
KMX_API uint32_t n_set_jump_speed(uint32_t card, double speed);
KMX_API uint32_t set_laser_delays(int32_t laserOnDelay, int32_t laserOffDelay);
KMX_API uint32_t n_set_laser_delays(uint32_t card, int32_t laserOnDelay, int32_t laserOffDelay);
KMX_API uint32_t set_scanner_delays(int32_t markDelay, int32_t polygonDelay);
KMX_API uint32_t n_set_scanner_delays(uint32_t card, int32_t markDelay, int32_t polygonDelay);
KMX_API uint32_t set_laser_power(uint8_t power);
KMX_API uint32_t n_set_laser_power(uint32_t card, uint8_t power);
KMX_API uint32_t set_laser_pulses(double period, double pulseLength, uint16_t mopaPulse);
KMX_API uint32_t n_set_laser_pulses(uint32_t card, double period, double pulseLength,
                                    uint16_t mopaPulse);
KMX_API uint32_t set_standby_list(double period, uint32_t pulseLength);
KMX_API uint32_t n_set_standby_list(uint32_t card, double period, uint32_t pulseLength);
KMX_API uint32_t set_firstpulse_killer_list(int32_t time);
KMX_API uint32_t n_set_firstpulse_killer_list(uint32_t card, int32_t time);
KMX_API uint32_t set_qswitch_delay_list(int32_t delay);
KMX_API uint32_t n_set_qswitch_delay_list(uint32_t card, int32_t delay);
KMX_API uint32_t enable_laser(int32_t delay);
KMX_API uint32_t n_enable_laser(uint32_t card, int32_t delay);
KMX_API uint32_t disable_laser(int32_t delay);
KMX_API uint32_t n_disable_laser(uint32_t card, int32_t delay);
KMX_API uint32_t write_da_x_list(int32_t index, int32_t value);
KMX_API uint32_t n_write_da_x_list(uint32_t card, int32_t index, int32_t value);
KMX_API uint32_t write_da_1_list(int32_t value);
KMX_API uint32_t n_write_da_1_list(uint32_t card, int32_t value);
KMX_API uint32_t write_da_2_list(int32_t value);
KMX_API uint32_t n_write_da_2_list(uint32_t card, int32_t value);
KMX_API uint32_t write_io_port_list(int32_t value);
KMX_API uint32_t n_write_io_port_list(uint32_t card, int32_t value);
KMX_API uint32_t write_io_port_mask_list(int32_t value, int32_t mask);
KMX_API uint32_t n_write_io_port_mask_list(uint32_t card, int32_t value, int32_t mask);
KMX_API uint32_t if_cond(uint8_t input);
KMX_API uint32_t n_if_cond(uint32_t card, uint8_t input);
// head is not read.
KMX_API uint32_t set_offset_list(uint32_t head, double x, double y);
KMX_API uint32_t n_set_offset_list(uint32_t card, uint32_t head, double x, double y);
KMX_API uint32_t set_angle_list(uint32_t head, double angle);
KMX_API uint32_t n_set_angle_list(uint32_t card, uint32_t head, double angle);
KMX_API uint32_t select_cor_table_list(uint8_t table);
KMX_API uint32_t n_select_cor_table_list(uint32_t card, uint8_t table);
KMX_API uint32_t set_wobble(double a, double b, double c);
KMX_API uint32_t n_set_wobble(uint32_t card, double a, double b, double c);
KMX_API uint32_t set_wobble_mode(double a, double b, double c, int32_t mode);
KMX_API uint32_t n_set_wobble_mode(uint32_t card, double a, double b, double c, int32_t mode);
KMX_API uint32_t inc_mark_count();
KMX_API uint32_t n_inc_mark_count(uint32_t card);
KMX_API uint32_t set_axis_move(int32_t axis, double distance, uint8_t flag, double speedD,
                               double speedE, uint16_t value);
KMX_API uint32_t n_set_axis_move(uint32_t card, int32_t axis, double distance, uint8_t flag,
                                 double speedD, double speedE, uint16_t value);
KMX_API uint32_t set_axis_tozero(int32_t axis, double distance, uint8_t flag, double speedD,
                                 double speedE, uint16_t value, uint8_t zero);
KMX_API uint32_t n_set_axis_tozero(uint32_t card, int32_t axis, double distance, uint8_t flag,
                                   double speedD, double speedE, uint16_t value, uint8_t zero);

// Execution.
KMX_API uint32_t execute_list(uint32_t list);
KMX_API uint32_t n_execute_list(uint32_t card, uint32_t list);
KMX_API uint32_t execute_list_pos(uint32_t list, uint32_t position);
KMX_API uint32_t n_execute_list_pos(uint32_t card, uint32_t list, uint32_t position);
KMX_API uint32_t execute_at_pointer(uint32_t position);
KMX_API uint32_t n_execute_at_pointer(uint32_t card, uint32_t position);
KMX_API uint32_t execute_list_1();
KMX_API uint32_t n_execute_list_1(uint32_t card);
KMX_API uint32_t execute_list_2();
KMX_API uint32_t n_execute_list_2(uint32_t card);
// stop_list pauses, as pause_list does.
KMX_API uint32_t pause_list();
KMX_API uint32_t n_pause_list(uint32_t card);
KMX_API uint32_t stop_list();
KMX_API uint32_t n_stop_list(uint32_t card);
KMX_API uint32_t restart_list();
KMX_API uint32_t n_restart_list(uint32_t card);
KMX_API uint32_t stop_execution();
KMX_API uint32_t n_stop_execution(uint32_t card);
KMX_API uint32_t get_status(uint32_t *status, uint32_t *executedBytes);
KMX_API uint32_t n_get_status(uint32_t card, uint32_t *status, uint32_t *executedBytes);

} // extern "C"
