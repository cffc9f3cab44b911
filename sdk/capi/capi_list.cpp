// The entry points that open, write and close lists, subroutines and
// characters (the items themselves are carried out by the list thread).

#include "capi/capi_list.h"

#include <string>
#include <utility>

#include "capi/capi_call.h"
#include "utils/log/logger.h"

using namespace capi;

namespace {

constexpr const char *kModule = "Unknown";

uint32_t current()
{
    return KmxMark::currentCard();
}

uint32_t appendItem(uint32_t card, ListItem item)
{
    return withCard(card, [&](CardMarker &c) { return c.append(std::move(item)); });
}

ListItem itemOf(ListItemKind kind, int32_t i1 = 0, int32_t i2 = 0)
{
    ListItem item;
    item.kind = kind;
    item.i1 = i1;
    item.i2 = i2;
    return item;
}

// List numbers are 1 and 2 at the interface: 0 is refused first, then an
// unknown card or a number above 2.
uint32_t checkList(KmxMark &m, uint32_t card, uint32_t list)
{
    if (list == 0)
        return code(SdkError::InvalidArgument);
    if (!m.hasCard(card) || list > 2)
        return code(SdkError::OutOfRange);
    return 0;
}

uint32_t startList(uint32_t card, uint32_t list, uint32_t position)
{
    return withManager([&](KmxMark &m) -> uint32_t {
        if (uint32_t rc = checkList(m, card, list))
            return rc;
        std::shared_ptr<CardMarker> c;
        if (SdkError rc = m.lookup(card, c); rc != SdkError::Success)
            return code(rc);
        if (!c->executor)
            return code(SdkError::NotReady);
        return code(c->openList(list - 1, position, false));
    });
}

uint32_t markText(uint32_t card, const char *text, bool shifted)
{
    if (!text)
        return withManager([](KmxMark &) { return code(SdkError::InvalidArgument); });
    ListItem item = itemOf(shifted ? ListItemKind::MarkTextShifted : ListItemKind::MarkText);
    item.text = text;
    return appendItem(card, std::move(item));
}

uint32_t markChar(uint32_t card, int32_t code, bool shifted)
{
    const char c = static_cast<char>(static_cast<unsigned char>(code & 0xFF));
    const char text[2] = {c, 0};
    ListItem item = itemOf(shifted ? ListItemKind::MarkTextShifted : ListItemKind::MarkText);
    item.text.assign(text, 1);
    return appendItem(card, std::move(item));
}

uint32_t vector(uint32_t card, double x, double y, bool line, bool relative)
{
    if (!allFinite({x, y}))
        return withManager([](KmxMark &) { return code(SdkError::InvalidArgument); });
    return withCard(card, [&](CardMarker &c) {
        return line ? c.mark({x, y}, relative) : c.jump({x, y}, relative);
    });
}

uint32_t refused()
{
    return withManager([](KmxMark &) { return code(SdkError::InvalidArgument); });
}

uint32_t speed(uint32_t card, double speed, ListItemKind kind)
{
    if (!allFinite({speed}))
        return refused();
    ListItem item = itemOf(kind);
    item.f = float(speed);
    return appendItem(card, std::move(item));
}

uint32_t moSignal(uint32_t card, int32_t delay, bool enable)
{
    return withAcquired(card, [&](CardMarker &c) {
        LaserParamMopa &mopa = c.lmc.laserParam.mopaPar;
        (enable ? mopa.moOnTime : mopa.moOffTime) = delay;
        return c.append(itemOf(enable ? ListItemKind::EnableLaser : ListItemKind::DisableLaser, delay));
    });
}

uint32_t writeDa(uint32_t card, int32_t index, int32_t value)
{
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "writeDaXList index=%d value=%d", int(index), int(value));
        return appendItem(card, itemOf(ListItemKind::WriteDa, index, value));
    });
}

uint32_t writeIo(uint32_t card, int32_t value, int32_t mask)
{
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "writeIoPortMaskList value=%d mask=%d", int(value), int(mask));
        return appendItem(card, itemOf(ListItemKind::WriteIo, value, mask));
    });
}

// A distance becomes a pulse count on the board: one that is negative, not
// finite or too large for the count would move the axis where the caller
// did not ask.
uint32_t axisMove(uint32_t card, int32_t axis, double distance, uint8_t flag, double speedD,
                  double speedE, uint16_t value, bool toZero, uint8_t zero)
{
    return withManager([&](KmxMark &) -> uint32_t {
        if (axis > 2)
            return code(SdkError::OutOfRange);
        if (!allFinite({distance, speedD, speedE}) || distance < 0 || distance >= 4294967296.0)
            return code(SdkError::InvalidArgument);
        ListItem item = itemOf(ListItemKind::AxisMove, axis);
        item.flag = toZero;
        item.d1 = distance;
        item.b1 = zero;
        item.b2 = flag;
        item.d2 = speedD;
        item.d3 = speedE;
        item.w = value;
        return appendItem(card, std::move(item));
    });
}

} // namespace

