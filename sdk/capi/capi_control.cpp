// The entry points that act at once: laser, motion and field, correction,
// IO, counters and axes. They run on the caller's thread; only goto_xy
// takes the card mutex, so it waits for a running list.

#include "capi/capi_control.h"

#include <mutex>
#include <vector>

#include "capi/capi_global.h"
#include "capi/kmxmark.h"
#include "executor/calibfunc.h"
#include "executor/executor.h"
#include "param/extaxispar.h"
#include "utils/log/logger.h"

using capi::result;

namespace {

constexpr uint32_t kNoValue = 0xFFFF; // read_io_port's answer without a reading

// The manager test, then the card: 0 with state and executor set, else the
// code to return (unknown 0x220000, no state or no executor 0x230000).
SdkError acquired(uint32_t card, std::shared_ptr<CardMarker> &state, Executor *&exec)
{
    exec = nullptr;
    KmxMark *m = KmxMark::instance();
    if (!m)
        return SdkError::NotReady;
    const SdkError rc = m->lookup(card, state);
    if (rc != SdkError::Success)
        return rc;
    exec = state->executor;
    return exec ? SdkError::Success : SdkError::NotReady;
}

// The card's state only: unknown 0x220000, no state 0x230000.
SdkError withState(uint32_t card, std::shared_ptr<CardMarker> &state)
{
    KmxMark *m = KmxMark::instance();
    if (!m)
        return SdkError::NotReady;
    return m->lookup(card, state);
}

// The manager test comes first, then arguments that are not finite, both
// before anything changes.
SdkError checked(std::initializer_list<double> values)
{
    if (!KmxMark::instance())
        return SdkError::NotReady;
    return capi::allFinite(values) ? SdkError::Success : SdkError::InvalidArgument;
}

Logger debugLog()
{
    return Logger(LogLevel::Debug, KmxMark::kLogModule);
}

} // namespace

// Laser

KMX_API uint32_t n_set_laser_mode(uint32_t card, int32_t mode, uint8_t redLight)
{
    return capi::guard([&] {
        debugLog()
            .write("setLaserMode cardNo=")
            .write(card)
            .write(" mode=")
            .write(mode)
            .write(" bRedLight=")
            .write(int(redLight));
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        s->lmc.laserParam.laserType = LaserType(mode);
        s->lmc.ioParam.triggerMarkGpi.bEnable = false;
        s->lmc.ioParam.triggerMarkGpi.index = 0;
        s->markCtrl.bRedLightMark = redLight != 0;
        exec->sendMarkPara(s->lmc, redLight != 0, s->markCtrl.markType);
        return 0u;
    });
}

KMX_API uint32_t set_laser_mode(int32_t mode, uint8_t redLight)
{
    return n_set_laser_mode(KmxMark::currentCard(), mode, redLight);
}

KMX_API uint32_t n_set_laser_control(uint32_t card, uint8_t on)
{
    return capi::guard([&] {
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        if (on != 0)
            exec->setStartMark();
        else
            exec->setStopMark();
        return 0u;
    });
}

KMX_API uint32_t set_laser_control(uint8_t on)
{
    return n_set_laser_control(KmxMark::currentCard(), on);
}

