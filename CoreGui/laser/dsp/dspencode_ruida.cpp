// The Ruida job file ("RD file"): start block, header, layer records, the
// body walked over the plan, the trailer with its checksum, and the
// controller-screen previews of the 1-Gb model.

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/dsp/dspjobwalk.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"

#include "job/preview/jobpreviewimage.h"
#include "model/document/laserdevice.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

// Walks a cut plan and appends the controller's byte stream for it, in a fixed order of start
// block, header, layer records, body and trailer. Positions are written as whole micrometres
// relative to the job origin. The encoder remembers the last position, heights and settings block,
// so that it can leave out repeats and know when an axis move has made the settings stale. The
// detected model chooses the opcodes and optional blocks. The checksum is taken over plain bytes,
// so GenerateCuts scrambles the result only after encoding is finished.
constexpr int32_t kNoPosition = -11111;
constexpr int32_t kDwellChunkUs = 10000000;
constexpr int32_t kAxisSpeed = 15000; // C9 03's value before axis moves
constexpr int32_t kDefaultFrequency = 20000;
constexpr int kSettleMs = 150;
constexpr uint16_t kLaser1FrequencySetting = 0x11;
constexpr uint16_t kLaser2FrequencySetting = 0x17;

// A range test on the model constants, so it depends on their numeric order: a model placed
// between the two ends gets the full header too.
bool fullHeader(int model) { return model >= RDC6332G && model <= RDC8445S; }
bool checksummed(int model) { return fullHeader(model) && model != RDC6332M && model != RDC658XG; }

// Rounds millimetres to hundredths and returns micrometres: 12.3456 mm becomes 1235 hundredths and
// then 12350.
int32_t grid10(double mm) { return int32_t(std::lround(mm * 100.0)) * 10; }


// Red sits in the lowest byte, so (255, 128, 0) gives 255 + 32768 = 33023. A layer without a
// palette entry is black.
uint32_t rgbValue(const CutSetting &layer)
{
    const QColor c = layer.paletteEntry ? layer.paletteEntry->color : QColor(0, 0, 0);
    return uint32_t(c.red()) + 256u * uint32_t(c.green()) + 65536u * uint32_t(c.blue());
}

class RuidaEncoder : DspByteWriter
{
public:
    // The array's size is taken before anything is written, so the checksum leaves out bytes that
    // were already there.
    RuidaEncoder(Protocol_Ruida &protocol, CutPlan &plan, JobOptions &options, QByteArray &out)
        : DspByteWriter(out, dsp::kMask35Ruida), p(protocol), plan(plan), o(options), model(protocol.model),
          begin(out.size())
    {
    }

    void encode();

private:
    void rd(int32_t v) { value(v); }
    void rdShort(int32_t v) { word(v); }

    void readSettings();
    void readDefaultFrequencies();
    void writeStartBlock();
    void writeJobHeader();
    void writeLayerRecords();
    void writeCuts();
    void writeBodyHeader();
    void writeItem(const DspItem &item);
    void writeJobTrailer();
    int writeItemSettings(const DspItem &item);
    void writeAxisMovePrefix();
    void writeLayerPowers(const CutSubLayer &s, double f);
    void writeImmediatePower(int mask, float f);
    void writeVertexPower(const DspItem &item, const Prim &prim);
    void writeZMove(double z);
    void writeUMove(double u);
    void writeDwell(int64_t us);
    void writePreviewImages();
    void writePreview(int renderSize, int size, int padBits, int rowsPerBlock, uint8_t opcode);

    // Move (laser off) or cut to a job position; relative forms only when
    // `relativeAllowed`.
    void move(int32_t x, int32_t y, bool relativeAllowed);
    void cut(int32_t x, int32_t y);
    // The laser offset is added in millimetres before rounding, the origin taken off afterwards in
    // micrometres: x 10 with origin 2.5 gives 7500. The micrometre origin is 0 until writeCuts
    // sets it.
    int32_t jobX(double x) const { return int32_t(std::lround((x + offsetX) * 1000.0)) - originUmX; }
    int32_t jobY(double y) const { return int32_t(std::lround((y + offsetY) * 1000.0)) - originUmY; }
    // Governs the axis-speed lines alone; the Z moves themselves are decided in writeItem.
    bool zWanted() const { return enableZ && !(o.feederEnabled && o.feedFirst); }
    // A cut sub-layer has settings for two lasers, so per-laser choices stop at two even when the
    // machine has more.
    int laserCount2() const { return std::min(p.laserCount(), 2); }

    Protocol_Ruida &p;
    CutPlan &plan;
    JobOptions &o;
    const int model;
    const qsizetype begin; // where this job starts in the array

    double originX = 0.0, originY = 0.0; // mm
    int32_t originUmX = 0, originUmY = 0;
    Rect2 bounds;
    double laser2X = 0.0, laser2Y = 0.0;
    bool laser2Enabled = false;
    bool anyFrequencyOverride = false;
    int32_t frequency1 = kDefaultFrequency, frequency2 = kDefaultFrequency;
    bool enableZ = false, relativeZOnly = true, optimizeZ = false, enableU = false;
    bool varnakPolar = false;
    float jobStartDelay = 0.0f, jobEndDelay = 0.0f;

    int32_t lastX = kNoPosition, lastY = kNoPosition;
    int32_t lastZ = 0;
    int64_t sumX = 0, sumY = 0;