extern "C" {

// List control.

uint32_t n_set_start_list(uint32_t card, uint32_t list) { return startList(card, list, 0); }
uint32_t n_set_start_list_pos(uint32_t card, uint32_t list, uint32_t position)
{
    return startList(card, list, position);
}
uint32_t n_set_start_list_1(uint32_t card) { return startList(card, 1, 0); }
uint32_t n_set_start_list_2(uint32_t card) { return startList(card, 2, 0); }

uint32_t n_load_list(uint32_t card, uint32_t list, uint32_t position)
{
    return withManager([&](KmxMark &m) -> uint32_t {
        if (uint32_t rc = checkList(m, card, list))
            return rc;
        std::shared_ptr<CardMarker> c;
        if (SdkError rc = m.lookup(card, c); rc != SdkError::Success)
            return code(rc);
        return code(c->openList(list - 1, position, true));
    });
}

uint32_t n_set_input_pointer(uint32_t card, uint32_t position)
{
    return withManager([&](KmxMark &m) -> uint32_t {
        std::shared_ptr<CardMarker> c;
        if (m.lookup(card, c) != SdkError::Success)
            return 0;
        const int32_t index = c->lastOpenList();
        if (index == 0 || index == 1)
            startList(card, uint32_t(index) + 1, position);
        return 0;
    });
}

uint32_t n_get_input_pointer(uint32_t card)
{
    try {
        KmxMark *m = KmxMark::instance();
        std::shared_ptr<CardMarker> c;
        if (!m || m->lookup(card, c) != SdkError::Success)
            return 0;
        return c->inputPointer();
    } catch (...) {
        return 0;
    }
}

uint32_t n_get_list_pointer(uint32_t card, uint32_t *list, uint32_t *position)
{
    return withCard(card, [&](CardMarker &c) {
        const int32_t index = c.lastOpenList();
        if (list)
            *list = index < 0 ? 0 : uint32_t(index) + 1;
        if (position)
            *position = c.inputPointer();
        return SdkError::Success;
    });
}

uint32_t n_set_end_of_list(uint32_t card)
{
    return withCard(card, [](CardMarker &c) { return c.endOfList(); });
}

uint32_t n_auto_change_pos(uint32_t card, uint32_t position)
{
    return withCard(card, [&](CardMarker &c) {
        c.setAutoChange(int32_t(position));
        return SdkError::Success;
    });
}
uint32_t n_auto_change(uint32_t card) { return n_auto_change_pos(card, 0); }

uint32_t n_start_loop(uint32_t card)
{
    return withCard(card, [](CardMarker &c) {
        c.loop = true;
        return SdkError::Success;
    });
}

uint32_t n_quit_loop(uint32_t card)
{
    return withCard(card, [](CardMarker &c) {
        c.loop = false;
        return SdkError::Success;
    });
}

uint32_t n_read_status(uint32_t card, uint32_t *status)
{
    return withAcquired(card, [&](CardMarker &c) {
        const uint32_t s = c.status();
        if (status)
            *status = s;
        return SdkError::Success;
    });
}

// Subroutines and text.

uint32_t n_load_sub(uint32_t card, int32_t number)
{
    return withCard(card, [&](CardMarker &c) { return c.openSub(number, false); });
}
uint32_t n_load_char(uint32_t card, int32_t code)
{
    return withCard(card, [&](CardMarker &c) { return c.openSub(code, true); });
}
uint32_t n_list_return(uint32_t card)
{
    return withCard(card, [](CardMarker &c) { return c.listReturn(); });
}
uint32_t n_sub_call(uint32_t card, int32_t number)
{
    return appendItem(card, itemOf(ListItemKind::SubCall, number));
}
uint32_t n_mark_char(uint32_t card, int32_t code) { return markChar(card, code, false); }
uint32_t n_mark_char_abs(uint32_t card, int32_t code) { return markChar(card, code, true); }
uint32_t n_mark_text(uint32_t card, const char *text) { return markText(card, text, false); }
uint32_t n_mark_text_abs(uint32_t card, const char *text) { return markText(card, text, true); }

// List items.

uint32_t n_jump_abs(uint32_t card, double x, double y) { return vector(card, x, y, false, false); }
uint32_t n_jump_rel(uint32_t card, double dx, double dy) { return vector(card, dx, dy, false, true); }
uint32_t n_mark_abs(uint32_t card, double x, double y) { return vector(card, x, y, true, false); }
uint32_t n_mark_rel(uint32_t card, double dx, double dy) { return vector(card, dx, dy, true, true); }

uint32_t n_long_delay(uint32_t card, int32_t microseconds)
{
    return appendItem(card, itemOf(ListItemKind::Delay, microseconds));
}
uint32_t n_laser_on_list(uint32_t card, int32_t microseconds)
{
    return appendItem(card, itemOf(ListItemKind::LaserOn, microseconds));
}
uint32_t n_list_nop(uint32_t card) { return appendItem(card, itemOf(ListItemKind::Nop)); }
uint32_t n_list_continue(uint32_t)
{
    return withManager([](KmxMark &) { return 0u; });
}
uint32_t n_set_list_jump(uint32_t card, int32_t position)
{
    return appendItem(card, itemOf(ListItemKind::JumpAbs, position));
}
uint32_t n_list_jump_pos(uint32_t card, int32_t position) { return n_set_list_jump(card, position); }
uint32_t n_list_jump_rel(uint32_t card, int32_t offset)
{
    return appendItem(card, itemOf(ListItemKind::JumpRel, offset));
}
uint32_t n_list_repeat(uint32_t card) { return appendItem(card, itemOf(ListItemKind::Repeat)); }
uint32_t n_list_until(uint32_t card, int32_t count)
{
    return appendItem(card, itemOf(ListItemKind::Until, count));
}

uint32_t n_set_mark_speed(uint32_t card, double speed)
{
    return ::speed(card, speed, ListItemKind::MarkSpeed);
}
uint32_t n_set_jump_speed(uint32_t card, double speed)
{
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "setJumpSpeedList cardNo=%u speed=%g", unsigned(card), speed);
        return ::speed(card, speed, ListItemKind::JumpSpeed);
    });
}

