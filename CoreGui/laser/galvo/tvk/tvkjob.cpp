// The TVK job output: a cut plan written into the SDK's list 1 through its
// list calls, in millimetres from the field centre, with the layer
// parameters, the four pass modes (dots, wobble, varying power with
// grayscale splitting, plain vectors) and the progress dialog. A list call
// that fails ends the writing: a job missing part of its list never runs.

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"

#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber_thread.h"
#include "CoreGui/laser/powerpercent.h"
#include "app/core/progress.h"
#include "job/plan/cutplan.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathwalker.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace {

// µs from the layer's frequency held to the source's range; a layer without
// one has no period.
double periodOf(const CutSubLayer &sub, const GalvoSettings &settings)
{
    const double hz = heldLayerFrequency(sub, settings);
    // 20000 Hz gives a period of 50 µs.
    return hz > 0.0 ? 1000000.0 / hz : 0.0;
}

// A duration as the list calls take it, truncated and held to their 32-bit
// argument: a value past it would wrap round to a short or negative one.
int32_t durationWord(double v)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(v > 0.0))
        return 0;
    return int32_t(std::min(std::trunc(v), double(std::numeric_limits<int32_t>::max())));
}

// The card takes the power as a byte and the pulse width in µs: a power
// outside 0-100 % would wrap (-5 % to 251) or ask for a pulse longer than
// its period (a laser always on), so both are held.
uint8_t powerByte(float percent)
{
    // The fraction is cut off, so 49.9 % goes out as 49, whereas the analog output rounds the same
    // power to 50.
    return uint8_t(int(heldPowerPercent(percent)));
}

double pulseWidthOf(double widthUs, double period)
{
    // Without a period there is no upper limit to hold the width to, so only negative values are
    // raised to 0.
    return period > 0.0 ? std::clamp(widthUs, 0.0, period) : std::max(widthUs, 0.0);
}

uint16_t qPulseWord(float ns)
{
    // NaN and infinity become 0 before the conversion to int, which is undefined for them. 70000
    // is held at 65535 instead of wrapping to 4464.
    return uint16_t(std::clamp(std::isfinite(ns) ? int(ns) : 0, 0, 65535));
}

// Writes one job into the list that runGalvoJob has opened. A failure is sticky: after the first
// refused call m_ok stays false, the later calls are skipped, and the caller tests ok() once at
// the end. New list commands should go through call, setPower or outputList, or they escape this
// rule.
class TvkJobWriter
{
public:
    TvkJobWriter(Protocol_TVKFiber &p, const Point2 &offset, Progress *dialog, int64_t total)
        : m_p(p), m_k(p.kmx), m_s(p.settings), m_offset(offset), m_dialog(dialog), m_total(total)
    {
        m_clock.start();
    }

    // False once a list call failed; nothing is written after it.
    bool ok() const { return m_ok; }

    // The arguments are deduced from the caller and passed through the function pointer, which is
    // why call sites cast them to the SDK's types.
    template<class F, class... A>
    void call(F *f, A... args)
    {
        if (m_ok && f(args...) != 0)
            m_ok = false;
    }

    void items(const CutPlan &plan, const JobOptions &options);
    void layerParameters(CutSetting *layer);
    void setPower(float power, const CutSubLayer &sub)
    {
        if (m_ok && !m_p.setListPower(power, sub))
            m_ok = false;
    }
    void outputList(bool on, int bit, bool high)
    {
        if (m_ok && !m_p.setOutputBitList(on, bit, high))
            m_ok = false;
    }

private:
    void dotImage(const PathShape &path, const CutSubLayer &sub);
    void dotsAlongCut(const PathShape &path, const CutSubLayer &sub, int first);
    void wobble(PathShape &path, const CutSubLayer &sub);
    void varyingPower(const PathShape &path, const CutSubLayer &sub, int first);
    void plain(const PathShape &path, int first);

