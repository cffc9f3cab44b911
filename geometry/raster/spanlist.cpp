// Covered-span lists of scan rows: subtracting a span from a list and
// merging one into it.

#include "geometry/raster/spanlist.h"

void subtractSpans(const SpanList &, Span, SpanList &)
{
}

void addSpan(SpanList &, float, float)
{
}