uint32_t n_set_laser_delays(uint32_t card, int32_t laserOnDelay, int32_t laserOffDelay)
{
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "setLaserDelays cardNo=%u laserOnDelay=%d laserOffDelay=%d",
               unsigned(card), int(laserOnDelay), int(laserOffDelay));
        return appendItem(card, itemOf(ListItemKind::LaserDelays, laserOnDelay, laserOffDelay));
    });
}

uint32_t n_set_scanner_delays(uint32_t card, int32_t markDelay, int32_t polygonDelay)
{
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "setScannerDelays cardNo=%u mark=%d polygon=%d",
               unsigned(card), int(markDelay), int(polygonDelay));
        return appendItem(card, itemOf(ListItemKind::ScannerDelays, markDelay, polygonDelay));
    });
}

uint32_t n_set_laser_power(uint32_t card, uint8_t power)
{
    ListItem item = itemOf(ListItemKind::LaserPower);
    item.b1 = power;
    return appendItem(card, std::move(item));
}

uint32_t n_set_laser_pulses(uint32_t card, double period, double pulseLength, uint16_t mopaPulse)
{
    if (!allFinite({period, pulseLength}))
        return refused();
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "setLaserPulses period=%g pulseLength=%g mopaPulse=%u",
               period, pulseLength, unsigned(mopaPulse));
        ListItem item = itemOf(ListItemKind::LaserPulses);
        item.d1 = 1000.0 / period;
        item.d2 = pulseLength;
        item.w = mopaPulse;
        return appendItem(card, std::move(item));
    });
}

uint32_t n_set_standby_list(uint32_t card, double period, uint32_t pulseLength)
{
    if (!allFinite({period}))
        return refused();
    ListItem item = itemOf(ListItemKind::Standby);
    item.d1 = 1000.0 / period;
    item.d2 = double(pulseLength);
    return appendItem(card, std::move(item));
}

uint32_t n_set_firstpulse_killer_list(uint32_t card, int32_t time)
{
    return appendItem(card, itemOf(ListItemKind::FirstPulseKiller, time));
}

uint32_t n_set_qswitch_delay_list(uint32_t card, int32_t delay)
{
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "setQswitchDelayList delay=%d", int(delay));
        return appendItem(card, itemOf(ListItemKind::QSwitchDelay, delay));
    });
}

uint32_t n_enable_laser(uint32_t card, int32_t delay) { return moSignal(card, delay, true); }
uint32_t n_disable_laser(uint32_t card, int32_t delay) { return moSignal(card, delay, false); }

