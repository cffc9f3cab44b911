// The Trocen job file ("UD5 file"): start and feeder blocks, the header,
// the per-path settings and moves over the plan with the command counter and
// byte-sum checksum patched in after them, the colour previews and the layer
// table.

#include "CoreGui/laser/dsp/dspjobwalk.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"

#include "app/core/debuglog.h"
#include "job/preview/jobpreviewimage.h"
#include "model/document/laserdevice.h"

#include <QColor>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kNoPosition = -100000;
constexpr qsizetype kCounterAt = 8;      // the five bytes after E8 05
constexpr qsizetype kChecksumFrom = 4;   // after D8 12 D8 00
constexpr int kGrayscaleImageMode = 9;
constexpr int kLargePreview = 208;
constexpr int kSmallPreview = 136;
constexpr int kPreviewColours = 127;

class TrocenEncoder : DspByteWriter
{
public:
    TrocenEncoder(Protocol_Trocen &protocol, CutPlan &plan, JobOptions &options, QByteArray &out)
        : DspByteWriter(out, dsp::kMask35Ruida), p(protocol), plan(plan), o(options)
    {
    }

    void encode();

private:
    void rd(int32_t v) { value(v); }
    void colour(const CutSetting &layer)
    {
        const QColor c = layer.paletteEntry ? layer.paletteEntry->color : QColor(0, 0, 0);
        op({uint8_t(c.red() >> 3), uint8_t(c.green() >> 2), uint8_t(c.blue() >> 3)});
    }

    void writeHeader();
    void writeBody();
    void writeSettings(const DspItem &item);
    void writeItem(const DspItem &item);
    void trocenWriteMove(int kind, double x, double y);
    void trocenWritePowers(const CutSubLayer &s);
    void trocenWriteImmediatePower(float f);
    void writePreview();
    void writeLayerTable();

    Protocol_Trocen &p;
    CutPlan &plan;
    JobOptions &o;
    qsizetype begin = 0;

    bool laser2Enabled = false;
    double originX = 0.0, originY = 0.0;
    int32_t originUmX = 0, originUmY = 0;
    int32_t lastX = kNoPosition, lastY = kNoPosition;
    int32_t lastPower = -1;
    int64_t sumX = 0, sumY = 0;
    int32_t counter = 0;

    DspBlockMemory previous;
};


// std::lround's value (halves away from zero) without the library call, as
// every move rounds two coordinates. Past 2^52 a double is whole already;
// those and NaN go to the library.
long roundHalfAway(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0))
        return std::lround(v);
    long whole = long(v); // toward zero
    const double rest = v - double(whole); // exact: both lie within one unit
    if (rest >= 0.5)
        ++whole;
    else if (rest <= -0.5)
        --whole;
    return whole;
}

// Percent times ten, truncated, for the layer table.
int32_t tenths(float percent) { return int32_t(double(percent) * 10.0); }

void TrocenEncoder::encode()
{
    begin = out.size();
    laser2Enabled = p.laser2Enabled;
    if (p.device)
        p.device->getSettingBool("Laser2Enabled", laser2Enabled);
    dspOffsetOrigin(o, p.device, originX, originY);
    counter = 0;

    op({0xD8, 0x12, 0xD8, 0x00, 0xD4, 0x01, 0xE8, 0x05});
    zeros(5); // the command counter, filled in after the body
    int32_t repeats = 0, distance = 0, delay = 0;
    if (o.feederEnabled) {
        repeats = o.feedRepeatCount;
        distance = int32_t(double(o.feedDistance) * 1000.0 + 0.5);
        delay = int32_t(double(o.feedDelay) * 1000.0 + 0.5);
    }
    op({0xE8, 0x06});
    rd(repeats);
    rd(distance);
    op({0xE8, 0x10});
    rd(delay);
    op({0xE8, 0x16});
    zeros(5);

    writeHeader();
    writeBody();
    writePreview();
    writeLayerTable();
    op({0xD0});
}

void TrocenEncoder::writeHeader()
{
    const Rect2 b = dspJobBounds(plan, originX, originY);
    const int32_t x0 = dsp::micrometres(b.x), y0 = dsp::micrometres(b.y);
    const int32_t w = dsp::micrometres(b.width), h = dsp::micrometres(b.height);
    const int32_t x1 = x0 + w, y1 = y0 + h;
    const bool mx = o.mirrorX, my = o.mirrorY;

    op({0xE8, 0x09});
    rd(dsp::micrometres(originX));
    rd(dsp::micrometres(originY));
    op({0xE8, 0x03});
    rd(mx ? x1 : x0);
    rd(my ? y0 : y1);
    op({0xE8, 0x07});
    rd(mx ? x0 : x1);
    rd(my ? y1 : y0);
    op({0xE8, 0x11});
    rd(x0);
    rd(y0);
    op({0xE8, 0x12});
    rd(x1);
    rd(y1);
    op({0xE8, 0x04, 0x00, 0x01, 0x00, 0x01});
    rd(w);
    rd(h);
    op({0xE8, 0x18});
    rd(w);
    rd(h);
    op({0xE8, 0x13});
    zeros(10);
    op({0xE8, 0x14, 0x00, 0xE8, 0x19, 0x00, 0xE8, 0x15});
    rd(x0);
    rd(x1);
    const int flag = (mx ? 10 : 9) + (my ? 0 : 2) + 8 * (3 * o.alignV + o.alignH);
    op({0xE8, 0x17, uint8_t(flag & 0xFF)});
    zeros(5);
}

