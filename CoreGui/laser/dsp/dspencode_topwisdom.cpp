// The TopWisdom job file ("OUT file"): the length and tag framing, the
// header, the per-path settings and moves over the plan, and the XOR
// checksum.

#include "CoreGui/laser/dsp/dspjobwalk.h"
#include "CoreGui/laser/dsp/dspscramble.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"

#include "model/document/laserdevice.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kNoPosition = -100000;
constexpr qsizetype kChecksumFrom = 17;  // the C5 after the tag
constexpr qsizetype kUncountedBytes = 20;

class TopwisdomEncoder : DspByteWriter
{
public:
    TopwisdomEncoder(Protocol_Topwisdom &protocol, CutPlan &plan, JobOptions &options, QByteArray &out)
        : DspByteWriter(out, dsp::kMask35Topwisdom), p(protocol), plan(plan), o(options)
    {
    }

    void encode();

private:
    void tw(int32_t v) { value(v); }

    void writeHeader();
    void writeBody();
    void writeSettings(const DspItem &item);
    void writeItem(const DspItem &item);
    // kind 0 move, 1 cut, to a point in micrometres of the path.
    void twWriteMove(int kind, double x, double y);
    void moveTo(double x, double y);

    Protocol_Topwisdom &p;
    CutPlan &plan;
    JobOptions &o;

    double originX = 0.0, originY = 0.0;
    int32_t originUmX = 0, originUmY = 0;
    int32_t lastX = kNoPosition, lastY = kNoPosition;
    int32_t lastPower = -1;

    DspBlockMemory previous;
};


void TopwisdomEncoder::encode()
{
    const qsizetype begin = out.size();
    dspOffsetOrigin(o, p.device, originX, originY);
    op({0xE2});
    zeros(5); // the length, filled in below
    op({0xE2, 0x01});
    out.append("Vantorix", 8);
    out.append('\0');
    op({0xC5, 0x00, 0x00});
    writeHeader();
    writeBody();

    uint8_t c = 0xEF;
    for (qsizetype i = begin + kChecksumFrom; i < out.size(); ++i)
        c ^= uint8_t(out[i]);
    op({0xE3, 0x02, uint8_t((c >> 7) & 1), uint8_t(c & 0x7F)});

    QByteArray length;
    dsp::append35(length, int32_t(out.size() - begin - kUncountedBytes), dsp::kMask35Topwisdom);
    out.replace(begin + 1, 5, length);
}

void TopwisdomEncoder::writeHeader()
{
    const Rect2 b = dspJobBounds(plan, originX, originY);
    const int32_t x0 = dsp::micrometres(b.x), y0 = dsp::micrometres(b.y);
    const int32_t w = dsp::micrometres(b.width), h = dsp::micrometres(b.height);
    const int32_t x1 = x0 + w, y1 = y0 + h;
    const int32_t sw = o.mirrorX ? -w : w;
    const int32_t sh = o.mirrorY ? -h : h;

    op({0xE3, 0x01, 0x00, 0x02});
    tw(-sw);
    op({0xE3, 0x01, 0x01, 0x02});
    tw(-sh);
    op({0xE3, 0x01, 0x00, 0x02});
    tw(sw);
    op({0xE3, 0x01, 0x01, 0x02});
    tw(sh);
    zeros(9);
    op({0xE3, 0x03});
    dsp::appendU16(out, p.machineSignature);
    op({0xE0, 0x12, 0x00, 0x22, 0x0E});
    zeros(19);
    op({0x0E});
    zeros(38);
    op({0xDD, 0x00, 0x00});
    switch (o.startFromMode) {
    case StartFromMode::CurrentPosition:
        op({0xD1, 0x12});
        break;
    case StartFromMode::UserOrigin:
        op({0xD1, 0x11});
        break;
    case StartFromMode::AbsoluteCoords:
        op({0xD1, 0x19});
        break;
    case StartFromMode::ControllerSetting:
        break;
    }
    op({0xD1, 0x00, 0xE0, 0x05});
    zeros(10);
    op({0xE0, 0x0C});
    zeros(5);
    op({0xE0, 0x0E, 0x00, 0xE0, 0x04, 0x00, 0x01, 0x00, 0x01});
    tw(w);
    tw(h);
    op({0xE0, 0x06});
    tw(x0);
    op({0xE0, 0x07});
    tw(x1);
    op({0xE0, 0x08});
    tw(y0);
    op({0xE0, 0x09});
    tw(y1);
    op({0xE0, 0x0A, uint8_t((o.mirrorY ? 0 : 2) + (o.mirrorX ? 0 : 1))});
    op({0xE0, 0x0B, uint8_t((3 * o.alignV + o.alignH) & 0xFF)});
}