uint32_t n_write_da_x_list(uint32_t card, int32_t index, int32_t value)
{
    return writeDa(card, index, value);
}
uint32_t n_write_da_1_list(uint32_t card, int32_t value) { return writeDa(card, 1, value); }
uint32_t n_write_da_2_list(uint32_t card, int32_t value) { return writeDa(card, 2, value); }
uint32_t n_write_io_port_list(uint32_t card, int32_t value) { return writeIo(card, value, 0xFFFF); }
uint32_t n_write_io_port_mask_list(uint32_t card, int32_t value, int32_t mask)
{
    return writeIo(card, value, mask);
}

uint32_t n_if_cond(uint32_t card, uint8_t input)
{
    ListItem item = itemOf(ListItemKind::IfCond);
    item.b1 = input;
    return appendItem(card, std::move(item));
}

uint32_t n_set_offset_list(uint32_t card, uint32_t, double x, double y)
{
    if (!allFinite({x, y}))
        return refused();
    ListItem item = itemOf(ListItemKind::Offset);
    item.d1 = x;
    item.d2 = y;
    return appendItem(card, std::move(item));
}

uint32_t n_set_angle_list(uint32_t card, uint32_t, double angle)
{
    if (!allFinite({angle}))
        return refused();
    ListItem item = itemOf(ListItemKind::Angle);
    item.f = float(angle);
    return appendItem(card, std::move(item));
}

uint32_t n_select_cor_table_list(uint32_t card, uint8_t table)
{
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "selectCorTableList");
        ListItem item = itemOf(ListItemKind::CorTable);
        item.b1 = table;
        return appendItem(card, std::move(item));
    });
}

uint32_t n_set_wobble_mode(uint32_t card, double a, double b, double c, int32_t mode)
{
    if (!allFinite({a, b, c}))
        return refused();
    ListItem item = itemOf(ListItemKind::Wobble);
    item.wobble.bEnable = mode != -1;
    item.wobble.wobbleType = mode;
    item.wobble.wobbleDiaX = float(b);
    item.wobble.wobbleDiaY = float(a);
    item.wobble.wobbleSpace = float(c);
    return appendItem(card, std::move(item));
}
uint32_t n_set_wobble(uint32_t card, double a, double b, double c)
{
    return n_set_wobble_mode(card, a, b, c, 0);
}

uint32_t n_inc_mark_count(uint32_t card) { return appendItem(card, itemOf(ListItemKind::IncMarkCount)); }

uint32_t n_set_axis_move(uint32_t card, int32_t axis, double distance, uint8_t flag, double speedD,
                         double speedE, uint16_t value)
{
    return axisMove(card, axis, distance, flag, speedD, speedE, value, false, 0);
}

uint32_t n_set_axis_tozero(uint32_t card, int32_t axis, double distance, uint8_t flag, double speedD,
                           double speedE, uint16_t value, uint8_t zero)
{
    return axisMove(card, axis, distance, flag, speedD, speedE, value, true, zero);
}

// The plain forms, on the current card.