    // The walk's memory of the last settings block.
    DspBlockMemory previous;
    bool firstItem = true;
    int layerNumber = 0;
    double offsetX = 0.0, offsetY = 0.0; // the item's laser offset, mm
    const CutSubLayer *sub = nullptr;
    float lastFactor = 0.0f;
};

// The order matters beyond the layout of the stream. writeJobHeader computes the bounds that the
// layer records and body reuse, and writeCuts shifts the origin by the process offset, which the
// earlier blocks must not see.
void RuidaEncoder::encode()
{
    originX = o.originX;
    originY = o.originY;
    lastZ = 0;
    readSettings();
    readDefaultFrequencies();
    writeStartBlock();
    writeJobHeader();
    writeLayerRecords();
    writeCuts();
    writeJobTrailer();
}

// The protocol's values come first and stand as they are when there is no device.
void RuidaEncoder::readSettings()
{
    enableZ = p.enableZ;
    relativeZOnly = p.relativeZOnly;
    optimizeZ = p.optimizeZ;
    enableU = p.enableU;
    varnakPolar = p.varnakPolar;
    jobStartDelay = p.jobStartDelay;
    jobEndDelay = p.jobEndDelay;
    LaserDevice *d = p.device;
    if (!d)
        return;
    d->getSettingBool("EnableZ", enableZ);
    d->getSettingBool("RelativeZOnly", relativeZOnly);
    d->getSettingBool("OptimizeZ", optimizeZ);
    d->getSettingBool("EnableU", enableU);
    d->getSettingBool("VarnakPolar", varnakPolar);
    d->getSettingFloat("JobStartDelay", jobStartDelay);
    d->getSettingFloat("JobEndDelay", jobEndDelay);
    // On a single-laser machine laser2Enabled stays false and the offset stays zero, so the later
    // subtractions change nothing.
    if (p.laserCount() > 1) {
        bool offsetEnabled = false;
        d->getSettingBool("Laser2Enabled", laser2Enabled);
        d->getSettingBool("Laser2OffsetEnabled", offsetEnabled);
        if (offsetEnabled) {
            float x = 0.0f, y = 0.0f;
            d->getSettingFloat("Laser2OffsetX", x);
            d->getSettingFloat("Laser2OffsetY", y);
            laser2X = x;
            laser2Y = y;
        }
    }
}

// The controller is asked for its frequencies only if some layer overrides its own, since
// frequencies are not written otherwise. The flag is set before the connection is checked, so an
// offline export still writes them, using kDefaultFrequency.
void RuidaEncoder::readDefaultFrequencies()
{
    for (const CutSetting *layer : std::as_const(plan.layers))
        if (layer && !layer->subLayers.isEmpty() && layer->subLayers.first().overrideFrequency)
            anyFrequencyOverride = true;
    if (!anyFrequencyOverride || !p.connection)
        return;
    ConnectionUse hold(p.connection, p.networkTimeoutMs, kSettleMs);
    if (!p.detectController())
        return;
    QByteArray reply;
    uint8_t received = 0;
    // The value takes five bytes from offset 4, hence the minimum of nine. A short or failed reply
    // keeps the default.
    if (p.readSetting(kLaser1FrequencySetting, reply, 9, received) && reply.size() >= 9)
        frequency1 = dsp::decode35(reply, 4);
    // Emptied so that the first answer cannot be mistaken for the second.
    reply.clear();
    if (p.readSetting(kLaser2FrequencySetting, reply, 9, received) && reply.size() >= 9)
        frequency2 = dsp::decode35(reply, 4);
}

void RuidaEncoder::writeStartBlock()
{
    switch (o.startFromMode) {
    case StartFromMode::CurrentPosition:
        op({0xD8, 0x12});
        break;
    case StartFromMode::UserOrigin:
        op({0xD8, 0x11});
        break;
    case StartFromMode::AbsoluteCoords:
        op({0xD8, 0x10});
        break;
    // Writes no start code, which leaves the choice to the controller.
    case StartFromMode::ControllerSetting:
        break;
    }
    if (fullHeader(model)) {
        if (o.startFromMode == StartFromMode::AbsoluteCoords)
            op({0xE6, 0x01});
        op({0xF0, 0xF1, 0x02, 0x00});
        if (o.feederEnabled)
            op({0xF1, 0x04, 0x00});
    }
    if (model == RDC658XG)
        op({0xCA, 0x30, 0x67, 0x10});
    op({0xD8, 0x00});
}

