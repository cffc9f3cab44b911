#pragma once

// The entry points that act at once: laser, motion and field, correction,
// IO, counters and axes. Plain names work on the current card, n_ names
// take the card number first. The head argument of set_offset and
// set_angle is not read.

#include "capi/capi_global.h"

KMX_API uint32_t n_set_laser_mode(uint32_t card, int32_t mode, uint8_t redLight);
KMX_API uint32_t set_laser_mode(int32_t mode, uint8_t redLight);
KMX_API uint32_t n_set_laser_control(uint32_t card, uint8_t on);
KMX_API uint32_t set_laser_control(uint8_t on);
KMX_API uint32_t n_set_laser_pulses_ctrl(uint32_t card, double period, double pulseLength,
                                         uint16_t mopaPulse);
KMX_API uint32_t set_laser_pulses_ctrl(double period, double pulseLength, uint16_t mopaPulse);
KMX_API uint32_t n_set_firstpulse_killer(uint32_t card, int32_t time);
KMX_API uint32_t set_firstpulse_killer(int32_t time);
KMX_API uint32_t n_set_qswitch_delay(uint32_t card, int32_t delay);
KMX_API uint32_t set_qswitch_delay(int32_t delay);
KMX_API uint32_t n_home_position(uint32_t card, double x, double y);
KMX_API uint32_t home_position(double x, double y);
KMX_API uint32_t n_goto_xy(uint32_t card, double x, double y);
KMX_API uint32_t goto_xy(double x, double y);
KMX_API uint32_t n_set_offset(uint32_t card, uint32_t, double x, double y);
KMX_API uint32_t set_offset(uint32_t head, double x, double y);
KMX_API uint32_t n_set_angle(uint32_t card, uint32_t, double angle);
KMX_API uint32_t set_angle(uint32_t head, double angle);
KMX_API uint32_t n_set_mark_speed_ctrl(uint32_t card, double speed);
KMX_API uint32_t set_mark_speed_ctrl(double speed);
KMX_API uint32_t n_set_jump_speed_ctrl(uint32_t card, double speed);
KMX_API uint32_t set_jump_speed_ctrl(double speed);
KMX_API uint32_t n_set_delay_mode(uint32_t card, uint8_t varPoly, int32_t minJumpDelay,
                                  int32_t maxJumpDelay, double jumpLengthLimit);
KMX_API uint32_t set_delay_mode(uint8_t varPoly, int32_t minJumpDelay, int32_t maxJumpDelay,
                                double jumpLengthLimit);
KMX_API uint32_t n_load_correction_file(uint32_t card, const char *path, uint8_t table);
KMX_API uint32_t load_correction_file(const char *path, uint8_t table);
KMX_API uint32_t n_select_cor_table(uint32_t card, uint8_t table);
KMX_API uint32_t select_cor_table(uint8_t table);
KMX_API uint32_t n_set_manual_correction_params(uint32_t card, double scaleX, double scaleY,
                                                double bucketX, double bucketY, double prrlX,
                                                double prrlY, double trapeX, double trapeY);
KMX_API uint32_t set_manual_correction_params(double scaleX, double scaleY, double bucketX,
                                              double bucketY, double prrlX, double prrlY,
                                              double trapeX, double trapeY);
KMX_API uint32_t n_set_scanahead_params(uint32_t card, double fieldSize, uint8_t xyFlip,
                                        uint8_t xInvert, uint8_t yInvert, double angle,
                                        double offsetX, double offsetY);
KMX_API uint32_t set_scanahead_params(double fieldSize, uint8_t xyFlip, uint8_t xInvert,
                                      uint8_t yInvert, double angle, double offsetX,
                                      double offsetY);
KMX_API uint32_t n_write_io_port_mask(uint32_t card, uint32_t value, uint32_t mask);
KMX_API uint32_t write_io_port_mask(uint32_t value, uint32_t mask);
KMX_API uint32_t n_write_io_port(uint32_t card, uint32_t value);
KMX_API uint32_t write_io_port(uint32_t value);
KMX_API uint32_t n_read_io_port(uint32_t card);
KMX_API uint32_t read_io_port();
KMX_API uint32_t n_get_io_status(uint32_t card);
KMX_API uint32_t get_io_status();
KMX_API uint32_t n_clear_mark_count(uint32_t card);
KMX_API uint32_t clear_mark_count();
KMX_API uint32_t n_get_mark_count(uint32_t card);
KMX_API uint32_t get_mark_count();
KMX_API uint32_t n_get_axis_status(uint32_t card, uint32_t *flags, uint32_t *position1,
                                   uint32_t *position2);
KMX_API uint32_t get_axis_status(uint32_t *flags, uint32_t *position1, uint32_t *position2);