void TopwisdomEncoder::writeBody()
{
    originUmX = dsp::micrometres(originX);
    originUmY = dsp::micrometres(originY);
    lastX = lastY = kNoPosition;
    forEachDspItem(plan, o, [this](const DspItem &item) { writeItem(item); });
    op({0xE0, 0x00, 0xD0});
}

void TopwisdomEncoder::writeSettings(const DspItem &item)
{
    const CutSetting &layer = *item.layer;
    const CutSubLayer &s = *item.sub;
    if (previous.layer)
        op({0xE0, 0x00});
    op({0xCD, 0x01, uint8_t(dspFillDirection(layer, s, item.path->scanAngle))});
    const int position = dspLayerPosition(plan, &layer);
    if (position < 0)
        op({0xE0, 0x11, 0x7F, 0x7F});
    else
        op({0xE0, 0x11, 0x00, uint8_t(position & 0x7F)});
    const QColor c = layer.paletteEntry ? layer.paletteEntry->color : QColor(0, 0, 0);
    op({0x00, uint8_t(c.blue() >> 2), 0x00, uint8_t(c.green() >> 2), 0x00, uint8_t(c.red() >> 2)});
    op({0xC5, 0x02});
    tw(dsp::speedMicrometres(s.speed));
    op({0xC5, 0x04, 0x00, 0x00, 0x18, 0x35, 0x00});
    op({0xC0, 0x01});
    word(dspPowerWord(s.minPower));
    op({0xC0, 0x02});
    word(dspPowerWord(s.maxPower));
    op({0xC0, 0x08, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x00});
    op({0xC0, 0x04, uint8_t((s.runBlower ? 1 : 0) | (s.autoBlower ? 2 : 0)), 0x00});
    op({0xC0, 0x05, 0x00, 0x00, 0xC0, 0x06, 0x00, 0x00, 0xC0, 0x09, 0x00, 0x00});
}

void TopwisdomEncoder::writeItem(const DspItem &item)
{
    const PathShape &path = *item.path;
    const bool immediate = dspImmediatePower(path);
    if (previous.due(item)) {
        writeSettings(item);
        previous.remember(item);
    }
    const bool vertexPower = dspHasVertexPower(path);
    lastPower = -1;
    auto start = [&](const Prim &, double px, double py, bool first, bool overcut) {
        moveTo(px, py);
        if (!overcut && (!immediate || first))
            op({0x82, 0x00, 0x00});
    };
    auto cut = [&](const Prim &prim, double px, double py, double qx, double qy, bool overcut) {
        if (!overcut && vertexPower && immediate && (qx != px || qy != py)) {
            const int32_t v = dspFactorWord(dspVertexPower(path, prim.end));
            if (v != lastPower) {
                op({0xC1});
                word(v);
                op({0xC2});
                word(v);
                lastPower = v;
            }
        }
        twWriteMove(1, qx, qy);
    };
    forEachPathStep(item, o, start, cut);
}

void TopwisdomEncoder::moveTo(double x, double y) { twWriteMove(0, x, y); }

void TopwisdomEncoder::twWriteMove(int kind, double x, double y)
{
    static constexpr StepCodes cut{0xA0, 0xA1, 0xA2, 0xA3};
    static constexpr StepCodes move{0x80, 0x80, 0x80, 0x80};
    const int32_t X = int32_t(std::lround(x)) - originUmX;
    const int32_t Y = int32_t(std::lround(y)) - originUmY;
    step(X, Y, lastX, lastY, kind == 1, kind == 1 ? cut : move);
}

} // namespace

QString Protocol_Topwisdom::machineFileType() const { return QStringLiteral("OUT file"); }

QStringList Protocol_Topwisdom::machineFileFilter() const { return {QStringLiteral("out")}; }

bool Protocol_Topwisdom::GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool scramble)
{
    const qsizetype begin = out.size();
    out.reserve(begin + dspSizeHint(plan));
    TopwisdomEncoder(*this, plan, options, out).encode();
    if (scramble)
        dspXorFile(scrambleValue, out, begin);
    return true;
}