void RuidaEncoder::writeJobHeader()
{
    bounds = dspJobBounds(plan, originX, originY);
    double px = 0.0, py = 0.0;
    if (p.device && p.device->enableProcessOffset) {
        px = p.device->processOffsetX;
        py = p.device->processOffsetY;
    }
    if (fullHeader(model)) {
        op({0xE7, 0x06});
        if (o.feederEnabled) {
            rd(o.feedRepeatCount);
            // Millimetres are cut to whole micrometres here, not rounded.
            const int32_t d = int32_t(o.feedDistance * 1000.0f);
            // When the feed comes first, the distance is written as zero here and the feed move
            // itself follows in writeBodyHeader.
            if (o.feedFirst) {
                zeros(5);
            } else {
                rd(d);
                op({0xE7, 0x09});
                rd(d);
            }
        } else {
            zeros(10);
        }
        op({0xE7, 0x38, uint8_t(o.feederEnabled && o.feedPause ? 1 : 0)});
    }
    const int32_t x0 = grid10(bounds.x), y0 = grid10(bounds.y);
    // The far corner is the rounded near corner plus the rounded size, so the box keeps its
    // written size. With x and width both 0.004 mm the corner is 0, while rounding their sum would
    // give 10.
    const int32_t x1 = x0 + grid10(bounds.width), y1 = y0 + grid10(bounds.height);
    op({0xE7, 0x03});
    // Only the near corner is moved by the second laser's offset; the far one stays.
    rd(x0 - grid10(laser2X));
    rd(y0 - grid10(laser2Y));
    op({0xE7, 0x07});
    rd(x1);
    rd(y1);
    if (fullHeader(model)) {
        op({0xE7, 0x50});
        // The process offset is likewise taken off the near corner alone.
        rd(x0 - grid10(px));
        rd(y0 - grid10(py));
        op({0xE7, 0x51});
        rd(x1);
        rd(y1);
    }
    op({0xE7, 0x04, 0x00, 0x01, 0x00, 0x01});
    zeros(10);
    if (model != RDLC420)
        op({0xE7, 0x05, 0x00});
}

void RuidaEncoder::writeLayerRecords()
{
    if (model == RDLC320 || model == RDLC420)
        return;
    const int lasers = p.laserCount();
    for (const CutSetting *layer : std::as_const(plan.layers)) {
        // Tool layers and layers without sub-layers get no record.
        if (!layer || layer->subLayers.isEmpty() || layer->isTool())
            continue;
        const int n = layer->priority;
        // The first layer numbered 32 or above ends the records altogether, not just its own.
        // Items on such layers are sent under number 0 by writeItemSettings.
        if (n >= 32)
            break;
        const uint8_t nb = uint8_t(n & 0x7F);
        // The record describes the first sub-layer; the settings of the others reach the
        // controller in the body.
        const CutSubLayer &s = layer->subLayers.first();
        // A default power is written as 0, as is a default speed below.
        const int32_t min1 = s.defaultPower1 ? 0 : dspPowerWord(s.minPower);
        const int32_t max1 = s.defaultPower1 ? 0 : dspPowerWord(s.maxPower);
        const int32_t min2 = s.defaultPower2 ? 0 : dspPowerWord(s.minPower2);
        const int32_t max2 = s.defaultPower2 ? 0 : dspPowerWord(s.maxPower2);

        op({0xC9, 0x04, nb});
        rd(s.defaultSpeed ? 0 : dsp::speedMicrometres(s.speed));
        if (anyFrequencyOverride && model != RDLC220 && model != RDC6332G) {
            op({0xC6, 0x60, 0x00, nb});
            // Once one layer overrides its frequency the others need a value as well; they get the
            // one read from the controller.
            rd(s.overrideFrequency ? s.frequency : frequency1);
        }
        auto power = [&](uint8_t a, uint8_t b, int32_t v) {
            op({a, b, nb});
            rdShort(v);
        };
        if (model == RDC658XG) {
            power(0xC1, 0x00, min1);
            power(0xC1, 0x10, max1);
            if (lasers >= 2) {
                power(0xC1, 0x01, min2);
                power(0xC1, 0x11, max2);
            }
        } else if (model == RDLC220 || model == RDC6332G) {
            // These two models get the powers of both lasers whatever the laser count, with the
            // two minimums before the two maximums.
            power(0xC6, 0x31, min1);
            power(0xC6, 0x41, min2);
            power(0xC6, 0x32, max1);
            power(0xC6, 0x42, max2);
        } else {
            power(0xC6, 0x31, min1);
            power(0xC6, 0x32, max1);
            if (lasers >= 2) {
                power(0xC6, 0x41, min2);
                power(0xC6, 0x42, max2);
            }
        }
        op({0xCA, 0x06, nb});
        rd(int32_t(rgbValue(*layer)));
        // For the simpler models the record ends with the colour.
        if (!fullHeader(model))
            continue;

        // The layer record's own direction code: the per-path one with the
        // two codes of each axis swapped (2 bidir, 1 one-way along X; 4, 3
        // along Y).
        static constexpr uint8_t kRecordDirection[5] = {0, 2, 1, 4, 3};
        op({0xCA, 0x41, nb, kRecordDirection[dspFillDirection(*layer, s, s.angle)]});

        Rect2 box;
        bool any = false;
        // Collects the box of the shapes on this layer. The first shape's box is assigned, not
        // united, so the empty starting box does not take part.
        for (Shape *item : std::as_const(plan.items)) {
            if (!item || item->layer != layer)
                continue;
            const Rect2 b = item->bounds();
            if (any)
                box.unite(b);
            else
                box = b;
            any = true;
        }
        // The job bounds are already relative to the origin, while a shape's box is not and has
        // the origin taken off. A layer without shapes falls back to the whole job.
        double bx = bounds.x, by = bounds.y;
        if (any) {
            bx = double(box.x) - originX;
            by = double(box.y) - originY;
        } else {
            box = bounds;
        }
        // A layer cut by the second laser alone has its box shifted back by that laser's offset.
        if (!s.enableLaser1 && s.enableLaser2) {
            bx -= laser2X;
            by -= laser2Y;
        }
        const int32_t lx0 = grid10(bx), ly0 = grid10(by);
        const int32_t lx1 = lx0 + grid10(box.width), ly1 = ly0 + grid10(box.height);
        op({0xE7, 0x52, nb});
        rd(lx0);
        rd(ly0);
        op({0xE7, 0x53, nb});
        rd(lx1);
        rd(ly1);
        // The same two corners are written again under a second pair of codes.
        op({0xE7, 0x61, nb});
        rd(lx0);
        rd(ly0);
        op({0xE7, 0x62, nb});
        rd(lx1);
        rd(ly1);
    }
}