    // Shifts a plan coordinate to the field centre in double precision: with an offset of 55 a
    // vertex at 60 becomes 5.
    double x(const Vert &v) const { return double(v.x) - double(m_offset.x); }
    double y(const Vert &v) const { return double(v.y) - double(m_offset.y); }
    void jump(const Vert &v) { call(m_k.jump_abs, x(v), y(v)); }
    void mark(const Vert &v) { call(m_k.mark_abs, x(v), y(v)); }
    float level(const CutSubLayer &sub, float scale) const
    {
        // Interpolates between the layer's limits: minimum 20, maximum 80 and scale 0.5 give 50 %.
        return heldPowerPercent(sub.minPower + (sub.maxPower - sub.minPower) * scale);
    }
    static bool validPrim(const PathShape &path, const Prim &prim)
    {
        const int n = int(path.verts.size());
        return prim.start >= 0 && prim.start < n && prim.end >= 0 && prim.end < n;
    }
    // 10000 per primitive (per vertex in the dot image), shown every 250 ms.
    void advance()
    {
        // The factor makes the integer division give the dialog's range directly: 50 of 200
        // primitives are 500000 / 200 = 2500 of 10000, a quarter.
        m_done += 10000;
        if (!m_dialog || m_total <= 0 || m_clock.elapsed() <= m_p.progressIntervalMs)
            return;
        m_clock.restart();
        m_dialog->setValue(int(std::clamp<int64_t>(m_done / m_total, 0, 10000)));
    }

    Protocol_TVKFiber &m_p;
    const KmxBinding &m_k;
    const GalvoSettings &m_s;
    Point2 m_offset;
    Progress *m_dialog;
    int64_t m_total;
    int64_t m_done = 0;
    QElapsedTimer m_clock;
    bool m_ok = true;

    bool m_varying = false, m_grayscale = false;
    // -1 means that no scale has been written yet for this item, so the first vertex sends its
    // power.
    float m_scale = -1.0f;
    float m_power = 0.0f;
    // The vertex the beam stands on. -1 matches no valid primitive, so an item's first primitive
    // begins with a jump.
    int m_lastVertex = -1;
};

// Walks the plan's items and passes and picks one writer for each pass. Resuming at item 3, pass
// 1, primitive 40 skips items 0 to 2, starts item 3 in its pass 1 at primitive 40, and writes its
// later passes and item 4 from primitive 0.
void TvkJobWriter::items(const CutPlan &plan, const JobOptions &options)
{
    const bool resume = options.startFromHere;
    CutSetting *lastLayer = nullptr;
    for (int i = resume ? std::max(0, options.resumeItem) : 0; i < int(plan.items.size()) && m_ok; ++i) {
        // The lines below use the path's layer and its first sub-layer without a test, so they
        // depend on galvoItemPath giving null for an item that has none.
        PathShape *path = galvoItemPath(plan.items.at(i));
        if (!path)
            continue;
        CutSetting *layer = path->layer;
        const CutSubLayer &sub = layer->subLayers.first();
        m_varying = galvoPowerVaries(*path);
        m_grayscale = m_varying && layer->isImage() && layer->ditherMode == kGalvoImageModeGrayscale;
        const bool dotImage = layer->isImage() && layer->ditherMode == kGalvoImageModeDots;
        const bool dots = (sub.dotMode && layer->hasLine()) || dotImage;
        // Reset for each item but not for each pass: a closed outline whose last primitive ends on
        // its first vertex goes into the next pass without a jump.
        m_scale = -1.0f;
        m_lastVertex = -1;
        // lastLayer starts as null, so the first item written sends its layer's parameters, also
        // when a job resumes in the middle of a layer.
        if (layer != lastLayer) {
            layerParameters(layer);
            lastLayer = layer;
        }
        const bool resumeItem = resume && i == options.resumeItem;
        for (int pass = resumeItem ? std::max(0, options.resumePass) : 0; pass < sub.numPasses && m_ok; ++pass) {
            // The start primitive applies to the resumed pass alone. dotImage and wobble take no
            // such argument and write their pass from the start.
            const int first = resumeItem && pass == options.resumePass ? std::max(0, options.resumePrimitive) : 0;
            if (sub.startDelay > 0.0f)
                call(m_k.long_delay, durationWord(double(sub.startDelay) * 1000.0));
            // The order decides which mode wins when a layer asks for several: dots come before
            // wobble, and wobble before varying power, so a wobbled path keeps the layer's
            // constant power.
            if (dots && dotImage)
                this->dotImage(*path, sub);
            else if (dots)
                dotsAlongCut(*path, sub, first);
            else if (sub.wobbleEnable)
                wobble(*path, sub);
            else if (m_varying)
                varyingPower(*path, sub, first);
            else
                plain(*path, first);
            if (sub.endDelay > 0.0f)
                call(m_k.long_delay, durationWord(double(sub.endDelay) * 1000.0));
        }
    }
}