KMX_API uint32_t n_set_laser_pulses_ctrl(uint32_t card, double period, double pulseLength,
                                         uint16_t mopaPulse)
{
    return capi::guard([&] {
        debugLog()
            .write("setLaserPulsesCtrl period=")
            .write(period)
            .write(" pulseLength=")
            .write(pulseLength)
            .write(" mopaPulse=")
            .write(mopaPulse);
        // A period of 0 gives an infinite frequency: refused like any
        // value that is not finite.
        if (const SdkError rc = checked({period, pulseLength, 1000.0 / period});
            rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        const float f = float(1000.0 / period);
        PenParam &pen = s->pen();
        pen.laserFreq = f;
        pen.pulseWidth = float(pulseLength);
        pen.mopaPulse = mopaPulse;
        s->setPwm(f, pulseLength, mopaPulse);
        return 0u;
    });
}

KMX_API uint32_t set_laser_pulses_ctrl(double period, double pulseLength, uint16_t mopaPulse)
{
    return n_set_laser_pulses_ctrl(KmxMark::currentCard(), period, pulseLength, mopaPulse);
}

KMX_API uint32_t n_set_firstpulse_killer(uint32_t card, int32_t time)
{
    return capi::guard([&] {
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        LaserParam &laser = s->lmc.laserParam;
        laser.yagPar.fpsEnable = true;
        laser.yagPar.fpsTime = time;
        laser.uvPar.fpsEnable = true;
        laser.uvPar.fpsTime = time;
        exec->sendPreionFPS(laser);
        exec->exeCurCmd(false);
        return 0u;
    });
}

KMX_API uint32_t set_firstpulse_killer(int32_t time)
{
    return n_set_firstpulse_killer(KmxMark::currentCard(), time);
}

KMX_API uint32_t n_set_qswitch_delay(uint32_t card, int32_t delay)
{
    return capi::guard([&] {
        debugLog().write("setQswitchDelay delay=").write(delay);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        s->pen().openBehind = delay;
        exec->sendLightOnDelay(s->pen());
        exec->exeCurCmd(false);
        return 0u;
    });
}

KMX_API uint32_t set_qswitch_delay(int32_t delay)
{
    return n_set_qswitch_delay(KmxMark::currentCard(), delay);
}

// Motion and field

KMX_API uint32_t n_home_position(uint32_t card, double x, double y)
{
    return capi::guard([&] {
        if (const SdkError rc = checked({x, y}); rc != SdkError::Success)
            return result(rc);
        KmxMark *m = KmxMark::instance();
        if (!m)
            return result(SdkError::NotReady);
        if (!m->hasCard(card))
            return result(SdkError::OutOfRange);
        // A released card has no state: nothing to remember it in.
        if (std::shared_ptr<CardMarker> s = m->marker(card)) {
            s->homePos = Point2d(x, y);
            s->home = true;
        }
        return 0u;
    });
}

KMX_API uint32_t home_position(double x, double y)
{
    return n_home_position(KmxMark::currentCard(), x, y);
}

KMX_API uint32_t n_goto_xy(uint32_t card, double x, double y)
{
    return capi::guard([&] {
        if (const SdkError rc = checked({x, y}); rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (exec->isStopRun())
            exec->setStartMark();
        s->moveToAbs(Point2d(x, y));
        exec->sendDelayTime(1);
        exec->exeCurCmd(true);
        return 0u;
    });
}

KMX_API uint32_t goto_xy(double x, double y)
{
    return n_goto_xy(KmxMark::currentCard(), x, y);
}

KMX_API uint32_t n_set_offset(uint32_t card, uint32_t, double x, double y)
{
    return capi::guard([&] {
        if (const SdkError rc = checked({x, y}); rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        s->lmc.galvoParam.offset = Point2d(x, y);
        return 0u;
    });
}

KMX_API uint32_t set_offset(uint32_t head, double x, double y)
{
    return n_set_offset(KmxMark::currentCard(), head, x, y);
}

KMX_API uint32_t n_set_angle(uint32_t card, uint32_t, double angle)
{
    return capi::guard([&] {
        if (const SdkError rc = checked({angle}); rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        s->lmc.galvoParam.rotateAngle = float(angle);
        return 0u;
    });
}

KMX_API uint32_t set_angle(uint32_t head, double angle)
{
    return n_set_angle(KmxMark::currentCard(), head, angle);
}

KMX_API uint32_t n_set_mark_speed_ctrl(uint32_t card, double speed)
{
    return capi::guard([&] {
        if (const SdkError rc = checked({speed}); rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        s->pen().runSpeed = float(speed);
        return 0u;
    });
}

KMX_API uint32_t set_mark_speed_ctrl(double speed)
{
    return n_set_mark_speed_ctrl(KmxMark::currentCard(), speed);
}

KMX_API uint32_t n_set_jump_speed_ctrl(uint32_t card, double speed)
{
    return capi::guard([&] {
        debugLog().write("setJumpSpeed cardNo=").write(card).write(" speed=").write(speed);
        if (const SdkError rc = checked({speed}); rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        s->pen().jumpSpeed = float(speed);
        return 0u;
    });
}

KMX_API uint32_t set_jump_speed_ctrl(double speed)
{
    return n_set_jump_speed_ctrl(KmxMark::currentCard(), speed);
}

KMX_API uint32_t n_set_delay_mode(uint32_t card, uint8_t varPoly, int32_t minJumpDelay,
                                  int32_t maxJumpDelay, double jumpLengthLimit)
{
    return capi::guard([&] {
        debugLog()
            .write("setDelayMode cardNo=")
            .write(card)
            .write(" varPoly=")
            .write(int(varPoly))
            .write(" minJumpDelay=")
            .write(minJumpDelay)
            .write(" maxJumpDelay=")
            .write(maxJumpDelay)
            .write(" jumpLengthLimit=")
            .write(jumpLengthLimit);
        if (const SdkError rc = checked({jumpLengthLimit}); rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        PenParam &pen = s->pen();
        pen.bChangeCornerDelay = varPoly != 0;
        pen.jumpMinDelay = minJumpDelay;
        pen.jumpMaxDelay = maxJumpDelay;
        pen.jumpMaxDist = float(jumpLengthLimit);
        return 0u;
    });
}

KMX_API uint32_t set_delay_mode(uint8_t varPoly, int32_t minJumpDelay, int32_t maxJumpDelay,
                                double jumpLengthLimit)
{
    return n_set_delay_mode(KmxMark::currentCard(), varPoly, minJumpDelay, maxJumpDelay,
                            jumpLengthLimit);
}

// Correction

KMX_API uint32_t n_load_correction_file(uint32_t card, const char *path, uint8_t table)
{
    return capi::guard([&] {
        debugLog().write("loadCorrectionFile");
        std::shared_ptr<CardMarker> s;
        if (const SdkError rc = withState(card, s); rc != SdkError::Success)
            return result(rc);
        if (!path || !CalibFunc::loadUcf(path, s->lmc.galvoParam))
            return result(SdkError::Failure);
        s->lmc.galvoParam.bUseCorFile = table != 0;
        return 0u;
    });
}

KMX_API uint32_t load_correction_file(const char *path, uint8_t table)
{
    return n_load_correction_file(KmxMark::currentCard(), path, table);
}

KMX_API uint32_t n_select_cor_table(uint32_t card, uint8_t table)
{
    return capi::guard([&] {
        debugLog().write("selectCorTable");
        KmxMark *m = KmxMark::instance();
        if (!m)
            return result(SdkError::NotReady);
        // Only the state and its executor count here, not the card table.
        std::shared_ptr<CardMarker> s = m->marker(card);
        if (!s || !s->executor)
            return result(SdkError::NotReady);
        s->lmc.galvoParam.bUseCorFile = table != 0;
        return 0u;
    });
}

KMX_API uint32_t select_cor_table(uint8_t table)
{
    return n_select_cor_table(KmxMark::currentCard(), table);
}

KMX_API uint32_t n_set_manual_correction_params(uint32_t card, double scaleX, double scaleY,
                                                double bucketX, double bucketY, double prrlX,
                                                double prrlY, double trapeX, double trapeY)
{
    return capi::guard([&] {
        debugLog().write("setManualCorrectionParams");
        const SdkError rc =
            checked({scaleX, scaleY, bucketX, bucketY, prrlX, prrlY, trapeX, trapeY});
        if (rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        if (const SdkError rc = withState(card, s); rc != SdkError::Success)
            return result(rc);
        GalvoParam &g = s->lmc.galvoParam;
        g.bUseCorFile = false;
        g.boxCorPar.scaleX = scaleX;
        g.boxCorPar.scaleY = scaleY;
        g.boxCorPar.bucketX = bucketX;
        g.boxCorPar.bucketY = bucketY;
        g.boxCorPar.prrlX = prrlX;
        g.boxCorPar.prrlY = prrlY;
        g.boxCorPar.trapeX = trapeX;
        g.boxCorPar.trapeY = trapeY;
        return 0u;
    });
}

KMX_API uint32_t set_manual_correction_params(double scaleX, double scaleY, double bucketX,
                                              double bucketY, double prrlX, double prrlY,
                                              double trapeX, double trapeY)
{
    return n_set_manual_correction_params(KmxMark::currentCard(), scaleX, scaleY, bucketX,
                                          bucketY, prrlX, prrlY, trapeX, trapeY);
}

KMX_API uint32_t n_set_scanahead_params(uint32_t card, double fieldSize, uint8_t xyFlip,
                                        uint8_t xInvert, uint8_t yInvert, double angle,
                                        double offsetX, double offsetY)
{
    return capi::guard([&] {
        debugLog().write("setScanaheadParams");
        if (const SdkError rc = checked({fieldSize, angle, offsetX, offsetY});
            rc != SdkError::Success)
            return result(rc);
        std::shared_ptr<CardMarker> s;
        if (const SdkError rc = withState(card, s); rc != SdkError::Success)
            return result(rc);
        GalvoParam &g = s->lmc.galvoParam;
        g.galvoSize = fieldSize;
        // The device units per millimetre follow the field size; left alone
        // they would keep mapping points at the old field's scale.
        g.setResolution(g.nResolution);
        g.bXYFlip = xyFlip != 0;
        g.bXInvert = xInvert != 0;
        g.bYInvert = yInvert != 0;
        g.galvoCalPar.calXYFlip = xyFlip;
        g.galvoCalPar.calXInvert = xInvert;
        g.galvoCalPar.calYInvert = yInvert;
        g.rotateAngle = float(angle);
        g.offset = Point2d(offsetX, offsetY);
        return 0u;
    });
}

KMX_API uint32_t set_scanahead_params(double fieldSize, uint8_t xyFlip, uint8_t xInvert,
                                      uint8_t yInvert, double angle, double offsetX,
                                      double offsetY)
{
    return n_set_scanahead_params(KmxMark::currentCard(), fieldSize, xyFlip, xInvert, yInvert,
                                  angle, offsetX, offsetY);
}

// IO, counters and axes

KMX_API uint32_t n_write_io_port_mask(uint32_t card, uint32_t value, uint32_t mask)
{
    return capi::guard([&] {
        debugLog().write("writeIoPortMask value=").write(value).write(" mask=").write(mask);
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        exec->setOutPortStateAll(mask, value);
        return 0u;
    });
}

KMX_API uint32_t write_io_port_mask(uint32_t value, uint32_t mask)
{
    return n_write_io_port_mask(KmxMark::currentCard(), value, mask);
}

KMX_API uint32_t n_write_io_port(uint32_t card, uint32_t value)
{
    return n_write_io_port_mask(card, value, 0xFFFF);
}

KMX_API uint32_t write_io_port(uint32_t value)
{
    return n_write_io_port(KmxMark::currentCard(), value);
}

KMX_API uint32_t n_read_io_port(uint32_t card)
{
    return capi::guard(
        [&] {
            std::shared_ptr<CardMarker> s;
            Executor *exec = nullptr;
            if (acquired(card, s, exec) != SdkError::Success)
                return kNoValue;
            unsigned value = kNoValue;
            exec->getInPortState(value, true);
            return uint32_t(value);
        },
        kNoValue);
}

KMX_API uint32_t read_io_port()
{
    return n_read_io_port(KmxMark::currentCard());
}

KMX_API uint32_t n_get_io_status(uint32_t card)
{
    return capi::guard(
        [&] {
            std::shared_ptr<CardMarker> s;
            Executor *exec = nullptr;
            if (acquired(card, s, exec) != SdkError::Success)
                return 0u;
            unsigned value = 0;
            exec->getOutPortState(value, true);
            return uint32_t(value);
        },
        0u);
}

KMX_API uint32_t get_io_status()
{
    return n_get_io_status(KmxMark::currentCard());
}

KMX_API uint32_t n_clear_mark_count(uint32_t card)
{
    return capi::guard([&] {
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        exec->setResetCount();
        return 0u;
    });
}

KMX_API uint32_t clear_mark_count()
{
    return n_clear_mark_count(KmxMark::currentCard());
}

KMX_API uint32_t n_get_mark_count(uint32_t card)
{
    return capi::guard([&] {
        std::shared_ptr<CardMarker> s;
        Executor *exec = nullptr;
        if (const SdkError rc = acquired(card, s, exec); rc != SdkError::Success)
            return result(rc);
        unsigned long count = 0;
        exec->getMarkCount(true, count);
        return uint32_t(count);
    });
}

KMX_API uint32_t get_mark_count()
{
    return n_get_mark_count(KmxMark::currentCard());
}

KMX_API uint32_t n_get_axis_status(uint32_t card, uint32_t *flags, uint32_t *position1,
                                   uint32_t *position2)
{
    return capi::guard([&] {
        KmxMark *m = KmxMark::instance();
        if (!m)
            return result(SdkError::NotReady);
        std::shared_ptr<CardMarker> s = m->marker(card);
        if (!s || !s->executor)
            return result(SdkError::NotReady);
        std::vector<AxisSetting> axes(2);
        axes[0].axisId = 0;
        axes[1].axisId = 1;
        std::vector<AxisState> states;
        if (!s->executor->getAxisStates(axes, states, true))
            return result(SdkError::Failure);
        auto bits = [](const AxisState &a) {
            return uint32_t(a.flag1 ? 1 : 0) | uint32_t(a.flag2 ? 2 : 0) |
                   uint32_t(a.flag3 ? 4 : 0) | uint32_t(a.flag4 ? 8 : 0);
        };
        uint32_t word = 0;
        if (!states.empty()) {
            word = bits(states[0]);
            if (position1)
                *position1 = uint32_t(states[0].rawPosition);
        }
        if (states.size() > 1) {
            word |= bits(states[1]) << 8;
            if (position2)
                *position2 = uint32_t(states[1].rawPosition);
        }
        if (flags)
            *flags = word;
        return 0u;
    });
}

KMX_API uint32_t get_axis_status(uint32_t *flags, uint32_t *position1, uint32_t *position2)
{
    return n_get_axis_status(KmxMark::currentCard(), flags, position1, position2);
}