void RuidaEncoder::writeBodyHeader()
{
    const int32_t x0 = grid10(bounds.x), y0 = grid10(bounds.y);
    const int32_t w = grid10(bounds.width), h = grid10(bounds.height);
    const int32_t x1 = x0 + w, y1 = y0 + h;
    op({0xE7, 0x54, 0x00});
    zeros(5);
    op({0xE7, 0x54, 0x01});
    zeros(5);
    op({0xE7, 0x55, 0x00});
    rd(dsp::micrometres(laser2X));
    op({0xE7, 0x55, 0x01});
    rd(dsp::micrometres(laser2Y));
    op({0xF1, 0x03});
    zeros(10);
    op({0xF1, 0x00, 0x00, 0xF1, 0x01, 0x00, 0xF2, 0x00, 0x00, 0xF2, 0x01, 0x00});
    if (model != KT332N) {
        // "UNNAMED " as two 32-bit halves.
        op({0xF2, 0x02});
        rd(0x554E4E41);
        rd(0x4D454420);
    }
    op({0xF2, 0x03});
    rd(x0);
    rd(y0);
    op({0xF2, 0x04});
    rd(x1);
    rd(y1);
    op({0xF2, 0x05, 0x00, 0x01, 0x00, 0x01});
    rd(w);
    rd(h);
    op({0xF2, 0x06});
    zeros(10);
    op({0xF2, 0x07, 0x00});
    // The feed move stands ahead of the first cut, completing the zero distance left in the job
    // header.
    if (o.feederEnabled && o.feedFirst) {
        op({0xC9, 0x06, 0x04});
        zeros(5);
        op({0x80, 0x04});
        rd(int32_t(o.feedDistance * 1000.0f));
    }
    if (model == RDC644XG_LY_1Gb)
        writePreviewImages();
    op({0xEA, 0x00, 0xE7, 0x60, 0x00, 0xE7, 0x13});
    rd(x0);
    rd(y0);
    op({0xE7, 0x17});
    rd(x1);
    rd(y1);
    op({0xE7, 0x23});
    rd(x0);
    rd(y0);
    op({0xE7, 0x24, 0x00, 0xE7, 0x37});
    rd(x1);
    rd(y1);
    op({0xE7, 0x08, 0x00, 0x01, 0x00, 0x01});
    rd(w);
    rd(h);
}

void RuidaEncoder::writeCuts()
{
    sumX = sumY = 0;
    if (model != RDLC320 && model != RDLC420) {
        int m = 0;
        for (const CutSetting *layer : std::as_const(plan.layers))
            if (layer && !layer->isTool())
                m = std::max(m, std::min(int(layer->priority), 31));
        // The highest layer number in use, held at 31: a layer numbered 40 counts as 31 here.
        op({0xCA, 0x22, uint8_t(m)});
    }
    if (fullHeader(model))
        writeBodyHeader();

    // The shift has to come after the body header, whose boxes use the bounds of the unshifted
    // origin. From here on jobX and jobY subtract the shifted one.
    if (p.device && p.device->enableProcessOffset) {
        originX += p.device->processOffsetX;
        originY += p.device->processOffsetY;
    }
    originUmX = dsp::micrometres(originX);
    originUmY = dsp::micrometres(originY);

    forEachDspItem(plan, o, [this](const DspItem &item) { writeItem(item); });

    // The delay is in seconds and written in microseconds: 2.5 becomes 2500000.
    if (jobEndDelay > 0.0f)
        writeDwell(std::llround(double(jobEndDelay) * 1000000.0));
    if (fullHeader(model))
        op({0xEB});
}