void TvkJobWriter::layerParameters(CutSetting *layer)
{
    const CutSubLayer &sub = layer->subLayers.first();
    const GalvoTiming t = galvoTimingOf(sub, m_s);
    call(m_k.set_jump_speed, double(t.jumpSpeed));
    call(m_k.set_delay_mode, uint8_t(1), t.minJumpDelay, t.maxJumpDelay, double(t.jumpDistLimit));
    call(m_k.set_scanner_delays, t.endTC, t.polygonTC);
    call(m_k.set_laser_delays, t.laserOnTC, t.laserOffTC);
    call(m_k.set_mark_speed, double(std::min(sub.speed, m_s.maxSpeed)));

    const double period = periodOf(sub, m_s);
    const float power = heldPowerPercent(sub.maxPower);
    // The power is turned into a duty cycle: 30 % of a 50 µs period is a 15 µs pulse.
    const double width = pulseWidthOf(double(power) * period / 100.0, period);
    switch (m_s.laserType) {
    case 1:
        call(m_k.set_laser_power, powerByte(power));
        call(m_k.set_laser_pulses, period, width, qPulseWord(sub.QPulseWidth));
        break;
    case 0:
        call(m_k.set_laser_power, powerByte(power));
        if (m_s.analogEnabled)
            call(m_k.write_da_x_list, int32_t(1), int32_t(std::lround(power)));
        call(m_k.set_laser_pulses, period, width, uint16_t(0));
        break;
    case 2:
        // For this source the pulse width comes from QPulseWidth and the layer's power is not
        // used. It is still held to the period.
        call(m_k.set_laser_pulses, period, pulseWidthOf(double(sub.QPulseWidth), period), uint16_t(0));
        break;
    default:
        break;
    }
    if (m_s.chooseLaser2PortBit != -1) {
        // Type 0 already writes its power to the same output in the switch above, and a second
        // value here would replace it.
        if (m_s.laserType != 0)
            call(m_k.write_da_x_list, int32_t(1), int32_t(sub.useAltSource ? std::lround(power) : 0));
        outputList(sub.useAltSource, m_s.chooseLaser2PortBit, m_s.chooseLaser2BitHigh);
    }
}

void TvkJobWriter::dotImage(const PathShape &path, const CutSubLayer &sub)
{
    const double t0 = double(sub.startDelay) * 1000.0, t1 = double(sub.endDelay) * 1000.0;
    for (const Vert &v : path.verts) {
        if (!m_ok)
            return;
        jump(v);
        // Neighbouring dots of equal scale share one power command, which keeps the list short.
        if (v.c0x != m_scale) {
            m_scale = v.c0x;
            // setListPower does not use the power for type 2, so sending it for each new scale
            // would only repeat the same pulses.
            if (m_s.laserType != 2)
                setPower(level(sub, m_scale), sub);
        }
        // The dot time runs from the start delay at scale 0 to the end delay at scale 1: delays of
        // 1 and 3 give 2000 at scale 0.5.
        call(m_k.laser_on_list, durationWord(t0 + (t1 - t0) * double(v.c0x)));
        advance();
    }
}

void TvkJobWriter::dotsAlongCut(const PathShape &path, const CutSubLayer &sub, int first)
{
    // dotTime is in ms; the dot in 10 µs units.
    const int32_t dot = std::max<int32_t>(1, durationWord(std::round(double(sub.dotTime) * 100.0)));
    for (int p = first; p < int(path.prims.size()) && m_ok; ++p) {
        const Prim &prim = path.prims.at(p);
        if (!validPrim(path, prim))
            continue;
        if (prim.start != m_lastVertex)
            jump(path.verts.at(prim.start));
        call(m_k.laser_on_list, dot);
        // The dot is fired standing still on the start vertex. The beam has not travelled to the
        // end, so the start is what must be remembered here, unlike in the vector modes.
        m_lastVertex = prim.start;
        advance();
    }
}

