// Covered-span lists of scan rows: subtracting a span from a list and
// merging one into it.

#include "geometry/raster/spanlist.h"

#include <algorithm>
#include <cstddef>

void subtractSpans(const SpanList &spans, FloatSpan span, SpanList &out)
{
    float s = span.start;
    float e = span.end;
    if (spans.empty() || s > spans.back().end || spans.front().start > e) {
        out.push_back(span);
        return;
    }
    for (const FloatSpan &c : spans) {
        if (c.end <= s)
            continue;
        if (c.start >= e)
            break;
        if (c.start <= s && c.end >= e)
            return; // wholly covered
        if (c.start <= s) {
            s = c.end;
        } else if (c.end < e) {
            out.push_back({s, c.start});
            s = c.end;
        } else {
            e = c.start;
            break;
        }
    }
    if (e > s)
        out.push_back({s, e});
}

void addSpan(SpanList &spans, float start, float end)
{
    if (spans.empty() || start > spans.back().end) {
        spans.push_back({start, end});
        return;
    }
    if (spans.front().start > end) {
        spans.insert(spans.begin(), {start, end});
        return;
    }
    auto at = std::upper_bound(spans.begin(), spans.end(), start,
                               [](float s, const FloatSpan &c) { return s < c.start; });
    size_t cur = size_t(at - spans.begin());
    if (cur > 0 && spans[cur - 1].end >= start) {
        // Grown in place; it may now reach the spans after it, so the merge
        // below starts from it rather than from the insertion point.
        --cur;
        spans[cur].end = std::max(spans[cur].end, end);
    } else {
        spans.insert(at, {start, end});
    }
    size_t next = cur + 1;
    while (next < spans.size() && spans[next].start <= spans[cur].end) {
        spans[cur].end = std::max(spans[cur].end, spans[next].end);
        ++next;
    }
    spans.erase(spans.begin() + std::ptrdiff_t(cur + 1), spans.begin() + std::ptrdiff_t(next));
}