// Writes one path: axis moves, settings if they are due, the way to the first point, the passes,
// the overcut, the end delay and the return of the axes. Axis moves come before the settings
// because their prefix selects layer 0 and would undo them.
void RuidaEncoder::writeItem(const DspItem &item)
{
    const PathShape &path = *item.path;
    CutSetting &layer = *item.layer;
    const CutSubLayer &s = *item.sub;

    if (enableZ && model != RDC6640_Y_Cloud && !varnakPolar) {
        // A positive offset lowers the target: start 5 with offset 2 gives 3 mm. The comparison is
        // made in whole micrometres, so float noise causes no move.
        const double z = double(o.startZ) - s.zOffset;
        if (std::lround(z * 1000.0) != lastZ) {
            writeAxisMovePrefix();
            writeZMove(z);
            // The prefix has replaced the active layer in the stream, so the remembered settings
            // no longer describe it and are dropped.
            previous.layer = nullptr;
        }
    }
    // The last U lives in the protocol object, not in the encoder, so it outlasts this job.
    if (enableU && dsp::micrometres(s.uOffset) != p.lastU) {
        writeAxisMovePrefix();
        writeUMove(s.uOffset);
        previous.layer = nullptr;
    }

    const bool tool = layer.isTool();
    // A tool layer gets its settings written for each item, even when nothing changed since the
    // one before.
    if (tool || previous.due(item)) {
        layerNumber = writeItemSettings(item);
        previous.remember(item);
    }
    sub = &s;

    const int passes = s.numPasses;
    const bool dotMode = s.dotMode && layer.hasLine();
    int mask = s.enableLaser1 ? 1 : 0;
    if (laserCount2() >= 2 && s.enableLaser2 && laser2Enabled)
        mask |= 2;
    // Dots burn for a set time, so the power per vertex is not used with them.
    const bool vertexPower = !dotMode && dspHasVertexPower(path);
    // A dot time of 0 is raised to 1 microsecond, so no zero dwell is written for a dot.
    const int32_t dotTime = std::max(dsp::microseconds(s.dotTime), 1);
    lastFactor = 0.0f;

    const Prim &first = path.prims.first();
    auto vx = [&](int v) { return jobX(path.verts[v].x); };
    auto vy = [&](int v) { return jobY(path.verts[v].y); };

    if (firstItem && validPrim(path, first)) {
        // Forgetting the position forces a full absolute move to the first point of the job. The
        // job's start delay is written after it, when the head is in place.
        lastX = lastY = kNoPosition;
        move(vx(first.start), vy(first.start), false);
        if (jobStartDelay > 0.0f)
            writeDwell(std::llround(double(jobStartDelay) * 1000000.0));
    }
    firstItem = false;

    // With cut-through at the start, the delay is already part of the settings block, and writing
    // it here would wait twice.
    const int32_t startDelay = s.enableCutThroughStart ? 0 : dsp::microseconds(s.startDelay);
    if (startDelay > 0) {
        // The head has to stand on the first vertex before the delay is spent, so it is moved
        // there unless it already is.
        if (first.start != -1 && validPrim(path, first)) {
            const int32_t x = vx(first.start), y = vy(first.start);
            if (x != lastX || y != lastY)
                move(x, y, false);
        }
        op({0xC6, 0x11});
        rd(startDelay);
    }

    const int n = int(path.prims.size());
    int previousEnd = -1; // vertex index; kept across passes of the item
    for (int pass = 0; pass < passes; ++pass) {
        // A negative start skips the pass; any other value is the primitive the pass begins with.
        const int start = dspPassStart(o, item.index, pass);
        if (start < 0)
            continue;
        for (int k = start; k < n; ++k) {
            const Prim &prim = path.prims[k];
            if (!validPrim(path, prim))
                continue;
            const Vert &a = path.verts[prim.start];
            if (dotMode) {
                if (previousEnd < 0 || !(path.verts[previousEnd] == a))
                    move(vx(prim.start), vy(prim.start), k != 0);
                // A dot is a timed burst at the primitive's start; the end is not visited, so that
                // start becomes the last known vertex.
                op({0xC6, 0x10});
                rd(dotTime);
                previousEnd = prim.start;
                continue;
            }
            // Lowers Z for each pass: start 10, 1 per pass and offset 0.5 give 7.5 on pass index
            // 2. A pass that begins at a later primitive does not come through here.
            if (k == 0 && enableZ) {
                const double z = double(o.startZ) - (double(pass) * s.zPerPass + s.zOffset);
                if (std::lround(z * 1000.0) != lastZ) {
                    writeAxisMovePrefix();
                    writeZMove(z);
                    // Written again at once, as the axis prefix has just selected layer 0 and the
                    // cut below needs its own layer.
                    layerNumber = writeItemSettings(item);
                    previous.remember(item);
                }
            }
            // Vertices are compared by value, so primitives that meet at equal points run on
            // without a move between them. The first primitive of a pass is approached with an
            // absolute move.
            if (previousEnd < 0 || !(path.verts[previousEnd] == a))
                move(vx(prim.start), vy(prim.start), k != 0);
            // The power must stand before the cut it applies to.
            if (vertexPower)
                writeVertexPower(item, prim);
            cut(vx(prim.end), vy(prim.end));
            previousEnd = prim.end;
        }
    }

    // Runs on past the closing point of a closed path so that the seam is cut through. A step with
    // a fraction below 1 ends part of the way: from 0 to 10 with 0.25 stops at 2.5.
    if (!dotMode && s.overcut > 0.0f && passes >= 1 && item.path->isClosed()) {
        forEachOvercutStep(path, double(s.overcut) * 1000.0, [&](int k, bool firstStep, double f) {
            const Prim &prim = path.prims[k];
            const Vert &a = path.verts[prim.start];
            const Vert &b = path.verts[prim.end];
            if (previousEnd < 0 || !(path.verts[previousEnd] == a))
                move(vx(prim.start), vy(prim.start), !firstStep && k != 0);
            if (vertexPower)
                writeVertexPower(item, prim);
            if (f >= 1.0) {
                cut(vx(prim.end), vy(prim.end));
            } else {
                cut(jobX(double(a.x) + (double(b.x) - a.x) * f), jobY(double(a.y) + (double(b.y) - a.y) * f));
            }
            previousEnd = prim.end;
        });
    }

    const int32_t endDelay = dsp::microseconds(s.endDelay);
    // The counterpart of the start delay: with cut-through at the end, the settings block already
    // holds it.
    if (endDelay > 0 && !s.enableCutThroughEnd) {
        op({0xC6, 0x11});
        rd(endDelay);
    }
    if (s.type == CutType_Fill || s.type == CutType_Image)
        op({0xE7, 0x00});

    // Without optimizeZ the axis returns after each item; with it, only after the last.
    if (enableZ && (!optimizeZ || item.last)) {
        if (varnakPolar && !relativeZOnly) {
            if (item.last) {
                writeAxisMovePrefix();
                // On the absolute polar scale of writeZMove, 17 mm is written as 17000 - 17000 =
                // 0.
                writeZMove(17.0);
                previous.layer = nullptr;
            }
        } else if (std::lround(double(o.startZ) * 1000.0) != lastZ && model != RDC6640_Y_Cloud) {
            writeAxisMovePrefix();
            writeZMove(o.startZ);
            previous.layer = nullptr;
        }
    }
    if (enableU && item.last && p.lastU != 0) {
        writeAxisMovePrefix();
        if (model != KT332N) {
            op({0x80, 0x04});
            // Undoes the sum of the U moves in one relative step: a last U of 2500 is answered
            // with -2500.
            rd(-p.lastU);
            p.lastU = 0;
        }
        previous.layer = nullptr;
    }
}

