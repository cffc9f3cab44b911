// Array keys, defaults from the default document, and the comparisons.

#include "param/arrayparam.h"

#include "param/defaultparammgr.h"
#include "param/serirule.h"

#include <cmath>

namespace {

// The tolerance is absolute and strict: 1.00005 is near 1, 1.0002 is not. NaN is near nothing,
// itself included.
bool near(double a, double b) { return std::fabs(a - b) < 1e-4; }

// One key list serves both directions: load passes a Reader, save a Writer with R deduced as
// const. Renaming a key here changes what is read and written alike.
template <class Steps, class R>
SdkError rectKeys(Steps s, R &r)
{
    return s("flags", r.flags.raw)("rowCount", r.rowCount)("colCount", r.colCount)(
        "rowDistIncrease", r.rowDistIncrease)("colDistIncrease", r.colDistIncrease);
}

template <class Steps, class R>
SdkError circularKeys(Steps s, R &r)
{
    return s("count", r.count)("radius", r.radius)("clockwise", r.clockwise)("startAngle", r.startAngle)(
        "angleIncrease", r.angleIncrease);
}

template <class Steps, class R>
SdkError arrayKeys(Steps s, R &r)
{
    // Both layouts are passed on whatever type says, so the settings of the unselected one are
    // stored too.
    return s("enabled", r.enabled)("type", r.type)("disableSeriChange", r.disableSeriChange)
        .record("rect", r.rect)
        .record("circular", r.circular);
}

} // namespace

RectArrayParam::RectArrayParam() { DefaultParamMgr::loadDefaults("struct RectArrayParam", *this); }

SdkError RectArrayParam::load(const SeriObject &from) { return rectKeys(seri::Reader(from), *this); }
SdkError RectArrayParam::save(SeriObject &to) const { return rectKeys(seri::Writer(to), *this); }

// Because of the tolerance this is not transitive: distances 0 and 0.00006 match, 0.00006 and
// 0.00012 match, 0 and 0.00012 do not.
bool RectArrayParam::operator==(const RectArrayParam &o) const
{
    return flags.raw == o.flags.raw && rowCount == o.rowCount && colCount == o.colCount
        && near(rowDistIncrease, o.rowDistIncrease) && near(colDistIncrease, o.colDistIncrease);
}

SdkError CircularArrayParam::load(const SeriObject &from) { return circularKeys(seri::Reader(from), *this); }
SdkError CircularArrayParam::save(SeriObject &to) const { return circularKeys(seri::Writer(to), *this); }

bool CircularArrayParam::operator==(const CircularArrayParam &o) const
{
    // Angles compare as plain numbers without wrapping, so 0 and 360 differ.
    return count == o.count && radius == o.radius && clockwise == o.clockwise && near(startAngle, o.startAngle)
        && near(angleIncrease, o.angleIncrease);
}

SdkError ArrayParam::load(const SeriObject &from) { return arrayKeys(seri::Reader(from), *this); }
SdkError ArrayParam::save(SeriObject &to) const { return arrayKeys(seri::Writer(to), *this); }

// Looser than equality: disableSeriChange and the unselected layout are ignored.
bool ArrayParam::isSameEffect(const ArrayParam &o) const
{
    if (enabled != o.enabled)
        return false;
    // Both sides are disabled here, so even different types count as the same.
    if (!enabled)
        return true;
    if (type != o.type)
        return false;
    switch (type) {
    case 0:
        return rect == o.rect;
    case 1:
        return circular == o.circular;
    default:
        // An enabled array of any other type matches nothing, not even itself.
        return false;
    }
}