void TrocenEncoder::writeBody()
{
    sumX = sumY = 0;
    originUmX = dsp::micrometres(originX);
    originUmY = dsp::micrometres(originY);
    lastX = lastY = kNoPosition;
    forEachDspItem(plan, o, [this](const DspItem &item) { writeItem(item); });
    op({0xE8, 0x00});

    QByteArray count;
    dsp::append35(count, counter, dsp::kMask35Ruida);
    out.replace(begin + kCounterAt, 5, count);

    uint32_t sum = 0;
    const char *bytes = out.constData();
    for (qsizetype i = begin + kChecksumFrom; i < out.size(); ++i)
        sum += uint8_t(bytes[i]);
    op({0xD8, 0x10});
    rd(int32_t(sum));
}

void TrocenEncoder::writeSettings(const DspItem &item)
{
    const CutSetting &layer = *item.layer;
    const CutSubLayer &s = *item.sub;
    if (previous.layer)
        op({0xE8, 0x00});
    op({0xCB, 0x01, uint8_t(dspFillDirection(layer, s, item.path->scanAngle))});
    const int number = dspLayerPosition(plan, &layer) + 1;
    op({0xCB, 0x02, uint8_t(number < 0 ? 0x7F : 0x00), uint8_t(number & 0x7F)});
    op({0xCB, 0x01, 0x10, 0xCB, 0x01, uint8_t(s.runBlower ? 0x13 : 0x12)});
    op({0xC8, 0x02});
    rd(dsp::speedMicrometres(s.speed));
    op({0xC8, 0x03});
    if (s.enablePPI)
        rd(s.PPI);
    else
        zeros(5);
    trocenWritePowers(s);
    op({0xCC, 0x12});
    rd(s.enableCutThroughStart ? dsp::microseconds(s.startDelay) : 0);
    op({0xCC, 0x13});
    rd(s.enableCutThroughEnd ? dsp::microseconds(s.endDelay) : 0);
}

void TrocenEncoder::writeItem(const DspItem &item)
{
    const PathShape &path = *item.path;
    const bool tool = item.layer->isTool();
    const bool immediate = dspImmediatePower(path);
    if (previous.due(item)) {
        writeSettings(item);
        previous.remember(item);
    }
    const bool vertexPower = dspHasVertexPower(path);
    lastPower = -1;
    bool cutWritten = false;
    auto start = [&](const Prim &prim, double px, double py, bool, bool overcut) {
        if (!overcut && vertexPower && immediate)
            trocenWriteImmediatePower(dspVertexPower(path, prim.end));
        if (cutWritten && tool)
            op({0xD6});
        trocenWriteMove(0, px, py);
        if (tool)
            op({0xD6});
    };
    auto cut = [&](const Prim &prim, double px, double py, double qx, double qy, bool overcut) {
        if (!overcut && vertexPower && immediate && (qx != px || qy != py))
            trocenWriteImmediatePower(dspVertexPower(path, prim.end));
        trocenWriteMove(1, qx, qy);
        cutWritten = true;
    };
    forEachPathStep(item, o, start, cut);
    if (tool && cutWritten)
        op({0xD6});
}

void TrocenEncoder::trocenWriteMove(int kind, double x, double y)
{
    static constexpr StepCodes cut{0xA0, 0xA1, 0xA2, 0xA3};
    static constexpr StepCodes move{0x80, 0x80, 0x80, 0x80};
    const int32_t X = int32_t(roundHalfAway(x)) - originUmX;
    const int32_t Y = int32_t(roundHalfAway(y)) - originUmY;
    const Step written = step(X, Y, lastX, lastY, kind == 1, kind == 1 ? cut : move);
    if (kind != 1 || written == Step::None)
        return;
    // The controller counts a relative cut as two commands.
    counter += written == Step::Relative ? 2 : 1;
    sumX += lastStepX;
    sumY += lastStepY;
}

