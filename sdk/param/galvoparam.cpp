// Key lists of the galvo head records and the resolution rule.

#include "param/galvoparam.h"

#include "param/serirule.h"

namespace {

template <class Steps, class R>
SdkError boxKeys(Steps s, R &r)
{
    return s("bucketX", r.bucketX)("bucketY", r.bucketY)("prrlX", r.prrlX)("prrlY", r.prrlY)("trapeX", r.trapeX)(
        "trapeY", r.trapeY)("scaleX", r.scaleX)("scaleY", r.scaleY);
}

template <class Steps, class R>
SdkError equiKeys(Steps s, R &r)
{
    return s("bEquiScaleCor", r.bEquiScaleCor)("equiCorNum", r.equiCorNum)
        .list("setValX", r.setValX)
        .list("actualValX", r.actualValX)
        .list("setValY", r.setValY)
        .list("actualValY", r.actualValY)
        .list("fsrX", r.fsrX)
        .list("fsrY", r.fsrY);
}

// The keys after "nResolution".
template <class Steps, class R>
SdkError headKeys(Steps &s, R &r)
{
    return s.point("offset", r.offset)("rotateAngle", r.rotateAngle)
        .point("rotateCenter", r.rotateCenter)("bXYFlip", r.bXYFlip)("bXInvert", r.bXInvert)("bYInvert", r.bYInvert)
        .record("boxCorPar", r.boxCorPar)
        .record("equiCorPar", r.equiCorPar)("bUseCorFile", r.bUseCorFile)("szCorFile", r.szCorFile);
}

} // namespace

SdkError GalvoBox::load(const SeriObject &from) { return boxKeys(seri::Reader(from), *this); }
SdkError GalvoBox::save(SeriObject &to) const { return boxKeys(seri::Writer(to), *this); }

SdkError GalvoEquiScale::load(const SeriObject &from) { return equiKeys(seri::Reader(from), *this); }
SdkError GalvoEquiScale::save(SeriObject &to) const { return equiKeys(seri::Writer(to), *this); }

GalvoParam::GalvoParam() { setResolution(nResolution); }

void GalvoParam::setResolution(int32_t resolution)
{
    nResolution = resolution;
    // In 64 bits, so the largest resolution does not overflow on the way.
    halfResolution = static_cast<int32_t>((static_cast<int64_t>(resolution) + 1) / 2);
    halfResolutionSq = static_cast<double>(halfResolution) * static_cast<double>(halfResolution);
    if (galvoSize > 0)
        unitsPerMm = static_cast<double>(resolution) / galvoSize;
}

SdkError GalvoParam::load(const SeriObject &from)
{
    seri::Reader s(from);
    s("galvoSize", galvoSize).point("workSize", workSize).step([&] {
        int32_t resolution = 0;
        const SdkError rc = from.get("nResolution", resolution);
        if (rc == SdkError::Success)
            setResolution(resolution);
        return rc;
    });
    return headKeys(s, *this);
}

SdkError GalvoParam::save(SeriObject &to) const
{
    seri::Writer s(to);
    s("galvoSize", galvoSize).point("workSize", workSize)("nResolution", nResolution);
    return headKeys(s, *this);
}