// Writes the settings an item cuts with and returns the layer number used, which writeVertexPower
// needs to select the layer again. It also sets the laser offset that jobX and jobY add, so it has
// to run before the item's positions are worked out.
int RuidaEncoder::writeItemSettings(const DspItem &item)
{
    const CutSetting &layer = *item.layer;
    const CutSubLayer &s = *item.sub;
    int n = layer.priority;
    const int d = dspFillDirection(layer, s, item.path->scanAngle);
    // Numbers above 31 have no layer record and are sent as layer 0.
    if (n > 31) {
        op({0xCA, 0x01, 0x05});
        n = 0;
    } else if (previous.layer && previous.layer->sourceLayer == layer.sourceLayer) {
        if (layer.isTool() || item.path->scanAngle != s.angle)
            op({0xCA, 0x01, 0x05});
    }
    if (zWanted()) {
        op({0xC9, 0x03});
        rd(kAxisSpeed);
    }
    op({0xCA, 0x01, uint8_t(d), 0xCA, 0x02, uint8_t(n & 0x7F)});

    // Reset in every settings block, so an item of the first laser does not inherit the offset
    // left by one of the second.
    offsetX = offsetY = 0.0;
    if (fullHeader(model)) {
        // When the second laser works alone, the path is shifted by its offset.
        if (!s.enableLaser1 && s.enableLaser2 && (laser2X != 0.0 || laser2Y != 0.0)) {
            op({0xCA, 0x01, 0x31});
            offsetX = laser2X;
            offsetY = laser2Y;
        } else {
            op({0xCA, 0x01, 0x30});
        }
    }
    op({0xCA, 0x01, 0x10, 0xCA, 0x01, uint8_t(s.runBlower ? 0x13 : 0x12)});
    op({0xC9, 0x02});
    rd(s.defaultSpeed ? 0 : dsp::speedMicrometres(s.speed));

    const bool through = s.enableCutThroughStart || s.enableCutThroughEnd;
    int32_t tp = dspClampPower(dsp::ruidaPower(s.throughPower));
    // Without cut-through, or with a power of 0, the word is 1, so a zero is not sent.
    if (tp == 0 || !through)
        tp = 1;
    const int32_t ds = s.enableCutThroughStart ? dsp::microseconds(s.startDelay) : 0;
    const int32_t de = s.enableCutThroughEnd ? dsp::microseconds(s.endDelay) : 0;
    const bool lineLike = layer.hasLine() || s.type == CutType_OffsetFill;
    // Line and offset-fill layers carry their delays ahead of the powers; the others write zero
    // delays after them.
    if (lineLike) {
        op({0xC6, 0x12});
        rd(ds);
        op({0xC6, 0x13});
        rd(de);
        if (fullHeader(model)) {
            op({0xC6, 0x50});
            rdShort(tp);
            op({0xC6, 0x51});
            rdShort(tp);
        }
    }
    writeLayerPowers(s, 1.0);
    if (!lineLike) {
        op({0xC6, 0x12});
        rd(0);
        op({0xC6, 0x13});
        rd(0);
    }
    if (model != RDLC420) {
        const int count = laserCount2();
        const int t = p.laserCount() == 1 ? 1 : (laser2Enabled ? 3 : 1);
        int mask = 0;
        // With two lasers and the second switched off, the mask is 1 whatever the layer says. With
        // both on, it follows the layer's switches: the second alone gives 2, both give 3.
        if (count == 2 && (t & 3) == 1) {
            mask = 1;
        } else if (count == 2 && laser2Enabled && (t & 3) == 2) {
            mask = 2;
        } else {
            if (s.enableLaser1 && (t & 1))
                mask |= 1;
            if (count == 2 && s.enableLaser2 && laser2Enabled && (t & 2))
                mask |= 2;
        }
        op({0xCA, 0x03, uint8_t(mask)});
    }
    return n;
}