void TrocenEncoder::trocenWritePowers(const CutSubLayer &s)
{
    if (s.enableLaser1) {
        op({0xC9, 0x01});
        word(dspPowerWord(s.minPower));
        op({0xC9, 0x02});
        word(dspPowerWord(s.maxPower));
    } else {
        op({0xC9, 0x00, 0x00, 0x00});
    }
    if (s.enableLaser2 && laser2Enabled) {
        op({0xCD, 0x01});
        word(dspPowerWord(s.minPower2));
        op({0xCD, 0x02});
        word(dspPowerWord(s.maxPower2));
    } else {
        op({0xCD, 0x00, 0x00, 0x00});
    }
}

void TrocenEncoder::trocenWriteImmediatePower(float f)
{
    const int32_t v = dspFactorWord(f);
    if (v != lastPower)
        opWord(0xC6, v);
    opWord(0xC7, v);
    lastPower = v;
}

void TrocenEncoder::writePreview()
{
    JobPreviewImage preview;
    // Without antialiasing: blends would crowd the drawn colours out of the
    // 127-entry palette.
    preview.setSize(kLargePreview, kLargePreview);
    preview.setShapes(dspPreviewShapes(plan));
    preview.renderUnmirrored(false, true);
    const int colours = preview.quantize(kPreviewColours);
    if (debugLogFlag)
        qDebug() << "NumColors:" << colours;
    const QList<QRgb> palette = preview.image.colorTable();
    const QImage large = preview.image;

    preview.setSize(kSmallPreview, kSmallPreview);
    preview.renderUnmirrored(false, true);
    preview.mapToPalette(palette, kPreviewColours);
    const QImage &small = preview.image;

    op({0xD9, 0xD1});
    for (QRgb c : palette)
        op({uint8_t(qRed(c) >> 3), uint8_t(qGreen(c) >> 2), uint8_t(qBlue(c) >> 3)});
    auto indexes = [this](const QImage &image, int size) {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(size) * size);
        char *to = out.data() + at;
        for (int y = 0; y < size; ++y) {
            const bool row = image.format() == QImage::Format_Indexed8 && y < image.height()
                             && image.width() >= size;
            const uchar *line = row ? image.constScanLine(y) : nullptr;
            for (int x = 0; x < size; ++x)
                *to++ = char(line ? (line[x] & 0x7F) : kPreviewColours);
        }
    };
    op({0xD2});
    indexes(large, kLargePreview);
    op({0xD3});
    indexes(small, kSmallPreview);
    op({0xDE});
}

void TrocenEncoder::writeLayerTable()
{
    for (int i = 0; i < int(plan.layers.size()); ++i) {
        const CutSetting *layer = plan.layers[i];
        if (!layer || layer->subLayers.isEmpty())
            continue;
        const CutSubLayer &s = layer->subLayers.first();
        const bool scanAndCut = s.type == CutType_FillAndLine;
        for (int entry = 0; entry < (scanAndCut ? 2 : 1); ++entry) {
            bool grayscale = false;
            uint8_t kind = (s.type == CutType_Fill || s.type == CutType_Image) ? 1 : 0;
            if (scanAndCut)
                kind = uint8_t(entry);
            if (s.type == CutType_Image && layer->ditherMode == kGrayscaleImageMode) {
                kind = 0;
                grayscale = true;
            }
            op({0xDD, 0x00});
            word(i + 1);
            op({0xDD, 0x07, kind, 0xDD, 0x01});
            colour(*layer);
            op({0xDD, 0x02});
            word(dspWordOf(double(s.speed) * 10.0));
            if (grayscale)
                op({0xDD, 0x18, 0x00});
            op({0xDD, 0x03});
            word(s.enableLaser1 ? tenths(s.maxPower) : 0);
            op({0xDD, 0x04});
            word(s.enableLaser1 ? tenths(s.minPower) : 0);
            const bool second = s.enableLaser2 && laser2Enabled;
            op({0xDD, 0x05});
            word(second ? tenths(s.maxPower2) : 0);
            op({0xDD, 0x06});
            word(second ? tenths(s.minPower2) : 0);
            op({0xDD, 0x13, 0x00, 0x00, 0xDD, 0x14, 0x00, 0x00, 0xDD, 0x15, 0x00, 0x00, 0xDD, 0x16, 0x00, 0x00});
            if (grayscale)
                op({0xDD, 0x17, 0x00, 0x00});
            op({0xDD, 0x7F});
        }
    }
}

} // namespace

QString Protocol_Trocen::machineFileType() const { return QStringLiteral("UD5 file"); }

QStringList Protocol_Trocen::machineFileFilter() const { return {QStringLiteral("ud5")}; }

bool Protocol_Trocen::GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool scramble)
{
    const qsizetype begin = out.size();
    out.reserve(begin + dspSizeHint(plan));
    TrocenEncoder(*this, plan, options, out).encode();
    if (scramble)
        dspXorFile(scrambleValue, out, begin);
    return true;
}
