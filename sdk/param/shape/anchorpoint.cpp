// AnchorPoint: built-in defaults, then the default document's.

#include "param/shape/anchorpoint.h"

#include "param/defaultparammgr.h"
#include "param/serirule.h"

AnchorPoint::AnchorPoint()
{
    DefaultParamMgr::loadDefaults("struct AnchorPoint", *this);
}

bool AnchorPoint::operator==(const AnchorPoint &o) const
{
    return type == o.type && point == o.point;
}

SdkError AnchorPoint::load(const SeriObject &from)
{
    return seri::Reader(from)("type", type).point("point", point);
}

SdkError AnchorPoint::save(SeriObject &to) const
{
    return seri::Writer(to)("type", type).point("point", point);
}