// Prepares the stream for a Z or U move by selecting layer 0. A caller that goes on cutting must
// write its settings again or drop the remembered layer.
void RuidaEncoder::writeAxisMovePrefix()
{
    op({0xCA, 0x01, 0x05});
    if (zWanted()) {
        op({0xC9, 0x03});
        rd(kAxisSpeed);
    }
    op({0xCA, 0x01, 0x00, 0xCA, 0x02, 0x00});
    if (fullHeader(model))
        op({0xCA, 0x01, 0x30});
    op({0xCA, 0x01, 0x10});
    if (model != RDLC420)
        op({0xCA, 0x03, 0x03});
}

// The factor scales the span above the minimum: 20 to 80 at 0.5 gives a maximum of 50, while the
// minimum stays 20. A laser on default power gets 0 for both.
void RuidaEncoder::writeLayerPowers(const CutSubLayer &s, double f)
{
    auto pair = [f](float minP, float maxP, bool useDefault, int32_t &lo, int32_t &hi) {
        if (useDefault) {
            lo = hi = 0;
            return;
        }
        lo = dspPowerWord(minP);
        hi = dspPowerWord(double(minP) + (double(maxP) - minP) * f);
    };
    int32_t min1, max1, min2, max2;
    pair(s.minPower, s.maxPower, s.defaultPower1, min1, max1);
    pair(s.minPower2, s.maxPower2, s.defaultPower2, min2, max2);
    auto w = [this](uint8_t a, uint8_t b, int32_t v) {
        op({a, b});
        rdShort(v);
    };
    if (model == RDLC220 || model == RDC6332G) {
        w(0xC6, 0x01, min1);
        w(0xC6, 0x21, min2);
        w(0xC6, 0x02, max1);
        w(0xC6, 0x22, max2);
        return;
    }
    const int lasers = p.laserCount();
    if (model == RDC658XG) {
        for (int i = 0; i < lasers; ++i) {
            // The sub-layer has values for two lasers; any further one gets the fixed word 16.
            const int32_t lo = i == 0 ? min1 : i == 1 ? min2 : 16;
            const int32_t hi = i == 0 ? max1 : i == 1 ? max2 : 16;
            w(0xC1, uint8_t(0x00 + i), lo);
            w(0xC1, uint8_t(0x10 + i), hi);
        }
        return;
    }
    // The code pairs are not evenly spaced from laser to laser, hence a table with room for four.
    static constexpr uint8_t codes[4][2] = {{0x01, 0x02}, {0x21, 0x22}, {0x05, 0x06}, {0x07, 0x08}};
    for (int i = 0; i < std::min(lasers, 4); ++i) {
        const int32_t lo = i == 0 ? min1 : i == 1 ? min2 : 16;
        const int32_t hi = i == 0 ? max1 : i == 1 ? max2 : 16;
        w(0xC6, codes[i][0], lo);
        w(0xC6, codes[i][1], hi);
    }
}

void RuidaEncoder::writeImmediatePower(int mask, float f)
{
    const int32_t v = dspFactorWord(f);
    if (model == RDC658XG) {
        // This model is not sent an immediate power word below 16. Both of a laser's commands get
        // the same word.
        const int32_t floored = std::max(v, 16);
        for (int i = 0; i < 2; ++i) {
            if (!(mask & (1 << i)))
                continue;
            op({0xC0, uint8_t(0x00 + i)});
            rdShort(floored);
            op({0xC0, uint8_t(0x10 + i)});
            rdShort(floored);
        }
        return;
    }
    const int count = laserCount2();
    if (count >= 1 && (mask & 1)) {
        op({0xC7});
        rdShort(v);
        op({0xC2});
        rdShort(v);
    }
    if (count >= 2 && (mask & 2)) {
        op({0xC0});
        rdShort(v);
        op({0xC3});
        rdShort(v);
    }
}

void RuidaEncoder::writeVertexPower(const DspItem &item, const Prim &prim)
{
    if (prim.start == prim.end)
        return;
    // The power of a segment is the one stored at its end vertex.
    const float f = dspVertexPower(*item.path, prim.end);
    if (dspImmediatePower(*item.path)) {
        int mask = item.sub->enableLaser1 ? 1 : 0;
        if (laserCount2() >= 2 && item.sub->enableLaser2 && laser2Enabled)
            mask |= 2;
        writeImmediatePower(mask, f);
        return;
    }
    // A factor equal to the last one written is left out. writeItem sets the memory to 0, so an
    // item's first nonzero factor is written.
    if (f == lastFactor)
        return;
    lastFactor = f;
    // The layer is selected again by the number from its last settings block, so that the new
    // powers go to it.
    op({0xCA, 0x01, 0x05, 0xCA, 0x02, uint8_t(layerNumber & 0x7F)});
    writeLayerPowers(*item.sub, f);
    if (model != RDLC320 && model != RDLC420)
        op({0xCA, 0x10, 0x00});
}

void RuidaEncoder::writeZMove(double z)
{
    const int32_t v = int32_t(std::lround(z * 1000.0));
    if (v == lastZ)
        return;
    const uint8_t relative = model == KT332N ? 0x04 : 0x03;
    const uint8_t absolute = model == KT332N ? 0x0C : 0x0B;
    if (relativeZOnly) {
        op({0x80, relative});
        // A relative move sends the difference: from 3000 to 5000 writes 2000.
        rd(v - lastZ);
        lastZ = v;
    } else if (model == RDC6640_Y_Cloud || varnakPolar) {
        op({0x80, absolute});
        // Measured down from 17 mm: a height of 5000 is sent as 12000, and one above 17000 as 0.
        // lastZ keeps the height asked for, not the number sent, so later comparisons still match.
        rd(std::max(0, 17000 - v));
        lastZ = v;
    } else {
        op({0x80, absolute});
        rd(std::max(0, v));
        // A negative height is sent as 0 and remembered as 0, which is where the axis was told to
        // go.
        lastZ = std::max(0, v);
    }
}

