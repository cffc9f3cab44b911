/*
 * Hashes the stream of state changes and drawing calls that a QPainter sends into one 64-bit
 * number. The painter reaches the nested Engine through paintEngine(); begin() resets hash and
 * flag, then updateState() and the draw overrides fold in what they receive, in order of arrival.
 * A call that cannot be folded clears ok, which stays cleared until the next begin(). signature()
 * and comparable() read the two results after the pass. Metrics are answered from the target
 * image, which is held by reference and so must outlive the device.
 */
#include "ui/canvas/paintsignature.h"

#include <QHashFunctions>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>

#include <cstring>

namespace {

constexpr uint64_t kSeed = 0x6a09e667f3bcc908ull;

// Xor-shifts and multiplications by odd numbers can each be undone, so two different inputs never
// give the same output here. Zero maps to zero, which word() has to allow for.
uint64_t mix(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// Takes the exact bit pattern. 0.0 and -0.0 therefore differ although they compare equal, which
// can make two equal passes look different but not the reverse.
uint64_t bitsOf(double v)
{
    uint64_t b = 0;
    static_assert(sizeof b == sizeof v);
    std::memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

class PaintSignature::Engine : public QPaintEngine
{
public:
    // Every feature, so that the painter hands over its calls untransformed
    // and undivided, as it does to the raster engine.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override
    {
        hash = kSeed;
        ok = true;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Folds only the fields marked as changed. The flags go in first, so the hash also records
    // which fields the following values belong to.
    void updateState(const QPaintEngineState &s) override
    {
        const DirtyFlags f = s.state();
        word(0x100 | uint64_t(f));
        if (f & DirtyPen) {
            const QPen pen = s.pen();
            word(uint64_t(pen.style()) | uint64_t(pen.capStyle()) << 8 | uint64_t(pen.joinStyle()) << 16
                 | uint64_t(pen.isCosmetic()) << 24);
            real(pen.widthF());
            real(pen.miterLimit());
            real(pen.dashOffset());
            // The other pen styles are fully described by their number. The count goes before the
            // dashes so that lists of different length stay apart.
            if (pen.style() == Qt::CustomDashLine) {
                const QList<qreal> dashes = pen.dashPattern();
                word(uint64_t(dashes.size()));
                for (qreal d : dashes)
                    real(d);
            }
            brush(pen.brush());
        }
        if (f & DirtyBrush)
            brush(s.brush());
        if (f & DirtyBrushOrigin)
            point(s.brushOrigin());
        if (f & DirtyBackground)
            brush(s.backgroundBrush());
        if (f & DirtyBackgroundMode)
            word(uint64_t(s.backgroundMode()));
        if (f & DirtyFont)
            word(qHash(s.font().key()));
        if (f & DirtyTransform) {
            const QTransform t = s.transform();
            for (qreal v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
                real(v);
        }
        // An enabled clip ends comparability. Switching clipping off, or a NoClip operation, does
        // not by itself.
        if ((f & DirtyClipEnabled) && s.isClipEnabled())
            ok = false;
        if ((f & (DirtyClipPath | DirtyClipRegion)) && s.clipOperation() != Qt::NoClip)
            ok = false;
        if (f & DirtyHints)
            word(uint64_t(s.renderHints()));
        if (f & DirtyCompositionMode)
            word(uint64_t(s.compositionMode()));
        if (f & DirtyOpacity)
            real(s.opacity());
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // Each draw override starts with its own number, 1 to 6, so that equal data arriving
        // through different calls hashes differently.
        word(1);
        // Mode in the upper half, count in the lower: a polyline (mode 3) of 5 points gives
        // 0x300000005.
        word(uint64_t(mode) << 32 | uint32_t(count));
        bytes(points, size_t(count) * sizeof(QPointF));
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        word(2);
        word(uint64_t(mode) << 32 | uint32_t(count));
        bytes(points, size_t(count) * sizeof(QPoint));
    }
    void drawPath(const QPainterPath &path) override
    {
        word(3);
        word(uint64_t(path.fillRule()) << 32 | uint32_t(path.elementCount()));
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element &e = path.elementAt(i);
            // The element type goes in with the coordinates, since a move and a line to the same
            // point draw different things.
            word(uint64_t(e.type));
            real(e.x);
            real(e.y);
        }
    }
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &sr) override
    {
        word(4);
        rect(r);
        rect(sr);
        // The cache key stands for the pixels, which spares reading them. Qt changes it when the
        // contents are altered; an identical picture built anew also gets another key, which costs
        // a redraw but never hides a change.
        word(uint64_t(pixmap.cacheKey()));
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags flags) override
    {
        word(5);
        rect(r);
        rect(sr);
        word(uint64_t(image.cacheKey()));
        word(uint64_t(flags));
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &p) override
    {
        word(6);
        rect(r);
        point(p);
        word(uint64_t(pixmap.cacheKey()));
    }
    // Glyphs depend on more than the call shows.
    void drawTextItem(const QPointF &, const QTextItem &) override { ok = false; }
    // Lines, rectangles, points and ellipses reach the calls above through
    // the base class.

    uint64_t hash = kSeed;
    bool ok = true;

private:
    // Chains each value onto the running hash, so the order of calls counts. The added constant
    // keeps a zero word from entering as zero, which mix() would leave unchanged.
    void word(uint64_t w) { hash = mix(hash ^ mix(w + 0x9e3779b97f4a7c15ull)); }
    void real(double v) { word(bitsOf(v)); }
    void point(const QPointF &p)
    {
        real(p.x());
        real(p.y());
    }
    void rect(const QRectF &r)
    {
        point(r.topLeft());
        point(r.bottomRight());
    }
    // The running hash serves as the seed, and the result is folded in again like any other word.
    void bytes(const void *data, size_t size) { word(uint64_t(qHashBits(data, size, size_t(hash)))); }
    void brush(const QBrush &b)
    {
        const Qt::BrushStyle style = b.style();
        word(0x200 | uint64_t(style));
        // Without a brush the colour has no effect, so it is left out and cannot cause a false
        // difference.
        if (style == Qt::NoBrush)
            return;
        if (style != Qt::SolidPattern) {
            ok = false; // patterns and gradients carry more than a colour
            return;
        }
        // 16 bits per channel, so colours that differ by less than an 8-bit step are still told
        // apart.
        const QRgba64 c = b.color().rgba64();
        word(c);
    }
};

PaintSignature::PaintSignature(const QImage &targetImage) : target(targetImage), engine(std::make_unique<Engine>()) {}

// Defined here because the unique_ptr needs the complete Engine to delete it, and the header only
// declares that class.
PaintSignature::~PaintSignature() = default;

QPaintEngine *PaintSignature::paintEngine() const
{
    return engine.get();
}

uint64_t PaintSignature::signature() const
{
    return engine->hash;
}

bool PaintSignature::comparable() const
{
    return engine->ok;
}

int PaintSignature::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth: return target.width();
    case PdmHeight: return target.height();
    case PdmWidthMM: return target.widthMM();
    case PdmHeightMM: return target.heightMM();
    case PdmNumColors: return target.colorCount();
    case PdmDepth: return target.depth();
    case PdmDpiX: return target.logicalDpiX();
    case PdmDpiY: return target.logicalDpiY();
    case PdmPhysicalDpiX: return target.physicalDpiX();
    case PdmPhysicalDpiY: return target.physicalDpiY();
    case PdmDevicePixelRatio: return int(target.devicePixelRatio());
    // Carries a fractional ratio through an integer: 1.5 becomes 98304, where the plain ratio
    // above is cut to 1.
    case PdmDevicePixelRatioScaled: return int(target.devicePixelRatio() * devicePixelRatioFScale());
    }
    return 0;
}
