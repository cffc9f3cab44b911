#pragma once

// A paint device that draws nothing: it folds every call a painter makes on
// it (state, geometry, pictures) into one signature. Two passes of drawing
// code with the same signature, started on the same pixels, leave the same
// pixels, so the canvas can keep the picture of its design and lay it down
// again while nothing it draws has changed. Calls it cannot fold faithfully
// (text, clipping, patterned brushes) mark the pass as not comparable.

#include <QPaintDevice>
#include <QPaintEngine>

#include <cstdint>
#include <memory>

class PaintSignature : public QPaintDevice
{
public:
    // Metrics as the target image's, so the painter behaves as on it.
    explicit PaintSignature(const QImage &target);
    ~PaintSignature() override;

    QPaintEngine *paintEngine() const override;

    // The pass's signature; meaningful only while comparable().
    uint64_t signature() const;
    bool comparable() const;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    class Engine;
    const QImage &target;
    std::unique_ptr<Engine> engine;
};