// Draws a circle around each position the walker reaches along the path, one step apart. The
// circles are joined by marks, except where the walker reports a jump. At least one circle is
// drawn, even with a step of 0.
void TvkJobWriter::wobble(PathShape &path, const CutSubLayer &sub)
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    const double r = double(sub.wobbleSize) / 2.0;
    int n = 4;
    // Chooses enough corners to keep the chords within 0.025 of the true circle. A smaller radius
    // skips the formula, whose quotient would be negative or divide by zero.
    if (r > 0.025)
        n = std::max(4, int(std::ceil(kTwoPi / (2.0 * std::acos((r - 0.025) / r)))));
    // Raises the count to a higher multiple of 4: a radius of 0.5 needs 10 corners and gets 12,
    // and the minimum of 4 becomes 8.
    n = (n / 4) * 4 + 4;
    const float step = sub.wobbleStep;
    PathWalker walker;
    walker.setShape(&path);
    do {
        const Point2 c = walker.position();
        // k runs to n inclusive, so the last point falls on the first and closes the circle.
        for (int k = 0; k <= n && m_ok; ++k) {
            const double a = k * kTwoPi / n;
            const double px = double(c.x) + r * std::sin(a) - double(m_offset.x);
            const double py = double(c.y) + r * std::cos(a) - double(m_offset.y);
            if (k == 0 && walker.jumped)
                call(m_k.jump_abs, px, py);
            else
                call(m_k.mark_abs, px, py);
        }
        // A step that does not move along would circle on one spot for ever.
    } while (m_ok && step > 1e-6f && walker.advanceByChord(step, false));
    // The walker does not count primitives, so the progress of the whole path is credited here at
    // once.
    for (int p = 0; p < int(path.prims.size()); ++p)
        advance();
}

void TvkJobWriter::varyingPower(const PathShape &path, const CutSubLayer &sub, int first)
{
    for (int p = first; p < int(path.prims.size()) && m_ok; ++p) {
        const Prim &prim = path.prims.at(p);
        if (!validPrim(path, prim))
            continue;
        const Vert &a = path.verts.at(prim.start);
        const Vert &b = path.verts.at(prim.end);
        if (prim.start != m_lastVertex)
            jump(a);
        // The start vertex sets the power for the whole primitive. In grayscale the value is only
        // stored here, since it is sent again before each piece below.
        if (a.c0x != m_scale) {
            m_scale = a.c0x;
            m_power = level(sub, m_scale);
            if (!m_grayscale)
                setPower(m_power, sub);
        }
        if (m_grayscale) {
            const double dx = double(b.x) - double(a.x), dy = double(b.y) - double(a.y);
            const double interval = double(sub.interval);
            // A line of length 1 with an interval of 0.1 gives m = 10: nine marks in the loop and
            // the tenth by mark(b) below. With m at 0 or 1 the line stays whole, and an interval
            // of 0 never reaches the division.
            const int m = interval > 0.0 ? int(std::lround(std::hypot(dx, dy) / interval)) : 0;
            for (int k = 1; k < m && m_ok; ++k) {
                setPower(m_power, sub);
                const double t = double(k) / double(m);
                call(m_k.mark_abs, x(a) + dx * t, y(a) + dy * t);
            }
            setPower(m_power, sub);
        }
        mark(b);
        m_lastVertex = prim.end;
        advance();
    }
}

// Jumps only where the chain breaks: primitives 0-1, 1-2 and 5-6 give a jump to 0, marks to 1 and
// 2, a jump to 5 and a mark to 6.
void TvkJobWriter::plain(const PathShape &path, int first)
{
    for (int p = first; p < int(path.prims.size()) && m_ok; ++p) {
        const Prim &prim = path.prims.at(p);
        if (!validPrim(path, prim))
            continue;
        if (prim.start != m_lastVertex)
            jump(path.verts.at(prim.start));
        mark(path.verts.at(prim.end));
        m_lastVertex = prim.end;
        advance();
    }
}

// Primitives to write from the resume point on, each pass counted.
int64_t primitivesToWrite(const CutPlan &plan, const JobOptions &options)
{
    // The item and pass ranges must stay the same as in TvkJobWriter::items, or the progress would
    // run at the wrong rate. With 100 primitives and 3 passes, resuming in pass 1 at primitive 40
    // counts 60 + 100 = 160.
    const bool resume = options.startFromHere;
    int64_t total = 0;
    for (int i = resume ? std::max(0, options.resumeItem) : 0; i < int(plan.items.size()); ++i) {
        Shape *shape = plan.items.at(i);
        if (!shape || shape->type() != ShapeType::Path || !shape->layer || shape->layer->subLayers.isEmpty())
            continue;
        const PathShape *path = shape->toPath();
        if (!path)
            continue;
        const int prims = int(path->prims.size());
        const bool resumeItem = resume && i == options.resumeItem;
        // The resume item's earlier passes are not written.
        for (int pass = resumeItem ? std::max(0, options.resumePass) : 0;
             pass < shape->layer->subLayers.first().numPasses; ++pass) {
            const bool at = resumeItem && pass == options.resumePass;
            total += std::max(0, prims - (at ? options.resumePrimitive : 0));
        }
    }
    return total;
}

} // namespace

