// Protocol-7 boards: the galvo box and the two equal-scale tables with which
// the board corrects its scan field itself.

#include <cmath>

#include "executor/executor7.h"

namespace {

// float(v) × 16384 truncated; the field keeps the low 16 bits.
bool fixed14(float v, uint16_t &out)
{
    const float scaled = v * 16384.0f;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 2147483647.0f)
        return false;
    out = uint16_t(int32_t(scaled));
    return true;
}

struct ClipState {
    bool pendingBelow = false;
    double belowS = 0, belowA = 0;
    double prevS = 0, prevA = 0;
};

bool apart(double a, double b) { return std::fabs(a - b) > 0.001; }

// Cuts one (set, actual) pair to the field ±h, adding boundary points where
// the table leaves and enters it.
void clipPair(std::vector<double> &s, std::vector<double> &a, double h, ClipState &st)
{
    std::vector<double> outS;
    std::vector<double> outA;
    const size_t n = std::min(s.size(), a.size());
    for (size_t i = 0; i < n; ++i) {
        const double si = s[i];
        const double ai = a[i];
        if (si < -h || ai < -h) {
            st.pendingBelow = true;
            st.belowS = st.prevS = si;
            st.belowA = st.prevA = ai;
            continue;
        }
        if (si > h || ai > h) {
            if (apart(si, st.prevS) && apart(ai, st.prevA)) {
                const double k = float((si - st.prevS) / (ai - st.prevA));
                double x = (h - st.prevA) * k + st.prevS;
                double y = h;
                if (x > h) {
                    x = h;
                    y = (h - st.prevS) / k + st.prevA;
                }
                outS.push_back(x);
                outA.push_back(y);
            }
            break;
        }
        if (st.pendingBelow) {
            st.pendingBelow = false;
            if (apart(si, st.belowS) && apart(ai, st.belowA)) {
                const double k = float((si - st.belowS) / (ai - st.belowA));
                double x = (-h - ai) * k + si;
                double y = -h;
                if (x < -h) {
                    x = -h;
                    y = (-h - si) / k + ai;
                }
                outS.push_back(x);
                outA.push_back(y);
            }
        }
        if (apart(si, st.prevS) && apart(ai, st.prevA)) {
            outS.push_back(si);
            outA.push_back(ai);
        }
        st.prevS = si;
        st.prevA = ai;
    }
    s = std::move(outS);
    a = std::move(outA);
}

uint32_t tablePosition(double v, const GalvoParam &g)
{
    const double d = std::trunc(v * g.unitsPerMm + g.halfResolution + 0.01);
    if (!(d >= 0))
        return 0; // negative, or not a number
    if (d > g.nResolution)
        return uint32_t(std::max(g.nResolution, 0));
    return uint32_t(d);
}

} // namespace

void Executor7::sendGalvoBoxParam(GalvoParam galvo)
{
    const GalvoBox &b = galvo.boxCorPar;
    const float G = galvo.bXInvert ? -1.0f : 1.0f;
    const float D = galvo.bYInvert ? -1.0f : 1.0f;
    const float Bs = float(b.scaleY) / 100.0f;
    const float Js = float(b.scaleX) / 100.0f;
    const float C = (float(b.prrlX) - 1.0f) * Bs;
    const float N = (float(b.prrlY) - 1.0f) * Js;
    float m[4];
    if (!galvo.bXYFlip) {
        m[0] = G * Js;
        m[1] = G * N;
        m[2] = D * C;
        m[3] = D * Bs;
    } else {
        m[0] = G * C;
        m[1] = G * Bs;
        m[2] = D * Js;
        m[3] = D * N;
    }
    const float head[4] = {float(b.trapeX) - 1.0f, float(b.trapeY) - 1.0f,
                           float(b.bucketX) - 1.0f, float(b.bucketY) - 1.0f};
    uint16_t words[8];
    for (int i = 0; i < 4; ++i) {
        if (!fixed14(head[i], words[i]) || !fixed14(m[i], words[4 + i])) {
            refuseValue("Executor7::sendGalvoBoxParam");
            return;
        }
    }
    KmxCmd *c = buffered(0x0224, 24);
    for (int i = 0; i < 8; ++i)
        c->setWordAt(unsigned(4 + 2 * i), words[i]);
    queue(c);
}

void Executor7::sendGalvoEquiScaleParam(GalvoParam galvo)
{
    GalvoEquiScale &e = galvo.equiCorPar;
    if (!e.bEquiScaleCor)
        return;
    auto negate = [](std::vector<double> &v) {
        for (double &x : v)
            x = -x;
    };
    if (galvo.bXInvert) {
        negate(e.setValX);
        negate(e.actualValX);
    }
    if (galvo.bYInvert) {
        negate(e.setValY);
        negate(e.actualValY);
    }
    const double h = galvo.galvoSize / 2;
    ClipState state;
    clipPair(e.setValX, e.actualValX, h, state);
    clipPair(e.setValY, e.actualValY, h, state);

    auto table = [&](uint16_t code, const std::vector<double> &s, const std::vector<double> &a) {
        KmxCmd *start = buffered(code, 14);
        start->setByteAt(4, 1);
        queue(start);
        const size_t n = std::min(s.size(), a.size());
        for (size_t i = 0; i < n; ++i) {
            KmxCmd *c = buffered(code, 14);
            c->setU24At(6, tablePosition(s[i], galvo));
            c->setU24At(9, tablePosition(a[i], galvo));
            if (i > 0) {
                // Equal actual values leave the slope undefined: sent as 0.
                const double slope =
                    std::trunc(double(float((s[i] - s[i - 1]) / (a[i] - a[i - 1]))) * 4096);
                if (fitsInteger(slope))
                    c->setWordAt(12, uint16_t(int64_t(slope)));
            }
            queue(c);
        }
        KmxCmd *end = buffered(code, 14);
        end->setByteAt(4, 2);
        queue(end);
    };
    const uint16_t flip = galvo.bXYFlip ? 1 : 0;
    table(uint16_t(0x02A0 + flip), e.setValX, e.actualValX);
    table(uint16_t(0x02A1 - flip), e.setValY, e.actualValY);
}