uint32_t set_start_list(uint32_t list) { return n_set_start_list(current(), list); }
uint32_t set_start_list_pos(uint32_t list, uint32_t position)
{
    return n_set_start_list_pos(current(), list, position);
}
uint32_t set_start_list_1() { return n_set_start_list_1(current()); }
uint32_t set_start_list_2() { return n_set_start_list_2(current()); }
uint32_t load_list(uint32_t list, uint32_t position) { return n_load_list(current(), list, position); }
uint32_t set_input_pointer(uint32_t position) { return n_set_input_pointer(current(), position); }
uint32_t get_input_pointer() { return n_get_input_pointer(current()); }
uint32_t get_list_pointer(uint32_t *list, uint32_t *position)
{
    return n_get_list_pointer(current(), list, position);
}
uint32_t set_end_of_list() { return n_set_end_of_list(current()); }
uint32_t auto_change() { return n_auto_change(current()); }
uint32_t auto_change_pos(uint32_t position) { return n_auto_change_pos(current(), position); }
uint32_t start_loop() { return n_start_loop(current()); }
uint32_t quit_loop() { return n_quit_loop(current()); }
uint32_t read_status(uint32_t *status) { return n_read_status(current(), status); }
uint32_t load_sub(int32_t number) { return n_load_sub(current(), number); }
uint32_t load_char(int32_t code) { return n_load_char(current(), code); }
uint32_t list_return() { return n_list_return(current()); }
uint32_t sub_call(int32_t number) { return n_sub_call(current(), number); }
uint32_t mark_char(int32_t code) { return n_mark_char(current(), code); }
uint32_t mark_char_abs(int32_t code) { return n_mark_char_abs(current(), code); }
uint32_t mark_text(const char *text) { return n_mark_text(current(), text); }
uint32_t mark_text_abs(const char *text) { return n_mark_text_abs(current(), text); }
uint32_t jump_abs(double x, double y) { return n_jump_abs(current(), x, y); }
uint32_t jump_rel(double dx, double dy) { return n_jump_rel(current(), dx, dy); }
uint32_t mark_abs(double x, double y) { return n_mark_abs(current(), x, y); }
uint32_t mark_rel(double dx, double dy) { return n_mark_rel(current(), dx, dy); }
uint32_t long_delay(int32_t microseconds) { return n_long_delay(current(), microseconds); }
uint32_t laser_on_list(int32_t microseconds) { return n_laser_on_list(current(), microseconds); }
uint32_t list_nop() { return n_list_nop(current()); }
uint32_t list_continue() { return n_list_continue(current()); }
uint32_t set_list_jump(int32_t position) { return n_set_list_jump(current(), position); }
uint32_t list_jump_pos(int32_t position) { return n_list_jump_pos(current(), position); }
uint32_t list_jump_rel(int32_t offset) { return n_list_jump_rel(current(), offset); }
uint32_t list_repeat() { return n_list_repeat(current()); }
uint32_t list_until(int32_t count) { return n_list_until(current(), count); }
uint32_t set_mark_speed(double speed) { return n_set_mark_speed(current(), speed); }
uint32_t set_jump_speed(double speed) { return n_set_jump_speed(current(), speed); }
uint32_t set_laser_delays(int32_t laserOnDelay, int32_t laserOffDelay)
{
    return n_set_laser_delays(current(), laserOnDelay, laserOffDelay);
}
uint32_t set_scanner_delays(int32_t markDelay, int32_t polygonDelay)
{
    return n_set_scanner_delays(current(), markDelay, polygonDelay);
}
uint32_t set_laser_power(uint8_t power) { return n_set_laser_power(current(), power); }
uint32_t set_laser_pulses(double period, double pulseLength, uint16_t mopaPulse)
{
    return n_set_laser_pulses(current(), period, pulseLength, mopaPulse);
}
uint32_t set_standby_list(double period, uint32_t pulseLength)
{
    return n_set_standby_list(current(), period, pulseLength);
}
uint32_t set_firstpulse_killer_list(int32_t time) { return n_set_firstpulse_killer_list(current(), time); }
uint32_t set_qswitch_delay_list(int32_t delay) { return n_set_qswitch_delay_list(current(), delay); }
uint32_t enable_laser(int32_t delay) { return n_enable_laser(current(), delay); }
uint32_t disable_laser(int32_t delay) { return n_disable_laser(current(), delay); }
uint32_t write_da_x_list(int32_t index, int32_t value) { return n_write_da_x_list(current(), index, value); }
uint32_t write_da_1_list(int32_t value) { return n_write_da_1_list(current(), value); }
uint32_t write_da_2_list(int32_t value) { return n_write_da_2_list(current(), value); }
uint32_t write_io_port_list(int32_t value) { return n_write_io_port_list(current(), value); }
uint32_t write_io_port_mask_list(int32_t value, int32_t mask)
{
    return n_write_io_port_mask_list(current(), value, mask);
}
uint32_t if_cond(uint8_t input) { return n_if_cond(current(), input); }
uint32_t set_offset_list(uint32_t head, double x, double y)
{
    return n_set_offset_list(current(), head, x, y);
}
uint32_t set_angle_list(uint32_t head, double angle) { return n_set_angle_list(current(), head, angle); }
uint32_t select_cor_table_list(uint8_t table) { return n_select_cor_table_list(current(), table); }
uint32_t set_wobble(double a, double b, double c) { return n_set_wobble(current(), a, b, c); }
uint32_t set_wobble_mode(double a, double b, double c, int32_t mode)
{
    return n_set_wobble_mode(current(), a, b, c, mode);
}
uint32_t inc_mark_count() { return n_inc_mark_count(current()); }
uint32_t set_axis_move(int32_t axis, double distance, uint8_t flag, double speedD, double speedE,
                       uint16_t value)
{
    return n_set_axis_move(current(), axis, distance, flag, speedD, speedE, value);
}
uint32_t set_axis_tozero(int32_t axis, double distance, uint8_t flag, double speedD, double speedE,
                         uint16_t value, uint8_t zero)
{
    return n_set_axis_tozero(current(), axis, distance, flag, speedD, speedE, value, zero);
}

} // extern "C"