// Changes the power inside an open list, with the same choices by laser type as layerParameters.
// False means that a list call was refused. A type outside 0 to 2 writes nothing and counts as
// success.
bool Protocol_TVKFiber::setListPower(float power, const CutSubLayer &sub)
{
    power = heldPowerPercent(power);
    const double period = periodOf(sub, settings);
    const double width = pulseWidthOf(double(power) * period / 100.0, period);
    const uint8_t percent = powerByte(power);
    switch (settings.laserType) {
    case 1:
        return kmx.set_laser_power(percent) == 0 &&
               kmx.set_laser_pulses(period, width, qPulseWord(sub.QPulseWidth)) == 0;
    case 0:
        if (kmx.set_laser_power(percent) != 0)
            return false;
        if (settings.analogEnabled && kmx.write_da_x_list(1, int32_t(std::lround(power))) != 0)
            return false;
        return kmx.set_laser_pulses(period, width, 0) == 0;
    case 2:
        return kmx.set_laser_pulses(period, pulseWidthOf(double(sub.QPulseWidth), period), 0) == 0;
    default:
        return true;
    }
}

// Writes the whole job into list 1 and hands it to the thread, which starts it; true means handed
// over, not finished. On a refused list call it returns false, and running out of memory is passed
// on as the exception, both after release has closed the list and reset the outputs.
bool Protocol_TVKFiber::runGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &, bool, const Point2 &offset)
{
    // A running list is never written over.
    if (!thread || jobThreadActive() || !checkCardStatus() || !fieldReadyForJob())
        return false;
    const int64_t total = primitivesToWrite(plan, options);
    ProgressDialogRequest request;
    request.context = "RuidaProtocol";
    request.label = "Building job...";
    request.minimum = 0;
    request.maximum = 10000;
    request.minimumWidth = 300;
    request.minimumDurationMs = 100;
    request.cancelButton = false;
    jobProgressDialog = openProgressDialog(request);
    jobProgressMaximum = 10000;
    if (jobProgressDialog)
        jobProgressDialog->setValue(0);

    // The card keeps nothing open and nothing starts; the machine's outputs
    // say it is free again.
    const auto release = [this] {
        kmx.set_end_of_list();
        kmx.set_laser_control(false);
        setOutputBit(false, settings.busyPortBit, settings.busyBitHigh);
        setOutputBit(true, settings.readyPortBit, settings.readyBitHigh);
    };
    setOutputBit(true, settings.busyPortBit, settings.busyBitHigh);
    setOutputBit(false, settings.readyPortBit, settings.readyBitHigh);
    uint32_t length = 0;
    try {
        setupBoard(true, false);
        TvkJobWriter w(*this, offset, jobProgressDialog.get(), total);
        const int32_t openDelay = int32_t(settings.openMODelay);
        w.call(kmx.set_start_list, uint32_t(1));
        w.call(kmx.jump_abs, 0.0, 0.0);
        w.call(kmx.enable_laser, openDelay);
        w.items(plan, options);
        // The analog output is set back to 0 at the end of the list, so it does not keep the last
        // layer's power after the job.
        if (settings.laserType == 0 && settings.analogEnabled)
            w.call(kmx.write_da_x_list, int32_t(1), int32_t(0));
        if (settings.chooseLaser2PortBit != -1)
            w.outputList(false, settings.chooseLaser2PortBit, settings.chooseLaser2BitHigh);

        if (jobProgressDialog)
            jobProgressDialog->setValue(w.ok() ? jobProgressMaximum : 0);
        jobProgressDialog.reset();

        w.call(kmx.disable_laser, openDelay);
        w.call(kmx.jump_abs, double(settings.redDotRestX), double(settings.redDotRestY));
        // Read before the end-of-list command is written, so that command is not part of the
        // length.
        length = w.ok() ? kmx.get_input_pointer() : 0;
        w.call(kmx.set_end_of_list);
        if (!w.ok()) {
            // A failed writer skips its remaining calls, including the end of the list, so release
            // has to close the list itself.
            release();
            return false;
        }
    } catch (const std::bad_alloc &) {
        // Memory ran out writing the list: it is closed unstarted, as a
        // refused one, before the job road hears of it.
        jobProgressDialog.reset();
        release();
        throw;
    }
    // startRequested must be set last: once the thread sees it, the length has to be in place, and
    // a stop or cut-off left from the job before must be gone or it would be taken for this one.
    thread->listLength = length;
    thread->stopRequested = false;
    thread->jobCutOff = false;
    thread->startRequested = true;
    return true;
}
