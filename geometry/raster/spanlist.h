#pragma once

// Sorted lists of disjoint x spans: what a scan row has already covered, so
// that a lower picture never burns where a higher one lies.

#include <vector>

struct FloatSpan
{
    float start = 0.0f;
    float end = 0.0f;
};

// Sorted by start, the spans disjoint.
using SpanList = std::vector<FloatSpan>;

// Geometry operation: appends to out, in ascending order, the parts of span
// that no span of the list covers.
void subtractSpans(const SpanList &spans, FloatSpan span, SpanList &out);

// Geometry operation: merges (start, end) into the list, joining it with
// every span it overlaps or touches.
void addSpan(SpanList &spans, float start, float end);