void RuidaEncoder::writeUMove(double u)
{
    const int32_t v = int32_t(std::lround(u * 1000.0));
    // The KT332N gets no U moves, and its last U stays unchanged.
    if (v == p.lastU || model == KT332N)
        return;
    op({0x80, 0x04});
    rd(v - p.lastU);
    p.lastU = v;
}

// Long waits are split into chunks of at most 10 s: 25 s is written as 10, 10 and 5. Zero or less
// writes nothing.
void RuidaEncoder::writeDwell(int64_t us)
{
    while (us > 0) {
        const int32_t c = int32_t(std::min<int64_t>(us, kDwellChunkUs));
        op({0xC6, 0x11});
        rd(c);
        us -= c;
    }
}

void RuidaEncoder::move(int32_t x, int32_t y, bool relativeAllowed)
{
    static constexpr StepCodes codes{0x88, 0x89, 0x8A, 0x8B};
    step(x, y, lastX, lastY, relativeAllowed, codes);
}

void RuidaEncoder::cut(int32_t x, int32_t y)
{
    static constexpr StepCodes codes{0xA8, 0xA9, 0xAA, 0xAB};
    // A cut for which no step was written must not add to the totals, since lastStepX and
    // lastStepY would not belong to it.
    if (step(x, y, lastX, lastY, true, codes) == Step::None)
        return;
    sumX += lastStepX;
    sumY += lastStepY;
}

void RuidaEncoder::writeJobTrailer()
{
    op({0xE7, 0x00});
    if (fullHeader(model)) {
        // Each total is divided on its own before adding, so 1900 and 1900 give 2, not 3.
        const int32_t l = int32_t(sumX / 1000 + sumY / 1000);
        op({0xDA, 0x01, 0x06, 0x20});
        rd(l);
        rd(l);
    }
    if (checksummed(model)) {
        uint32_t sum = 0;
        // Sums this job's plain bytes up to here. The checksum command is not counted, but the
        // closing 0xD7, which is written after it, is added by hand.
        for (qsizetype i = begin; i < out.size(); ++i)
            sum += uint8_t(out[i]);
        op({0xE5, 0x05});
        rd(int32_t(sum + 0xD7u));
    }
    op({0xD7});
}

void RuidaEncoder::writePreviewImages()
{
    // The padding fills a row to whole 7-bit bytes: 144 + 3 bits make 21 bytes, and 300 + 1 make
    // 43. The row counts divide the heights evenly, into 3 and 15 blocks, so no rows are left over
    // at the end.
    writePreview(576, 144, 3, 48, 0x11);
    writePreview(1200, 300, 1, 20, 0x12);
}

void RuidaEncoder::writePreview(int renderSize, int size, int padBits, int rowsPerBlock, uint8_t opcode)
{
    JobPreviewImage preview;
    preview.setSize(renderSize, renderSize);
    preview.setShapes(dspPreviewShapes(plan));
    preview.renderUnmirrored(false, false);
    preview.scaleTo(size, size);
    preview.toMonochrome();
    const QImage &mono = preview.image;
    // An image that did not come out at the wanted size is sent as blank pixels, which keeps the
    // block lengths right.
    const bool usable = mono.width() == size && mono.height() == size;

    QByteArray block;
    int bits = 0;
    uint8_t acc = 0;
    auto pushBit = [&](int bit) {
        // Seven pixels go into a byte, the first one in bit 6. The top bit stays clear, unlike in
        // the command bytes of this stream.
        acc = uint8_t((acc << 1) | (bit & 1));
        if (++bits == 7) {
            block.append(char(acc));
            acc = 0;
            bits = 0;
        }
    };
    for (int r = 0; r < size; ++r) {
        // Rows are sent from the bottom of the image to the top.
        const int y = size - 1 - r;
        for (int x = 0; x < size; ++x)
            pushBit(usable && mono.pixelIndex(x, y) == 0 ? 1 : 0); // a dark pixel
        for (int i = 0; i < padBits; ++i)
            pushBit(0);
        if ((r + 1) % rowsPerBlock == 0) {
            op({0xE7, opcode});
            out.append(block);
            block.clear();
        }
    }
}

} // namespace

QString Protocol_Ruida::machineFileType() const { return QStringLiteral("RD file"); }

QStringList Protocol_Ruida::machineFileFilter() const { return {QStringLiteral("rd")}; }

// Appends the job to out, leaving what is already there as it was, and returns true in every case.
bool Protocol_Ruida::GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool scramble)
{
    const qsizetype begin = out.size();
    out.reserve(begin + dspSizeHint(plan));
    RuidaEncoder(*this, plan, options, out).encode();
    // Comes last because the checksum was summed over the plain bytes.
    if (scramble) {
        // A file on disk is scrambled from its first byte; packets scramble
        // themselves on the way out.
        for (qsizetype i = begin; i < out.size(); ++i)
            out[i] = char(dsp::ruidaScrambleByte(scrambleValue, uint8_t(out[i])));
    }
    return true;
}
